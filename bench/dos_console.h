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

// Which DOS's way with Ctrl-C and Ctrl-Break (bench/dos_console.cpp gives
// the steps of each).
enum class break_model {
    kernel,          // the break flag is DOS's pending break, as a real DOS kernel on a PC BIOS
    dosbox_x,        // DOS holds a break of its own, told by the BIOS, as DOSBox-X does
    through_int1bh,  // DOS hears of a Ctrl-Break only at its own INT 1Bh handler
};

class dos_console {
public:
    dos_console(machine &m, dos_core &core, dos_files &files, dos_handles &handles, dos_processes &processes,
                key_buffer &keys, break_model model)
        : m_(m), core_(core), files_(files), handles_(handles), processes_(processes), keys_(keys), model_(model),
          break_checking_(model == break_model::kernel) {}
    static const std::vector<dos_function<dos_console>> functions;

    // The BIOS's keyboard interrupt tells DOS of a Ctrl-Break before it
    // raises INT 1Bh (only DOSBox-X's DOS listens: a break of its own).
    void ctrl_break();
    void int1b();  // the INT 1Bh the system starts with
    void after_ctrl_c();
    // At the entry of an INT 21h call, before its function runs: the
    // kernel's check for a break; true when it raised INT 23h.
    bool check_at_entry(dos_call &c);
    // The shell woke at its prompt, where it waits in a console read of
    // its own: the kernel takes the break flag there ("^C", the flag
    // cleared, the key buffer emptied) and raises INT 23h, the shell's,
    // with the prompt's registers; when it returns, the shell waits at its
    // prompt again.  True when it raised INT 23h.  (The
    // other DOSes' shells are no DOS programs: a break DOS holds is dropped
    // there.)
    bool break_at_prompt();
    // The shell's calls as it starts a command line (reading it, EXEC): a
    // break there is the kernel's to take at their entry while BREAK is ON
    // ("^C", the flag cleared, the key buffer emptied); true when it did,
    // and the shell's INT 23h would be told.  The other DOSes' breaks wait
    // for the program.
    bool shell_call_meets_break();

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
    // To standard output; false when the disk could not take it (the run fails).
    bool write_out(dos_call &c, const std::vector<uint8_t> &bytes);
    bool on_disk(uint8_t entry) const;  // a file of drive C:, not a device
    // Reads one byte of standard input; false when the call has to wait.
    bool read_input(dos_call &c, uint8_t &byte, bool check_break);
    bool read_redirected(dos_call &c, uint8_t &byte);
    bool kernel_read(dos_call &c, uint8_t &byte, bool check_break);
    void take_ascii(uint16_t key, uint8_t &byte);  // a key's byte; an extended key leaves its scan code for the next read
    void wait_for_key(dos_call &c);
    bool check_ctrl_c(dos_call &c);
    bool output_meets_break(dos_call &c);
    void raise_ctrl_c(dos_call &c, bool echo);
    // The kernel's: the break flag, the console's next key without the
    // BIOS's 0000h words, and the break taken ("^C", flag, buffer, INT 23h).
    bool break_flag() const;
    void skip_break_words();
    bool kernel_sees_break();
    void take_break(dos_call &c);

    machine &m_;
    dos_core &core_;
    dos_files &files_;
    dos_handles &handles_;
    dos_processes &processes_;
    key_buffer &keys_;
    const break_model model_;
    bool break_pending_ = false;     // DOSBox-X's and the INT 1Bh one's: a Ctrl-Break not yet acted on
    bool ctrl_c_echoed_ = false;     // "^C" shown for the INT 23h in progress
    uint64_t ctrl_c_raised_ = 0;
    bool break_checking_;            // function 33h: BREAK ON (the kernel's default), OFF for the others
    uint16_t ctrl_c_sp_ = 0;         // SP before INT 23h was raised
    bool raised_at_prompt_ = false;  // the INT 23h in progress is the shell's, raised at its prompt
    bool last_read_extended_ = false;  // the next console read gives pending_scan_
    uint8_t pending_scan_ = 0;
    bool idle_due_ = false;  // the next pass of a call that waits for a key raises INT 28h
};

}  // namespace bench
