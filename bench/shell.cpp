#include "bench/shell.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "bench/dos.h"
#include "bench/dos_files.h"
#include "bench/machine.h"
#include "bench/rom.h"

namespace bench {

namespace {

std::string trimmed(const std::string &s) {
    const size_t from = s.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    return s.substr(from, s.find_last_not_of(" \t") + 1 - from);
}

std::string extension(const std::string &file) {
    const size_t slash = file.find_last_of("\\/:");
    const size_t dot = file.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : upper_case(file.substr(dot));
}

bool is_file(const dos_files &files, const std::string &name) {
    const auto path = files.host_path(name, false);
    return path && std::filesystem::is_regular_file(*path);
}

// The shell's own commands: in a batch file they are not programs to load.
const char *const shell_commands[] = {
    "BREAK", "CD",     "CHDIR", "CLS",     "COPY",   "CTTY",  "DATE", "DEL",      "DIR",    "ECHO",
    "ERASE", "EXIT",  "FOR",    "GOTO",  "IF",      "LH",     "LOADHIGH", "MD", "MKDIR",   "PATH",   "PAUSE",
    "PROMPT", "RD",   "REN",    "RENAME", "RMDIR",  "SET",    "SHIFT", "TIME", "TRUENAME", "TYPE",   "VER",
    "VERIFY", "VOL",
};

}  // namespace

std::string upper_case(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

command parse_command(const std::string &line) {
    // NAME [WORD...] with "< IN", "> OUT" and ">> OUT" anywhere, the name
    // next to its sign or after spaces: the words form the command tail.
    command c;
    if (line.find('|') != std::string::npos) {
        c.wrong = command::fault::pipe;
        return c;
    }
    std::vector<std::string> words(1);
    for (size_t i = 0; i < line.size();) {
        const char ch = line[i];
        if (ch == ' ' || ch == '\t') {
            if (!words.back().empty()) words.emplace_back();
            ++i;
            continue;
        }
        if (ch != '<' && ch != '>') {
            words.back() += ch;
            ++i;
            continue;
        }
        if (!words.back().empty()) words.emplace_back();
        const bool out = ch == '>';
        const bool append = out && i + 1 < line.size() && line[i + 1] == '>';
        i += append ? 2 : 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string name;
        while (i < line.size() && !std::strchr(" \t<>", line[i])) name += line[i++];
        if (name.empty()) {
            c.wrong = out ? command::fault::output_without_file : command::fault::input_without_file;
            return c;
        }
        if (out) {
            c.io.out = name;
            c.io.append = append;
        } else {
            c.io.in = name;
        }
    }
    if (words.back().empty()) words.pop_back();
    if (!words.empty()) c.program = words[0];
    for (size_t k = 1; k < words.size(); ++k) c.tail += " " + words[k];
    return c;
}

bool is_8_3(const std::string &path, std::string &cut) {
    // Each part between backslashes (or slashes), after a drive "C:".
    constexpr size_t none = std::string::npos;
    const size_t start = path.size() >= 2 && path[1] == ':' ? 2 : 0;
    cut = path.substr(0, start);
    bool fits = true;
    for (size_t from = start;;) {
        const size_t to = std::min(path.find_first_of("\\/", from), path.size());
        const std::string part = path.substr(from, to - from);
        const size_t dot = part.find('.');
        const std::string name = part.substr(0, dot), ext = dot == none ? "" : part.substr(dot + 1);
        const bool root = part.empty() && from == start && to < path.size();
        if (root || part == "." || part == "..") {
            cut += part;
        } else if (ext.find('.') != none) {
            cut.clear();  // two dots: no name to cut it to
            return false;
        } else {
            fits = fits && !name.empty() && name.size() <= 8 && ext.size() <= 3;
            cut += name.substr(0, 8) + (dot == none ? "" : "." + ext.substr(0, 3));
        }
        if (to == path.size()) return fits;
        cut += path[to];
        from = to + 1;
    }
}

std::string program_file(const dos_files &files, const std::string &program, std::string &why) {
    const std::string ext = extension(program);
    if (ext == ".COM" || ext == ".EXE" || ext == ".BAT") {
        if (is_file(files, program)) return program;
        why = "no such file on drive C:";
        return "";
    }
    if (!ext.empty()) {
        why = "not a program (the shell runs .COM, .EXE and .BAT files)";
        return "";
    }
    for (const char *e : {".COM", ".EXE", ".BAT"})
        if (is_file(files, program + e)) return program + e;
    why = "no " + program + ".COM, .EXE or .BAT on drive C:";
    return "";
}

bool is_batch_file(const std::string &file) { return extension(file) == ".BAT"; }

bool batch_commands(const std::string &text, std::vector<std::string> &commands, std::string &why) {
    std::istringstream lines(text.substr(0, text.find('\x1A')));  // Ctrl-Z ends the file
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string l = trimmed(line);
        if (!l.empty() && l[0] == '@') l = trimmed(l.substr(1));
        const auto refuse = [&](const std::string &what) {
            why = "line " + std::to_string(number) + " \"" + line + "\": " + what +
                  " (a batch file on the bench holds program lines, CALL, REM, labels and ECHO OFF or ON)";
            return false;
        };
        if (l.empty() || l[0] == ':') continue;
        const std::string first = upper_case(l.substr(0, l.find_first_of(" \t,;=")));
        if (first == "REM") continue;
        const std::string rest = upper_case(trimmed(l.substr(first.size())));
        if (first == "ECHO" && (rest == "OFF" || rest == "ON")) continue;
        if (std::find(std::begin(shell_commands), std::end(shell_commands), first) != std::end(shell_commands))
            return refuse(first + " is a command of the shell itself, which the bench does not provide");
        if (l.find('%') != std::string::npos) return refuse("%-parameters and variables are not provided");
        if (l.find('|') != std::string::npos) return refuse("pipes are not provided");
        commands.push_back(l);
    }
    return true;
}

// ---------------------------------------------------------------- the shell

namespace {

constexpr uint16_t environment_paragraphs = 0x10;
constexpr uint16_t shell_paragraphs = 0x40;  // PSP and stack of the shell
constexpr uint16_t stack_top = shell_paragraphs * 16 - 2;

}  // namespace

shell::shell(machine &m, dos &d) : m_(m), dos_(d) {
    // A program's end that comes back to the shell's return point.
    dos_.on_program_end = [this] { program_returned(); };
}

void shell::boot() {
    const std::string variables = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0';
    psp_ = dos_.create_first_process("COMMAND", variables, environment_paragraphs, shell_paragraphs);
    m_.set_vector(0x23, rom_segment, m_.rom().shell_break);
    wait_at_prompt();
}

// The shell's INT 23h, the one every program starts with too.  With the
// shell in front it counts the break and tells DOS to go on with the call
// it was in (measured: FreeCOM at its prompt, told of a break through its
// INT 23h, lets DOS go on and waits for its line anew); with a program in
// front it asks DOS to end the program, as DOS's own handler does.
void shell::int23h() {
    registers r = m_.cpu().regs();
    if (at_prompt_) {
        ++breaks_;
        r.eflags &= ~flag_carry;
    } else {
        r.eflags |= flag_carry;
    }
    m_.cpu().set_regs(r);
}

void shell::wait_at_prompt() {
    // On its own stack at its prompt, interrupts enabled, reading its next
    // command line; its own INT 23h in place.
    registers r = m_.cpu().regs();
    r.cs = rom_segment;
    r.ip = m_.rom().prompt;
    r.ss = r.ds = r.es = psp_;
    r.esp = stack_top;
    r.eflags = 0x0202;
    m_.cpu().set_regs(r);
    dos_.shell_reads(true);
    at_prompt_ = true;
}

void shell::program_returned() {
    wait_at_prompt();
    ended_ = true;
}

void shell::woken() {
    if (dos_.break_at_prompt()) return;
    // Once after each interrupt that woke it, the shell raises the idle
    // interrupt INT 28h (past the hlt) before it waits again.
    idle_due_ = !idle_due_;
    if (idle_due_) m_.wait_here(false);
}

bool shell::take_end() {
    if (!ended_) return false;
    ended_ = false;
    return true;
}

bool shell::start(const std::string &line) {
    batch_.clear();
    return start_command(line, 0);
}

bool shell::go_on() {
    if (!ended_ || batch_.empty()) return true;
    const std::string line = batch_.front();
    batch_.pop_front();
    return start_command(line, 0);
}

bool shell::refuse(const std::string &shown, const std::string &failure) {
    if (!shown.empty()) dos_.console_text(shown + "\r\n");
    m_.fail(failure);
    return false;
}

bool shell::start_command(const std::string &line, int batch_depth) {
    if (!at_prompt_) return refuse("", "cannot start " + line + ": a program is still running");
    // Its first DOS call for the line meets a break left pending; its
    // INT 23h hears of it and the line goes on (FreeCOM in a batch file
    // asks whether to end it: the bench's shell goes on).
    if (dos_.shell_call_meets_break()) ++breaks_;
    command c = parse_command(line);
    // CALL runs a batch file and comes back to the lines after it.
    const bool called = c.wrong == command::fault::none && upper_case(c.program) == "CALL";
    if (called) {
        command inner = parse_command(c.tail);
        if (inner.io.in.empty()) inner.io.in = c.io.in;
        if (inner.io.out.empty()) inner.io = {inner.io.in, c.io.out, c.io.append};
        c = inner;
    }
    // The lines FreeCOM refuses, in its words; and pipes, which FreeCOM
    // runs and the bench does not provide.
    switch (c.wrong) {
    case command::fault::pipe:
        return refuse("Pipes are not provided - \"" + line + "\".", "cannot run \"" + line + "\": pipes are not provided");
    case command::fault::input_without_file:
        return refuse("Can not redirect input from file ''.", "cannot run \"" + line + "\": \"<\" names no file");
    case command::fault::output_without_file:
        return refuse("Can not redirect output to file ''.", "cannot run \"" + line + "\": \">\" names no file");
    case command::fault::none: break;
    }
    if (c.program.empty()) return refuse("", "cannot run \"" + line + "\": no command");
    const std::string bad = "Bad command or filename - \"" + c.program + "\".";
    // A name longer than 8.3 is cut to 8.3, as the kernel cuts every name
    // it is given: LONGNAMEXY.COM runs LONGNAME.COM.  A host file of the
    // long name is none of the DOS disk's (dosbox refuses it too); a name
    // with two dots has nothing to be cut to.
    std::string cut;
    if (!is_8_3(c.program, cut) && cut.empty())
        return refuse(bad, "cannot start " + c.program + ": not a DOS file name");
    std::string why;
    const std::string file = program_file(dos_.files(), cut, why);
    if (file.empty()) return refuse(bad, "cannot start " + c.program + ": " + why);
    if (is_batch_file(file)) return run_batch(file, c, called, batch_depth);
    if (c.tail.size() > 126) return refuse("", "command tail longer than 126 characters: \"" + line + "\"");
    return start_program(file, c);
}

bool shell::run_batch(const std::string &file, const command &c, bool called, int batch_depth) {
    // A batch file started from a batch file takes its place, as the shell
    // does without CALL; with CALL its lines come first.
    constexpr int max_batch_depth = 16;
    if (!c.io.in.empty() || !c.io.out.empty()) return refuse("", "cannot run " + file + ": a batch file is not redirected");
    if (batch_depth >= max_batch_depth)
        return refuse("", "cannot run " + file + ": batch files start one another and no program");
    std::ifstream in(*dos_.files().host_path(file, false), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> lines;
    std::string why;
    if (!batch_commands(text, lines, why)) return refuse("", "cannot run " + file + ": " + why);
    m_.note("batch " + file + ", " + std::to_string(lines.size()) + " command lines");
    if (!called) batch_.clear();
    batch_.insert(batch_.begin(), lines.begin(), lines.end());
    if (batch_.empty()) {  // nothing to run: back at the prompt
        ended_ = true;
        return true;
    }
    const std::string first = batch_.front();
    batch_.pop_front();
    return start_command(first, batch_depth + 1);
}

bool shell::start_program(const std::string &file, const command &c) {
    ended_ = false;
    dos_.shell_reads(false);
    const uint32_t return_to = uint32_t(rom_segment) << 16 | m_.rom().program_return;
    const exec_refusal refused = dos_.exec(file, c.tail, c.io, return_to);
    if (refused != exec_refusal::none) {
        dos_.shell_reads(true);
        if (refused == exec_refusal::input) dos_.console_text("Can not redirect input from file '" + c.io.in + "'.\r\n");
        if (refused == exec_refusal::output) dos_.console_text("Can not redirect output to file '" + c.io.out + "'.\r\n");
        return false;
    }
    at_prompt_ = false;
    starts_.push_back({m_.clock(), upper_case(file.substr(0, file.find('.')))});
    return true;
}

}  // namespace bench
