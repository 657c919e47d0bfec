// The bench's DOS, close to DOS 5, as modules by area, each with its own
// state: the core every area shares (the call in progress, InDOS, critical
// errors), processes and loading, the console and its break state, handles
// and files, memory, and the system functions.  This is the whole of it:
// boot, the INT 21h entry with one table from function number to handler,
// the traps of DOS's other routines, and what a test can see.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/calendar.h"
#include "bench/dos_console.h"
#include "bench/dos_core.h"
#include "bench/dos_errors.h"
#include "bench/dos_file_calls.h"
#include "bench/dos_files.h"
#include "bench/dos_handles.h"
#include "bench/dos_memory.h"
#include "bench/dos_memory_calls.h"
#include "bench/dos_process.h"
#include "bench/dos_system.h"
#include "bench/key_buffer.h"
#include "bench/machine.h"

namespace bench {

struct dos_options {
    // Ctrl-C and Ctrl-Break as a real kernel, DOSBox-X or a DOS that hears
    // of a break only through INT 1Bh take them (bench/dos_console.cpp).
    break_model breaks = break_model::kernel;
};

// One INT 21h call as a program made it (a waiting call counts once).
struct dos_call_record {
    uint64_t clock;
    uint8_t function;  // AH
    uint8_t al;
    uint16_t psp;      // the current PSP at the call
};

class dos : public dos_layout {
public:
    // DOS keeps the machine's calendar and reads keys from the BIOS's buffer.
    dos(machine &m, const std::filesystem::path &drive, calendar &date, key_buffer &keys, dos_options options);
    dos(const dos &) = delete;
    dos &operator=(const dos &) = delete;
    // A program has ended and control is back at the return point its
    // EXEC was given (the shell's).
    std::function<void()> on_program_end;
    // DOS stores into a buffer a program gave it (function 3Fh), for the
    // program that called it at caller_cs:caller_ip.
    dos_file_calls::store_hook on_store;

    // Installs the DOS vectors and formats the memory.
    void boot();

    // --- What the shell asks of DOS (bench/shell.h) ------------------------
    // Its own process, the first one (dos_processes::create_first).
    uint16_t create_first_process(const std::string &name, const std::string &variables,
                                  uint16_t environment_paragraphs, uint16_t paragraphs) {
        return processes_.create_first(name, variables, environment_paragraphs, paragraphs);
    }
    // Loads and starts a program as a child of the current process
    // (dos_processes::exec).
    exec_refusal exec(const std::string &program, const std::string &tail, const redirections &io,
                      uint32_t return_to) {
        return processes_.exec(program, tail, io, return_to);
    }
    // The shell waits in a console read of its own at its prompt, or has
    // left it to start a program.  The kernel's shell waits inside DOS:
    // InDOS is 1 there, and its console stack is taken.
    void shell_reads(bool waiting);
    // The shell woke at its prompt: the kernel takes a break there and
    // raises the shell's INT 23h (true), the others drop one they hold.
    bool break_at_prompt() { return console_.break_at_prompt(); }
    // The shell's calls as it starts a command line meet a break (true:
    // taken, its INT 23h to be told).
    bool shell_call_meets_break() { return console_.shell_call_meets_break(); }
    // A line of the shell's own on the console.
    void console_text(const std::string &text) { handles_.console_text(text); }

    // Trap handlers.
    void int21();
    void int20();
    // The BIOS's keyboard interrupt tells DOS of a Ctrl-Break before it
    // raises INT 1Bh (DOSBox-X's DOS holds a break of its own from then on).
    void ctrl_break() { console_.ctrl_break(); }
    void int1b() { console_.int1b(); }  // the INT 1Bh the system starts with
    void divide_error() { processes_.divide_error(); }
    void after_ctrl_c() { console_.after_ctrl_c(); }
    void after_critical_error();

    // Observation.
    const std::string &transcript() const { return handles_.transcript(); }
    const std::vector<program_exit> &exits() const { return processes_.exits(); }
    uint16_t current_psp() const { return processes_.current_psp(); }
    uint16_t shell_psp() const { return processes_.first_psp(); }
    uint8_t indos() const { return core_.indos(); }
    uint8_t critical_error_flag() const { return core_.critical_error_flag(); }
    // How often DOS raised INT 23h for a Ctrl-C or a Ctrl-Break.
    uint64_t ctrl_c_raised() const { return console_.ctrl_c_raised(); }
    // Every INT 21h call, with the clock at its start (the first million are
    // logged; the counts by function go on).
    const std::vector<dos_call_record> &calls() const { return call_log_; }
    uint64_t calls_of(uint8_t function) const { return calls_by_function_[function]; }
    // Logged calls that started at a clock in [from, to).
    size_t calls_between(uint64_t from, uint64_t to) const;
    dos_date date() const { return date_.date(); }
    dos_memory &memory() { return memory_; }
    const dos_memory &memory() const { return memory_; }
    dos_files &files() { return files_; }

private:
    template <class Area>
    void install(Area &area);
    void log(const dos_call &c);
    bool reenters_console(dos_call &c);

    machine &m_;
    calendar &date_;
    dos_memory memory_;
    dos_files files_;
    dos_core core_;
    dos_handles handles_;
    dos_processes processes_;
    dos_console console_;
    dos_file_calls file_calls_;
    dos_memory_calls memory_calls_;
    dos_system system_;
    // The INT 21h functions: an empty slot is a function the bench does not provide.
    std::function<void(dos_call &)> functions_[256];
    bool one_console_stack_ = false;  // the kernel's: a console call while another waits fails
    bool shell_in_dos_ = false;       // the kernel's shell waits for its command line inside DOS
    bool shell_reading_ = false;      // the shell waits at its prompt
    static constexpr size_t max_logged_calls = 1000000;
    std::vector<dos_call_record> call_log_;
    uint64_t calls_by_function_[256] = {};
};

}  // namespace bench
