// The bench's DOS: the system functions.  Interrupt vectors, the date and
// the time of day, the version, the current drive and the InDOS flag.
#include "bench/dos.h"

#include "bench/bios_data.h"

namespace bench {

void dos::system_call(call &c) {
    cpu &cp = m_.cpu();
    registers &r = c.r;
    switch (r.ah()) {
    case 0x19:  // current drive: C:
        r.set_al(2);
        return;
    case 0x25:  // set vector AL to DS:DX
        cp.write16(4u * r.al(), r.dx());
        cp.write16(4u * r.al() + 2, r.ds);
        return;
    case 0x2A: {  // date: CX year, DH month, DL day, AL weekday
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
        r.set_cx(d.year);
        r.set_dx(uint16_t(d.month << 8 | d.day));
        r.set_al(uint8_t(weekday));
        return;
    }
    case 0x2B: {  // set date from CX, DH, DL: AL = 0, or FFh for an invalid date
        const uint16_t year = r.cx();
        const uint8_t month = uint8_t(r.edx >> 8), day = uint8_t(r.edx);
        const bool valid = year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                           day <= days_in_month(year, month);
        if (valid) date_.set(dos_date{year, month, day});
        r.set_al(valid ? 0x00 : 0xFF);
        return;
    }
    case 0x2C: {  // time: CH hour, CL minute, DH second, DL hundredths
        const dos_clock t = clock_of_ticks(cp.read32(bda::tick_count));
        r.set_cx(uint16_t(t.hour << 8 | t.minute));
        r.set_dx(uint16_t(t.second << 8 | t.hundredths));
        return;
    }
    case 0x30:  // version 5.0
        r.set_ax(0x0005);
        r.set_bx(0x0000);
        r.set_cx(0x0000);
        return;
    case 0x34:  // ES:BX = the InDOS flag
        r.es = data_segment;
        r.set_bx(indos_offset);
        return;
    case 0x35: {  // get vector AL into ES:BX
        const uint32_t v = cp.read32(4u * r.al());
        r.set_bx(uint16_t(v));
        r.es = uint16_t(v >> 16);
        return;
    }
    default:
        return unknown(c);
    }
}

}  // namespace bench
