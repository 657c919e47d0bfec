// What the BIOS, the DOS and the guard see of the PC they are part of: the
// processor and its memory, the vector table, the ROM's routines, the
// screen, failing and noting, virtual time, and the two ways a service
// meets the run loop (waiting at its trap, asking for the next typed key).
// The PC implements it; none of its parts knows the PC itself.
#pragma once
#include <cstdint>
#include <string>

#include "bench/cpu.h"

namespace bench {

class rom;
class text_screen;

class machine {
public:
    virtual class cpu &cpu() = 0;
    virtual const class cpu &cpu() const = 0;
    virtual const class rom &rom() const = 0;
    virtual text_screen &screen() = 0;

    // The vector of interrupt n, segment in the high word.
    uint32_t vector(uint8_t n) const { return cpu().read32(4u * n); }
    void set_vector(uint8_t n, uint16_t seg, uint16_t off) {
        cpu().write16(4u * n, off);
        cpu().write16(4u * n + 2, seg);
    }

    // Something the bench refuses ends the run; a note goes into the trace.
    virtual void fail(const std::string &message) = 0;
    virtual void note(const std::string &event) = 0;

    // Virtual time in timer clocks: at the start of the service, and exactly,
    // also from inside a running slice (port and write hooks).
    virtual uint64_t clock() const = 0;
    virtual uint64_t now() const = 0;

    // The service at the current trap waits: back to its `hlt` until the next
    // interrupt.  `for_key` marks a wait for keyboard input.
    virtual void wait_here(bool for_key) = 0;
    // A key is needed now: type the next queued key, if any.
    virtual bool type_next_key() = 0;
    // What keeps the disk's interrupt from coming now (the disk of drive C:
    // is on IRQ 14, behind the master's line 2: IRQ 0 or 1 in service
    // holds it off), empty when it can come.
    virtual std::string disk_held_off() const = 0;

protected:
    ~machine() = default;
};

}  // namespace bench
