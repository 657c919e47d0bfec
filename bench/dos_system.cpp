// The bench's DOS: the system functions.  Interrupt vectors, the date and
// the time of day, the version, the current drive and the InDOS flag.
#include "bench/dos.h"

#include "bench/bios_data.h"
#include "bench/pc.h"

namespace bench {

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

void dos::system_call(call &c) {
    cpu &cp = pc_.cpu();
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
            if (++date_.day > days_in_month(date_.year, date_.month)) {
                date_.day = 1;
                if (++date_.month > 12) { date_.month = 1; ++date_.year; }
            }
        }
        // Zeller-style weekday, 0 = Sunday.
        const int m = date_.month < 3 ? date_.month + 12 : date_.month;
        const int y = date_.month < 3 ? date_.year - 1 : date_.year;
        const int weekday = (date_.day + 13 * (m + 1) / 5 + y + y / 4 - y / 100 + y / 400 + 6) % 7;
        r.set_cx(date_.year);
        r.set_dx(uint16_t(date_.month << 8 | date_.day));
        r.set_al(uint8_t(weekday));
        return;
    }
    case 0x2B: {  // set date from CX, DH, DL: AL = 0, or FFh for an invalid date
        const uint16_t year = r.cx();
        const uint8_t month = uint8_t(r.edx >> 8), day = uint8_t(r.edx);
        const bool valid = year >= 1980 && year <= 2099 && month >= 1 && month <= 12 && day >= 1 &&
                           day <= days_in_month(year, month);
        if (valid) date_ = dos_date{year, month, day};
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
