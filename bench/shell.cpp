#include "bench/shell.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "bench/dos_files.h"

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
    // NAME [WORD...] [< IN] [> OUT]: the words form the command tail.
    std::istringstream words(line);
    command c;
    std::string word;
    words >> c.program;
    while (words >> word) {
        std::string *target = word[0] == '<' ? &c.in : word[0] == '>' ? &c.out : nullptr;
        if (!target) {
            c.tail += " " + word;
            continue;
        }
        std::string name = word.substr(1);
        if (name.empty()) words >> name;
        *target = name;
    }
    return c;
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

}  // namespace bench
