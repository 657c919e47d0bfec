// The bench's DOS: the console.  Which handles are the console device,
// output to it, input from it or from a redirected file, and Ctrl-C.
#include "bench/dos.h"

#include "bench/hex.h"
#include "bench/pc.h"
#include "bench/psp.h"

namespace bench {

std::optional<uint8_t> dos::sft_of(uint16_t handle) const {
    const cpu &c = pc_.cpu();
    const uint16_t count = c.read16(linear(current_psp_, psp_jft_size));
    if (handle >= count) return std::nullopt;
    const uint32_t jft = c.read32(linear(current_psp_, psp_jft_pointer));
    const uint8_t entry = c.read8(linear(uint16_t(jft >> 16), uint16_t(jft + handle)));
    if (entry == closed_handle || !files_.valid(entry)) return std::nullopt;
    return entry;
}

bool dos::handle_is_console(uint16_t handle) const {
    const auto e = sft_of(handle);
    return e && files_.entry(*e).console;
}
bool dos::stdin_is_console() const { return handle_is_console(0); }

void dos::console_out(uint8_t ch) {
    text_screen &s = pc_.screen();
    if (ch == '\t') {
        // The console device expands TAB to the next multiple of 8 columns.
        do s.teletype(' ');
        while (s.cursor_column() % 8 != 0);
        return;
    }
    s.teletype(ch);
}

void dos::write_out(uint16_t handle, const std::vector<uint8_t> &bytes) {
    if (handle == 1) transcript_.append(bytes.begin(), bytes.end());
    const auto e = sft_of(handle);
    if (!e) return;
    if (files_.entry(*e).console) {
        for (uint8_t b : bytes) console_out(b);
    } else {
        files_.write(*e, bytes.data(), bytes.size());
    }
}

bool dos::check_ctrl_c(call &c) {
    bios &b = pc_.bios();
    bool hit = break_pending_;
    if (!hit) {
        const auto key = b.peek_key();
        if (key && (*key & 0xFF) == 0x03) { b.take_key(); hit = true; }
    }
    if (!hit) return false;
    break_pending_ = false;
    raise_ctrl_c(c);
    return true;
}

void dos::raise_ctrl_c(call &c) {
    // DOS echoes ^C, then raises INT 23h with the registers of the call and the
    // caller's stack; a handler that returns with IRET gets the call again.
    for (char ch : std::string("^C\r\n")) console_out(uint8_t(ch));
    cpu &cp = pc_.cpu();
    set_indos(uint8_t(indos() - 1));  // DOS is left while the handler runs
    registers r = c.r;
    r.cs = rom_segment;
    r.ip = pc_.rom().ctrl_c_raise;
    cp.set_regs(r);
    ctrl_c_sp_ = r.sp();
    c.done = false;
    pc_.note("Ctrl-C: INT 23h");
}

void dos::after_ctrl_c() {
    cpu &cp = pc_.cpu();
    registers r = cp.regs();
    if (r.sp() == uint16_t(ctrl_c_sp_ - 2)) {
        // RETF: the flags are still on the stack; carry set asks to end the program.
        cp.pop16();
        if (r.eflags & flag_carry) {
            terminate(0, exit_type::ctrl_c, 0);
            return;
        }
    } else if (r.sp() != ctrl_c_sp_) {
        pc_.fail("the INT 23h handler returned with SP=" + hex(r.sp(), 4) + "h, expected " + hex(ctrl_c_sp_, 4) + "h");
        return;
    }
    // The interrupted function starts again, with the registers as the handler left them.
    cp.jump(rom_segment, pc_.rom().dos);
}

bool dos::read_input(call &c, uint8_t &byte, bool check_break) {
    if (!stdin_is_console()) {
        const auto e = sft_of(0);
        if (!e) { pc_.fail("standard input is closed: " + caller(c)); c.done = false; return false; }
        if (files_.read(*e, &byte, 1) == 1) return true;
        pc_.fail("the program read past the end of its redirected standard input: " + caller(c));
        c.done = false;
        return false;
    }
    if (check_break && check_ctrl_c(c)) return false;
    bios &b = pc_.bios();
    for (;;) {
        if (last_read_extended_) {
            // The second half of an extended key: its scan code.
            last_read_extended_ = false;
            byte = pending_scan_;
            return true;
        }
        if (break_pending_) {
            // The console reads a Ctrl-Break as Ctrl-C.
            break_pending_ = false;
            if (check_break) { raise_ctrl_c(c); return false; }
            byte = 0x03;
            return true;
        }
        const auto key = b.take_key();
        if (!key) {
            pc_.type_next_key();
            pc_.wait_here(true);
            c.done = false;
            c.waiting = true;
            return false;
        }
        if (*key == 0x0000) continue;  // the BIOS's Ctrl-Break marker
        byte = uint8_t(*key);
        if (byte == 0x03 && check_break) { raise_ctrl_c(c); return false; }
        if (byte == 0 || byte == 0xE0) {
            byte = 0;
            pending_scan_ = uint8_t(*key >> 8);
            last_read_extended_ = true;
        }
        return true;
    }
}

}  // namespace bench
