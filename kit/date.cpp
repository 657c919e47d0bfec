#include "kit/date.h"
#include "kit/regs.h"

void getdate(date *d) {
    regs r = regs_for_call();
    r.ah = 0x2A;
    dos_call(r);
    d->da_year = (int16_t)r.cx;
    d->da_day = (int8_t)r.dl;
    d->da_mon = (int8_t)r.dh;
}
