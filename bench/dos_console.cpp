#include "bench/dos_console.h"

#include "bench/bios_data.h"
#include "bench/dos_files.h"
#include "bench/dos_handles.h"
#include "bench/dos_process.h"
#include "bench/hex.h"
#include "bench/key_buffer.h"
#include "bench/rom.h"

namespace bench {

// Ctrl-C and Ctrl-Break, three ways (break_model).  What the BIOS does
// first is the same in all three (bench/bios.cpp): the key buffer emptied
// but for the word 0000h, the break flag (0040:0071 bit 7) set, INT 1Bh
// raised with IRQ 1 in service.
//
// The kernel's (the default), as measured with BRKSTEP
// (tests/dosboxx/brkstep.cpp; the transcript is tests/bench/data/
// freedos-brkstep.txt) on a FreeDOS kernel (2042) under SeaBIOS:
//
// - DOS holds no break of its own: its pending break is the break flag.
//   The INT 1Bh the system starts with (DOS's) sets the flag; a handler
//   that clears it has taken the break away, and one that never reaches
//   DOS's leaves the BIOS's flag all the same.
// - At the entry of a call DOS checks for a break: for every function but
//   25h, 33h, 35h, 50h, 51h and 62h while BREAK is ON (the default), for
//   01h-05h and 08h-0Bh also while it is OFF; nested calls too (one made
//   inside INT 1Bh while the program waits in 07h).  A break there is the
//   flag set, or a Ctrl-C as the console's next key.  DOS takes it: "^C"
//   CR LF on the console, the flag cleared, the key buffer emptied (keys
//   typed ahead are lost), INT 23h raised with the caller's registers; a
//   handler that returns with IRET gets the call again, one that asks to
//   end the program ends it.
// - Output to the console (02h, 06h with a character, 09h, 40h with bytes)
//   checks the same way whatever BREAK says; 40h to a file does not.
// - Console reads skip the word 0000h (taking it out of the buffer), in
//   the status checks (06h, 0Bh) too.  A read with the flag set gives 03h
//   and takes no key, also while it waits for one (it ends there); so does
//   06h, when a key is there.  07h and 06h return that 03h and leave the
//   flag; 01h and 08h take a 03h, the flag's or a Ctrl-C key's, as the
//   break above.
// - INT 20h is function 00h and checks at its entry as 4Ch does: a program
//   that waited outside DOS while a break came ends by it ("^C").
// - The shell at its prompt waits inside a DOS read (InDOS 1): the flag
//   set there is taken as above and raises the shell's INT 23h, which
//   counts it and lets the read go on (FreeCOM's notes it and starts its
//   line anew).  A Ctrl-C key there is FreeCOM's own to read (it clears
//   its line, no "^C"); the bench's shell leaves it, with every key typed
//   at the prompt, for later.  A break still pending when the shell starts
//   its next line, the flag or a Ctrl-C key, meets the entry of its first
//   call (BREAK ON): "^C", taken, its INT 23h told.
//
// DOSBox-X's (pc_config::dosbox_x_break), as measured there with BRKSTEP
// (tests/dosboxx/break_steps_test.cpp):
//
// - The BIOS tells DOS of a Ctrl-Break itself, and from then on DOS holds a
//   break pending, whatever the INT 1Bh chain does; the INT 1Bh the system
//   starts with only clears the break flag again.
// - DOS acts on the pending break at the next output to the console:
//   functions 02h, 06h with a character, 09h, and 40h with bytes for the
//   console device.  It raises INT 23h there, showing nothing; a handler
//   that returns lets the call go on, one that asks to end the program gets
//   "^C" shown and the program ended.  Reads, 0Bh, 2Ch, output to a file
//   and a write of no bytes leave the break pending, past the end of the
//   program too: the next program is ended at its first console output
//   (measured with a program that waited outside DOS and KEYS after it).
//   The bench's shell drops it when it wakes at its prompt.
// - The word 0000h is read by functions 01h, 06h, 07h and 08h as 03h,
//   which 01h and 08h, the checking reads, take for a Ctrl-C: "^C" shown
//   and INT 23h raised.  (There the echo of 01h is an output that meets a
//   pending break first; the bench leaves that out.)
// - A Ctrl-C key (03h) at the head of the buffer is taken and acted on, with
//   "^C" shown, by each call that checks: the output calls, 0Bh, 01h, 08h.
//   BREAK is OFF at the start.
//
// With pc_config::break_through_int1bh, DOS hears of a Ctrl-Break only
// when INT 1Bh reaches its own handler; the next console read gives it as
// 03h, the next call that checks acts on it with "^C" shown, and the word
// 0000h is skipped.  Otherwise as DOSBox-X's.

namespace {
constexpr uint16_t break_word = 0x0000;  // what the BIOS stores for a Ctrl-Break
constexpr uint8_t ctrl_c = 0x03;
constexpr uint8_t break_bit = 0x80;      // of the break flag
}  // namespace

const std::vector<dos_function<dos_console>> dos_console::functions = {
    {0x01, &dos_console::read_echo},       // read a key with echo, Ctrl-C checked
    {0x02, &dos_console::write_char},      // write the character in DL
    {0x06, &dos_console::direct_io},       // direct console I/O: DL = FFh reads a key if there is one
    {0x07, &dos_console::read_raw},        // read a key without echo, no Ctrl-C check
    {0x08, &dos_console::read_checked},    // read a key without echo, Ctrl-C checked
    {0x09, &dos_console::write_string},    // write the string at DS:DX up to '$'
    {0x0B, &dos_console::key_ready},       // is a key there? AL = FFh if so
    {0x33, &dos_console::break_checking},  // Ctrl-Break checking: AL 0 get into DL, 1 set from DL
};

// ---------------------------------------------------------------- breaks

void dos_console::ctrl_break() {
    if (model_ == break_model::dosbox_x) break_pending_ = true;
}

void dos_console::int1b() {
    cpu &c = m_.cpu();
    switch (model_) {
    case break_model::kernel: c.write8(bda::break_flag, uint8_t(c.read8(bda::break_flag) | break_bit)); break;
    case break_model::dosbox_x: c.write8(bda::break_flag, uint8_t(c.read8(bda::break_flag) & ~break_bit)); break;
    case break_model::through_int1bh: break_pending_ = true; break;
    }
}

bool dos_console::break_flag() const { return m_.cpu().read8(bda::break_flag) & break_bit; }

void dos_console::skip_break_words() {
    while (keys_.peek() == break_word) keys_.take();
}

bool dos_console::kernel_sees_break() {
    if (break_flag()) return true;
    skip_break_words();
    const auto key = keys_.peek();
    return key && (*key & 0xFF) == ctrl_c;
}

void dos_console::take_break(dos_call &c) {
    cpu &cp = m_.cpu();
    cp.write8(bda::break_flag, uint8_t(cp.read8(bda::break_flag) & ~break_bit));
    keys_.clear();
    last_read_extended_ = false;
    raise_ctrl_c(c, true);
}

bool dos_console::check_at_entry(dos_call &c) {
    if (model_ != break_model::kernel) return false;
    const uint8_t f = c.r.ah();
    if (f == 0x25 || f == 0x33 || f == 0x35 || f == 0x50 || f == 0x51 || f == 0x62) return false;
    const bool always = (f >= 0x01 && f <= 0x05) || (f >= 0x08 && f <= 0x0B);
    if (!always && !break_checking_) return false;
    if (!kernel_sees_break()) return false;
    take_break(c);
    return true;
}

bool dos_console::break_at_prompt() {
    if (model_ != break_model::kernel) {
        break_pending_ = false;
        return false;
    }
    if (!break_flag()) return false;
    dos_call c{};
    c.r = m_.cpu().regs();
    c.r.ip = m_.rom().prompt;  // where the shell's wait starts again
    take_break(c);
    raised_at_prompt_ = true;
    return true;
}

bool dos_console::shell_call_meets_break() {
    if (model_ != break_model::kernel || !break_checking_ || !kernel_sees_break()) return false;
    handles_.console_text("^C\r\n");
    cpu &cp = m_.cpu();
    cp.write8(bda::break_flag, uint8_t(cp.read8(bda::break_flag) & ~break_bit));
    keys_.clear();
    last_read_extended_ = false;
    ++ctrl_c_raised_;
    m_.note("Ctrl-C at the shell's call: its INT 23h");
    return true;
}

bool dos_console::check_ctrl_c(dos_call &c) {
    if (model_ == break_model::kernel) {
        if (!kernel_sees_break()) return false;
        take_break(c);
        return true;
    }
    if (model_ == break_model::through_int1bh && break_pending_) {
        break_pending_ = false;
        raise_ctrl_c(c, true);
        return true;
    }
    const auto key = keys_.peek();
    if (!key || (*key & 0xFF) != ctrl_c) return false;
    keys_.take();
    raise_ctrl_c(c, true);
    return true;
}

bool dos_console::output_meets_break(dos_call &c) {
    if (model_ != break_model::dosbox_x || !break_pending_) return false;
    break_pending_ = false;
    raise_ctrl_c(c, false);
    return true;
}

void dos_console::raise_ctrl_c(dos_call &c, bool echo) {
    // DOS raises INT 23h with the registers of the call and the caller's
    // stack; a handler that returns with IRET gets the call again.
    if (echo) handles_.console_text("^C\r\n");
    ctrl_c_echoed_ = echo;
    ++ctrl_c_raised_;
    core_.set_indos(uint8_t(core_.indos() - 1));  // DOS is left while the handler runs
    registers r = c.r;
    r.cs = rom_segment;
    r.ip = m_.rom().ctrl_c_raise;
    m_.cpu().set_regs(r);
    ctrl_c_sp_ = r.sp();
    c.done = false;
    m_.note("Ctrl-C: INT 23h");
}

void dos_console::after_ctrl_c() {
    cpu &cp = m_.cpu();
    registers r = cp.regs();
    const bool at_prompt = raised_at_prompt_;
    raised_at_prompt_ = false;
    if (r.sp() == uint16_t(ctrl_c_sp_ - 2)) {
        // RETF: the flags are still on the stack; carry set asks to end the program.
        cp.pop16();
        if (r.eflags & flag_carry) {
            if (!ctrl_c_echoed_) handles_.console_text("^C\r\n");
            processes_.terminate(0, exit_type::ctrl_c, 0);
            return;
        }
    } else if (r.sp() != ctrl_c_sp_) {
        m_.fail("the INT 23h handler returned with SP=" + hex(r.sp(), 4) + "h, expected " + hex(ctrl_c_sp_, 4) + "h");
        return;
    }
    if (at_prompt) {
        // The shell waits in its read again.
        core_.set_indos(uint8_t(core_.indos() + 1));
        cp.jump(rom_segment, m_.rom().prompt);
        return;
    }
    // The interrupted function starts again, with the registers as the handler left them.
    cp.jump(rom_segment, m_.rom().dos);
}

// ---------------------------------------------------------------- input and output

bool dos_console::stdin_is_console() const { return handles_.is_console(processes_.current_psp(), 0); }

bool dos_console::write_out(dos_call &c, const std::vector<uint8_t> &bytes) {
    if (const auto e = handles_.entry_of(processes_.current_psp(), 1); e && on_disk(*e) && !core_.disk_transfer(c))
        return false;
    handles_.write(processes_.current_psp(), 1, bytes);
    return true;
}

bool dos_console::on_disk(uint8_t entry) const {
    const open_file &f = files_.entry(entry);
    return !f.console && !f.null_device;
}

bool dos_console::read_redirected(dos_call &c, uint8_t &byte) {
    const auto e = handles_.entry_of(processes_.current_psp(), 0);
    if (!e) { core_.fail_run(c, "standard input is closed"); return false; }
    if (on_disk(*e) && !core_.disk_transfer(c)) return false;
    if (files_.read(*e, &byte, 1) == 1) return true;
    core_.fail_run(c, "the program read past the end of its redirected standard input");
    return false;
}

bool dos_console::read_input(dos_call &c, uint8_t &byte, bool check_break) {
    if (!stdin_is_console()) return read_redirected(c, byte);
    if (model_ == break_model::kernel) return kernel_read(c, byte, check_break);
    if (check_break && check_ctrl_c(c)) return false;
    for (;;) {
        if (last_read_extended_) {
            // The second half of an extended key: its scan code.
            last_read_extended_ = false;
            byte = pending_scan_;
            return true;
        }
        if (model_ == break_model::through_int1bh && break_pending_) {
            // The console reads the break its INT 1Bh handler noted as Ctrl-C.
            break_pending_ = false;
            byte = ctrl_c;
            return true;
        }
        const auto key = keys_.take();
        if (!key) {
            wait_for_key(c);
            return false;
        }
        if (*key == break_word) {
            if (model_ == break_model::through_int1bh) continue;  // that DOS skips the BIOS's word
            byte = ctrl_c;                                        // DOSBox-X reads it as Ctrl-C
        } else {
            take_ascii(*key, byte);
        }
        if (byte == ctrl_c && check_break) { raise_ctrl_c(c, true); return false; }
        return true;
    }
}

bool dos_console::kernel_read(dos_call &c, uint8_t &byte, bool check_break) {
    skip_break_words();
    if (break_flag()) {
        byte = ctrl_c;  // the flag reads as 03h, and no key is taken
    } else if (last_read_extended_) {
        last_read_extended_ = false;
        byte = pending_scan_;
    } else if (const auto key = keys_.take()) {
        take_ascii(*key, byte);
    } else {
        wait_for_key(c);
        return false;
    }
    if (byte == ctrl_c && check_break) { take_break(c); return false; }
    return true;
}

void dos_console::take_ascii(uint16_t key, uint8_t &byte) {
    byte = uint8_t(key);
    if (byte == 0 || byte == 0xE0) {
        // An extended key: 00h now, its scan code at the next read.
        byte = 0;
        pending_scan_ = uint8_t(key >> 8);
        last_read_extended_ = true;
    }
}

void dos_console::wait_for_key(dos_call &c) {
    m_.type_next_key();
    // Once after each interrupt that woke the call, DOS raises the idle
    // interrupt INT 28h before it waits again, as a real one does while it
    // polls the console (bench/rom.cpp: dos_idle, then back to the trap).
    idle_due_ = !idle_due_;
    if (idle_due_) {
        m_.cpu().set_ip(m_.rom().dos_idle);
        c.done = false;
        c.waiting = true;
        return;
    }
    m_.wait_here(true);
    c.done = false;
    c.waiting = true;
}

// ---------------------------------------------------------------- functions

void dos_console::read_echo(dos_call &c) {
    uint8_t b;
    if (!read_input(c, b, true) || !write_out(c, {b})) return;
    c.r.set_al(b);
}

void dos_console::write_char(dos_call &c) {
    if (output_meets_break(c) || check_ctrl_c(c)) return;
    if (!write_out(c, {uint8_t(c.r.edx)})) return;
    c.r.set_al(uint8_t(c.r.edx));
}

void dos_console::direct_io(dos_call &c) {
    registers &r = c.r;
    if (uint8_t(r.edx) != 0xFF) {
        if (output_meets_break(c)) return;
        if (model_ == break_model::kernel && handles_.is_console(processes_.current_psp(), 1) && check_ctrl_c(c)) return;
        if (!write_out(c, {uint8_t(r.edx)})) return;
        r.set_al(uint8_t(r.edx));
        return;
    }
    cpu &cp = m_.cpu();
    const uint16_t flags = cp.read16(c.flags_at);
    if (model_ == break_model::kernel && stdin_is_console()) skip_break_words();
    if (!stdin_is_console() || keys_.peek() || last_read_extended_) {
        uint8_t b;
        if (!read_input(c, b, false)) return;
        r.set_al(b);
        cp.write16(c.flags_at, uint16_t(flags & ~flag_zero));
    } else {
        m_.type_next_key();
        r.set_al(0);
        cp.write16(c.flags_at, uint16_t(flags | flag_zero));
    }
}

void dos_console::read_raw(dos_call &c) {
    uint8_t b;
    if (read_input(c, b, false)) c.r.set_al(b);
}

void dos_console::read_checked(dos_call &c) {
    uint8_t b;
    if (read_input(c, b, true)) c.r.set_al(b);
}

void dos_console::write_string(dos_call &c) {
    if (output_meets_break(c) || check_ctrl_c(c)) return;
    const cpu &cp = m_.cpu();
    std::vector<uint8_t> s;
    for (uint32_t a = linear(c.r.ds, c.r.dx()); cp.read8(a) != '$' && s.size() < 0x10000; ++a) s.push_back(cp.read8(a));
    if (!write_out(c, s)) return;
    c.r.set_al('$');
}

void dos_console::key_ready(dos_call &c) {
    if (check_ctrl_c(c)) return;
    if (model_ == break_model::kernel && stdin_is_console()) skip_break_words();
    const bool ready = stdin_is_console() ? bool(keys_.peek()) : true;
    if (!ready) m_.type_next_key();
    c.r.set_al(ready ? 0xFF : 0x00);
}

void dos_console::break_checking(dos_call &c) {
    if (c.r.al() == 0) c.r.set_dl(break_checking_ ? 1 : 0);
    else if (c.r.al() == 1) break_checking_ = uint8_t(c.r.edx) != 0;
    else core_.refuse(c);
}

}  // namespace bench
