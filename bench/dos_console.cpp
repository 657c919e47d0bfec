#include "bench/dos_console.h"

#include "bench/bios_data.h"
#include "bench/dos_files.h"
#include "bench/dos_handles.h"
#include "bench/dos_process.h"
#include "bench/hex.h"
#include "bench/key_buffer.h"
#include "bench/rom.h"

namespace bench {

// Ctrl-C and Ctrl-Break, as measured in DOSBox-X with BRKSTEP
// (tests/dosboxx/brkstep.cpp):
//
// - A Ctrl-Break: the BIOS empties the key buffer, sets the break flag,
//   stores the word 0000h and tells DOS, which from then on holds a break
//   pending, whatever the INT 1Bh chain does (bench/bios.cpp); the INT 1Bh
//   the system starts with only clears the break flag again.
// - DOS acts on the pending break at the next output to the console:
//   functions 02h, 06h with a character, 09h, and 40h with bytes for the
//   console device.  It raises INT 23h there, showing nothing; a handler
//   that returns lets the call go on, one that asks to end the program gets
//   "^C" shown and the program ended.  Reads, 0Bh, 2Ch, output to a file
//   and a write of no bytes leave the break pending, past the end of the
//   program too (here the shell takes it at its prompt, dos_process.cpp).
// - The word 0000h is read by functions 01h, 06h, 07h and 08h as 03h,
//   which 01h and 08h, the checking reads, take for a Ctrl-C: "^C" shown
//   and INT 23h raised.  (There the echo of 01h is an output that meets a
//   pending break first; the bench leaves that out.)
// - A Ctrl-C key (03h) at the head of the buffer is taken and acted on, with
//   "^C" shown, by each call that checks: the output calls, 0Bh, 01h, 08h.
//
// With pc_config::break_through_int1bh, DOS hears of a Ctrl-Break only
// when INT 1Bh reaches its own handler; the next console read gives it as
// 03h, the next call that checks acts on it with "^C" shown, and the word
// 0000h is skipped.

namespace {
constexpr uint16_t break_word = 0x0000;  // what the BIOS stores for a Ctrl-Break
constexpr uint8_t ctrl_c = 0x03;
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
    if (!break_through_int1bh_) break_pending_ = true;
}

void dos_console::int1b() {
    if (break_through_int1bh_) {
        break_pending_ = true;
        return;
    }
    cpu &c = m_.cpu();
    c.write8(bda::break_flag, uint8_t(c.read8(bda::break_flag) & 0x7F));
}

bool dos_console::check_ctrl_c(dos_call &c) {
    if (break_through_int1bh_ && break_pending_) {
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
    if (break_through_int1bh_ || !break_pending_) return false;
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
    // The interrupted function starts again, with the registers as the handler left them.
    cp.jump(rom_segment, m_.rom().dos);
}

// ---------------------------------------------------------------- input and output

bool dos_console::stdin_is_console() const { return handles_.is_console(processes_.current_psp(), 0); }

void dos_console::write_out(const std::vector<uint8_t> &bytes) { handles_.write(processes_.current_psp(), 1, bytes); }

bool dos_console::read_redirected(dos_call &c, uint8_t &byte) {
    const auto e = handles_.entry_of(processes_.current_psp(), 0);
    if (!e) { core_.fail_run(c, "standard input is closed"); return false; }
    if (files_.read(*e, &byte, 1) == 1) return true;
    core_.fail_run(c, "the program read past the end of its redirected standard input");
    return false;
}

bool dos_console::read_input(dos_call &c, uint8_t &byte, bool check_break) {
    if (!stdin_is_console()) return read_redirected(c, byte);
    if (check_break && check_ctrl_c(c)) return false;
    for (;;) {
        if (last_read_extended_) {
            // The second half of an extended key: its scan code.
            last_read_extended_ = false;
            byte = pending_scan_;
            return true;
        }
        if (break_through_int1bh_ && break_pending_) {
            // The console reads the break its INT 1Bh handler noted as Ctrl-C.
            break_pending_ = false;
            byte = ctrl_c;
            return true;
        }
        const auto key = keys_.take();
        if (!key) {
            m_.type_next_key();
            m_.wait_here(true);
            c.done = false;
            c.waiting = true;
            return false;
        }
        if (*key == break_word) {
            if (break_through_int1bh_) continue;  // that DOS skips the BIOS's word
            byte = ctrl_c;                        // this one reads it as Ctrl-C
        } else {
            byte = uint8_t(*key);
            if (byte == 0 || byte == 0xE0) {
                byte = 0;
                pending_scan_ = uint8_t(*key >> 8);
                last_read_extended_ = true;
            }
        }
        if (byte == ctrl_c && check_break) { raise_ctrl_c(c, true); return false; }
        return true;
    }
}

// ---------------------------------------------------------------- functions

void dos_console::read_echo(dos_call &c) {
    uint8_t b;
    if (!read_input(c, b, true)) return;
    write_out({b});
    c.r.set_al(b);
}

void dos_console::write_char(dos_call &c) {
    if (output_meets_break(c) || check_ctrl_c(c)) return;
    write_out({uint8_t(c.r.edx)});
    c.r.set_al(uint8_t(c.r.edx));
}

void dos_console::direct_io(dos_call &c) {
    registers &r = c.r;
    if (uint8_t(r.edx) != 0xFF) {
        if (output_meets_break(c)) return;
        write_out({uint8_t(r.edx)});
        r.set_al(uint8_t(r.edx));
        return;
    }
    cpu &cp = m_.cpu();
    const uint16_t flags = cp.read16(c.flags_at);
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
    write_out(s);
    c.r.set_al('$');
}

void dos_console::key_ready(dos_call &c) {
    if (check_ctrl_c(c)) return;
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
