#include "bench/dos.h"

#include <cstdio>

#include "bench/bios_data.h"
#include "bench/hex.h"
#include "bench/pc.h"
#include "bench/psp.h"

namespace bench {

namespace {

constexpr uint16_t shell_environment_paragraphs = 0x10;
constexpr uint16_t shell_paragraphs = 0x40;      // PSP and stack of the shell

void set_low16(uint32_t &reg, uint16_t v) { reg = (reg & 0xFFFF0000u) | v; }
void set_low8(uint32_t &reg, uint8_t v) { reg = (reg & 0xFFFFFF00u) | v; }

}  // namespace

uint8_t days_in_month(uint16_t year, uint8_t month) {
    static const uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return uint8_t(days[month - 1] + (month == 2 && leap ? 1 : 0));
}

dos_clock clock_of_ticks(uint32_t ticks) {
    const uint64_t hundredths = uint64_t(ticks) * 65536 * 100 / pit_hz;
    return dos_clock{uint8_t(hundredths / 360000), uint8_t(hundredths / 6000 % 60),
                     uint8_t(hundredths / 100 % 60), uint8_t(hundredths % 100)};
}

uint32_t ticks_of_clock(const dos_clock &t) {
    const uint64_t hundredths = ((t.hour * 60u + t.minute) * 60u + t.second) * 100u + t.hundredths;
    return uint32_t((hundredths * pit_hz + 6553600 - 1) / 6553600);  // the first tick at or after it
}

dos::dos(pc &machine, const std::filesystem::path &drive, dos_date date)
    : pc_(machine), memory_(machine.cpu()), files_(drive), date_(date) {}

uint8_t dos::indos() const { return pc_.cpu().read8(linear(data_segment, indos_offset)); }

void dos::boot() {
    cpu &c = pc_.cpu();
    const class rom &r = pc_.rom();
    pc_.set_vector(0x20, rom_segment, r.terminate);
    pc_.set_vector(0x21, rom_segment, r.dos);
    pc_.set_vector(0x22, rom_segment, r.program_return);
    pc_.set_vector(0x23, rom_segment, r.ctrl_c_default);
    pc_.set_vector(0x24, rom_segment, r.critical_error);
    pc_.set_vector(0x1B, rom_segment, r.dos_break);
    pc_.set_vector(0x00, rom_segment, r.divide_error);
    pc_.set_vector(0x28, rom_segment, r.iret_only);  // DOS idle hook
    pc_.set_vector(0x2D, rom_segment, r.iret_only);  // multiplex: nobody answers
    memory_.format(first_mcb, memory_top);

    // The shell: an environment and a PSP with its stack, like the command
    // interpreter that starts every program from the prompt.
    uint8_t error = 0;
    const uint16_t env = *memory_.allocate(shell_environment_paragraphs, 0, error);
    shell_psp_ = *memory_.allocate(shell_paragraphs, 0, error);
    for (uint16_t seg : {env, shell_psp_}) c.write16(linear(uint16_t(seg - 1), 1), shell_psp_);
    memory_.set_name(shell_psp_, "COMMAND");
    const std::string vars = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0';
    c.write(linear(env, 0), vars.data(), vars.size());
    build_psp(shell_psp_, uint16_t(shell_psp_ + shell_paragraphs), env, shell_psp_);
    for (uint16_t h = 0; h < 5; ++h) {
        c.write8(linear(shell_psp_, uint16_t(psp_jft + h)), dos_files::console_entry);
        files_.add_reference(dos_files::console_entry);
    }
    current_psp_ = shell_psp_;
    shell_stack_top_ = uint16_t(shell_paragraphs * 16 - 2);

    registers regs{};
    regs.cs = rom_segment;
    regs.ip = r.prompt;
    regs.ss = regs.ds = regs.es = shell_psp_;
    regs.esp = shell_stack_top_;
    regs.eflags = 0x0202;
    c.set_regs(regs);
}

// ---------------------------------------------------------------- INT 21h

std::string dos::caller(const call &c) const {
    const cpu &cp = pc_.cpu();
    const uint16_t ip = cp.read16(linear(c.r.ss, c.r.sp()));
    const uint16_t cs = cp.read16(linear(c.r.ss, uint16_t(c.r.sp() + 2)));
    return "AH=" + hex(c.r.ah(), 2) + "h AL=" + hex(c.r.al(), 2) + "h, called from " + hex(cs, 4) + ":" + hex(ip, 4);
}

void dos::unknown(const call &c) {
    pc_.fail("INT 21h function not provided by the bench DOS: " + caller(c));
}

void dos::succeed(call &c) {
    cpu &cp = pc_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) & ~flag_carry));
}

void dos::fail_with(call &c, uint8_t error) {
    cpu &cp = pc_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) | flag_carry));
    set_low16(c.r.eax, error);
}

void dos::int21() {
    cpu &cp = pc_.cpu();
    call c;
    c.r = cp.regs();
    c.flags_at = linear(c.r.ss, uint16_t(c.r.sp() + 4));
    // A call that waits comes back to its trap after every interrupt, with
    // the same frame: it is still the one call, counted once in InDOS.  A
    // handler may call DOS meanwhile (a nested call counts too).
    const uint32_t frame = linear(c.r.ss, c.r.sp());
    const bool resumed = !waiting_frames_.empty() && waiting_frames_.back() == frame;
    if (resumed) waiting_frames_.pop_back();
    else {
        pc_.note("INT 21h AH=" + hex(c.r.ah(), 2));
        set_indos(uint8_t(indos() + 1));
    }
    dispatch(c);
    if (c.waiting) { waiting_frames_.push_back(frame); return; }
    if (!c.done) return;  // raising INT 23h, terminated or failed
    set_indos(uint8_t(indos() - 1));
    cp.set_regs(c.r);
}

void dos::set_indos(uint8_t v) { pc_.cpu().write8(linear(data_segment, indos_offset), v); }

void dos::dispatch(call &c) {
    cpu &cp = pc_.cpu();
    registers &r = c.r;
    const uint32_t ds_dx = linear(r.ds, r.dx());
    switch (r.ah()) {
    case 0x00:  // terminate
        terminate(0, exit_type::normal, 0);
        c.done = false;
        return;
    case 0x01: {  // read a key with echo, Ctrl-C checked
        uint8_t b;
        if (!read_input(c, b, true)) return;
        write_out(1, {b});
        set_low8(r.eax, b);
        return;
    }
    case 0x02:  // write the character in DL
        if (check_ctrl_c(c)) return;
        write_out(1, {uint8_t(r.edx)});
        set_low8(r.eax, uint8_t(r.edx));
        return;
    case 0x06: {  // direct console I/O: DL = FFh reads a key if there is one
        if (uint8_t(r.edx) != 0xFF) { write_out(1, {uint8_t(r.edx)}); set_low8(r.eax, uint8_t(r.edx)); return; }
        uint16_t flags = cp.read16(c.flags_at);
        if (!stdin_is_console() || pc_.bios().peek_key() || last_read_extended_) {
            uint8_t b;
            if (!read_input(c, b, false)) return;
            set_low8(r.eax, b);
            cp.write16(c.flags_at, uint16_t(flags & ~flag_zero));
        } else {
            pc_.type_next_key();
            set_low8(r.eax, 0);
            cp.write16(c.flags_at, uint16_t(flags | flag_zero));
        }
        return;
    }
    case 0x07:    // read a key without echo, no Ctrl-C check
    case 0x08: {  // read a key without echo, Ctrl-C checked
        uint8_t b;
        if (!read_input(c, b, r.ah() == 0x08)) return;
        set_low8(r.eax, b);
        return;
    }
    case 0x09: {  // write the string at DS:DX up to '$'
        if (check_ctrl_c(c)) return;
        std::vector<uint8_t> s;
        for (uint32_t a = ds_dx; cp.read8(a) != '$' && s.size() < 0x10000; ++a) s.push_back(cp.read8(a));
        write_out(1, s);
        set_low8(r.eax, '$');
        return;
    }
    case 0x0B: {  // is a key there? AL = FFh if so
        if (check_ctrl_c(c)) return;
        const bool ready = stdin_is_console() ? bool(pc_.bios().peek_key()) : true;
        if (!ready) pc_.type_next_key();
        set_low8(r.eax, ready ? 0xFF : 0x00);
        return;
    }
    case 0x19:  // current drive: C:
        set_low8(r.eax, 2);
        return;
    case 0x25:  // set vector AL to DS:DX
        cp.write16(4u * r.al(), r.dx());
        cp.write16(4u * r.al() + 2, r.ds);
        return;
    case 0x2A: {  // date: CX year, DH month, DL day, AL weekday
        if (cp.read8(bda::midnight_flag)) {
            // The tick count passed midnight since DOS last looked.
            cp.write8(bda::midnight_flag, 0);
            if (++date_.day > days_in_month(date_.year, date_.month)) {
                date_.day = 1;
                if (++date_.month > 12) { date_.month = 1; ++date_.year; }
            }
        }
        // Zeller-style weekday, 0 = Sunday.
        const int m = date_.month < 3 ? date_.month + 12 : date_.month;
        const int y = date_.month < 3 ? date_.year - 1 : date_.year;
        const int weekday = (date_.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400 + 6) % 7;
        set_low16(r.ecx, date_.year);
        set_low16(r.edx, uint16_t(date_.month << 8 | date_.day));
        set_low8(r.eax, uint8_t(weekday));
        return;
    }
    case 0x2B: {  // set date from CX, DH, DL: AL = 0, or FFh for an invalid date
        const uint16_t year = r.cx();
        const uint8_t month = uint8_t(r.edx >> 8), day = uint8_t(r.edx);
        const bool valid = year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                           day <= days_in_month(year, month);
        if (valid) date_ = dos_date{year, month, day};
        set_low8(r.eax, valid ? 0x00 : 0xFF);
        return;
    }
    case 0x2C: {  // time: CH hour, CL minute, DH second, DL hundredths
        const dos_clock t = clock_of_ticks(cp.read32(bda::tick_count));
        set_low16(r.ecx, uint16_t(t.hour << 8 | t.minute));
        set_low16(r.edx, uint16_t(t.second << 8 | t.hundredths));
        return;
    }
    case 0x30:  // version 5.0
        set_low16(r.eax, 0x0005);
        set_low16(r.ebx, 0x0000);
        set_low16(r.ecx, 0x0000);
        return;
    case 0x31:  // terminate and stay resident, DX paragraphs kept
        terminate(r.al(), exit_type::resident, r.dx());
        c.done = false;
        return;
    case 0x33:  // Ctrl-Break checking: AL 0 get into DL, 1 set from DL
        if (r.al() == 0) set_low8(r.edx, break_checking_ ? 1 : 0);
        else if (r.al() == 1) break_checking_ = uint8_t(r.edx) != 0;
        else unknown(c), c.done = false;
        return;
    case 0x34:  // ES:BX = the InDOS flag
        r.es = data_segment;
        set_low16(r.ebx, indos_offset);
        return;
    case 0x35: {  // get vector AL into ES:BX
        const uint32_t v = cp.read32(4u * r.al());
        set_low16(r.ebx, uint16_t(v));
        r.es = uint16_t(v >> 16);
        return;
    }
    case 0x3C:    // create a file
    case 0x3D: {  // open a file, AL access mode
        std::string name;
        for (uint32_t a = ds_dx; cp.read8(a) != 0 && name.size() < 128; ++a) name += char(cp.read8(a));
        uint8_t error = 0;
        const bool create = r.ah() == 0x3C;
        const auto entry = files_.open(name, create ? 2 : uint8_t(r.al() & 7), create, error);
        if (!entry) return fail_with(c, error);
        const uint32_t jft = cp.read32(linear(current_psp_, psp_jft_pointer));
        const uint16_t count = cp.read16(linear(current_psp_, psp_jft_size));
        for (uint16_t h = 0; h < count; ++h) {
            const uint32_t at = linear(uint16_t(jft >> 16), uint16_t(jft + h));
            if (cp.read8(at) == closed_handle) {
                cp.write8(at, *entry);
                set_low16(r.eax, h);
                return succeed(c);
            }
        }
        files_.release(*entry);
        return fail_with(c, 4);
    }
    case 0x3E: {  // close handle BX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
        files_.release(*entry);
        const uint32_t jft = cp.read32(linear(current_psp_, psp_jft_pointer));
        cp.write8(linear(uint16_t(jft >> 16), uint16_t(jft + r.bx())), closed_handle);
        return succeed(c);
    }
    case 0x3F: {  // read CX bytes from handle BX to DS:DX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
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
        set_low16(r.eax, uint16_t(got));
        return succeed(c);
    }
    case 0x40: {  // write CX bytes from DS:DX to handle BX
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
        if (files_.entry(*entry).console && check_ctrl_c(c)) return;
        std::vector<uint8_t> buf(r.cx());
        cp.read(ds_dx, buf.data(), buf.size());
        write_out(r.bx(), buf);
        set_low16(r.eax, r.cx());
        return succeed(c);
    }
    case 0x42: {  // seek handle BX to CX:DX from AL (0 start, 1 current, 2 end)
        const auto entry = sft_of(r.bx());
        if (!entry) return fail_with(c, 6);
        if (r.al() > 2) return fail_with(c, 1);
        uint32_t position = 0;
        if (!files_.entry(*entry).console &&
            !files_.seek(*entry, int32_t(uint32_t(r.cx()) << 16 | r.dx()), r.al(), position))
            return fail_with(c, 0x19);
        set_low16(r.eax, uint16_t(position));
        set_low16(r.edx, uint16_t(position >> 16));
        return succeed(c);
    }
    case 0x44:  // IOCTL; only 00h, device information: DX bit 7 set for a device
        if (r.al() != 0x00) return unknown(c), void(c.done = false);
        if (const auto entry = sft_of(r.bx())) {
            set_low16(r.edx, files_.entry(*entry).console ? 0x80D3 : 0x0002);  // CON: stdin, stdout, special; file on C:
            return succeed(c);
        }
        return fail_with(c, 6);
    case 0x48: {  // allocate BX paragraphs: AX = segment, or BX = largest block
        uint8_t error = 0;
        if (const auto seg = memory_.allocate(r.bx(), current_psp_, error)) {
            set_low16(r.eax, *seg);
            return succeed(c);
        }
        set_low16(r.ebx, memory_.largest_free());
        return fail_with(c, error);
    }
    case 0x49: {  // free the block at ES
        uint8_t error = 0;
        if (!memory_.free(r.es, error)) return fail_with(c, error);
        return succeed(c);
    }
    case 0x4A: {  // resize the block at ES to BX paragraphs
        uint8_t error = 0;
        uint16_t largest = 0;
        if (memory_.resize(r.es, r.bx(), error, largest)) return succeed(c);
        if (error == 8) set_low16(r.ebx, largest);
        return fail_with(c, error);
    }
    case 0x4C:  // terminate with code AL
        terminate(r.al(), exit_type::normal, 0);
        c.done = false;
        return;
    case 0x4D:  // AL code and AH type of the last program that ended
        set_low16(r.eax, uint16_t(uint8_t(last_type_) << 8 | last_code_));
        return;
    case 0x50:  // set the current PSP to BX
        current_psp_ = r.bx();
        return;
    case 0x51:  // get the current PSP into BX
    case 0x62:
        set_low16(r.ebx, current_psp_);
        return;
    default:
        unknown(c);
        c.done = false;
        return;
    }
}

}  // namespace bench
