// What the Node runners share (tools/dosbox-x/runner.js, tools/freedos/runner.js):
// the key names and the strokes they stand for, the checks of the options
// both take, the files for drive C: and the text screen from video memory.
// Each runner turns a stroke into its own emulator's key codes.
"use strict";

const fs = require("fs");
const path = require("path");

// A wrong command line: the runner prints the message with a pointer to
// --help and exits with status 2.
class UsageError extends Error {}

// --- key names -------------------------------------------------------------
// A stroke is a list of keys held down together, modifiers first, named by
// the key on a US keyboard: "a".."z", "0".."9", the names below and
// "f1".."f12".
const UNSHIFTED = { "-": "minus", "=": "equal", "[": "lbracket", "]": "rbracket", ";": "semicolon",
    "'": "apostrophe", "`": "grave", "\\": "backslash", ",": "comma", ".": "period", "/": "slash", " ": "space" };
const SHIFTED = "!@#$%^&*()_+{}:\"~|<>?";
const SHIFTED_BASE = "1234567890-=[];'`\\,./";
const NAMED = { Enter: "enter", Esc: "esc", Space: "space", Tab: "tab", Backspace: "backspace",
    Comma: "comma", Up: "up", Down: "down", Left: "left", Right: "right", Home: "home", End: "end",
    PgUp: "pgup", PgDn: "pgdn", Ins: "ins", Del: "del", Pause: "pause" };

// The keys of one key name (a character, Enter, F1, Ctrl-A, Alt-X,
// Ctrl-Break, ...), modifiers first; null for an unknown name.
function keyStroke(name) {
    if (name === "Ctrl-Break") return ["ctrl", "pause"];
    if (NAMED[name]) return [NAMED[name]];
    let m = /^F([1-9]|1[0-2])$/.exec(name);
    if (m) return [`f${m[1]}`];
    m = /^Ctrl-Alt-([A-Z])$/.exec(name);
    if (m) return ["ctrl", "alt", m[1].toLowerCase()];
    m = /^(Ctrl|Alt)-([A-Z])$/.exec(name);
    if (m) return [m[1] === "Ctrl" ? "ctrl" : "alt", m[2].toLowerCase()];
    if (name.length !== 1) return null;
    if (/[a-z0-9]/.test(name)) return [name];
    if (/[A-Z]/.test(name)) return ["shift", name.toLowerCase()];
    if (UNSHIFTED[name]) return [UNSHIFTED[name]];
    const s = SHIFTED.indexOf(name);
    if (s >= 0) return ["shift", ...keyStroke(SHIFTED_BASE[s])];
    return null;
}

// --- option values -----------------------------------------------------------
function number(v, what) {
    if (!/^[0-9]+(\.[0-9]+)?$/.test(v)) throw new UsageError(`${what} wants a number, not "${v}"`);
    return Number(v);
}

// MS:KEYS, the keys a comma-separated list of key names.
function keyGroup(v, what) {
    const colon = v.indexOf(":");
    if (colon < 0) throw new UsageError(`${what} wants MS:KEYS, not "${v}"`);
    const names = v.slice(colon + 1).split(",");
    for (const n of names) if (!keyStroke(n)) throw new UsageError(`unknown key name "${n}" (see --help)`);
    return { ms: number(v.slice(0, colon), what), names };
}

// A date YYYY-MM-DD that DOS can hold (1980 to 2099) and the calendar has.
function checkDate(value) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
    const [y, mo, d] = m ? [Number(m[1]), Number(m[2]), Number(m[3])] : [0, 0, 0];
    const real = new Date(Date.UTC(y, mo - 1, d));
    if (!m || y < 1980 || y > 2099 || real.getUTCMonth() !== mo - 1 || real.getUTCDate() !== d)
        throw new UsageError(`--date wants a date YYYY-MM-DD from 1980 to 2099, not "${value}"`);
    return value;
}

// --- drive C: --------------------------------------------------------------
// The files of drive C: from --drive DIR and --file PATH[=NAME]: a Map from
// the name on C: ('/' between folders) to the host file; a later one of the
// same name wins.  A missing file or folder is a UsageError.
function driveSources(drive, files) {
    const sources = new Map();
    const add = (name, from) => {
        if (!fs.existsSync(from) || !fs.statSync(from).isFile()) throw new UsageError(`no such file: ${from}`);
        sources.set(name.replace(/\\/g, "/"), from);
    };
    if (drive) {
        if (!fs.existsSync(drive) || !fs.statSync(drive).isDirectory()) throw new UsageError(`no such folder: ${drive}`);
        const walk = (dir, prefix) => {
            for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
                const p = path.join(dir, e.name);
                if (e.isDirectory()) walk(p, prefix + e.name + "/");
                else if (e.isFile()) add(prefix + e.name, p);
            }
        };
        walk(drive, "");
    }
    for (const f of files) {
        const eq = f.indexOf("=");
        const from = eq < 0 ? f : f.slice(0, eq);
        add(eq < 0 ? path.basename(from) : f.slice(eq + 1), from);
    }
    return sources;
}

// --- the text screen ---------------------------------------------------------
// The text screen from a dump of the BIOS data area (256 bytes) followed by
// the text video memory from its segment's start: the active page, `rows`
// lines of `columns` characters (code page bytes kept as Latin-1 characters,
// a 00h byte as a blank), trailing blanks dropped, as lines without the
// empty ones at the bottom.
function screenLines(dump) {
    const bda = dump.subarray(0, 256), video = dump.subarray(256);
    const columns = bda[0x4a] | (bda[0x4b] << 8) || 80;
    const rows = (bda[0x84] || 24) + 1;
    const start = bda[0x4e] | (bda[0x4f] << 8);
    const lines = [];
    for (let r = 0; r < rows; ++r) {
        let line = "";
        for (let c = 0; c < columns; ++c) {
            const at = start + (r * columns + c) * 2;
            const ch = at < video.length ? video[at] : 32;
            line += String.fromCharCode(ch === 0 ? 32 : ch);
        }
        lines.push(line.replace(/ +$/, ""));
    }
    return lines;
}

// The same as one text, a line per row, ending in a line end.
function screenText(dump) {
    const lines = screenLines(dump);
    while (lines.length && lines[lines.length - 1] === "") lines.pop();
    return lines.join("\n") + "\n";
}

module.exports = { UsageError, keyStroke, number, keyGroup, checkDate, driveSources, screenLines, screenText };
