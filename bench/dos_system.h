// The bench's DOS: the system functions.  Interrupt vectors, the date and
// the time of day, the version, the current drive and the InDOS flag;
// functions 19h, 25h, 2Ah, 2Bh, 2Ch, 30h, 34h and 35h.
#pragma once
#include <vector>

#include "bench/calendar.h"
#include "bench/dos_core.h"
#include "bench/dos_function.h"

namespace bench {

class dos_system : public dos_layout {
public:
    // DOS takes in the machine's calendar and sets it.
    dos_system(machine &m, calendar &date) : m_(m), date_(date) {}
    static const std::vector<dos_function<dos_system>> functions;

private:
    void current_drive(dos_call &c);  // 19h
    void set_vector(dos_call &c);     // 25h
    void get_date(dos_call &c);       // 2Ah
    void set_date(dos_call &c);       // 2Bh
    void get_time(dos_call &c);       // 2Ch
    void version(dos_call &c);        // 30h
    void indos_address(dos_call &c);  // 34h
    void get_vector(dos_call &c);     // 35h

    machine &m_;
    calendar &date_;
};

}  // namespace bench
