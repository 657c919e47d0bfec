// The ROM of the bench's BIOS and DOS at F000:0000: short real-mode routines
// that the vectors point at.  A service implemented on the host is a `hlt`
// trap: the `hlt` ends the emulation slice, the host does the work with the
// guest's registers, and the routine goes on with real instructions (mostly a
// bare IRET), so guest handlers chain to these routines exactly as to a PC's.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

namespace bench {

class cpu;

constexpr uint16_t rom_segment = 0xF000;

// What a trap stands for.  Unassigned vectors each get a trap of their own
// (unassigned_first + n), so that the bench can tell which one was raised.
enum class trap : uint16_t {
    timer_tick,        // INT 08h: count the tick
    keyboard,          // INT 09h: take the scan code in AL
    video,             // INT 10h
    memory_size,       // INT 12h
    keyboard_service,  // INT 16h
    time_of_day,       // INT 1Ah
    dos,               // INT 21h
    terminate,         // INT 20h
    dos_break,         // INT 1Bh as the system starts with it, DOS's (bench/dos_console.cpp)
    divide_error,      // INT 00h as DOS sets it
    after_ctrl_c,      // back from INT 23h, raised by DOS on Ctrl-C
    after_critical_error,  // back from INT 24h, raised by DOS on a critical error
    program_return,    // the shell's terminate address: a program ended
    prompt,            // the shell waits at its prompt
    system_services,   // INT 15h
    disk,              // INT 13h
    shell_break,       // INT 23h as the shell sets it: the shell says whether to go on
    unassigned_first = 0x100,
};

class rom {
public:
    // Writes the routines into memory.
    explicit rom(cpu &c);
    // Offset (in segment F000h) of each routine that a vector or the shell uses.
    uint16_t iret_only, timer_tick, keyboard, keyboard_eoi_first, video, memory_size, keyboard_service, time_of_day;
    uint16_t dos, terminate, dos_break, ctrl_c_default, critical_error, divide_error;
    uint16_t ctrl_c_raise, critical_raise, program_return, prompt, master_irq_default, slave_irq_default;
    // The keyboard routines that let INT 15h AH = 4Fh see each scan code
    // first; the system services (INT 15h), its configuration table, the
    // disk (INT 13h), and where a DOS call that waits for a key raises the
    // idle interrupt INT 28h before it waits again.
    uint16_t keyboard_intercept, keyboard_intercept_eoi_first, system_services, configuration, disk, dos_idle;
    uint16_t shell_break;
    uint16_t unassigned(uint8_t n) const { return uint16_t(unassigned_base_ + 2 * n); }

    // The trap whose `hlt` sits at this linear address, if any.
    bool trap_at(uint32_t linear_hlt, trap &out) const;

private:
    uint16_t place(const std::vector<uint8_t> &code, std::vector<trap> traps = {});
    cpu &cpu_;
    uint16_t next_ = 0;
    uint16_t unassigned_base_ = 0;
    std::map<uint32_t, trap> traps_;
};

}  // namespace bench
