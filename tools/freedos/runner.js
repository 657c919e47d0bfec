// The FreeDOS runner: DOS commands on a drive B: of files, headless, in
// FreeDOS booted from a floppy in QEMU.  Started through ./freedos-run; the
// usage below is what --help prints, README.md here says how it works.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn, spawnSync } = require("child_process");
const { UsageError, keyStroke, number, keyGroup, checkDate, driveSources, screenLines, screenText } =
    require(path.join(__dirname, "..", "runner-common", "runner_common.js"));

const USAGE = `usage: freedos-run [options] [--] COMMAND...

Boots a FreeDOS floppy in QEMU, headless, and runs each COMMAND at the DOS
prompt of drive B:, one after another, from the floppy's AUTOEXEC.BAT; the
run ends when the last one returns (or at the timeout).  A COMMAND is a
line of a batch file: a % in it is the batch file's (%% for one %), and a
batch file of B: runs as "CALL X.BAT" (else it never comes back).

The machine:
  --image PATH           the FreeDOS boot floppy, drive A: (default:
                         $FREEDOS_IMAGE); never written: each run boots a
                         copy of its own, with the runner's AUTOEXEC.BAT
  --date YYYY-MM-DD      the date of the machine's clock (default 2024-03-15,
                         as on the PC bench); the time starts at 00:00:00
  --icount SHIFT|off     the machine's time: QEMU counts the instructions,
                         each 2^SHIFT ns of the machine's time (default 8:
                         3.9 million instructions a second), and the time
                         stands still while the host holds QEMU back;
                         "off" lets it follow the host's clock instead,
                         which a busy host bends (ticks come late or not at
                         all)

Drive B: (a 2.88 MB floppy of its own, or a copy of --floppy-b IMAGE)
  --floppy-b IMAGE       B: is a copy of IMAGE, a FAT floppy image (1.44 MB,
                         2.88 MB, ...), in place of the runner's own, with
                         the files of --drive and --file added; IMAGE
                         itself is never written
  --no-floppy-b          B: is a floppy drive with no diskette in it (DOS
                         finds it not ready); the files of --drive and
                         --file go on the copy of the boot floppy, A:, the
                         commands run at A:\\, and --out copies the files
                         of A: that the boot floppy did not have
  --drive DIR            start from the files of DIR (with its folders)
  --file PATH[=NAME]     put PATH on B: (as NAME, which may name a folder:
                         SUB/X.COM); repeatable; names are DOS 8.3 names
  --out DIR              copy the files of B: into DIR after the run

Keys (into the machine's keyboard: each key down, --key-gap ms, up,
--key-gap ms):
  --keys MS:KEYS         type KEYS MS milliseconds after the first command
                         starts
  --keys-after TEXT MS:KEYS
                         type KEYS MS milliseconds after TEXT shows on the
                         screen, looking on from where the previous
                         --keys-after text was found: there more often than
                         it was then (the screen is cleared before each
                         command: a later command's screen counts anew)
  --key-gap MS           (default 40)
  --prompt-keys MS:KEYS  after the last command, at FreeCOM's prompt (the
                         screen is cleared for it): type KEYS MS
                         milliseconds after the prompt shows, or after the
                         previous --prompt-keys group was typed; the run
                         then ends at the prompt once the screen has stayed
                         as it is for --settle ms (after --until TEXT showed,
                         if given)
  --until TEXT           first wait for TEXT to show on the screen more often
                         than it did as the last group's keys began (pick a
                         TEXT the keys themselves do not show)
  --settle MS            (default 500)
  Times are on the machine's clock (see --icount).  Key groups are typed in
  the order given.  KEYS is a comma-separated list of key names: a
  character (a, U, 7, ?, ...: a capital letter is Shift with its key),
  Enter, Esc, Space, Tab, Backspace, Comma, F1..F12, Up, Down, Left, Right,
  Home, End, PgUp, PgDn, Ins, Del, Pause, Ctrl-A..Ctrl-Z (Ctrl-C among
  them), Alt-A..Alt-Z, Ctrl-Alt-A..Ctrl-Alt-Z, and Ctrl-Break (Ctrl+Pause: the BIOS raises INT 1Bh).

What comes out:
  --console FILE         each command's text, one after another: the screen's
                         rows up to the cursor as the command returned, each
                         ended by CR LF (the screen is cleared before each
                         command; rows that scrolled off its top are not
                         there: after 25 rows of output only the last 25 are
                         left, which the runner then says on standard
                         error); then the text at the prompt; default:
                         printed on standard output
  --screen FILE          the final text screen, read from video memory, a
                         line per row, trailing blanks dropped, the bytes as
                         written (code page 437, 866, ...)
  --codes FILE           a line for each command: its exit code (ERRORLEVEL),
                         "not-found" (FreeCOM said "Bad command or
                         filename") or "not-ended", a tab, the command
  --tones FILE           the PC speaker's tones from QEMU's trace of the
                         port writes: a line each with its start and length
                         in ms and in timer ticks (the machine's time, from
                         the first command's start), its divisor and its Hz
  --wav FILE             the speaker recorded as a WAV file (with an adlib
                         card, so that the silences between tones are in it)
  --memory ADDR:BYTES=FILE
                         the machine's memory from physical address ADDR
                         (0x for hex) as the run ends, into FILE; repeatable
  --log FILE             QEMU's own messages

Run:
  --timeout SECONDS      give up after this long by the host's clock
                         (default 60)
  --help                 this text

Exit status:
  0    every command ran and returned
  2    bad arguments, or a file (the floppy, the image for B:, a file for
       B:) missing or not usable, reported before the machine starts
  3    the machine did not start: QEMU or mtools missing, QEMU failed, or
       FreeDOS did not come to the first command within 30 s
  4    the machine stopped during the run (QEMU ended, the machine reset)
  5    the commands ended before every key group was typed (a --keys-after
       text never showed, the prompt never came)
  6    a command named a program that is not there ("Bad command or
       filename"); standard error says which
  124  the commands did not end within the timeout (what was there by then
       is still written, the screen as it was then)
`;

const EXIT = { ok: 0, usage: 2, no_start: 3, died: 4, keys_left: 5, not_found: 6, timeout: 124 };

// The timer's input clock, and one tick of the BIOS's timer (65536 counts).
const PIT_HZ = 1193181.667;
const BIOS_TICK_MS = 65536 * 1000 / PIT_HZ;

// --- key names -------------------------------------------------------------
// QEMU's key codes (QMP send-key "qcode") for the keys of a stroke
// (tools/runner-common); letters, digits and f1..f12 are their own.
const QCODE = { space: "spc", period: "dot", lbracket: "bracket_left", rbracket: "bracket_right",
    grave: "grave_accent", enter: "ret", ins: "insert", del: "delete" };
const qcodes = (name) => keyStroke(name).map((k) => QCODE[k] || k);

// --- arguments -------------------------------------------------------------
function parseArgs(argv) {
    const o = { image: process.env.FREEDOS_IMAGE || null, floppyB: null, noFloppyB: false, files: [], drive: null, out: null, console: null,
        screen: null, codes: null, tones: null, wav: null, log: null, memory: [], keys: [], promptKeys: [], until: null,
        settle: 500, keyGap: 40, timeout: 60, date: "2024-03-15", icount: 8, commands: [], help: false };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new UsageError(`${a} needs a value`);
            return argv[++i];
        };
        if (a === "--") { o.commands.push(...argv.slice(i + 1)); break; }
        else if (a === "--help" || a === "-h") o.help = true;
        else if (a === "--image") o.image = value();
        else if (a === "--floppy-b") o.floppyB = value();
        else if (a === "--no-floppy-b") o.noFloppyB = true;
        else if (a === "--file") o.files.push(value());
        else if (a === "--drive") o.drive = value();
        else if (a === "--out") o.out = value();
        else if (a === "--console") o.console = value();
        else if (a === "--screen") o.screen = value();
        else if (a === "--codes") o.codes = value();
        else if (a === "--tones") o.tones = value();
        else if (a === "--wav") o.wav = value();
        else if (a === "--log") o.log = value();
        else if (a === "--memory") {
            const v = value();
            const m = /^(0x[0-9a-f]+|[0-9]+):(0x[0-9a-f]+|[0-9]+)=(.+)$/i.exec(v);
            if (!m) throw new UsageError(`--memory wants ADDR:BYTES=FILE, not "${v}"`);
            const address = Number(m[1]), bytes = Number(m[2]);
            if (bytes === 0 || address + bytes > 16 << 20) throw new UsageError(`--memory ${v}: beyond the machine's 16 MB`);
            o.memory.push({ address, bytes, file: path.resolve(m[3]) });
        }
        else if (a === "--keys") o.keys.push({ after: null, ...keyGroup(value(), a) });
        else if (a === "--keys-after") { const text = value(); o.keys.push({ after: text, ...keyGroup(value(), a) }); }
        else if (a === "--prompt-keys") o.promptKeys.push(keyGroup(value(), a));
        else if (a === "--until") o.until = value();
        else if (a === "--settle") o.settle = number(value(), a);
        else if (a === "--key-gap") o.keyGap = number(value(), a);
        else if (a === "--timeout") o.timeout = number(value(), a);
        else if (a === "--date") o.date = checkDate(value());
        else if (a === "--icount") {
            const v = value();
            if (v !== "off" && !/^([0-9]|10)$/.test(v)) throw new UsageError(`--icount wants a shift from 0 to 10 or off, not "${v}"`);
            o.icount = v === "off" ? null : Number(v);
        }
        else if (a.startsWith("-") && a !== "-") throw new UsageError(`unknown option ${a}`);
        else o.commands.push(a);
    }
    if (o.help) return o;
    if (o.commands.length === 0) throw new UsageError("no command given");
    for (const c of o.commands) {
        // FreeCOM reads a batch line of up to 127 characters; the line end
        // would split a command in two.
        if (/[\r\n\x1a]/.test(c)) throw new UsageError(`a command cannot hold a line end: ${JSON.stringify(c)}`);
        if (c.length > 120) throw new UsageError(`a command longer than 120 characters: ${c.slice(0, 40)}...`);
    }
    for (const g of [...o.keys, ...(o.until !== null ? [{ after: o.until }] : [])])
        if (g.after === "") throw new UsageError("an empty TEXT would show everywhere");
    if (o.floppyB !== null && o.noFloppyB) throw new UsageError("--floppy-b and --no-floppy-b exclude each other");
    if (o.floppyB !== null && (!fs.existsSync(o.floppyB) || !fs.statSync(o.floppyB).isFile()))
        throw new UsageError(`no such file: ${o.floppyB}`);
    if (!o.image) throw new UsageError("no FreeDOS boot floppy: set FREEDOS_IMAGE=path to one, or give --image PATH");
    if (!fs.existsSync(o.image) || !fs.statSync(o.image).isFile()) throw new UsageError(`no such file: ${o.image}`);
    for (const k of ["image", "floppyB", "drive", "out", "console", "screen", "codes", "tones", "wav", "log"])
        if (o[k]) o[k] = path.resolve(o[k]);
    return o;
}

// The files for B: by their DOS names (upper case, 8.3 each part); a name
// DOS cannot hold is refused rather than shortened.
const DOS_PART = /^[A-Z0-9!#$%&'()\-@^_`{}~]{1,8}(\.[A-Z0-9!#$%&'()\-@^_`{}~]{1,3})?$/;
function dosFiles(o) {
    const files = new Map();
    for (const [name, from] of driveSources(o.drive, o.files)) {
        const dos = name.toUpperCase();
        for (const part of dos.split("/"))
            if (!DOS_PART.test(part)) throw new UsageError(`not a DOS file name (8.3 each part): ${name}`);
        files.set(dos, from);
    }
    return files;
}

// --- the runner's own DOS program ---------------------------------------------
// FDMARK$.COM KIND LEVEL, on A: (so never among the files of B:), run before
// and after each command.  Kind B (before) clears the active text page and
// puts the cursor home; then it sends its command tail to port E9h (QEMU's
// debug console, which the runner reads from the trace of port writes)
// between a 01h byte and the tail's CR.  Kind A (after) first writes the
// disk buffers out, then sends the tail, the BIOS data area (256 bytes), the
// size of the active text page (a word) and the page.  Either one exits with
// LEVEL, the %ERRORLEVEL% FreeCOM puts in, so that ERRORLEVEL passes through.
//   FC              cld
//   BE 81 00        mov si, 81h           ; the command tail
//   AC 3C 20 74 FB  skip: lodsb; cmp al, ' '; je skip
//   88 C3           mov bl, al            ; the kind
//   AC 3C 20 77 FB  word: lodsb; cmp al, ' '; ja word
//   31 D2           xor dx, dx            ; dl = LEVEL
//   3C 0D 74 15     digit: cmp al, 13; je parsed
//   2C 30 3C 09 77 0C  sub al, '0'; cmp al, 9; ja next
//   88 C6 B0 0A F6 E2 00 F0 88 C2 30 F6   dl = dl * 10 + al
//   AC EB E7        next: lodsb; jmp digit
//   52              parsed: push dx
//   80 FB 41 75 43  cmp bl, 'A'; jne clear
//   B4 0D CD 21     mov ah, 0Dh; int 21h  ; disk reset: buffers written out
//   E8 70 00        call frame
//   1E B8 40 00 8E D8   push ds; ds = 40h
//   31 F6 B9 00 01 F3 6E   xor si, si; mov cx, 256; rep outsb   ; BIOS data area
//   A0 84 00 08 C0 75 02 B0 18   al = rows - 1 (byte 84h, 24 if 0)
//   FE C0 F6 26 4A 00 D1 E0   ax = (al + 1) * columns (byte 4Ah) * 2
//   89 C1 EE 88 E0 EE   mov cx, ax; out dx, al; mov al, ah; out dx, al   ; the size
//   8B 36 4E 00     mov si, [4Eh]         ; the active page's start
//   B8 00 B8 80 3E 49 00 07 75 03 B8 00 B0   ax = B800h, B000h in mode 7
//   8E D8 F3 6E 1F EB 2F   mov ds, ax; rep outsb; pop ds; jmp done
//   1E B8 40 00 8E D8   clear: push ds; ds = 40h
//   8A 3E 62 00     mov bh, [62h]         ; the active page
//   8A 36 84 00 08 F6 75 02 B6 18   dh = rows - 1
//   8A 16 4A 00 1F FE CA   dl = columns - 1; pop ds
//   53 B8 00 06 B7 07 31 C9 CD 10 5B   scroll the whole page blank
//   B4 02 31 D2 CD 10   the cursor to row 0, column 0
//   E8 05 00        call frame
//   58 B4 4C CD 21  done: pop ax; mov ah, 4Ch; int 21h   ; exit with LEVEL
//   BA E9 00 B0 01 EE   frame: mov dx, 0E9h; mov al, 1; out dx, al
//   BE 81 00 AC EE 3C 0D 75 FA C3   send the tail up to and with its CR; ret
const MARK_COM = Buffer.from(
    "fcbe8100ac3c2074fb88c3ac3c2077fb31d23c0d74152c303c09770c88c6b00af6e200f088c230f6acebe75280fb417543b40dcd21" +
    "e870001eb840008ed831f6b90001f36ea0840008c07502b018fec0f6264a00d1e089c1ee88e0ee8b364e00b800b8803e49000775" +
    "03b800b08ed8f36e1feb2f1eb840008ed88a3e62008a36840008f67502b6188a164a001ffeca53b80006b70731c9cd105bb40231" +
    "d2cd10e8050058b44ccd21bae900b001eebe8100acee3c0d75fac3", "hex");
const MARK = "FDMARK$.COM";

// The commands as the floppy's AUTOEXEC.BAT runs them, each between the
// marks of its number; with a prompt to follow, one more B mark clears the
// screen for it.
function autoexec(o) {
    const lines = ["@ECHO OFF", o.noFloppyB ? "A:" : "B:"];
    o.commands.forEach((c, k) => {
        lines.push(`A:\\${MARK} B${k + 1} %ERRORLEVEL%`, c, `A:\\${MARK} A${k + 1} %ERRORLEVEL%`);
    });
    if (promptPhase(o)) lines.push(`A:\\${MARK} B${o.commands.length + 1} %ERRORLEVEL%`);
    return Buffer.from(lines.join("\r\n") + "\r\n", "latin1");
}
const promptPhase = (o) => o.promptKeys.length > 0 || o.until !== null;

// --- the disks -------------------------------------------------------------
const MTOOLS_ENV = { ...process.env, MTOOLSRC: "/dev/null", MTOOLS_SKIP_CHECK: "1" };
class SetupError extends Error {}
function mtool(tool, args) {
    const r = spawnSync(tool, args, { env: MTOOLS_ENV, encoding: "latin1" });
    if (r.error && r.error.code === "ENOENT") throw new SetupError(`${tool} is missing: install mtools (tools/install-deps)`);
    if (r.status !== 0) throw new UsageError(`${tool} ${args.join(" ")}: ${(r.stderr || r.stdout || String(r.error)).trim().replace(/\s*\n\s*/g, "; ")}`);
    return r.stdout;
}

// Drive B: a 2.88 MB floppy of its own with the files.  A floppy, not a
// hard disk: QEMU performs an IDE disk's reset and completes its reads in
// its main thread, which the machine's thread, polling the disk's status
// with every read traced, kept from running for longer than any timeout now
// and then (the kernel's first disk reset then hung in 4 boots of 16 with
// every core busy); the floppy controller works in the machine's own thread.
// With --floppy-b, B: is a copy of that image instead, the files added to it.
const FLOPPY_BYTES = 2949120, CLUSTER = 512;
function makeDriveB(file, files, image) {
    let listing;
    if (image) {
        fs.copyFileSync(image, file);
        fs.chmodSync(file, 0o644);
        try { listing = mtool("mdir", ["-i", file, "::/"]); } catch (e) {
            if (e instanceof UsageError) throw new UsageError(`${image} is not a DOS floppy (${e.message})`);
            throw e;
        }
    } else {
        mtool("mformat", ["-C", "-i", file, "-f", "2880", "::"]);
        listing = mtool("mdir", ["-i", file, "::/"]);
    }
    addFiles(file, files, listing, "B:", `its ${image ? image : "2.88 MB floppy"}`);
}

// The files onto the floppy image `file`, whose root `listing` (mdir) says
// how much room it has; `drive` and `floppy` name it in the refusal.
function addFiles(file, files, listing, drive, floppy) {
    let bytes = 0;
    for (const [name, from] of files) bytes += Math.ceil(Math.max(1, fs.statSync(from).size) / CLUSTER) * CLUSTER + 32 * name.split("/").length;
    const free = Number((/([0-9 ,.]+) bytes free/.exec(listing) || [0, "0"])[1].replace(/[ ,.]/g, ""));
    if (bytes > free) throw new UsageError(`the files for ${drive} (${bytes} bytes with their clusters) do not fit ${floppy} (${free} bytes free)`);
    const folders = new Set();
    for (const [name, from] of files) {
        const parts = name.split("/");
        for (let k = 1; k < parts.length; ++k) {
            const folder = parts.slice(0, k).join("/");
            if (!folders.has(folder)) { mtool("mmd", ["-i", file, `::/${folder}`]); folders.add(folder); }
        }
        mtool("mcopy", ["-i", file, "-o", from, `::/${name}`]);
    }
}

// The boot floppy, a copy: the runner's AUTOEXEC.BAT and mark program on it;
// with --no-floppy-b the files too.  Returns the names of its root before
// the files, which --out leaves there.
function makeDriveA(file, o, tmp, files) {
    fs.copyFileSync(o.image, file);
    fs.chmodSync(file, 0o644);
    const auto = path.join(tmp, "AUTOEXEC.BAT"), mark = path.join(tmp, "MARK.COM");
    fs.writeFileSync(auto, autoexec(o));
    fs.writeFileSync(mark, MARK_COM);
    try {
        mtool("mcopy", ["-i", file, "-o", auto, "::/AUTOEXEC.BAT"]);
        mtool("mcopy", ["-i", file, "-o", mark, `::/${MARK}`]);
    } catch (e) {
        if (e instanceof UsageError) throw new UsageError(`${o.image} is not a DOS floppy that takes files (${e.message})`);
        throw e;
    }
    const own = new Set(names(file));
    if (o.noFloppyB) addFiles(file, files, mtool("mdir", ["-i", file, "::/"]), "A:", `the boot floppy ${o.image}`);
    return own;
}

// Every name on a floppy image, folders with a "/" after them.
function names(image) {
    return mtool("mdir", ["-i", image, "-/", "-b", "-a", "::/"]).split("\n").map((l) => l.trim()).filter(Boolean)
        .map((entry) => entry.replace(/^::\//, ""));
}

// The files of B: (or A:) after the run, into DIR, but for those named in
// `leave`.
function copyBack(image, dir, leave) {
    for (const name of names(image)) {
        if (leave.has(name)) continue;
        if (name.endsWith("/")) { fs.mkdirSync(path.join(dir, ...name.split("/")), { recursive: true }); continue; }
        const to = path.join(dir, ...name.split("/"));
        fs.mkdirSync(path.dirname(to), { recursive: true });
        mtool("mcopy", ["-i", image, "-n", "-o", `::/${name}`, to]);
    }
}

// --- QEMU's trace ----------------------------------------------------------
// QEMU writes a line for every change of an interrupt request line
// (pic_set_irq), every write to a device (memory_region_ops_write) and, with
// --icount, every read of one (memory_region_ops_read), each with the host's
// time.  From it come the machine's time (the rising edges of IRQ 0, one a
// pass of timer channel 0, and the counts read from channel 0), the speaker
// (ports 42h, 43h, 61h), the marks of FDMARK$.COM (port E9h) and when the
// BIOS moved the cursor (the CRTC index and data ports).
//
// The machine's time of an event: without --icount QEMU's clock is the
// host's, and the line's own time is it.  With --icount the machine's clock
// stands still whenever QEMU is held back, so the host's time of a line only
// places it between two points whose machine time is known: the edges of
// IRQ 0, and every count read from channel 0 (a program that times itself by
// the timer reads it all along, to the microsecond).  QEMU writes these lines
// from the one thread that runs the machine, in the machine's order.
class Trace {
    constructor(icount) {
        this.icount = icount;
        this.rest = "";
        this.edges = [];        // host ms of each rising edge of IRQ 0
        this.edgeMs = [];       // the machine's ms at each of them
        this.irq0 = 0;
        this.fell = false;      // IRQ 0 went low since the last rising edge (mode 3: half a pass)
        this.ch0 = { access: 3, low: true, lowByte: 0, mode: 2, count: 65536, period: BIOS_TICK_MS, next: null,
                     readLow: true, readByte: 0, status: false };
        this.ch2 = { access: 3, low: true, lowByte: 0, divisor: 0 };
        this.port61 = 0;
        this.speaker = [];      // {at, on, divisor} at each change
        this.cursorMoves = [];  // the time of each CRTC write, the latest few thousand
        this.frame = null;
        this.onFrame = () => {};
        this.last = null;       // the latest point of known machine time: {t, ms}
        this.rate = 1;          // machine ms a host ms, lately
        this.pending = [];      // times waiting for the next point
        this.spacing = BIOS_TICK_MS;  // machine ms between the last two points
        this.lastHost = 0;
        this.lines = 0;
    }

    feed(text) {
        const lines = (this.rest + text).split("\n");
        this.rest = lines.pop();
        for (const line of lines) this.line(line);
    }

    line(line) {
        ++this.lines;
        const at = line.indexOf("@"), colon = line.indexOf(":", at);
        if (at < 0 || colon < 0) return;
        const t = Number(line.slice(at + 1, colon)) * 1000;
        if (!(t > 0)) return;
        const rest = line.slice(colon + 1);
        this.lastHost = Math.max(this.lastHost, t);
        if (rest.startsWith("pic_set_irq master 1 irq 0 level ")) {
            const level = rest.charCodeAt(rest.length - 1) - 48;
            if (level === 1 && this.irq0 === 0) this.edge(t);
            else if (level === 0 && this.irq0 === 1) this.fell = true;
            this.irq0 = level;
            return;
        }
        const write = rest.startsWith("memory_region_ops_write");
        if (!write && !rest.startsWith("memory_region_ops_read")) return;
        const m = / addr 0x([0-9a-f]+) value 0x([0-9a-f]+) size (\d)/.exec(rest);
        if (!m) return;
        const port = parseInt(m[1], 16);
        const value = parseInt(m[2], 16) & 0xff;
        if (!write) { if (port === 0x40) this.readCh0(t, value); return; }
        switch (port) {
        case 0x40: this.load(this.ch0, value, (count) => { this.ch0.next = count || 65536; }); break;
        case 0x42: this.load(this.ch2, value, (count) => { this.ch2.divisor = count; this.sound(t); }); break;
        case 0x43: this.command(value); break;
        case 0x61: this.port61 = value; this.sound(t); break;
        case 0xe9: this.markByte(t, value); break;
        case 0x3b4: case 0x3b5: case 0x3d4: case 0x3d5:
            if (this.cursorMoves.length >= 8192) this.cursorMoves.splice(0, 4096);
            this.cursorMoves.push(this.stamp(t));
            break;
        }
    }

    // A command byte of the timer (port 43h).
    command(value) {
        const channel = value >> 6, access = (value >> 4) & 3;
        if (channel === 3) {                                  // read-back
            if ((value & 0x02) && !(value & 0x10)) this.ch0.status = true;
            if ((value & 0x02) && !(value & 0x20)) this.ch0.readLow = true;
            return;
        }
        if (channel === 1) return;
        const ch = channel === 0 ? this.ch0 : this.ch2;
        if (access === 0) { if (channel === 0) ch.readLow = true; return; }  // a latch
        ch.access = access;
        ch.low = true;
        if (channel === 0) { ch.mode = (value >> 1) & 3; ch.readLow = true; }
    }

    // A byte for a count of channel 0 or 2, by the access its command set.
    load(ch, value, done) {
        if (ch.access === 1) done(value);
        else if (ch.access === 2) done(value << 8);
        else if (ch.low) { ch.lowByte = value; ch.low = false; }
        else { ch.low = true; done(ch.lowByte | (value << 8)); }
    }

    // A byte read from channel 0: with --icount a whole count read in mode
    // 2 or 3 is a point of known machine time.
    readCh0(t, value) {
        const ch = this.ch0;
        if (ch.status) { ch.status = false; return; }
        if (ch.access !== 3) return;
        if (ch.readLow) { ch.readByte = value; ch.readLow = false; return; }
        ch.readLow = true;
        if (!this.icount || this.edges.length === 0 || ch.next !== null) return;
        const read = ch.readByte | (value << 8), count = ch.count;
        let clocks;
        if (ch.mode === 2) clocks = (count - (read || 65536) % count + count) % count;
        else if (ch.mode === 3) clocks = ((count - (read || 65536) + 2 * count) % count) / 2 + (this.fell ? count / 2 : 0);
        else return;
        const ms = this.edgeMs[this.edgeMs.length - 1] + clocks * 1000 / PIT_HZ;
        if (!this.last || ms >= this.last.ms) this.point(t, ms);
    }

    edge(t) {
        const n = this.edges.length;
        const ms = n === 0 ? 0 : this.edgeMs[n - 1] + this.ch0.period;
        this.edges.push(t);
        this.edgeMs.push(ms);
        this.fell = false;
        // A new count takes over at the end of the pass under way.
        if (this.ch0.next !== null) {
            this.ch0.count = this.ch0.next;
            this.ch0.period = this.ch0.next * 1000 / PIT_HZ;
            this.ch0.next = null;
        }
        if (n >= 1) this.rate = (ms - this.edgeMs[n - 1]) / Math.max(1e-3, t - this.edges[n - 1]);
        this.point(t, ms);
    }

    // A point of known machine time: the times waiting for one are placed.
    point(t, ms) {
        for (const r of this.pending) { r.tb = t; r.mb = ms; }
        this.pending = [];
        this.spacing = this.last ? ms - this.last.ms : BIOS_TICK_MS;
        this.last = { t, ms };
    }

    // The time of an event at host time t, placed later between the points
    // before and after it.
    stamp(t) {
        const r = { t, ta: this.last ? this.last.t : t, ma: this.last ? this.last.ms : 0, tb: null, mb: null };
        if (this.icount) this.pending.push(r);
        return r;
    }

    // The machine's ms of a stamp; of a host time given as a number, as far
    // as the trace has come (the live clock).
    ms(r) {
        if (typeof r === "number") r = { t: r, ta: this.last ? this.last.t : r, ma: this.last ? this.last.ms : 0, tb: null, mb: null };
        if (!this.icount) return this.edges.length ? r.t - this.edges[0] : 0;
        if (r.tb !== null && r.tb > r.ta) return r.ma + (r.t - r.ta) / (r.tb - r.ta) * (r.mb - r.ma);
        // Not placed yet: on from the last point at the recent rate, but not
        // past the next edge, which has not come, nor, while the points come
        // close together (a program reading the timer), further than the
        // spacing of the last two: QEMU held back by the host sends no
        // points, and its machine's time stands still meanwhile.
        const lastEdge = this.edgeMs.length ? this.edgeMs[this.edgeMs.length - 1] : 0;
        const bound = Math.min(lastEdge + this.ch0.period - r.ma, Math.max(2, this.spacing));
        return r.ma + Math.max(0, Math.min((r.t - r.ta) * this.rate, bound));
    }

    // Machine ms in ticks: passes of channel 0 since the first edge.
    ticks(ms) {
        const e = this.edgeMs, n = e.length;
        if (n === 0) return 0;
        let lo = 0, hi = n - 1;
        if (ms < e[0]) return (ms - e[0]) / BIOS_TICK_MS;
        while (lo < hi) {
            const mid = (lo + hi + 1) >> 1;
            if (e[mid] <= ms) lo = mid; else hi = mid - 1;
        }
        const period = lo + 1 < n ? e[lo + 1] - e[lo] : this.ch0.period;
        return lo + (ms - e[lo]) / period;
    }

    sound(t) {
        const on = (this.port61 & 3) === 3, divisor = this.ch2.divisor;
        const last = this.speaker[this.speaker.length - 1];
        if (last ? last.on === on && (!on || last.divisor === divisor) : !on) return;
        this.speaker.push({ at: this.stamp(t), on, divisor });
    }

    // The marks: 01h, the command tail up to its CR; after an A mark the
    // BIOS data area, a word of size and the text page.
    markByte(t, b) {
        let f = this.frame;
        if (!f) {
            if (b === 1) this.frame = { at: this.stamp(t), t, tail: "", need: -1, data: null, got: 0 };
            return;
        }
        if (f.need < 0) {
            if (b !== 13) { f.tail += String.fromCharCode(b); return; }
            const m = /^\s*([AB])(\d+)\s+(\d*)/.exec(f.tail);
            if (!m) { this.frame = null; return; }
            Object.assign(f, { kind: m[1], index: Number(m[2]), level: Number(m[3] || 0) });
            if (f.kind === "B") { this.frame = null; this.onFrame(f); return; }
            f.need = 258;
            f.data = Buffer.alloc(258);
            return;
        }
        f.data[f.got++] = b;
        if (f.got === 258 && f.need === 258) {
            const size = f.data[256] | (f.data[257] << 8);
            const grown = Buffer.alloc(258 + size);
            f.data.copy(grown);
            f.data = grown;
            f.need = 258 + size;
        }
        if (f.got === f.need) {
            // A dump as screenLines() takes it: the page starts the video part.
            f.dump = Buffer.concat([f.data.subarray(0, 256), f.data.subarray(258)]);
            f.dump[0x4e] = 0;
            f.dump[0x4f] = 0;
            this.frame = null;
            this.onFrame(f);
        }
    }

    // The last CRTC write in (after, upto] (host ms), else null.
    cursorMovedAt(after, upto) {
        const c = this.cursorMoves;
        for (let k = c.length - 1; k >= 0; --k) {
            if (c[k].t <= after) return null;
            if (c[k].t <= upto) return c[k];
        }
        return null;
    }

    // The tones: each stretch with the speaker on (port 61h bits 0 and 1) at
    // one divisor, as machine ms.  A new divisor loaded right after switching
    // on is the tone's own (a program may open the gate before it loads the
    // count): within a millisecond, or with no point of known time between
    // the two (their distance then is only the host's).
    tones() {
        const out = [];
        let open = null;
        const close = (ms) => { if (open) out.push({ start: open.start, divisor: open.divisor, end: ms }); open = null; };
        for (const ev of this.speaker) {
            const ms = this.ms(ev.at);
            if (!ev.on) { close(ms); continue; }
            if (open && (ms - open.start < 1 || (this.icount && ev.at.ta === open.at.ta))) { open.divisor = ev.divisor; continue; }
            close(ms);
            open = { start: ms, divisor: ev.divisor, at: ev.at };
        }
        if (open) close(this.ms(this.lastHost));
        return out;
    }
}

// --- QMP ---------------------------------------------------------------------
// QEMU's machine protocol on the child's standard input and output: one
// JSON object a line, answers in the order of the commands.
class Qmp {
    constructor(child) {
        this.child = child;
        this.waiting = [];
        this.events = [];
        this.rest = "";
        this.greeted = new Promise((resolve) => { this.greet = resolve; });
        child.stdout.setEncoding("latin1");
        child.stdout.on("data", (text) => {
            const lines = (this.rest + text).split("\n");
            this.rest = lines.pop();
            for (const line of lines) {
                if (!line.trim()) continue;
                let msg;
                try { msg = JSON.parse(line); } catch (e) { continue; }
                if (msg.QMP) this.greet();
                else if (msg.event) this.events.push(msg);
                else if (this.waiting.length) this.waiting.shift()(msg);
            }
        });
        child.stdin.on("error", () => {});
    }
    // Resolves with the answer's "return"; rejects with its error.
    command(execute, args) {
        return new Promise((resolve, reject) => {
            this.waiting.push((msg) => (msg.error ? reject(new Error(`${execute}: ${msg.error.desc}`)) : resolve(msg.return)));
            this.child.stdin.write(JSON.stringify(args ? { execute, arguments: args } : { execute }) + "\n");
        });
    }
    failAll(why) { for (const w of this.waiting.splice(0)) w({ error: { desc: why } }); }
}

// --- one run ---------------------------------------------------------------
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const BAD_COMMAND = /^Bad command or file ?name/i;

// The text of a command from its screen: the rows up to the cursor, each
// ended by CR LF, the cursor's row up to the cursor.
function commandText(dump) {
    const lines = screenLines(dump);
    const page = dump[0x62] & 7;
    const col = dump[0x50 + page * 2], row = dump[0x51 + page * 2];
    let text = "";
    for (let r = 0; r < Math.min(row, lines.length); ++r) text += lines[r] + "\r\n";
    if (row < lines.length && col > 0) text += lines[row].slice(0, col).replace(/ +$/, "");
    // On the last row the text may have scrolled: the BIOS keeps the cursor
    // there once it has.
    return { text, lines, row, col, full: row >= lines.length - 1 };
}

// Where `text` shows on a screen: [row, column] of each, in reading order.
function places(lines, text) {
    const out = [];
    lines.forEach((line, r) => {
        for (let c = line.indexOf(text); c >= 0; c = line.indexOf(text, c + text.length)) out.push([r, c]);
    });
    return out;
}

async function runMachine(o, tmp, files, abortSignal) {
    const notes = [];
    const note = (s) => notes.push(s);
    const result = { status: EXIT.ok, messages: [], notes, codes: [], texts: [], console: "", screen: null, tones: [] };
    const A = path.join(tmp, "a.img"), B = path.join(tmp, "b.img");
    const bootFiles = makeDriveA(A, o, tmp, files);
    if (!o.noFloppyB) makeDriveB(B, files, o.floppyB);

    // The machine's time counts instructions unless --icount off.
    const icount = !!process.env.FREEDOS_RUN_ICOUNT || o.icount !== null;
    const fifo = path.join(tmp, "trace");
    spawnSync("mkfifo", [fifo]);
    if (!fs.existsSync(fifo)) throw new SetupError("mkfifo failed");
    const qemuArgs = [
        "-nodefaults", "-display", "none", "-vga", "std", "-m", "16", "-no-reboot",
        "-machine", "pc,pcspk-audiodev=snd0",
        ...(o.wav ? ["-audiodev", "wav,id=snd0,path=speaker.wav", "-device", "adlib,audiodev=snd0"]
                  : ["-audiodev", "none,id=snd0"]),
        // FREEDOS_RUN_ICOUNT: other -icount settings, for measuring them
        // (README.md).
        ...(process.env.FREEDOS_RUN_ICOUNT ? ["-icount", process.env.FREEDOS_RUN_ICOUNT]
            : o.icount !== null ? ["-icount", `shift=${o.icount}`] : []),
        "-rtc", `base=${o.date},clock=vm`,
        "-drive", "file=a.img,format=raw,if=floppy,index=0",
        "-drive", o.noFloppyB ? "if=floppy,index=1" : "file=b.img,format=raw,if=floppy,index=1",
        "-boot", "a",
        "-chardev", "null,id=e9", "-device", "isa-debugcon,chardev=e9,iobase=0xe9",
        "-qmp", "stdio",
        "-trace", "pic_set_irq", "-trace", "memory_region_ops_write",
        ...(icount ? ["-trace", "memory_region_ops_read"] : []), "-msg", "timestamp=on", "-D", "trace",
    ];
    const qemuStart = Date.now();
    const qemu = spawn("qemu-system-i386", qemuArgs, { cwd: tmp, stdio: ["pipe", "pipe", "pipe"] });
    abortSignal.qemu = qemu;
    let qemuErr = "";
    let exited = null;          // {code, signal} once QEMU has ended
    let quitting = false;        // the runner has asked QEMU to end
    let unexpected = false;      // QEMU ended before that
    const wakers = new Set();
    const wake = () => { for (const w of [...wakers]) w(); };
    qemu.stderr.setEncoding("latin1");
    qemu.stderr.on("data", (s) => { qemuErr += s; });
    const spawned = new Promise((resolve) => {
        qemu.on("spawn", () => resolve(null));
        qemu.on("error", (e) => resolve(e));
    });
    qemu.on("exit", (code, signal) => { exited = { code, signal }; unexpected = !quitting; qmp.failAll("QEMU ended"); wake(); });
    const qmp = new Qmp(qemu);
    const spawnError = await spawned;
    if (spawnError) {
        // Let the reader of the trace go: nobody will open it for writing.
        try { fs.closeSync(fs.openSync(fifo, fs.constants.O_WRONLY | fs.constants.O_NONBLOCK)); } catch (e) { /* none */ }
        throw new SetupError(spawnError.code === "ENOENT" ? "qemu-system-i386 is missing: install qemu-system-x86 (tools/install-deps)"
                                                           : `QEMU did not start: ${spawnError.message}`);
    }

    const hostNow = () => performance.timeOrigin + performance.now();
    const trace = new Trace(icount);
    const marks = [];            // the marks of FDMARK$.COM, in order
    let started = null;          // the first command's B mark
    let running = 0;             // the command whose B mark came last
    const ends = [];             // A frames by command number
    const screens = [];          // every screen seen: {command, lines, cursor, t, shown}
    const n = o.commands.length;
    let promptBegun = false;
    trace.onFrame = (f) => {
        marks.push(f);
        if (f.kind === "B") {
            running = f.index;
            if (f.index === 1) started = f;
            if (f.index === n + 1) promptBegun = true;
        } else {
            const end = commandText(f.dump);
            ends[f.index] = { ...f, ...end };
            const moved = trace.cursorMovedAt(-Infinity, f.t);
            screens.push({ command: f.index, lines: end.lines, row: end.row, col: end.col, t: f.t, shown: moved !== null ? moved : f.at });
            if (!o.console && f.index >= 1) process.stdout.write(Buffer.from(end.text, "latin1"));
        }
        wake();
    };
    const traceStream = fs.createReadStream(fifo, { encoding: "latin1", highWaterMark: 1 << 16 });
    // FREEDOS_RUN_TRACE=FILE: QEMU's trace kept there as well, to look into.
    const keep = process.env.FREEDOS_RUN_TRACE ? fs.openSync(process.env.FREEDOS_RUN_TRACE, "w") : null;
    traceStream.on("data", (s) => {
        if (keep !== null) fs.writeSync(keep, s, null, "latin1");
        trace.feed(s);
        wake();
    });
    traceStream.on("error", () => {});

    // Resolves with pred() once it holds, QEMU has ended or the host's
    // clock has come to `until`.
    const waitFor = (pred, until, pollMs = 20) => new Promise((resolve) => {
        let timer = null;
        const check = () => {
            const ok = pred();
            if (ok || exited || Date.now() >= until || abortSignal.aborted) {
                wakers.delete(check);
                clearTimeout(timer);
                resolve(ok);
                return true;
            }
            return false;
        };
        const arm = () => { timer = setTimeout(() => { if (!check()) arm(); }, Math.max(1, Math.min(pollMs, until - Date.now()))); };
        wakers.add(check);
        if (!check()) arm();
    });
    const machineNow = () => trace.ms(hostNow());
    // Until the machine's clock has come to `ms`, or `stop()`.
    const untilMachine = (ms, until, stop = () => false) => waitFor(() => stop() || machineNow() >= ms, until, 2);

    const deadline = Date.now() + o.timeout * 1000;
    const bootLimit = Math.min(deadline, Date.now() + 30000);
    try {
        await Promise.race([qmp.greeted, sleep(Math.max(0, bootLimit - Date.now()))]);
        await qmp.command("qmp_capabilities");
        // The adlib card keeps the sound going between the speaker's
        // tones, so that the recording has the silences too.
        if (o.wav) await qmp.command("human-monitor-command", { "command-line": "o /b 0x388 0x01" });
    } catch (e) {
        if (!exited) throw new SetupError(`QEMU did not answer: ${e.message}`);
    }

    // The screen as QEMU's memory has it now: the BIOS data area and the
    // text page, by pmemsave into files of the run's folder.  The page is
    // read from the card's own memory (its PCI memory bar), where a colour
    // text mode keeps character k of a page at 4k and its attribute at
    // 4k + 1 from twice the page's start: a read through the text window at
    // B8000h would go through the card's emulation byte by byte, each one a
    // line of the trace.
    let vram = undefined;
    let snapshots = 0, lastRead = -Infinity;
    const readScreen = async () => {
        const requested = hostNow();
        const bdaFile = path.join(tmp, "bda.bin"), videoFile = path.join(tmp, "video.bin");
        if (vram === undefined) {
            vram = null;
            for (const bus of await qmp.command("query-pci"))
                for (const d of bus.devices)
                    if (d.class_info && d.class_info.class === 0x300 && d.regions.length && d.regions[0].type === "memory")
                        vram = d.regions[0].address;
        }
        await qmp.command("pmemsave", { val: 0x400, size: 256, filename: bdaFile });
        const bda = fs.readFileSync(bdaFile);
        const columns = bda[0x4a] || 80, rows = (bda[0x84] || 24) + 1, start = bda[0x4e] | (bda[0x4f] << 8);
        let video;
        if (vram !== null && bda[0x49] <= 3) {
            await qmp.command("pmemsave", { val: vram + 2 * start, size: 4 * columns * rows, filename: videoFile });
            const planes = fs.readFileSync(videoFile);
            video = Buffer.alloc(2 * columns * rows);
            for (let k = 0; k < columns * rows; ++k) { video[2 * k] = planes[4 * k]; video[2 * k + 1] = planes[4 * k + 1]; }
        } else {
            await qmp.command("pmemsave", { val: (bda[0x49] === 7 ? 0xb0000 : 0xb8000) + start, size: 2 * columns * rows, filename: videoFile });
            video = fs.readFileSync(videoFile);
        }
        // A dump as screenLines() takes it: the page starts the video part.
        const dump = Buffer.concat([bda, video]);
        dump[0x4e] = 0;
        dump[0x4f] = 0;
        const t = hostNow();
        const text = commandText(dump);
        // Text the BIOS wrote moved the cursor: the screen changed at the
        // last move since the screen was read before (QEMU may have read
        // that one at any time until it answered), as far as the trace has
        // come to the time of this one.
        await waitFor(() => trace.lastHost >= requested, Date.now() + 20, 2);
        const moved = trace.cursorMovedAt(lastRead, t);
        lastRead = requested;
        ++snapshots;
        return { command: running, lines: text.lines, row: text.row, col: text.col, t, shown: moved !== null ? moved : t, dump, text };
    };
    let latest = null;
    let polling = false, pollWanted = false, pollStop = false;
    const poller = (async () => {
        while (!exited && !abortSignal.aborted && !pollStop) {
            if (!pollWanted) { await waitFor(() => pollWanted || pollStop, deadline + 1000, 20); continue; }
            polling = true;
            try {
                const s = await readScreen();
                const prev = screens[screens.length - 1];
                if (!prev || prev.command !== s.command || prev.lines.join("\n") !== s.lines.join("\n") ||
                    prev.row !== s.row || prev.col !== s.col)
                    screens.push({ command: s.command, lines: s.lines, row: s.row, col: s.col, t: s.t, shown: s.shown });
                latest = s;
                wake();
            } catch (e) {
                if (!exited && !pollStop) note(`runner: reading the screen failed: ${e.message}`);
            }
            polling = false;
            await sleep(10);
        }
    })();

    // --- booting
    await waitFor(() => started !== null, bootLimit);
    if (started === null) {
        if (exited) return died(result, exited, qemuErr, trace, qmp, "before the first command");
        let seen = "";
        try { seen = screenText((await readScreen()).dump).trim().split("\n").slice(-3).join(" / "); } catch (e) { /* none */ }
        result.status = EXIT.no_start;
        result.messages.push(`FreeDOS did not come to the first command within ${Date.now() >= deadline ? `the timeout of ${o.timeout}` : "30"} s` +
                             (seen ? `; the screen: ${seen}` : ""));
        await finish();
        return result;
    }
    const origin = () => trace.ms(started.at);

    // --- the keys
    // A --keys-after group counts its text on each screen seen since the
    // one where the group before it found its own: on that screen only the
    // places after that find are new, on a later screen of the same command
    // more than as many as there were before it, and on a screen of a later
    // command (cleared by the mark) every one.
    let typedGroups = 0, typedPrompt = 0, typingDone = false, lastTyped = null;

    const typeKeys = async (names) => {
        for (const name of names) {
            if (exited || quitting) return;
            await qmp.command("send-key", { keys: qcodes(name).map((data) => ({ type: "qcode", data })), "hold-time": o.keyGap });
            await untilMachine(machineNow() + 2 * o.keyGap, deadline);
        }
    };
    const commandsEnded = () => ends[n] !== undefined;
    // The screen is read all along while a --keys-after group is left.
    const typing = (async () => {
        pollWanted = o.keys.some((g) => g.after !== null);
        let from = { screen: 0, command: 1, row: -1, col: -1 };  // where the last text was found
        for (const g of o.keys) {
            if (g.after !== null) {
                let found = null;
                const before = (at) => at[0] < from.row || (at[0] === from.row && at[1] < from.col);
                let baseline = null;
                const seen = await waitFor(() => {
                    for (let k = from.screen; k < screens.length && !found; ++k) {
                        const s = screens[k];
                        if (s.command < from.command || s.command < 1 || s.command > n) continue;
                        const at = places(s.lines, g.after);
                        if (s.command === from.command && baseline === null) baseline = at.filter(before).length;
                        const b = s.command === from.command ? baseline : 0;
                        if (at.length > b) {
                            found = { screen: k, command: s.command, row: at[b][0], col: at[b][1] + g.after.length, shown: s.shown };
                        }
                    }
                    return found !== null || commandsEnded();
                }, deadline, 20);
                if (!seen || !found) return;
                if (!o.keys.slice(o.keys.indexOf(g) + 1).some((h) => h.after !== null)) pollWanted = false;
                from = found;
                await untilMachine(trace.ms(found.shown) + g.ms, deadline, commandsEnded);
            } else {
                await untilMachine(origin() + g.ms, deadline, commandsEnded);
            }
            if (commandsEnded() || exited || Date.now() >= deadline) return;
            // Typed from its first key on: a program may well end on a key
            // before the group's last one.
            ++typedGroups;
            await typeKeys(g.names);
        }
    })();

    await waitFor(commandsEnded, deadline);
    await Promise.race([typing, sleep(50)]);

    // --- at the prompt
    let promptScreen = null;
    if (commandsEnded() && promptPhase(o) && typedGroups === o.keys.length && !exited) {
        pollWanted = true;
        const prompt = () => screens.find((s) => s.command === n + 1 && (s.row > 0 || s.col > 0));
        await waitFor(() => promptBegun && prompt() !== undefined, deadline);
        let base = prompt() ? trace.ms(prompt().shown) : null;
        for (const g of o.promptKeys) {
            if (base === null || exited || Date.now() >= deadline) break;
            await untilMachine(base + g.ms, deadline);
            if (exited || Date.now() >= deadline) break;
            ++typedPrompt;
            lastTyped = screens.length;
            await typeKeys(g.names);
            base = machineNow();
        }
        if (base !== null && typedPrompt === o.promptKeys.length && !exited && Date.now() < deadline) {
            if (o.until !== null) {
                // Counted against the screen as the last group's keys began.
                const mark = lastTyped !== null ? lastTyped : screens.length;
                const from = screens[mark - 1];
                const baseline = from && from.command === n + 1 ? places(from.lines, o.until).length : 0;
                await waitFor(() => screens.slice(mark).some((s) => s.command === n + 1 && places(s.lines, o.until).length > baseline), deadline);
            }
            // Then settled: no cursor move and the same screen for --settle
            // ms (so that a line TEXT began is written to its end).
            await waitFor(() => {
                const last = screens[screens.length - 1];
                if (!last || !latest) return false;
                const moved = trace.cursorMoves.length ? trace.ms(trace.cursorMoves[trace.cursorMoves.length - 1]) : 0;
                const changed = Math.max(trace.ms(last.shown), moved, base);
                return latest.t > last.t && machineNow() - changed >= o.settle;
            }, deadline);
        }
        typingDone = true;
    }
    const promptDone = !promptPhase(o) || typingDone;

    // --- the end
    const finished = commandsEnded() && promptDone && !exited && Date.now() < deadline;
    pollStop = true;
    wake();
    if (!exited) {
        try {
            while (polling) await sleep(2);
            if (promptPhase(o) || !finished) promptScreen = await readScreen();
            for (const [k, m] of o.memory.entries()) {
                m.read = path.join(tmp, `memory${k}.bin`);
                await qmp.command("pmemsave", { val: m.address, size: m.bytes, filename: m.read });
            }
        } catch (e) { /* what is unread stays so */ }
    }
    await finish();

    if (unexpected) return died(result, exited, qemuErr, trace, qmp, commandsEnded() ? "after the commands" : "during the run");

    // What comes out, as far as there is any.
    for (let k = 1; k <= n; ++k) {
        const e = ends[k];
        if (!e) {
            result.codes.push({ code: "not-ended", command: o.commands[k - 1] });
            if (promptScreen && running === k) result.texts.push(promptScreen.text.text);
            continue;
        }
        const lastLine = e.text.replace(/\r\n$/, "").split("\r\n").pop();
        const missing = BAD_COMMAND.test(lastLine);
        result.codes.push({ code: missing ? "not-found" : String(e.level), command: o.commands[k - 1] });
        result.texts.push(e.text);
        if (missing) result.messages.push(`command ${k}, "${o.commands[k - 1]}": ${lastLine.trim()}`);
        if (e.full) note(`command ${k}, "${o.commands[k - 1]}", filled the screen: its first lines may have scrolled away (the console has its last ${e.lines.length} rows)`);
    }
    if (promptScreen && commandsEnded() && promptPhase(o)) {
        result.texts.push(promptScreen.text.text);
        if (!o.console) process.stdout.write(Buffer.from(promptScreen.text.text, "latin1"));
    }
    result.console = result.texts.join("");
    result.screen = promptScreen ? screenText(promptScreen.dump) : ends[n] ? screenText(ends[n].dump) : null;

    // The tones in the machine's time from the first command's start.
    const t0 = trace.ms(started.at), k0 = trace.ticks(t0);
    result.tones = trace.tones().map((x) => ({
        startMs: x.start - t0, lengthMs: x.end - x.start,
        startTick: trace.ticks(x.start) - k0, lengthTicks: trace.ticks(x.end) - trace.ticks(x.start), divisor: x.divisor }));
    result.boot = { hostMs: started.t - qemuStart, machineMs: t0 };
    result.snapshots = snapshots;
    result.traceLines = trace.lines;

    result.spans = [];
    for (let k = 1; k <= n; ++k) {
        const b = marks.find((f) => f.kind === "B" && f.index === k), e = ends[k];
        if (b && e) result.spans.push({ hostMs: e.t - b.t, machineMs: trace.ms(e.at) - trace.ms(b.at),
                                         ticks: trace.ticks(trace.ms(e.at)) - trace.ticks(trace.ms(b.at)),
                                         // The BIOS's count of ticks against the edges since the last A mark.
                                         bios: k > 1 && ends[k - 1] ? `${e.dump.readUInt32LE(0x6c) - ends[k - 1].dump.readUInt32LE(0x6c)}` +
                                             `:${(trace.ticks(trace.ms(e.at)) - trace.ticks(trace.ms(ends[k - 1].at))).toFixed(2)}` : "" });
    }

    if (!commandsEnded() || !promptDone) {
        result.status = EXIT.timeout;
        result.messages.push(commandsEnded() ? `the run did not end at the prompt within ${o.timeout} s`
                                             : `the commands did not end within ${o.timeout} s (command ${running} was running)`);
    } else if (result.codes.some((c) => c.code === "not-found")) {
        result.status = EXIT.not_found;
    } else if (typedGroups < o.keys.length) {
        const g = o.keys[typedGroups];
        result.status = EXIT.keys_left;
        result.messages.push(g.after !== null
            ? `the commands ended before "${g.after}" showed on the screen (keys ${g.names.join(",")} not typed)`
            : `the commands ended before ${g.ms} ms (keys ${g.names.join(",")} not typed)`);
    } else if (typedPrompt < o.promptKeys.length) {
        result.status = EXIT.keys_left;
        result.messages.push("FreeCOM's prompt never showed after the last command");
    }
    if (o.out) o.noFloppyB ? copyBack(A, o.out, bootFiles) : copyBack(B, o.out, new Set());
    if (o.wav) result.wav = path.join(tmp, "speaker.wav");
    result.log = qemuErr;
    return result;

    // Asks QEMU to quit, waits a little, then kills it; ends the reading.
    async function finish() {
        quitting = true;
        pollStop = true;
        wake();
        if (!exited) {
            qmp.command("quit").catch(() => {});
            await waitFor(() => exited !== null, Date.now() + 3000);
            if (!exited) { qemu.kill("SIGKILL"); await waitFor(() => exited !== null, Date.now() + 2000); }
        }
        await Promise.race([poller, sleep(100)]);
        await Promise.race([new Promise((r) => traceStream.on("close", r)), sleep(500)]);
        traceStream.destroy();
    }
}

function died(result, exited, qemuErr, trace, qmp, when) {
    const reset = qmp.events.find((e) => e.event === "RESET" || e.event === "SHUTDOWN");
    result.status = EXIT.died;
    const last = qemuErr.trim().split("\n").pop() || "";
    result.messages.push(`the machine stopped ${when}: ${reset ? `the guest's ${reset.event.toLowerCase()} (${(reset.data || {}).reason || ""})`
        : exited.signal ? `QEMU ended by ${exited.signal}` : `QEMU ended with status ${exited.code}`}${last ? `: ${last}` : ""}`);
    result.log = qemuErr;
    return result;
}

function writeOutputs(o, r) {
    if (o.console) fs.writeFileSync(o.console, Buffer.from(r.console || "", "latin1"));
    if (o.screen && r.screen !== null && r.screen !== undefined) fs.writeFileSync(o.screen, Buffer.from(r.screen, "latin1"));
    if (o.codes && r.codes) fs.writeFileSync(o.codes, Buffer.from(r.codes.map((c) => `${c.code}\t${c.command}\n`).join(""), "latin1"));
    if (o.tones && r.tones) {
        const f = (x) => x.toFixed(3);
        fs.writeFileSync(o.tones, "# start_ms length_ms start_tick length_ticks divisor hz\n" + r.tones.map((t) =>
            `${f(t.startMs)} ${f(t.lengthMs)} ${f(t.startTick)} ${f(t.lengthTicks)} ${t.divisor} ${f(PIT_HZ / (t.divisor || 65536))}\n`).join(""));
    }
    if (o.wav && r.wav && fs.existsSync(r.wav)) fs.copyFileSync(r.wav, o.wav);
    if (o.log) fs.writeFileSync(o.log, (r.log || "") + (r.notes || []).map((s) => s + "\n").join(""));
    for (const m of o.memory) if (m.read && fs.existsSync(m.read)) fs.copyFileSync(m.read, m.file);
}

// --- main: the temporary folder, and nothing left of it on any way out -----
function main() {
    let o, files;
    try {
        o = parseArgs(process.argv.slice(2));
        if (o.help) { process.stdout.write(USAGE); process.exit(0); }
        files = dosFiles(o);  // missing files are reported before the machine starts
    } catch (e) {
        if (!(e instanceof UsageError)) throw e;
        process.stderr.write(`freedos-run: ${e.message}\n(freedos-run --help for the options)\n`);
        process.exit(EXIT.usage);
    }
    if (o.out) fs.mkdirSync(o.out, { recursive: true });

    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "freedos-run-"));
    const abort = { aborted: false, qemu: null };
    const cleanUp = () => {
        if (abort.qemu && abort.qemu.exitCode === null && abort.qemu.signalCode === null) {
            try { abort.qemu.kill("SIGKILL"); } catch (e) { /* gone */ }
        }
        try { fs.rmSync(tmp, { recursive: true, force: true }); } catch (e) { /* as far as it goes */ }
    };
    const stop = (status) => { abort.aborted = true; cleanUp(); process.exit(status); };
    for (const [sig, status] of [["SIGINT", 130], ["SIGTERM", 143], ["SIGHUP", 129]]) process.on(sig, () => stop(status));
    // A reader gone from the other end of standard output or error.
    process.stdout.on("error", () => stop(141));
    process.stderr.on("error", () => stop(141));
    process.on("exit", cleanUp);

    runMachine(o, tmp, files, abort).then((r) => {
        writeOutputs(o, r);
        for (const m of r.messages) process.stderr.write(`freedos-run: ${m}\n`);
        for (const m of r.notes) process.stderr.write(`freedos-run: ${m.replace(/^runner: /, "")}\n`);
        if (process.env.FREEDOS_RUN_FIGURES && r.boot)
            process.stderr.write(`freedos-run: booted in ${r.boot.hostMs.toFixed(0)} ms (host), ${r.boot.machineMs.toFixed(0)} ms (machine); ` +
                                 `${r.snapshots} screen reads, ${r.traceLines} trace lines; commands (host ms/machine ms/ticks): ` +
                                 r.spans.map((x) => `${x.hostMs.toFixed(0)}/${x.machineMs.toFixed(0)}/${x.ticks.toFixed(2)}${x.bios ? ` (BIOS ticks:edges ${x.bios})` : ""}`).join(" ") + "\n");
        cleanUp();
        process.exit(r.status);
    }, (e) => {
        const status = e instanceof UsageError ? EXIT.usage : EXIT.no_start;
        process.stderr.write(`freedos-run: ${e instanceof UsageError || e instanceof SetupError ? e.message : e.stack || e}\n`);
        cleanUp();
        process.exit(status);
    });
}

main();
