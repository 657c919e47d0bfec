// The DOSBox-X runner: DOS commands on a drive C: of files, headless, in the
// DOSBox-X build of the npm package `emulators` (WebAssembly, in Node).
// Started through ./dosbox-x-run, which finds the installed package and
// prints the usage below for --help.
"use strict";

const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const { UsageError, keyStroke, number, keyGroup, checkDate, driveSources, screenText } =
    require(path.join(__dirname, "..", "runner-common", "runner_common.js"));

const USAGE = `usage: dosbox-x-run [options] [--] COMMAND...

Runs each COMMAND at the DOS prompt of drive C: in DOSBox-X, headless, one
after another, and ends when the last one returns (or at the timeout).

Drive C:
  --drive DIR            start from the files of DIR (with its folders)
  --file PATH[=NAME]     put PATH on C: (as NAME, which may name a folder:
                         SUB/X.COM); repeatable
  --out DIR              copy the files of C: into DIR after the run

Keys (typed while a program runs; keys it leaves in the buffer reach the
next program):
  --keys MS:KEYS         type KEYS MS milliseconds after the first command
                         starts
  --keys-after TEXT MS:KEYS
                         type KEYS MS milliseconds after TEXT appears on the
                         console, looking on from where the previous
                         --keys-after text was found; the line a program is
                         still writing (a prompt that waits for its key with
                         no line end after it), which the console gets only
                         at its end, is looked at on the screen, where the
                         cursor is (text modes of 80 by 25)
  --key-gap MS           time between key events (default 40: down, 40 ms,
                         up, 40 ms; a burst jams the key queue)
  Times are on the emulator's clock: the host's, which waits while the host
  holds the emulator back.
  Key groups are typed in the order given.  KEYS is a comma-separated list
  of key names: a character (a, U, 7, ?, ...), Enter, Esc, Space, Tab,
  Backspace, Comma, F1..F12, Up, Down, Left, Right, Home, End, PgUp, PgDn,
  Ins, Del, Pause, Ctrl-A..Ctrl-Z, Alt-A..Alt-Z,
  Ctrl-Alt-A..Ctrl-Alt-Z, and Ctrl-Break
  (Ctrl+Pause: the BIOS raises INT 1Bh).

What comes out:
  --console FILE         the console text (what programs wrote through
                         INT 21h, also when redirected); default: printed
                         on standard output as it comes
  --screen FILE          the final text screen, read from video memory
                         (text written through the BIOS is only there),
                         one line per row, trailing blanks dropped
  --wav FILE             the PC speaker, recorded as 16-bit mono WAV; the
                         run goes on --tail ms (default 300) after the last
                         command so that the end of the sound is kept
  --log FILE             the emulator's own messages

Run:
  --timeout SECONDS      give up after this long (default 60)
  --cycles N             emulated instructions per millisecond (default
                         3000, which keeps the speaker's timing exact)
  --date YYYY-MM-DD      the DOS date, set by the DOS's own DATE command
                         before the first command (default 2024-03-15, as
                         on the PC bench; the emulator's own clock, not
                         the host's, would give 24.07.1998 on every run)
  --cpu TYPE             the processor (DOSBox-X's [cpu] cputype): 8086,
                         80186, 286, 386 (the default), 486old, 486,
                         pentium, ppro_slow, pentium_ii, pentium_iii or
                         auto; 8086 to 486 also with "_prefetch" (the
                         prefetch queue emulated)
  --help                 this text

Exit status:
  0    every command ran and returned
  2    bad arguments, or a file for C: is missing
  3    the emulator did not start: no console output at all, also after one
       more try
  4    the emulator died during the run, also after one more try (a try
       still there 10 s after the timeout is killed and counts as died)
  5    the commands ended before every key group was typed (a --keys-after
       text never appeared, or its keys were not due yet)
  6    a command named a program that is not there ("Bad command or
       filename"); standard error says which
  124  the commands did not end within the timeout (what was there by then
       is still written, except the screen)
`;

const EXIT = { ok: 0, usage: 2, no_start: 3, died: 4, keys_left: 5, not_found: 6, timeout: 124 };

// The processor types this build of DOSBox-X takes for [cpu] cputype.  A
// value it does not know runs without a word as a processor with CPUID, so
// the runner refuses any other.  Each was tried with a program that tells
// the processors apart by FLAGS bits 12-15, the shift count masking, and
// EFLAGS AC and ID: 8086 runs as an 8086, 80186 as an 80186, 286 as an
// 80286, 386 as an 80386, 486old as an 80486 without CPUID, the rest and
// auto with CPUID.  pentium_mmx is left out: this build warns that it runs
// a pentium instead.
const CPU_TYPES = ["8086", "8086_prefetch", "80186", "80186_prefetch", "286", "286_prefetch", "386", "386_prefetch",
    "486old", "486old_prefetch", "486", "486_prefetch", "pentium", "ppro_slow", "pentium_ii", "pentium_iii", "auto"];

// The emulator of this package now and then dies in the middle of a run:
// "null function or function signature mismatch" in DOS_CloseFile when a
// program that wrote a file ends, "unreachable" in device_CON::Write, at
// start.  It comes with load (several emulators at once) and never the same
// way twice, so a run that died or showed no console output is run once
// more; a second failure ends it.  A try that outlives its timeout by 10 s
// is stuck and killed, and counts as one that died.
// The innermost emulator function on an error's stack, by the symbol map
// that comes with the package.
function topFrame(e, modules) {
    const m = /wasm-function\[([0-9]+)\]/.exec(String(e && e.stack || ""));
    if (!m) return null;
    try {
        const symbols = fs.readFileSync(path.join(modules, "node_modules", "emulators", "dist", "wdosbox-x.js.symbols"), "latin1");
        const line = new RegExp(`^${m[1]}:(.*)$`, "m").exec(symbols);
        return line ? line[1].replace(/\(.*$/, "") : `function ${m[1]}`;
    } catch (err) {
        return `function ${m[1]}`;
    }
}

// --- key names -------------------------------------------------------------
// The package takes GLFW key codes; the key names and their strokes are the
// runners' shared ones (tools/runner-common).
const GLFW = {
    space: 32, apostrophe: 39, comma: 44, minus: 45, period: 46, slash: 47, semicolon: 59, equal: 61,
    lbracket: 91, backslash: 92, rbracket: 93, grave: 96,
    esc: 256, enter: 257, tab: 258, backspace: 259, ins: 260, del: 261, right: 262, left: 263,
    down: 264, up: 265, pgup: 266, pgdn: 267, home: 268, end: 269, pause: 284, f1: 290,
    shift: 340, ctrl: 341, alt: 342,
};
const glfwCode = (key) => {
    if (/^[a-z0-9]$/.test(key)) return key.toUpperCase().charCodeAt(0);
    const f = /^f([0-9]+)$/.exec(key);
    return f ? GLFW.f1 + Number(f[1]) - 1 : GLFW[key];
};

// The GLFW codes of one key name, modifiers first; null for an unknown name.
function keyCodes(name) {
    const stroke = keyStroke(name);
    return stroke && stroke.map(glfwCode);
}

// --- arguments -------------------------------------------------------------
function parseArgs(argv) {
    const o = { files: [], drive: null, out: null, console: null, screen: null, wav: null, log: null,
        keys: [], keyGap: 40, timeout: 60, tail: 300, cycles: 3000, cpu: "386", date: "2024-03-15", commands: [], help: false };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new UsageError(`${a} needs a value`);
            return argv[++i];
        };
        if (a === "--") { o.commands.push(...argv.slice(i + 1)); break; }
        else if (a === "--help" || a === "-h") o.help = true;
        else if (a === "--file") o.files.push(value());
        else if (a === "--drive") o.drive = value();
        else if (a === "--out") o.out = value();
        else if (a === "--console") o.console = value();
        else if (a === "--screen") o.screen = value();
        else if (a === "--wav") o.wav = value();
        else if (a === "--log") o.log = value();
        else if (a === "--keys") o.keys.push({ after: null, ...keyGroup(value(), a) });
        else if (a === "--keys-after") { const text = value(); o.keys.push({ after: text, ...keyGroup(value(), a) }); }
        else if (a === "--key-gap") o.keyGap = number(value(), a);
        else if (a === "--timeout") o.timeout = number(value(), a);
        else if (a === "--tail") o.tail = number(value(), a);
        else if (a === "--cycles") o.cycles = number(value(), a);
        else if (a === "--date") o.date = checkDate(value());
        else if (a === "--cpu") {
            o.cpu = value();
            if (!CPU_TYPES.includes(o.cpu)) throw new UsageError(`unknown processor type "${o.cpu}" (see --help)`);
        }
        else if (a.startsWith("-")) throw new UsageError(`unknown option ${a}`);
        else o.commands.push(a);
    }
    if (!o.help && o.commands.length === 0) throw new UsageError("no command given");
    return o;
}

// --- drive C: --------------------------------------------------------------
// Files as the package takes them: {path, contents}, with '/' between folders.
function driveFiles(o) {
    const files = new Map();
    // A copy: a Buffer may be a view into a larger pool, and the package
    // sends the whole underlying buffer.
    for (const [name, from] of driveSources(o.drive, o.files)) files.set(name, new Uint8Array(fs.readFileSync(from)));
    return files;
}

// The screen dump: a .COM that writes the BIOS data area (256 bytes) and
// 32 KiB of the text video memory (B000h in mode 7, else B800h) to
// C:\SCREEN.$$$.
//   B4 3C           mov ah, 3Ch          ; create the file
//   31 C9           xor cx, cx
//   BA 3E 01        mov dx, name
//   CD 21           int 21h
//   72 2E           jc done
//   89 C3           mov bx, ax
//   1E              push ds
//   B8 40 00        mov ax, 40h
//   8E D8           mov ds, ax
//   B4 40           mov ah, 40h          ; write 0040:0000, 256 bytes
//   B9 00 01        mov cx, 100h
//   31 D2           xor dx, dx
//   CD 21           int 21h
//   BA 00 B8        mov dx, 0B800h
//   80 3E 49 00 07  cmp byte [49h], 7    ; the BIOS video mode
//   75 03           jne colour
//   BA 00 B0        mov dx, 0B000h
//   8E DA  colour:  mov ds, dx
//   B4 40           mov ah, 40h          ; write 32 KiB of video memory
//   B9 00 80        mov cx, 8000h
//   31 D2           xor dx, dx
//   CD 21           int 21h
//   1F              pop ds
//   B4 3E           mov ah, 3Eh          ; close
//   CD 21           int 21h
//   B8 00 4C done:  mov ax, 4C00h
//   CD 21           int 21h
//   name: "SCREEN.$$$", 0
const SCREEN_DUMP_COM = Buffer.from(
    "b43c31c9ba3e01cd21722e89c31eb840008ed8b440b9000131d2cd21ba00b8803e4900077503ba00b08edab440b9008031d2cd211fb43ecd21b8004ccd21" +
    Buffer.from("SCREEN.$$$\0", "latin1").toString("hex"), "hex");
const SCREEN_DUMP = "SCRDUMP$.COM";
const SCREEN_FILE = "SCREEN.$$$";

// The font dump: a .COM that writes the BIOS's 8x16 font (INT 10h function
// 1130h, BH = 6: ES:BP) to C:\FONT.$$$, 256 characters of 16 bytes.
//   B8 30 11        mov ax, 1130h        ; the font's address
//   B7 06           mov bh, 6
//   CD 10           int 10h
//   06              push es
//   B4 3C           mov ah, 3Ch          ; create the file
//   31 C9           xor cx, cx
//   BA 2A 01        mov dx, name
//   CD 21           int 21h
//   72 12           jc done
//   89 C3           mov bx, ax
//   1F              pop ds
//   89 EA           mov dx, bp
//   B9 00 10        mov cx, 1000h        ; write 4096 bytes from ES:BP
//   B4 40           mov ah, 40h
//   CD 21           int 21h
//   0E 1F           push cs; pop ds
//   B4 3E           mov ah, 3Eh          ; close
//   CD 21           int 21h
//   B8 00 4C done:  mov ax, 4C00h
//   CD 21           int 21h
//   name: "FONT.$$$", 0
const FONT_DUMP_COM = Buffer.from(
    "b83011b706cd1006b43c31c9ba2a01cd21721289c31f89eab90010b440cd210e1fb43ecd21b8004ccd21" +
    Buffer.from("FONT.$$$\0", "latin1").toString("hex"), "hex");
const FONT_DUMP = "FONTDMP$.COM";
const FONT_FILE = "FONT.$$$";
// The runner's own files on C:, kept off the copied-back drive.
const RUNNER_FILES = [SCREEN_DUMP, SCREEN_FILE, FONT_DUMP, FONT_FILE];

// --- the screen, from the emulator's frames ------------------------------------
// The console gets a program's text a line at a time: the emulator holds a
// line back until its line end comes, so a prompt that waits for its key
// with no line end after it reaches the console only after the key.  The
// screen has it at once.  It is read from the frames the emulator draws,
// cell by cell, by the glyphs of the machine's own 8x16 font (FONT.$$$) in
// the cell's two colours; in text modes of 80 columns and 25 rows of 16
// lines only (frames of 720 or 640 by 400), on any other frame the screen is
// unknown.  The cursor, a bar across some of its cell's lines, blinks: every
// other frame shows it.
const COLUMNS = 80, ROWS = 25, CELL_LINES = 16;
// Glyphs that look alike (the blanks 00h, 20h, FFh) are read as the first
// of this order: the printable ASCII characters, then the rest.
const GLYPH_ORDER = [...Array(95).keys()].map((k) => k + 32).concat([...Array(128).keys()].map((k) => k + 128),
    [...Array(32).keys()], [127]);

class Screen {
    constructor(font) {
        this.font = [];                 // the 16 line bytes of each character
        this.glyphs = new Map();        // the 16 line bytes, as a string, to the character
        for (const code of GLYPH_ORDER) {
            const lines = font.subarray(code * CELL_LINES, (code + 1) * CELL_LINES);
            this.font[code] = lines;
            const key = Buffer.from(lines).toString("latin1");
            if (!this.glyphs.has(key)) this.glyphs.set(key, code);
        }
        this.rows = [];                 // each row's text, a character a column ("\0": a cell not read)
        this.history = [];              // each row's latest texts: {text, at}, the oldest first
        this.cursor = null;             // where a frame last showed the cursor: {row, col, at}
        this.previous = null;           // the last frame read, to read only the rows it changed
    }

    // A frame (RGB or RGBA bytes) drawn at `at` on the emulator's clock.
    frame(pixels, width, height, at) {
        const bpp = pixels.length / (width * height);
        const cellWidth = width / COLUMNS;
        if (height !== ROWS * CELL_LINES || (cellWidth !== 8 && cellWidth !== 9) || (bpp !== 3 && bpp !== 4)) {
            this.rows = [];
            this.previous = null;
            return;
        }
        const rowBytes = width * CELL_LINES * bpp;
        const same = this.previous && this.previous.length === pixels.length;
        for (let r = 0; r < ROWS; ++r) {
            const from = r * rowBytes;
            if (same && this.rows[r] !== undefined &&
                Buffer.compare(pixels.subarray(from, from + rowBytes), this.previous.subarray(from, from + rowBytes)) === 0) continue;
            const { text, cursor } = this.readRow(pixels, bpp, width, cellWidth, r);
            if (cursor >= 0) this.cursor = { row: r, col: cursor, at };
            if (text === this.rows[r]) continue;
            this.rows[r] = text;
            const h = this.history[r] || (this.history[r] = []);
            h.push({ text, at });
            if (h.length > 16) h.shift();
        }
        this.previous = Buffer.from(pixels);
    }

    // The text of row r, and the column of the cursor in it (-1: none).
    readRow(pixels, bpp, width, cellWidth, r) {
        let text = "", cursor = -1;
        const lines = Buffer.alloc(CELL_LINES), inverse = Buffer.alloc(CELL_LINES);
        for (let c = 0; c < COLUMNS; ++c) {
            // Lines of the cell's first 8 pixels, a bit set where a pixel is
            // not of the colour of its top left one.
            const x0 = c * cellWidth, y0 = r * CELL_LINES;
            const ref = (y0 * width + x0) * bpp;
            for (let y = 0; y < CELL_LINES; ++y) {
                let bits = 0;
                for (let x = 0, p = ((y0 + y) * width + x0) * bpp; x < 8; ++x, p += bpp)
                    if (pixels[p] !== pixels[ref] || pixels[p + 1] !== pixels[ref + 1] || pixels[p + 2] !== pixels[ref + 2]) bits |= 0x80 >> x;
                lines[y] = bits;
                inverse[y] = ~bits & 0xff;
            }
            let code = this.glyphs.get(lines.toString("latin1"));
            if (code === undefined) code = this.glyphs.get(inverse.toString("latin1"));
            if (code === undefined) {
                code = this.underCursor(lines);
                if (code === undefined) code = this.underCursor(inverse);
                if (code !== undefined) cursor = c;
            }
            text += code === undefined ? "\0" : String.fromCharCode(code);
        }
        return { text, cursor };
    }

    // The character whose glyph the cell has, but for the lines the cursor
    // covers (lines all set); undefined if none, or no line is all set.
    underCursor(lines) {
        const covered = [];
        for (let y = 0; y < CELL_LINES; ++y) if (lines[y] === 0xff) covered.push(y);
        if (covered.length === 0 || covered.length === CELL_LINES) return undefined;
        for (const code of GLYPH_ORDER) {
            const g = this.font[code];
            let y = 0;
            while (y < CELL_LINES && (lines[y] === 0xff || g[y] === lines[y])) ++y;
            if (y === CELL_LINES) return code;
        }
        return undefined;
    }

    // The line the cursor is on, as a frame showed it after `after` (on the
    // emulator's clock; before that the cursor may have moved on); null if
    // none has since.  since(col, length): when the row came to have its
    // text from col for length characters, as it has now.
    cursorLine(after) {
        const c = this.cursor;
        if (!c || c.at < after || this.rows[c.row] === undefined) return null;
        const history = this.history[c.row];
        const text = this.rows[c.row];
        const since = (col, length) => {
            const part = text.substr(col, length);
            let at = history[history.length - 1].at;
            for (let k = history.length - 1; k >= 0 && history[k].text.substr(col, length) === part; --k) at = history[k].at;
            return at;
        };
        return { row: c.row, text, since };
    }
}

// --- WAV -------------------------------------------------------------------
function wavFile(chunks, rate) {
    const count = chunks.reduce((n, c) => n + c.length, 0);
    const out = Buffer.alloc(44 + count * 2);
    out.write("RIFF", 0, "latin1");
    out.writeUInt32LE(36 + count * 2, 4);
    out.write("WAVEfmt ", 8, "latin1");
    out.writeUInt32LE(16, 16);
    out.writeUInt16LE(1, 20);          // PCM
    out.writeUInt16LE(1, 22);          // mono
    out.writeUInt32LE(rate, 24);
    out.writeUInt32LE(rate * 2, 28);
    out.writeUInt16LE(2, 32);
    out.writeUInt16LE(16, 34);
    out.write("data", 36, "latin1");
    out.writeUInt32LE(count * 2, 40);
    let at = 44;
    for (const c of chunks)
        for (let i = 0; i < c.length; ++i, at += 2)
            out.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(c[i] * 32767))), at);
    return out;
}

// --- the emulator's clock --------------------------------------------------
// The emulator keeps time by performance.now(): it runs as many emulated
// milliseconds as that clock has moved since it last looked, which it does
// every millisecond or two.  Everything in the machine follows: the timer,
// the BIOS tick, the DOS time and the sound (with a clock running twice as
// fast, all of them ran twice as fast).  It needs about half of a core.  A
// machine too busy to give it that holds the process back for tens of
// milliseconds at a time; the emulator then finds the clock far ahead, and
// catching up tears its sound (tones recorded in pieces, a recording longer
// than the run) and lets less emulated time pass between keys than they were
// typed apart.  So it gets a clock that moves as the host's does but by at
// most CLOCK_STEP_MS between two looks: a hold-up makes emulated time wait
// instead of jump.  Keys, and the listening after the last command, go by
// this clock too; time-outs by the host's.
const CLOCK_STEP_MS = 2;
function holdUpsWaitTheClock() {
    const host = performance.now.bind(performance);
    let seen = host(), now = seen;
    // Defined, not assigned: Node 18 has performance.now read-only.
    Object.defineProperty(performance, "now", { configurable: true, writable: true, value: () => {
        const t = host();
        now += Math.min(t - seen, CLOCK_STEP_MS);
        seen = t;
        return now;
    } });
}
const clock = () => performance.now();

// --- one run ---------------------------------------------------------------
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Resolves once the emulator's clock has moved on by `ms`.
const sleepOnClock = (ms) => new Promise((resolve) => {
    const until = clock() + ms;
    const check = () => {
        const left = until - clock();
        if (left <= 0) resolve();
        else setTimeout(check, Math.max(1, left));
    };
    check();
});

// YYYY-MM-DD as the DATE command takes it: MM/DD/YYYY (with dashes it only
// shows the date).
const dosDate = (iso) => { const [y, m, d] = iso.split("-"); return `${m}/${d}/${y}`; };

// The shell's line for a command whose program is not there names the
// program as the command gave it: Bad command or filename - "NOPE.COM".
const NOT_FOUND_LINE = /^Bad command or filename - "(.*)"$/;
// The program of a command line: its first word, up to a blank, a switch or
// a redirection.
const programOf = (command) => command.trim().split(/[\s/<>|]/)[0].toUpperCase();

// The commands whose programs the shell did not find, from the console
// text: {index, line}, the shell's lines matched in order with the commands
// whose programs they name.
function missingPrograms(commands, text) {
    const missing = [];
    let next = 0;
    for (const line of text.split("\n").map((l) => l.replace(/\r$/, ""))) {
        const m = NOT_FOUND_LINE.exec(line);
        if (!m) continue;
        const k = commands.findIndex((c, i) => i >= next && programOf(c) === m[1].toUpperCase());
        if (k < 0) continue;
        missing.push({ index: k, line });
        next = k + 1;
    }
    return missing;
}

// A --keys-after group waits for a text: the screen is watched for it too.
const watchesText = (o) => o.keys.some((g) => g.after !== null);

function config(o, markers, commands) {
    return [
        "[dosbox]", "machine=svga_s3", "memsize=16", "startbanner=false", "fastbioslogo=true",
        "[cpu]", "core=normal", `cputype=${o.cpu}`, `cycles=fixed ${o.cycles}`,
        "[mixer]", "rate=44100",
        "[speaker]", "pcspeaker=true", "tandy=off", "disney=false",
        "[sblaster]", "sbtype=none", "oplmode=none",
        "[gus]", "gus=false",
        "[autoexec]",
        "@echo off", "mount c .", "c:",
        `date ${dosDate(o.date)}`,
        ...(watchesText(o) ? [FONT_DUMP] : []),
        `echo ${markers.start}`, "cls",
        ...commands,
        ...(o.screen ? [SCREEN_DUMP] : []),
        `echo ${markers.end}`,
        "",
    ].join("\r\n");
}

// DOSBOX_X_TRACE=1: the phases of each try on standard error, with their
// times in milliseconds.
const T0 = Date.now();
const trace = (what) => { if (process.env.DOSBOX_X_TRACE) process.stderr.write(`trace ${Date.now() - T0} ${what}\n`); };

// --- one try ---------------------------------------------------------------
// One try of the run, in a process of its own (main() below): the emulator
// booted with the commands in its [autoexec], the console watched as it
// comes, the key groups typed, and then what came out collected.
async function runOnce(o, modules) {
    const t = new Try(o, modules);
    const failed = await t.boot() || await t.commandsBegin();
    if (failed) return failed;
    const typing = t.typeKeys();
    await t.commandsEnd(typing);
    const result = t.verdict();
    await t.readDrive(result);
    return t.close(result);
}

class Try {
    constructor(o, modules) {
        this.o = o;
        this.modules = modules;
        const tag = `${process.pid}-${Date.now() % 100000}`;
        this.markers = { start: `[dosbox-x-run ${tag} start]`, end: `[dosbox-x-run ${tag} end]` };
        this.log = [];
        this.raw = "";              // everything the console got
        this.arrivals = [];         // [raw.length after a piece of console text, clock() as it came]
        this.begin = -1;            // where the commands' text starts in `raw`
        this.end = -1;              // and where it ends
        this.startedAt = 0;         // clock() as the commands' text began
        this.printed = 0;           // how far standard output has the commands' text
        this.sound = [];
        this.died = null;           // the emulator's death, as its stack
        this.diedIn = null;         // and the emulator function it died in
        this.typedGroups = 0;
        this.seenGroups = 0;        // the groups whose text came
        this.seenOn = null;         // where the latest of them came: "console" or "screen"
        this.screen = null;         // the screen, once the font is there (watchScreen())
        this.watching = false;      // frames are read while a group waits for a text
        this.wakers = new Set();
    }

    wake() { for (const w of [...this.wakers]) w(); }

    // Resolves with pred() once it holds, the emulator died or `until` (a
    // time of `now`: the host's Date.now() or the emulator's clock) has come.
    // A timer may fire a little before its time: then it is set again.
    waitFor(pred, until, now = Date.now) {
        return new Promise((resolve) => {
            let timer = null;
            const check = () => {
                if (pred() || this.died || now() >= until) {
                    this.wakers.delete(check);
                    clearTimeout(timer);
                    resolve(pred());
                    return true;
                }
                return false;
            };
            const arm = () => { timer = setTimeout(() => { if (!check()) arm(); }, Math.max(1, until - now())); };
            this.wakers.add(check);
            if (!check()) arm();
        });
    }

    get ended() { return this.end >= 0; }

    onDeath(e) {
        if (!this.died) this.diedIn = topFrame(e, this.modules);
        this.died = this.died || String(e && e.stack || e);
        this.log.push(`runner: the emulator died ${this.ended ? "after the commands ended" : this.begin >= 0 ? "while the commands ran" : "at start"}: ${e && e.stack || e}`);
        this.wake();
    }

    // The emulator started with drive C: and the configuration, its events
    // hooked; a failure to start as {status, message}.
    async boot() {
        const o = this.o;
        const files = driveFiles(o);
        if (o.screen) files.set(SCREEN_DUMP, new Uint8Array(SCREEN_DUMP_COM));
        if (watchesText(o)) files.set(FONT_DUMP, new Uint8Array(FONT_DUMP_COM));
        holdUpsWaitTheClock();
        // For the runner's own tests: DOSBOX_X_RUN_HOLDUPS=N holds the process
        // back N ms in every 100, as a machine too busy to run it would.
        const holdup = Number(process.env.DOSBOX_X_RUN_HOLDUPS || 0);
        if (holdup > 0) setInterval(() => { const until = Date.now() + holdup; while (Date.now() < until) {} }, 100).unref();
        require(path.join(this.modules, "node_modules", "emulators"));
        const emulators = global.emulators;
        emulators.pathPrefix = path.join(this.modules, "node_modules", "emulators", "dist") + "/";

        const onDeath = (e) => this.onDeath(e);
        process.on("uncaughtException", onDeath);
        process.on("unhandledRejection", onDeath);

        this.deadline = Date.now() + o.timeout * 1000;
        // Up to 20 s (or the timeout) for the emulator to come up and show its
        // first console output.
        const startTime = Date.now();
        this.startLimit = Math.min(this.deadline, startTime + 20000);
        try {
            this.ci = await Promise.race([
                emulators.dosboxXNode([config(o, this.markers, o.commands),
                    ...[...files].map(([p, contents]) => ({ path: p, contents }))]),
                sleep(Math.max(0, this.startLimit - Date.now())).then(() => null)]);
        } catch (e) {
            return failure(EXIT.no_start, `the emulator did not start: ${e.message || e}`);
        }
        trace("emulator up");
        if (!this.ci) return failure(EXIT.no_start, `the emulator did not come up within ${Math.round((this.startLimit - startTime) / 1000)} s`);
        this.ci.events().onStdout((text) => this.consoleCame(text));
        this.ci.events().onMessage((type, ...args) => this.log.push(`${type}: ${args.join(" ")}`));
        this.ci.events().onSoundPush((samples) => { if (o.wav) this.sound.push(Float32Array.from(samples)); });
        return null;
    }

    // The screen read from the frames from the commands' start on, while a
    // group is left that waits for a text: the font first, from the file the
    // font dump wrote before the commands.
    async watchScreen() {
        if (!watchesText(this.o)) return;
        let font;
        try {
            font = await Promise.race([this.ci.fsReadFile(FONT_FILE), sleep(5000).then(() => null)]);
        } catch (e) { font = null; }
        if (!font || font.length < 256 * CELL_LINES) {
            this.log.push(`runner: no font in ${FONT_FILE}: --keys-after texts are looked for on the console only`);
            return;
        }
        this.screen = new Screen(Buffer.from(font));
        this.watching = true;
        this.ci.events().onFrame((rgb, rgba) => {
            if (!this.watching || !(rgb || rgba)) return;
            this.screen.frame(rgb || rgba, this.ci.width(), this.ci.height(), clock());
            this.wake();
        });
    }

    // A piece of console text: the markers found in it, and the commands'
    // text printed on standard output as it comes (without --console).
    consoleCame(text) {
        const { markers } = this;
        this.raw += text;
        this.arrivals.push([this.raw.length, clock()]);
        if (this.begin < 0) {
            const at = this.raw.indexOf(markers.start + "\r\n");
            if (at >= 0) { this.begin = at + markers.start.length + 2; this.startedAt = clock(); }
        }
        if (this.begin >= 0 && !this.ended) {
            const at = this.raw.indexOf(markers.end + "\r\n", this.begin);
            if (at >= 0) this.end = at;
        }
        if (!this.o.console && this.begin >= 0) {
            const upto = this.ended ? this.end : this.raw.length;
            const from = Math.max(this.printed, this.begin + (this.raw.startsWith("\x1b[2J", this.begin) ? 4 : 0));
            if (upto > from) process.stdout.write(Buffer.from(this.raw.slice(from, upto), "latin1"));
            this.printed = Math.max(this.printed, upto);
        }
        this.wake();
    }

    // Until the first command starts (its marker on the console); a start
    // that showed nothing at all as {status, message}.
    async commandsBegin() {
        await this.waitFor(() => this.raw.length > 0, this.startLimit);
        if (this.raw.length === 0) {
            if (this.died) return failure(EXIT.no_start, `the emulator died at start: ${this.died.split("\n")[0]}`);
            return failure(EXIT.no_start, "no console output at all");
        }
        await this.waitFor(() => this.begin >= 0, this.deadline);
        // For the runner's own tests: DOSBOX_X_RUN_FAULT=die:N makes tries 1 to
        // N die as the commands start, silent:N makes them show no output.
        const fault = /^(die|silent):([0-9]+)$/.exec(process.env.DOSBOX_X_RUN_FAULT || "");
        if (fault && Number(process.env.DOSBOX_X_RUN_ATTEMPT) <= Number(fault[2])) {
            if (fault[1] === "silent") return failure(EXIT.no_start, "no console output at all (a test's fault)");
            this.onDeath(new Error("a test's fault"));
        }
        this.watchScreen();
        return null;
    }

    // When the console had the text up to `upto`.
    shownAt(upto) {
        for (const [length, at] of this.arrivals) if (length >= upto) return at;
        return clock();
    }

    // The keys, group after group.  A group's time counts from when its text
    // came, which may be while the group before was still being typed.
    async typeKeys() {
        let from = { console: -1, open: null };
        const groups = this.o.keys;
        for (const [k, g] of groups.entries()) {
            if (g.after !== null) {
                let found = null;
                const seen = await this.waitFor(() => {
                    found = this.findText(g.after, from);
                    return found !== null || this.ended;
                }, this.deadline);
                if (!seen || !found) return;
                from = found.next;
                ++this.seenGroups;
                this.seenOn = found.where;
                if (!groups.slice(k + 1).some((h) => h.after !== null)) this.watching = false;
                await sleepOnClock(found.at + g.ms - clock());
            } else {
                await this.waitFor(() => this.ended, this.startedAt + g.ms, clock);
            }
            if (this.ended || this.died || Date.now() >= this.deadline) return;
            // Typed from its first key on: a program may well end on a key
            // before the group's last one has come up.
            ++this.typedGroups;
            await this.typeGroup(g.names);
        }
    }

    // Where `text` came, looking on from `from` (where the group before found
    // its own, moved on past this one): on the console, or else on the line
    // the program is still writing, which the console does not have yet (on
    // the screen: the cursor's line, as a frame showed it after the console's
    // latest text).  {where, at: the emulator's clock as it came}, or null.
    // A text found on the screen is looked past on the console once its line
    // has come there, and until then on the screen's line.
    // {where, at: the emulator's clock as it came, next: where the next group
    // looks on from}, or null.
    findText(text, from) {
        let { console: after, open } = from;
        if (open && this.raw.length > open.consoleLength) {
            const at = this.raw.indexOf(open.text, open.consoleLength);
            after = at >= 0 ? at + open.text.length : open.consoleLength;
            open = null;
        }
        const at = this.raw.indexOf(text, Math.max(this.begin, after));
        if (at >= 0) {
            const end = at + text.length;
            return { where: "console", at: this.shownAt(end), next: { console: end, open: null } };
        }
        const line = this.screen && this.arrivals.length ? this.screen.cursorLine(this.arrivals[this.arrivals.length - 1][1]) : null;
        if (!line) return null;
        const col = line.text.indexOf(text, open && open.row === line.row ? open.col : 0);
        if (col < 0) return null;
        return { where: "screen", at: line.since(col, text.length),
                 next: { console: this.raw.length, open: { consoleLength: this.raw.length, text, row: line.row, col: col + text.length } } };
    }

    // Each key down, --key-gap ms, up, --key-gap ms; modifiers first down,
    // last up.
    async typeGroup(names) {
        for (const name of names) {
            const codes = keyCodes(name);
            for (const c of codes) { this.ci.sendKeyEvent(c, true); await sleepOnClock(this.o.keyGap); }
            for (const c of [...codes].reverse()) { this.ci.sendKeyEvent(c, false); await sleepOnClock(this.o.keyGap); }
        }
    }

    // Until the last command has returned (its marker), or the deadline;
    // with a recording, --tail ms more.
    async commandsEnd(typing) {
        await this.waitFor(() => this.ended, this.deadline);
        trace("end or deadline");
        if (this.finished && this.o.wav) await sleepOnClock(this.o.tail);
        await Promise.race([typing, sleep(50)]);
    }

    get finished() { return this.ended && !this.died; }

    // How the run went, and the commands' console text.
    verdict() {
        const o = this.o;
        const result = { status: EXIT.ok, messages: [], console: this.commandsText() };
        const missing = missingPrograms(o.commands, result.console);
        const fail = (status, ...messages) => Object.assign(result, { status, messages });
        if (this.died) fail(EXIT.died, `the emulator died during the run, in ${this.diedIn || "?"}: ${this.died.split("\n")[0]}`);
        else if (!this.finished) fail(EXIT.timeout, `the commands did not end within ${o.timeout} s`);
        else if (missing.length) fail(EXIT.not_found, ...missing.map((m) => `command ${m.index + 1}, "${o.commands[m.index]}": ${m.line}`));
        else if (this.typedGroups < o.keys.length) {
            const g = o.keys[this.typedGroups];
            const keys = `(keys ${g.names.join(",")} not typed)`;
            fail(EXIT.keys_left, g.after === null ? `the commands ended before ${g.ms} ms ${keys}`
                : this.seenGroups > this.typedGroups
                    ? `the commands ended after "${g.after}" appeared on the ${this.seenOn}, before its keys were due ${g.ms} ms later ${keys}`
                    : `the commands ended before "${g.after}" appeared on the console or the screen ${keys}`);
        }
        return result;
    }

    // The text between the markers, without the cls after the first.
    commandsText() {
        if (this.begin < 0) return "";
        const text = this.raw.slice(this.begin, this.ended ? this.end : this.raw.length);
        return text.startsWith("\x1b[2J") ? text.slice(4) : text;
    }

    // The files of drive C: into result.files, as far as the emulator gives
    // them (a failure is logged); none after the emulator died.
    async readDrive(result) {
        trace("reading C:");
        if (this.died) return;
        const ci = this.ci;
        try {
            const tree = await Promise.race([ci.fsTree(), sleep(5000).then(() => null)]);
            const list = [];
            const walk = (node, prefix) => {
                for (const n of node.nodes || []) {
                    // The font was read already, and a file is read once.
                    if (prefix === "" && (n.name === ".jsdos" || n.name === FONT_FILE)) continue;
                    if (n.nodes) walk(n, prefix + n.name + "/");
                    else list.push(prefix + n.name);
                }
            };
            if (tree) walk(tree, "");
            result.files = new Map();
            const until = Date.now() + 10000;
            for (const name of list) {
                const data = await Promise.race([ci.fsReadFile(name), sleep(Math.max(0, until - Date.now())).then(() => null)]);
                if (data === null) throw new Error(`no answer for ${name}`);
                result.files.set(name, Buffer.from(data));
            }
        } catch (e) {
            this.log.push(`runner: reading drive C: failed: ${e.message || e}`);
        }
        trace("read C:");
    }

    // The recording and the log into the result; the emulator ended.
    async close(result) {
        if (this.o.wav) result.wav = wavFile(this.sound, this.ci.soundFrequency() || 44100);
        result.log = this.log;
        try { await Promise.race([this.ci.exit(), sleep(2000)]); } catch (e) { /* ending anyway */ }
        trace("exited");
        return result;
    }
}

const failure = (status, message) => ({ status, messages: [message] });

function writeOutputs(o, r) {
    if (o.console && r.console !== undefined) fs.writeFileSync(o.console, Buffer.from(r.console, "latin1"));
    if (o.wav && r.wav) fs.writeFileSync(o.wav, r.wav);
    if (o.log && r.log) fs.writeFileSync(o.log, r.log.join("\n") + "\n");
    if (!r.files) return;
    const dump = r.files.get(SCREEN_FILE);
    if (o.screen && dump && r.status !== EXIT.timeout) fs.writeFileSync(o.screen, Buffer.from(screenText(dump), "latin1"));
    if (o.out) {
        for (const [name, data] of r.files) {
            if (RUNNER_FILES.includes(name)) continue;
            const to = path.join(o.out, ...name.split("/"));
            fs.mkdirSync(path.dirname(to), { recursive: true });
            fs.writeFileSync(to, data);
        }
    }
}

async function child(o) {
    const r = await runOnce(o, process.env.DOSBOX_X_MODULES_DIR);
    writeOutputs(o, r);
    for (const m of r.messages) process.stderr.write(`dosbox-x-run: ${m}\n`);
    process.exit(r.status);
}

function main() {
    let o;
    try {
        o = parseArgs(process.argv.slice(2));
        if (o.help) { process.stdout.write(USAGE); process.exit(0); }
        driveFiles(o);  // missing files are reported before the emulator starts
    } catch (e) {
        if (!(e instanceof UsageError)) throw e;
        process.stderr.write(`dosbox-x-run: ${e.message}\n(dosbox-x-run --help for the options)\n`);
        process.exit(EXIT.usage);
    }
    if (o.out) fs.mkdirSync(o.out, { recursive: true });
    if (process.env.DOSBOX_X_RUN_CHILD) return child(o);

    // Each try in a process of its own: an emulator that died leaves nothing
    // behind for the next one.
    for (let attempt = 1; ; ++attempt) {
        const r = spawnSync(process.execPath, [__filename, ...process.argv.slice(2)],
            { stdio: "inherit", env: { ...process.env, DOSBOX_X_RUN_CHILD: "1", DOSBOX_X_RUN_ATTEMPT: String(attempt) },
              timeout: (o.timeout + 10) * 1000, killSignal: "SIGKILL" });
        // A try still there 10 s after its own deadline is stuck: killed, it
        // counts as one that died.
        const hung = r.error && r.error.code === "ETIMEDOUT";
        const status = r.status !== null ? r.status : EXIT.died;
        if (hung) process.stderr.write(`dosbox-x-run: the emulator was stuck ${o.timeout + 10} s after the start and was killed\n`);
        else if (r.status === null) process.stderr.write(`dosbox-x-run: the emulator died (${r.signal || r.error})\n`);
        if ((status === EXIT.no_start || status === EXIT.died) && attempt === 1) {
            process.stderr.write("dosbox-x-run: running it once more\n");
            continue;
        }
        process.exit(status);
    }
}

main();
