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
    // A program has ended and the shell is back at its prompt.
    std::function<void()> on_program_end;
    // DOS stores into a buffer a program gave it (function 3Fh), for the
    // program that called it at caller_cs:caller_ip.
    dos_file_calls::store_hook on_store;

    // Installs the DOS vectors and the shell (the parent of every program).
    void boot();

    // Starts a program from the prompt, with optional redirections.
    bool exec(const std::string &program, const std::string &stdin_file, const std::string &stdout_file);
    bool at_prompt() const { return processes_.at_prompt(); }

    // Trap handlers.
    void int21();
    void int20() { processes_.int20(); }
    // The BIOS's keyboard interrupt tells DOS of a Ctrl-Break before it
    // raises INT 1Bh (DOSBox-X's DOS holds a break of its own from then on).
    void ctrl_break() { console_.ctrl_break(); }
    void int1b() { console_.int1b(); }  // the INT 1Bh the system starts with
    void divide_error() { processes_.divide_error(); }
    void after_ctrl_c() { console_.after_ctrl_c(); }
    void after_critical_error();
    void program_returned() { processes_.program_returned(); }
    // The shell wakes at its prompt (after an interrupt): it meets a break.
    void at_prompt_woken() { console_.shell_meets_break(); }

    // Observation.
    const std::string &transcript() const { return handles_.transcript(); }
    const std::vector<program_exit> &exits() const { return processes_.exits(); }
    uint16_t current_psp() const { return processes_.current_psp(); }
    uint16_t shell_psp() const { return processes_.shell_psp(); }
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
    key_buffer &keys_;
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
    static constexpr size_t max_logged_calls = 1000000;
    std::vector<dos_call_record> call_log_;
    uint64_t calls_by_function_[256] = {};
};

}  // namespace bench
