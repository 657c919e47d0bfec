// The command interpreter's share of a session: a command line split into
// the program, its command tail and redirections; the file the shell runs
// for a program name; and the lines of a batch file, which the shell runs
// one after another as if each were typed at the prompt.
#pragma once
#include <string>
#include <vector>

namespace bench {

class dos_files;

struct command {
    std::string program;  // the first word, as typed
    std::string tail;     // the other words, each after a space, as PSP:80h holds them
    std::string in, out;  // "< IN" and "> OUT", empty when not redirected
};
command parse_command(const std::string &line);

// The file the shell runs for a program name: the name itself when it has
// the extension .COM, .EXE or .BAT, else the first of NAME.COM, NAME.EXE
// and NAME.BAT on the drive.  Empty, with the reason in `why`, when there is
// no such program.
std::string program_file(const dos_files &files, const std::string &program, std::string &why);
bool is_batch_file(const std::string &file);
std::string upper_case(std::string s);

// The command lines of a batch file, in order.  Runs program lines and
// CALL of another batch file or a program; skips
// empty lines, labels, REM and ECHO OFF or ON (the bench shows no echo of
// the lines either way); a leading @ is dropped.  Anything else the shell
// itself would do (its own commands, %-parameters, pipes) is refused: false,
// with the line and what it holds in `why`.
bool batch_commands(const std::string &text, std::vector<std::string> &commands, std::string &why);

}  // namespace bench
