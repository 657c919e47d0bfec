// The bench's DOS: the system functions.  Interrupt vectors, the date and
// the time of day, the version and the InDOS flag; the extended error;
// functions 25h, 2Ah, 2Bh, 2Ch, 30h, 34h, 35h, 59h and 5D0Ah.
#pragma once
#include <vector>

#include "bench/calendar.h"
#include "bench/dos_core.h"
#include "bench/dos_function.h"

namespace bench {

class dos_system : public dos_layout {
public:
    // DOS takes in the machine's calendar and sets it.
    dos_system(machine &m, dos_core &core, calendar &date) : m_(m), core_(core), date_(date) {}
    static const std::vector<dos_function<dos_system>> functions;

private:
    void set_vector(dos_call &c);     // 25h
    void get_date(dos_call &c);       // 2Ah
    void set_date(dos_call &c);       // 2Bh
    void get_time(dos_call &c);       // 2Ch
    void version(dos_call &c);        // 30h
    void indos_address(dos_call &c);  // 34h
    void get_vector(dos_call &c);     // 35h
    void extended_error(dos_call &c); // 59h
    void server_call(dos_call &c);    // 5Dh: 0Ah

    machine &m_;
    dos_core &core_;
    calendar &date_;
};

}  // namespace bench
