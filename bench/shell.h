// The command interpreter: the first process, the parent of every program,
// which starts each command line from its prompt and has control again at
// each program's end.  It keeps its own state (whether it waits at its
// prompt, the lines of a batch file still to come, the programs it
// started, its own INT 23h) and does its work through DOS: its process,
// EXEC with the command tail and the redirections, its read at the prompt,
// its lines on the console.  Measured against FreeCOM on FreeDOS
// (bench/README.md, "The shell").
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "bench/dos_process.h"

namespace bench {

class dos;
class dos_files;
class machine;

// A command line split into the program, its command tail and its
// redirections, or what the shell finds wrong with it.
struct command {
    enum class fault {
        none,
        pipe,                  // "A | B"
        input_without_file,    // "A <"
        output_without_file,   // "A >", "A >>"
    };
    std::string program;  // the first word, as typed
    std::string tail;     // the other words, each after a space, as PSP:80h holds them
    redirections io;      // "< IN", "> OUT" or ">> OUT", with or without a space before the name
    fault wrong = fault::none;
};
command parse_command(const std::string &line);

// Whether a path names its file as DOS names one: each part a name of 1 to
// 8 characters and at most one dot with an extension of up to 3 after it
// (a drive "C:" in front).  `cut`: what a DOS kernel makes of a longer
// name, each part cut to 8.3 (empty when it has more than one dot).
bool is_8_3(const std::string &path, std::string &cut);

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

// A program the shell started, and when.
struct program_start {
    uint64_t clock;
    std::string name;  // "TICKHORN", from its file's name
};

class shell {
public:
    shell(machine &m, dos &d);
    shell(const shell &) = delete;
    shell &operator=(const shell &) = delete;

    // After DOS's boot: the shell's process (its environment, and a block
    // for its PSP and its stack), its INT 23h, and the shell waiting at its
    // prompt.
    void boot();

    // A command line as typed at the prompt: "NAME [WORD...]" with "< IN",
    // "> OUT" or ">> OUT"; NAME without an extension is looked for as .COM,
    // .EXE and .BAT.  A batch file's lines run one after another, each when
    // the one before has ended.  False, with the failure recorded, when
    // nothing could start; a line the shell refuses as a real one does
    // (pipes, a redirection that names no file, a name longer than 8.3, a
    // program that is not there) also puts its message on the console.
    bool start(const std::string &line);
    // For the run loop: after a program of a batch file has ended, the next
    // line starts; false when it could not.
    bool go_on();
    // True, once, when a program (a batch file's last) has ended and the
    // shell waits at its prompt.
    bool take_end();

    // The traps of the shell's routines: it woke at its prompt after an
    // interrupt; a program's end reached its terminate address; its INT 23h
    // was raised.
    void woken();
    void program_returned();
    void int23h();

    bool at_prompt() const { return at_prompt_; }
    uint16_t psp() const { return psp_; }
    // The lines of the running batch file still to come.
    size_t lines_to_come() const { return batch_.size(); }
    const std::vector<program_start> &starts() const { return starts_; }
    // How often a break has reached the shell's own INT 23h while it was
    // in front (at its prompt).
    uint64_t breaks() const { return breaks_; }

private:
    bool start_command(const std::string &line, int batch_depth);
    bool start_program(const std::string &file, const command &c);
    bool run_batch(const std::string &file, const command &c, bool called, int batch_depth);
    // The shell's message for a line it will not run, on the console, and
    // the failure of the run with what it was.
    bool refuse(const std::string &shown, const std::string &failure);
    void wait_at_prompt();  // the registers and state of the shell at its prompt

    machine &m_;
    dos &dos_;
    uint16_t psp_ = 0;
    bool at_prompt_ = false;
    bool ended_ = false;
    bool idle_due_ = false;  // the next pass at the prompt raises the idle interrupt INT 28h
    uint64_t breaks_ = 0;
    std::deque<std::string> batch_;  // the lines of the running batch file still to come
    std::vector<program_start> starts_;
};

}  // namespace bench
