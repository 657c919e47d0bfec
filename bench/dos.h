// The bench's DOS, close to DOS 5: processes with PSP and environment, .COM
// and .EXE loading, the memory arena, file handles over drive C:, the console
// device, Ctrl-C handling, the critical errors of an empty drive A: and the
// INT 21h functions the programs use.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/calendar.h"
#include "bench/cpu.h"
#include "bench/dos_errors.h"
#include "bench/dos_files.h"
#include "bench/dos_memory.h"
#include "bench/key_buffer.h"
#include "bench/machine.h"

namespace bench {

struct dos_options {
    // DOS hears of a Ctrl-Break only through INT 1Bh (bench/dos_console.cpp).
    bool break_through_int1bh = false;
};

// How a program ended, as function 4Dh reports it.
enum class exit_type : uint8_t { normal = 0, ctrl_c = 1, critical_error = 2, resident = 3 };

// One INT 21h call as a program made it (a waiting call counts once).
struct dos_call_record {
    uint64_t clock;
    uint8_t function;  // AH
    uint8_t al;
    uint16_t psp;      // the current PSP at the call
};

struct program_exit {
    std::string name;
    uint16_t psp;
    uint8_t code;
    exit_type type;
    uint16_t resident_paragraphs;  // DX of function 31h; 0 otherwise
    uint64_t clock;
};

class dos {
public:
    // Memory map: DOS data at 0060h, the arena from 0100h to A000h (640 KB).
    static constexpr uint16_t data_segment = 0x0060;
    static constexpr uint16_t indos_offset = 0x0001;
    static constexpr uint16_t critical_error_offset = 0x0000;  // the byte below InDOS, as from DOS 3.1
    static constexpr uint16_t floppy_header_offset = 0x0010;   // device header of the (empty) drive A:
    static constexpr uint16_t first_mcb = 0x0100;
    static constexpr uint16_t memory_top = 0xA000;
    // Owner of a block DOS holds for itself, until its program's PSP is known
    // (owner 0 would make it a free block).
    static constexpr uint16_t dos_owner = 0x0008;

    // DOS keeps the machine's calendar and reads keys from the BIOS's buffer.
    dos(machine &m, const std::filesystem::path &drive, calendar &date, key_buffer &keys, dos_options options);
    // A program has ended and the shell is back at its prompt.
    std::function<void()> on_program_end;
    // DOS stores into a buffer a program gave it (function 3Fh), for the
    // program that called it at caller_cs:caller_ip.
    std::function<void(uint32_t address, size_t size, uint16_t caller_cs, uint16_t caller_ip)> on_store;
    // Installs the DOS vectors and the shell (the parent of every program).
    void boot();

    // Starts a program from the prompt, with optional redirections.
    bool exec(const std::string &program, const std::string &stdin_file, const std::string &stdout_file);
    bool at_prompt() const { return at_prompt_; }

    // Trap handlers.
    void int21();
    void int20();
    // The BIOS's keyboard interrupt tells DOS of a Ctrl-Break before it
    // raises INT 1Bh: DOS holds a break pending (bench/dos_console.cpp).
    void ctrl_break();
    void int1b();  // the INT 1Bh the system starts with
    void divide_error();
    void after_ctrl_c();
    void after_critical_error();
    void program_returned();

    // Observation.
    const std::string &transcript() const { return transcript_; }
    const std::vector<program_exit> &exits() const { return exits_; }
    uint16_t current_psp() const { return current_psp_; }
    uint16_t shell_psp() const { return shell_psp_; }
    uint8_t indos() const;
    uint8_t critical_error_flag() const;
    // How often DOS raised INT 23h for a Ctrl-C or a Ctrl-Break.
    uint64_t ctrl_c_raised() const { return ctrl_c_raised_; }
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
    // One INT 21h call in progress: the registers and the caller's frame.
    struct call {
        registers r;
        uint32_t flags_at;  // linear address of the FLAGS image the IRET pops
        bool done = true;      // false: the call must not return (it waits, raised INT 23h, ended the program)
        bool waiting = false;  // it waits for a key, back at its trap after each interrupt
        std::optional<uint8_t> critical_answer;  // issued again after INT 24h answered 0 (ignore) or 3 (fail)
    };
    // The INT 21h functions, by area: each area's function takes the calls
    // of its own functions (a switch on AH) and refuses any other.
    void dispatch(call &c);
    void console_call(call &c);  // dos_console.cpp: console functions, handle I/O
    void file_call(call &c);     // dos_file_calls.cpp: create and open by name
    void memory_call(call &c);   // dos_memory_calls.cpp: allocate, free, resize
    void process_call(call &c);  // dos_process.cpp: ending a program, the PSP
    void system_call(call &c);   // dos_system.cpp: vectors, date and time, version, flags
    void succeed(call &c);
    void fail_with(call &c, dos_error error);
    void unknown(call &c);       // refuses the call: a failure of the run
    std::string caller(const call &c) const;

    // Console and handles.
    bool stdin_is_console() const;
    bool handle_is_console(uint16_t handle) const;
    std::optional<uint8_t> sft_of(uint16_t handle) const;
    void write_out(uint16_t handle, const std::vector<uint8_t> &bytes);
    void console_out(uint8_t ch);
    // Reads one byte of standard input; false when the call has to wait.
    bool read_input(call &c, uint8_t &byte, bool check_break);
    bool check_ctrl_c(call &c);
    bool output_meets_break(call &c);
    void raise_ctrl_c(call &c, bool echo);

    // Critical errors: INT 24h is raised for the call, which is issued again
    // (retry, or with the answer for the function to act on) when the
    // handler returns, unless the answer ended the program.
    void raise_critical_error(call &c, uint8_t ah, uint8_t drive, uint8_t error_code);
    void set_critical_error_flag(uint8_t v);
    struct pending_critical_error {
        registers caller;     // at the INT 21h, SS:SP on its frame
        uint16_t handler_sp;  // SP that the handler's IRET must come back with
    };
    std::optional<pending_critical_error> critical_;
    std::optional<uint8_t> critical_answer_;  // 0 ignore or 3 fail, for the call issued again
    std::optional<uint32_t> reissued_frame_;  // linear SS:SP of that call: when it traps again, it is no new call

    // Processes.
    void terminate(uint8_t code, exit_type type, uint16_t keep_paragraphs);
    uint16_t make_environment(const std::string &program_path, uint16_t owner);
    void build_psp(uint16_t psp, uint16_t end, uint16_t env, uint16_t parent);

    machine &m_;
    dos_memory memory_;
    dos_files files_;
    calendar &date_;
    key_buffer &keys_;
    dos_options options_;
    uint16_t shell_psp_ = 0, current_psp_ = 0;
    uint16_t shell_stack_top_ = 0;
    bool at_prompt_ = true;
    bool break_pending_ = false;     // a Ctrl-Break the BIOS told of, not yet acted on
    bool ctrl_c_echoed_ = false;     // "^C" shown for the INT 23h in progress
    uint64_t ctrl_c_raised_ = 0;
    bool break_checking_ = false;    // function 33h: BREAK ON
    uint16_t ctrl_c_sp_ = 0;         // SP before INT 23h was raised
    void set_indos(uint8_t v);
    std::vector<uint32_t> waiting_frames_;  // linear SS:SP of calls that wait, innermost last
    bool last_read_extended_ = false;  // the next console read gives pending_scan_
    uint8_t pending_scan_ = 0;
    uint8_t last_code_ = 0;
    exit_type last_type_ = exit_type::normal;
    std::string transcript_;
    std::vector<program_exit> exits_;
    std::map<uint16_t, std::string> names_;  // program name by PSP, for the exit records
    static constexpr size_t max_logged_calls = 1000000;
    std::vector<dos_call_record> call_log_;
    uint64_t calls_by_function_[256] = {};
};

}  // namespace bench
