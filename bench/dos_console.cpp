// The bench's DOS: the console and handles.  Which handles are the console
// device, output to it, input from it or from a redirected file, Ctrl-C,
// and the functions on the console and on handles.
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


void dos::console_call(call &c) {
    cpu &cp = pc_.cpu();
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
        if (check_ctrl_c(c)) return;
        write_out(1, {uint8_t(r.edx)});
        r.set_al(uint8_t(r.edx));
        return;
    case 0x06: {  // direct console I/O: DL = FFh reads a key if there is one
        if (uint8_t(r.edx) != 0xFF) { write_out(1, {uint8_t(r.edx)}); r.set_al(uint8_t(r.edx)); return; }
        const uint16_t flags = cp.read16(c.flags_at);
        if (!stdin_is_console() || pc_.bios().peek_key() || last_read_extended_) {
            uint8_t b;
            if (!read_input(c, b, false)) return;
            r.set_al(b);
            cp.write16(c.flags_at, uint16_t(flags & ~flag_zero));
        } else {
            pc_.type_next_key();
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
        if (check_ctrl_c(c)) return;
        std::vector<uint8_t> s;
        for (uint32_t a = ds_dx; cp.read8(a) != '$' && s.size() < 0x10000; ++a) s.push_back(cp.read8(a));
        write_out(1, s);
        r.set_al('$');
        return;
    }
    case 0x0B: {  // is a key there? AL = FFh if so
        if (check_ctrl_c(c)) return;
        const bool ready = stdin_is_console() ? bool(pc_.bios().peek_key()) : true;
        if (!ready) pc_.type_next_key();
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
            pc_.fail("reading the console through a handle (line input) is not provided: " + caller(c));
            c.done = false;
            return;
        }
        if (ds_dx + r.cx() > memory_size) {
            pc_.fail("read buffer beyond the end of memory: " + caller(c));
            c.done = false;
            return;
        }
        std::vector<uint8_t> buf(r.cx());
        const size_t got = files_.read(*entry, buf.data(), buf.size());
        if (write_guard *g = pc_.guard())
            g->on_dos_store(ds_dx, got, cp.read16(linear(r.ss, uint16_t(r.sp() + 2))), cp.read16(linear(r.ss, r.sp())));
        cp.write(ds_dx, buf.data(), got);
        cp.flush_code(ds_dx, got);  // the buffer may hold code the program runs next
        r.set_ax(uint16_t(got));
        return succeed(c);
    }
    case 0x40: {  // write CX bytes from DS:DX to handle BX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, dos_error::invalid_handle);
        if (files_.entry(*entry).console && check_ctrl_c(c)) return;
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
