#include "bench/dos_system.h"

#include "bench/bios_data.h"

namespace bench {

const std::vector<dos_function<dos_system>> dos_system::functions = {
    {0x25, &dos_system::set_vector},     // set vector AL to DS:DX
    {0x2A, &dos_system::get_date},       // date: CX year, DH month, DL day, AL weekday
    {0x2B, &dos_system::set_date},       // set date from CX, DH, DL: AL = 0, or FFh for an invalid date
    {0x2C, &dos_system::get_time},       // time: CH hour, CL minute, DH second, DL hundredths
    {0x30, &dos_system::version},        // version 5.0
    {0x34, &dos_system::indos_address},  // ES:BX = the InDOS flag
    {0x35, &dos_system::get_vector},     // get vector AL into ES:BX
    {0x59, &dos_system::extended_error}, // the last failed call's error: AX, BH class, BL action, CH locus, ES:DI
    {0x5D, &dos_system::server_call},    // only 0Ah: set the extended error from the list at DS:DX
};

void dos_system::set_vector(dos_call &c) { m_.set_vector(c.r.al(), c.r.ds, c.r.dx()); }

void dos_system::get_date(dos_call &c) {
    cpu &cp = m_.cpu();
    if (cp.read8(bda::midnight_flag)) {
        // The tick count passed midnight since DOS last looked.
        cp.write8(bda::midnight_flag, 0);
        date_.set(next_day(date_.date()));
    }
    const dos_date d = date_.date();
    // Zeller-style weekday, 0 = Sunday.
    const int m = d.month < 3 ? d.month + 12 : d.month;
    const int y = d.month < 3 ? d.year - 1 : d.year;
    const int weekday = (d.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400 + 6) % 7;
    c.r.set_cx(d.year);
    c.r.set_dx(uint16_t(d.month << 8 | d.day));
    c.r.set_al(uint8_t(weekday));
}

void dos_system::set_date(dos_call &c) {
    const uint16_t year = c.r.cx();
    const uint8_t month = uint8_t(c.r.edx >> 8), day = uint8_t(c.r.edx);
    const bool valid = year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                       day <= days_in_month(year, month);
    if (valid) date_.set(dos_date{year, month, day});
    c.r.set_al(valid ? 0x00 : 0xFF);
}

void dos_system::get_time(dos_call &c) {
    const dos_clock t = clock_of_ticks(m_.cpu().read32(bda::tick_count));
    c.r.set_cx(uint16_t(t.hour << 8 | t.minute));
    c.r.set_dx(uint16_t(t.second << 8 | t.hundredths));
}

void dos_system::version(dos_call &c) {
    c.r.set_ax(0x0005);
    c.r.set_bx(0x0000);
    c.r.set_cx(0x0000);
}

void dos_system::indos_address(dos_call &c) {
    c.r.es = data_segment;
    c.r.set_bx(indos_offset);
}

void dos_system::get_vector(dos_call &c) {
    const uint32_t v = m_.vector(c.r.al());
    c.r.set_bx(uint16_t(v));
    c.r.es = uint16_t(v >> 16);
}

void dos_system::extended_error(dos_call &c) {
    const dos_core::extended_error &e = core_.last_error();
    c.r.set_ax(e.ax);
    c.r.set_bx(e.bx);
    c.r.set_cx(e.cx);
    c.r.edi = (c.r.edi & 0xFFFF0000u) | e.di;
    c.r.es = e.es;
}

void dos_system::server_call(dos_call &c) {
    if (c.r.al() != 0x0A) return core_.refuse(c);
    // The parameter list: AX, BX, CX, DX, SI, DI, DS, ES, reserved, computer,
    // PSP.  The PSP field names no process to switch to: FreeDOS's kernel
    // (2042) leaves the current PSP as it is, whatever the field holds (0,
    // the caller's parent's; measured with NOTREADY,
    // tests/popup/guests/notready.cpp), and so does the bench.
    const cpu &cp = m_.cpu();
    const auto word = [&](int k) { return cp.read16(linear(c.r.ds, uint16_t(c.r.dx() + 2 * k))); };
    core_.set_last_error({word(0), word(1), word(2), word(5), word(7)});
}

}  // namespace bench
