#include "bench/bios.h"

#include <cstdio>

#include "bench/bios_data.h"
#include "bench/hex.h"
#include "bench/keyboard.h"
#include "bench/rom.h"
#include "bench/video.h"

namespace bench {

namespace {

constexpr uint8_t scan_ctrl = 0x1D, scan_left_shift = 0x2A, scan_right_shift = 0x36, scan_alt = 0x38;
constexpr uint8_t scan_scroll_lock = 0x46;

// Packed BCD of 0..99, as the real-time clock reports time and date.
uint8_t bcd(unsigned v) { return uint8_t((v / 10) << 4 | (v % 10)); }

}  // namespace

void bios::power_on(uint32_t ticks) {
    cpu &c = m_.cpu();
    const class rom &r = m_.rom();
    for (int n = 0; n < 256; ++n) m_.set_vector(uint8_t(n), rom_segment, r.unassigned(uint8_t(n)));
    for (int n = 0x0A; n <= 0x0F; ++n) m_.set_vector(uint8_t(n), rom_segment, r.master_irq_default);
    for (int n = 0x70; n <= 0x77; ++n) m_.set_vector(uint8_t(n), rom_segment, r.slave_irq_default);
    // Print screen, equipment, disk and the like: present on a PC, unused here.
    for (uint8_t n : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x1C, 0x1D, 0x1E, 0x1F})
        m_.set_vector(n, rom_segment, r.iret_only);
    m_.set_vector(0x08, rom_segment, r.timer_tick);
    if (options_.key_intercept)
        m_.set_vector(0x09, rom_segment, options_.eoi_before_break ? r.keyboard_intercept_eoi_first : r.keyboard_intercept);
    else
        m_.set_vector(0x09, rom_segment, options_.eoi_before_break ? r.keyboard_eoi_first : r.keyboard);
    m_.set_vector(0x13, rom_segment, r.disk);
    m_.set_vector(0x15, rom_segment, r.system_services);
    m_.set_vector(0x10, rom_segment, r.video);
    m_.set_vector(0x12, rom_segment, r.memory_size);
    m_.set_vector(0x16, rom_segment, r.keyboard_service);
    m_.set_vector(0x1A, rom_segment, r.time_of_day);
    m_.set_vector(0x1B, rom_segment, r.iret_only);

    c.write16(bda::memory_kb, 640);
    keys_.reset();
    c.write8(bda::video_mode, 3);
    c.write16(bda::video_columns, 80);
    c.write8(bda::video_rows_minus_1, 24);
    c.write8(bda::active_page, 0);
    c.write32(bda::tick_count, ticks);
    m_.screen().reset();
}

void bios::timer_tick() {
    cpu &c = m_.cpu();
    uint32_t ticks = c.read32(bda::tick_count) + 1;
    if (ticks >= bda::ticks_per_day) {
        ticks = 0;
        c.write8(bda::midnight_flag, 1);
    }
    c.write32(bda::tick_count, ticks);
}

void bios::keyboard_interrupt() {
    cpu &c = m_.cpu();
    registers r = c.regs();
    const uint8_t code = r.al();
    const bool released = code & 0x80;
    const uint8_t scan = code & 0x7F;
    uint8_t shift = c.read8(bda::shift_flags);
    bool brk = false;
    auto modifier = [&](uint8_t bit) { shift = released ? uint8_t(shift & ~bit) : uint8_t(shift | bit); };
    if (scan == scan_ctrl) modifier(shift_ctrl);
    else if (scan == scan_left_shift) modifier(shift_left);
    else if (scan == scan_right_shift) modifier(shift_right);
    else if (scan == scan_alt) modifier(shift_alt);
    else if (!released && scan == scan_scroll_lock && (shift & shift_ctrl)) {
        // Ctrl-Break, in the order measured with BRKSTEP
        // (tests/dosboxx/brkstep.cpp) under SeaBIOS and in DOSBox-X alike:
        // the buffer is emptied, the break flag set and the 0000h word
        // stored; then INT 1Bh is raised with interrupts disabled and IRQ 1
        // still in service (bench/rom.cpp: the EOI after INT 1Bh has
        // returned), so that keys and further breaks typed meanwhile wait
        // in the controller, each break getting its INT 1Bh after the one
        // before.  (SeaBIOS does it at the key's release, the bench at its
        // press.)  DOSBox-X's BIOS also tells DOS itself (on_ctrl_break),
        // before INT 1Bh.  What DOS makes of the flag, the word and that
        // call is in bench/dos_console.cpp.
        clear_keys();
        c.write8(bda::break_flag, uint8_t(c.read8(bda::break_flag) | 0x80));
        put_key(0x0000);
        if (on_ctrl_break) on_ctrl_break();
        brk = true;
    } else if (!released) {
        if (const auto key = translate_make_code(scan, shift)) put_key(uint16_t(key->scan << 8 | key->ascii));
    }
    c.write8(bda::shift_flags, shift);
    r.eax = (r.eax & ~0xFF00u) | (brk ? 0x0100u : 0u);
    c.set_regs(r);
}

void bios::video_service() {
    cpu &c = m_.cpu();
    registers r = c.regs();
    text_screen &s = m_.screen();
    const uint8_t page = uint8_t(r.ebx >> 8);
    auto set_ax = [&](uint16_t v) { r.set_ax(v); };
    ++video_calls_[r.ah()];
    switch (r.ah()) {
    case 0x02:  // set cursor: DH row, DL column
        if (page == 0) s.set_cursor(uint8_t(r.edx), uint8_t(r.edx >> 8));
        break;
    case 0x03:  // get cursor: DH row, DL column, CX cursor shape
        r.edx = (r.edx & 0xFFFF0000u) | uint16_t(s.cursor_row() << 8 | s.cursor_column());
        r.ecx = (r.ecx & 0xFFFF0000u) | 0x0607;
        break;
    case 0x06:  // scroll up AL lines (0: blank), window CH,CL - DH,DL, attribute BH
    case 0x07:  // scroll down
        s.scroll(uint8_t(r.ecx >> 8), uint8_t(r.ecx), uint8_t(r.edx >> 8), uint8_t(r.edx),
                 r.ah() == 0x06 ? r.al() : -int(r.al()), uint8_t(r.ebx >> 8));
        break;
    case 0x08:  // read character and attribute at the cursor
        set_ax(uint16_t(s.attribute_at(s.cursor_column(), s.cursor_row()) << 8 |
                        s.char_at(s.cursor_column(), s.cursor_row())));
        break;
    case 0x09:  // write character AL with attribute BL, CX times, cursor unmoved
        for (unsigned i = 0, col = s.cursor_column(), row = s.cursor_row(); i < r.cx(); ++i) {
            s.put(int(col), int(row), r.al(), uint8_t(r.ebx));
            if (++col == unsigned(text_screen::columns)) { col = 0; if (++row == unsigned(text_screen::rows)) break; }
        }
        break;
    case 0x0E:  // teletype output at the cursor of the active page: BEL, BS, CR and LF act, TAB is a glyph
        s.teletype(r.al());
        break;
    case 0x0F:  // video mode: AL mode, AH columns, BH page
        set_ax(uint16_t(text_screen::columns << 8 | c.read8(bda::video_mode)));
        r.ebx = (r.ebx & 0xFFFF00FFu);
        break;
    default:
        m_.fail("INT 10h function AH=" + hex(r.ah(), 2) + "h (AL=" + hex(r.al(), 2) +
                 "h) is not provided by the bench BIOS");
        return;
    }
    c.set_regs(r);
}

void bios::memory_size_service() {
    registers r = m_.cpu().regs();
    r.eax = (r.eax & 0xFFFF0000u) | m_.cpu().read16(bda::memory_kb);
    m_.cpu().set_regs(r);
}

void bios::keyboard_service() {
    cpu &c = m_.cpu();
    registers r = c.regs();
    const uint32_t frame_flags = linear(r.ss, uint16_t(r.sp() + 4));
    switch (r.ah()) {
    case 0x00:  // wait for a key and take it
    case 0x10: {
        const auto key = take_key();
        if (!key) {
            m_.type_next_key();
            m_.wait_here(true);
            return;
        }
        r.eax = (r.eax & 0xFFFF0000u) | *key;
        break;
    }
    case 0x01:  // is a key there? ZF clear and AX = key if so
    case 0x11: {
        const auto key = peek_key();
        uint16_t flags = c.read16(frame_flags);
        if (key) { r.eax = (r.eax & 0xFFFF0000u) | *key; flags &= uint16_t(~flag_zero); }
        else { flags |= flag_zero; m_.type_next_key(); }
        c.write16(frame_flags, flags);
        break;
    }
    case 0x02:
        r.eax = (r.eax & 0xFFFFFF00u) | c.read8(bda::shift_flags);
        break;
    default:
        m_.fail("INT 16h function AH=" + hex(r.ah(), 2) + "h is not provided by the bench BIOS");
        return;
    }
    c.set_regs(r);
}

void bios::time_of_day_service() {
    cpu &c = m_.cpu();
    registers r = c.regs();
    const uint32_t ticks = c.read32(bda::tick_count);
    bool carry = false;
    switch (r.ah()) {
    case 0x00:  // CX:DX ticks since midnight, AL the midnight flag (then cleared)
        r.set_cx(uint16_t(ticks >> 16));
        r.set_dx(uint16_t(ticks));
        r.set_al(c.read8(bda::midnight_flag));
        c.write8(bda::midnight_flag, 0);
        break;
    case 0x01:
        c.write32(bda::tick_count, uint32_t(r.cx()) << 16 | r.dx());
        break;
    case 0x02: {  // real-time clock time in BCD: CH hours, CL minutes, DH seconds, DL 0 (no daylight saving)
        if (options_.rtc_fails) { carry = true; break; }  // the clock does not answer
        const dos_clock t = clock_of_ticks(ticks);
        r.set_cx(uint16_t(bcd(t.hour) << 8 | bcd(t.minute)));
        r.set_dx(uint16_t(bcd(t.second) << 8));
        break;
    }
    case 0x04: {  // real-time clock date in BCD: CH century, CL year, DH month, DL day
        if (options_.rtc_fails) { carry = true; break; }
        // The clock keeps its own date: a midnight that DOS has not yet
        // taken in (the tick count's flag still set) is already the next day.
        const dos_date d = c.read8(bda::midnight_flag) ? next_day(date_.date()) : date_.date();
        r.set_cx(uint16_t(bcd(d.year / 100) << 8 | bcd(d.year % 100)));
        r.set_dx(uint16_t(bcd(d.month) << 8 | bcd(d.day)));
        break;
    }
    default:
        m_.fail("INT 1Ah function AH=" + hex(r.ah(), 2) + "h is not provided by the bench BIOS");
        return;
    }
    const uint32_t flags_at = linear(r.ss, uint16_t(r.sp() + 4));
    const uint16_t flags = c.read16(flags_at);
    c.write16(flags_at, carry ? uint16_t(flags | flag_carry) : uint16_t(flags & ~flag_carry));
    c.set_regs(r);
}

namespace {

// The carry in the FLAGS image that the service's IRET pops.
void set_frame_carry(cpu &c, const registers &r, bool carry) {
    const uint32_t flags_at = linear(r.ss, uint16_t(r.sp() + 4));
    const uint16_t flags = c.read16(flags_at);
    c.write16(flags_at, carry ? uint16_t(flags | flag_carry) : uint16_t(flags & ~flag_carry));
}

}  // namespace

void bios::system_services() {
    cpu &c = m_.cpu();
    registers r = c.regs();
    switch (r.ah()) {
    case 0x4F:  // the key intercept's end of the chain: the key stays, the carry as it came
        return;
    case 0xC0: {  // ES:BX the configuration table, AH 0, carry clear
        r.es = rom_segment;
        r.set_bx(m_.rom().configuration);
        r.set_ax(uint16_t(r.al()));
        if (!options_.key_intercept) c.write8(linear(rom_segment, uint16_t(m_.rom().configuration + 5)), 0x60);
        set_frame_carry(c, r, false);
        break;
    }
    default:  // not supported: AH 86h, carry set
        r.set_ax(uint16_t(0x8600 | r.al()));
        set_frame_carry(c, r, true);
        break;
    }
    c.set_regs(r);
}

void bios::disk_service() {
    cpu &c = m_.cpu();
    registers r = c.regs();
    const uint32_t ticks = c.read32(bda::tick_count);
    bool carry = false;
    switch (r.ah()) {
    case 0x00:  // reset: waits with interrupts enabled until the heads are home
        if (!reset_until_) reset_until_ = ticks + reset_ticks;
        if (ticks < *reset_until_) { m_.wait_here(false); return; }
        reset_until_.reset();
        r.set_ax(uint16_t(r.al()));
        break;
    case 0x01:  // the last status: none
        r.set_ax(uint16_t(r.al()));
        break;
    default:
        r.set_ax(uint16_t(0x0100 | r.al()));  // invalid function
        carry = true;
        break;
    }
    set_frame_carry(c, r, carry);
    c.set_regs(r);
}

}  // namespace bench
