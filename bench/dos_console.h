// The bench's DOS: the console and its break state.  Reading keys from the
// console or from a redirected standard input, Ctrl-C and Ctrl-Break as
// DOS meets them (bench/dos_console.cpp gives the steps), and functions
// 01h, 02h, 06h, 07h, 08h, 09h, 0Bh and 33h.
#pragma once
#include <cstdint>
#include <vector>

#include "bench/dos_core.h"
#include "bench/dos_function.h"

namespace bench {

class dos_files;
class dos_handles;
class dos_processes;
class key_buffer;

class dos_console {
public:
    dos_console(machine &m, dos_core &core, dos_files &files, dos_handles &handles, dos_processes &processes,
                key_buffer &keys, bool break_through_int1bh)
        : m_(m), core_(core), files_(files), handles_(handles), processes_(processes), keys_(keys),
          break_through_int1bh_(break_through_int1bh) {}
    static const std::vector<dos_function<dos_console>> functions;

    // The BIOS's keyboard interrupt tells DOS of a Ctrl-Break before it
    // raises INT 1Bh: DOS holds a break pending.
    void ctrl_break();
    void int1b();  // the INT 1Bh the system starts with
    void after_ctrl_c();
    // The shell read its command line: a break DOS still held was its own.
    void forget_break() { break_pending_ = false; }

    // For output to the console device through a handle (function 40h): a
    // pending break, or a Ctrl-C key, raises INT 23h; true when it did.
    bool output_checks_break(dos_call &c) { return output_meets_break(c) || check_ctrl_c(c); }

    // How often DOS raised INT 23h for a Ctrl-C or a Ctrl-Break.
    uint64_t ctrl_c_raised() const { return ctrl_c_raised_; }

private:
    // Functions.
    void read_echo(dos_call &c);       // 01h
    void write_char(dos_call &c);      // 02h
    void direct_io(dos_call &c);       // 06h
    void read_raw(dos_call &c);        // 07h
    void read_checked(dos_call &c);    // 08h
    void write_string(dos_call &c);    // 09h
    void key_ready(dos_call &c);       // 0Bh
    void break_checking(dos_call &c);  // 33h

    bool stdin_is_console() const;
    void write_out(const std::vector<uint8_t> &bytes);  // to standard output
    // Reads one byte of standard input; false when the call has to wait.
    bool read_input(dos_call &c, uint8_t &byte, bool check_break);
    bool read_redirected(dos_call &c, uint8_t &byte);
    bool check_ctrl_c(dos_call &c);
    bool output_meets_break(dos_call &c);
    void raise_ctrl_c(dos_call &c, bool echo);

    machine &m_;
    dos_core &core_;
    dos_files &files_;
    dos_handles &handles_;
    dos_processes &processes_;
    key_buffer &keys_;
    const bool break_through_int1bh_;
    bool break_pending_ = false;     // a Ctrl-Break the BIOS told of, not yet acted on
    bool ctrl_c_echoed_ = false;     // "^C" shown for the INT 23h in progress
    uint64_t ctrl_c_raised_ = 0;
    bool break_checking_ = false;    // function 33h: BREAK ON
    uint16_t ctrl_c_sp_ = 0;         // SP before INT 23h was raised
    bool last_read_extended_ = false;  // the next console read gives pending_scan_
    uint8_t pending_scan_ = 0;
};

}  // namespace bench
