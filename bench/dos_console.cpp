// The bench's DOS: the console and handles.  Which handles are the console
// device, output to it, input from it or from a redirected file, Ctrl-C,
// and the functions on the console and on handles.
#include "bench/dos.h"

#include "bench/bios_data.h"

#include "bench/hex.h"
#include "bench/rom.h"
#include "bench/video.h"
#include "bench/psp.h"

namespace bench {

std::optional<uint8_t> dos::sft_of(uint16_t handle) const {
    const cpu &c = m_.cpu();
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
    text_screen &s = m_.screen();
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

void dos::ctrl_break() {
    if (!options_.break_through_int1bh) break_pending_ = true;
}

void dos::int1b() {
    if (options_.break_through_int1bh) {
        break_pending_ = true;
        return;
    }
    cpu &c = m_.cpu();
    c.write8(bda::break_flag, uint8_t(c.read8(bda::break_flag) & 0x7F));
}

bool dos::check_ctrl_c(call &c) {
    if (options_.break_through_int1bh && break_pending_) {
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

bool dos::output_meets_break(call &c) {
    if (options_.break_through_int1bh || !break_pending_) return false;
    break_pending_ = false;
    raise_ctrl_c(c, false);
    return true;
}

void dos::raise_ctrl_c(call &c, bool echo) {
    // DOS raises INT 23h with the registers of the call and the caller's
    // stack; a handler that returns with IRET gets the call again.
    if (echo) for (char ch : std::string("^C\r\n")) console_out(uint8_t(ch));
    ctrl_c_echoed_ = echo;
    ++ctrl_c_raised_;
    cpu &cp = m_.cpu();
    set_indos(uint8_t(indos() - 1));  // DOS is left while the handler runs
    registers r = c.r;
    r.cs = rom_segment;
    r.ip = m_.rom().ctrl_c_raise;
    cp.set_regs(r);
    ctrl_c_sp_ = r.sp();
    c.done = false;
    m_.note("Ctrl-C: INT 23h");
}

void dos::after_ctrl_c() {
    cpu &cp = m_.cpu();
    registers r = cp.regs();
    if (r.sp() == uint16_t(ctrl_c_sp_ - 2)) {
        // RETF: the flags are still on the stack; carry set asks to end the program.
        cp.pop16();
        if (r.eflags & flag_carry) {
            if (!ctrl_c_echoed_) for (char ch : std::string("^C\r\n")) console_out(uint8_t(ch));
            terminate(0, exit_type::ctrl_c, 0);
            return;
        }
    } else if (r.sp() != ctrl_c_sp_) {
        m_.fail("the INT 23h handler returned with SP=" + hex(r.sp(), 4) + "h, expected " + hex(ctrl_c_sp_, 4) + "h");
        return;
    }
    // The interrupted function starts again, with the registers as the handler left them.
    cp.jump(rom_segment, m_.rom().dos);
}

bool dos::read_input(call &c, uint8_t &byte, bool check_break) {
    if (!stdin_is_console()) {
        const auto e = sft_of(0);
        if (!e) { m_.fail("standard input is closed: " + caller(c)); c.done = false; return false; }
        if (files_.read(*e, &byte, 1) == 1) return true;
        m_.fail("the program read past the end of its redirected standard input: " + caller(c));
        c.done = false;
        return false;
    }
    if (check_break && check_ctrl_c(c)) return false;
    const bool through_int1bh = options_.break_through_int1bh;
    for (;;) {
        if (last_read_extended_) {
            // The second half of an extended key: its scan code.
            last_read_extended_ = false;
            byte = pending_scan_;
            return true;
        }
        if (through_int1bh && break_pending_) {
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
            if (through_int1bh) continue;  // that DOS skips the BIOS's word
            byte = ctrl_c;                 // this one reads it as Ctrl-C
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

void dos::console_call(call &c) {
    cpu &cp = m_.cpu();
    registers &r = c.r;
    const uint32_t ds_dx = linear(r.ds, r.dx());
    switch (r.ah()) {
    case 0x01: {  // read a key with echo, Ctrl-C checked
        uint8_t b;
        if (!read_input(c, b, true)) return;
        write_out(1, {b});
        r.set_al(b);
        return;
    }
    case 0x02:  // write the character in DL
        if (output_meets_break(c) || check_ctrl_c(c)) return;
        write_out(1, {uint8_t(r.edx)});
        r.set_al(uint8_t(r.edx));
        return;
    case 0x06: {  // direct console I/O: DL = FFh reads a key if there is one
        if (uint8_t(r.edx) != 0xFF) {
            if (output_meets_break(c)) return;
            write_out(1, {uint8_t(r.edx)});
            r.set_al(uint8_t(r.edx));
            return;
        }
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
        return;
    }
    case 0x07:    // read a key without echo, no Ctrl-C check
    case 0x08: {  // read a key without echo, Ctrl-C checked
        uint8_t b;
        if (!read_input(c, b, r.ah() == 0x08)) return;
        r.set_al(b);
        return;
    }
    case 0x09: {  // write the string at DS:DX up to '$'
        if (output_meets_break(c) || check_ctrl_c(c)) return;
        std::vector<uint8_t> s;
        for (uint32_t a = ds_dx; cp.read8(a) != '$' && s.size() < 0x10000; ++a) s.push_back(cp.read8(a));
        write_out(1, s);
        r.set_al('$');
        return;
    }
    case 0x0B: {  // is a key there? AL = FFh if so
        if (check_ctrl_c(c)) return;
        const bool ready = stdin_is_console() ? bool(keys_.peek()) : true;
        if (!ready) m_.type_next_key();
        r.set_al(ready ? 0xFF : 0x00);
        return;
    }
    case 0x33:  // Ctrl-Break checking: AL 0 get into DL, 1 set from DL
        if (r.al() == 0) r.set_dl(break_checking_ ? 1 : 0);
        else if (r.al() == 1) break_checking_ = uint8_t(r.edx) != 0;
        else unknown(c);
        return;
    case 0x3E: {  // close handle BX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, dos_error::invalid_handle);
        files_.release(*entry);
        const uint32_t jft = cp.read32(linear(current_psp_, psp_jft_pointer));
        cp.write8(linear(uint16_t(jft >> 16), uint16_t(jft + r.bx())), closed_handle);
        return succeed(c);
    }
    case 0x3F: {  // read CX bytes from handle BX to DS:DX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, dos_error::invalid_handle);
        if (files_.entry(*entry).console) {
            m_.fail("reading the console through a handle (line input) is not provided: " + caller(c));
            c.done = false;
            return;
        }
        if (ds_dx + r.cx() > memory_size) {
            m_.fail("read buffer beyond the end of memory: " + caller(c));
            c.done = false;
            return;
        }
        std::vector<uint8_t> buf(r.cx());
        const size_t got = files_.read(*entry, buf.data(), buf.size());
        if (on_store)
            on_store(ds_dx, got, cp.read16(linear(r.ss, uint16_t(r.sp() + 2))), cp.read16(linear(r.ss, r.sp())));
        cp.write(ds_dx, buf.data(), got);
        cp.flush_code(ds_dx, got);  // the buffer may hold code the program runs next
        r.set_ax(uint16_t(got));
        return succeed(c);
    }
    case 0x40: {  // write CX bytes from DS:DX to handle BX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, dos_error::invalid_handle);
        if (files_.entry(*entry).console && r.cx() > 0 && (output_meets_break(c) || check_ctrl_c(c))) return;
        std::vector<uint8_t> buf(r.cx());
        cp.read(ds_dx, buf.data(), buf.size());
        write_out(r.bx(), buf);
        r.set_ax(r.cx());
        return succeed(c);
    }
    case 0x42: {  // seek handle BX to CX:DX from AL (0 start, 1 current, 2 end)
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, dos_error::invalid_handle);
        if (r.al() > 2) return fail_with(c, dos_error::invalid_function);
        uint32_t position = 0;
        if (!files_.entry(*entry).console &&
            !files_.seek(*entry, int32_t(uint32_t(r.cx()) << 16 | r.dx()), r.al(), position))
            return fail_with(c, dos_error::seek_error);
        r.set_ax(uint16_t(position));
        r.set_dx(uint16_t(position >> 16));
        return succeed(c);
    }
    case 0x44:  // IOCTL; only 00h, device information: DX bit 7 set for a device
        if (r.al() != 0x00) return unknown(c);
        if (const auto entry = sft_of(r.bx())) {
            r.set_dx(files_.device_info(*entry));
            return succeed(c);
        }
        return fail_with(c, dos_error::invalid_handle);
    default:
        return unknown(c);
    }
}

}  // namespace bench
