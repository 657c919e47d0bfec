// The bench's DOS: processes and loading.  The first process (the shell's,
// its own parent), the PSP and environment of a new program, loading and
// starting it with its command tail, and its end, resident or not, back to
// the caller of EXEC; functions 00h, 31h, 4Ch, 4Dh, 50h, 51h and 62h, INT
// 20h and DOS's divide-error handler.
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

// Standard input and output of a new program as its command line
// redirects them: "< IN", "> OUT", ">> OUT" (appended to); empty names
// leave the console.
struct redirections {
    std::string in, out;
    bool append = false;
};

// Why an EXEC did not start the program (the failure itself is told to
// the machine with its reason).
enum class exec_refusal { none, program, input, output, memory };

class dos_processes : public dos_layout {
public:
    // `returned` hears when a program has ended and control is back at the
    // return point its EXEC was given.
    dos_processes(machine &m, dos_core &core, dos_memory &memory, dos_files &files, dos_handles &handles,
                  const std::function<void()> &returned)
        : m_(m), core_(core), memory_(memory), files_(files), handles_(handles), returned_(returned) {}
    static const std::vector<dos_function<dos_processes>> functions;

    // The first process, as DOS starts the command interpreter: an
    // environment block with `variables` (each ends in 00h, the last one
    // twice) and a block of `paragraphs` for the PSP and what follows it,
    // both owned by the new PSP, which is its own parent and the current
    // one, with the console as its standard handles.  Returns the PSP.
    uint16_t create_first(const std::string &name, const std::string &variables, uint16_t environment_paragraphs,
                          uint16_t paragraphs);
    // EXEC for the current process: loads the program (with its command
    // tail, " WORD..." as PSP:80h holds it, and its redirections) as its
    // child and starts it.  The caller's SS:SP, as the registers are
    // now, goes into its PSP, and `return_to` (segment in the high word)
    // becomes the terminate address: where the child's end comes back to.
    // When it cannot, the failure is told and nothing is left behind, and
    // the answer says what it was.
    exec_refusal exec(const std::string &program, const std::string &tail, const redirections &io, uint32_t return_to);
    void terminate(uint8_t code, exit_type type, uint16_t keep_paragraphs);

    // Traps.
    void int20();
    void divide_error();

    uint16_t current_psp() const { return current_psp_; }
    uint16_t first_psp() const { return first_psp_; }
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

    // Steps of exec.
    struct standard_handles;
    struct blocks {
        uint16_t env = 0, psp = 0;
        uint16_t size = 0;  // of the program's block, in paragraphs
    };
    std::unique_ptr<program_loader> read_program(const std::string &program, std::string &why) const;
    bool allocate_blocks(const std::string &program, const program_loader &loader, blocks &b);
    void hand_over(const blocks &b, const std::string &name, const standard_handles &handles, uint32_t return_to);
    void start(const blocks &b, const program_loader &loader, const std::string &tail);
    exec_refusal open_redirections(const std::string &program, const redirections &io, standard_handles &h);
    void save_caller_stack(uint32_t return_to);
    uint16_t make_environment(const std::string &program_path, uint16_t owner);
    void build_psp(uint16_t psp, uint16_t end, uint16_t env, uint16_t parent);

    machine &m_;
    dos_core &core_;
    dos_memory &memory_;
    dos_files &files_;
    dos_handles &handles_;
    const std::function<void()> &returned_;
    uint16_t first_psp_ = 0, current_psp_ = 0;
    uint32_t return_to_ = 0;  // the terminate address the last EXEC was given
    uint32_t dta_ = 0;  // the disk transfer address, segment in the high word
    uint8_t last_code_ = 0;
    exit_type last_type_ = exit_type::normal;
    std::vector<program_exit> exits_;
    std::map<uint16_t, std::string> names_;  // program name by PSP, for the exit records
};

}  // namespace bench
