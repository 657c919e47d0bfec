// The bench's DOS: processes and loading.  The shell that starts every
// program, the PSP and environment of a new program, loading and starting
// it, and its end, resident or not; functions 00h, 31h, 4Ch, 4Dh, 50h, 51h
// and 62h, INT 20h and DOS's divide-error handler.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/dos_core.h"
#include "bench/dos_function.h"

namespace bench {

class dos_files;
class dos_handles;
class dos_memory;
class program_loader;

// How a program ended, as function 4Dh reports it.
enum class exit_type : uint8_t { normal = 0, ctrl_c = 1, critical_error = 2, resident = 3 };

struct program_exit {
    std::string name;
    uint16_t psp;
    uint8_t code;
    exit_type type;
    uint16_t resident_paragraphs;  // DX of function 31h; 0 otherwise
    uint64_t clock;
};

class dos_processes : public dos_layout {
public:
    // `ended` hears when the shell is back at its prompt.
    dos_processes(machine &m, dos_core &core, dos_memory &memory, dos_files &files, dos_handles &handles,
                  const std::function<void()> &ended)
        : m_(m), core_(core), memory_(memory), files_(files), handles_(handles), ended_(ended) {}
    static const std::vector<dos_function<dos_processes>> functions;

    // The shell: an environment and a PSP with its stack, like the command
    // interpreter that starts every program from the prompt, waiting there.
    void start_shell();
    // The shell waits for its command line inside a DOS read: InDOS is 1
    // while it is at its prompt.
    void shell_waits_in_dos(bool yes) { shell_in_dos_ = yes; }
    // Starts a program from the prompt, with optional redirections.
    bool exec(const std::string &program, const std::string &stdin_file, const std::string &stdout_file);
    void terminate(uint8_t code, exit_type type, uint16_t keep_paragraphs);

    // Traps.
    void int20();
    void divide_error();
    void program_returned();

    bool at_prompt() const { return at_prompt_; }
    uint16_t current_psp() const { return current_psp_; }
    uint16_t shell_psp() const { return shell_psp_; }
    const std::vector<program_exit> &exits() const { return exits_; }

private:
    // Functions.
    void end_program(dos_call &c);    // 00h
    void keep(dos_call &c);           // 31h
    void exit(dos_call &c);           // 4Ch
    void exit_code(dos_call &c);      // 4Dh
    void set_psp(dos_call &c);        // 50h
    void get_psp(dos_call &c);        // 51h, 62h
    void set_dta(dos_call &c);        // 1Ah
    void get_dta(dos_call &c);        // 2Fh

    void at_shell_prompt(registers &r) const;

    // Steps of exec.
    struct standard_handles;
    struct blocks {
        uint16_t env = 0, psp = 0;
        uint16_t size = 0;  // of the program's block, in paragraphs
    };
    std::unique_ptr<program_loader> read_program(const std::string &program, std::string &why) const;
    bool allocate_blocks(const std::string &program, const program_loader &loader, blocks &b);
    void hand_over(const blocks &b, const std::string &name, const standard_handles &handles);
    void start(const blocks &b, const program_loader &loader);
    bool open_redirections(const std::string &program, const std::string &in, const std::string &out, standard_handles &h);
    void save_shell_stack();
    uint16_t make_environment(const std::string &program_path, uint16_t owner);
    void build_psp(uint16_t psp, uint16_t end, uint16_t env, uint16_t parent);

    machine &m_;
    dos_core &core_;
    dos_memory &memory_;
    dos_files &files_;
    dos_handles &handles_;
    const std::function<void()> &ended_;
    uint16_t shell_psp_ = 0, current_psp_ = 0;
    uint32_t dta_ = 0;  // the disk transfer address, segment in the high word
    uint16_t shell_stack_top_ = 0;
    bool at_prompt_ = true;
    bool shell_in_dos_ = false;
    uint8_t last_code_ = 0;
    exit_type last_type_ = exit_type::normal;
    std::vector<program_exit> exits_;
    std::map<uint16_t, std::string> names_;  // program name by PSP, for the exit records
};

}  // namespace bench
