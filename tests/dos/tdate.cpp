// The DOS date as day, month and year.  Run as TDATE.COM > DATE.TXT.
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    date d;
    getdate(&d);
    printf("%.2d.%.2d.%.4d\n", d.da_day, d.da_mon, d.da_year);
    return 0;
}
