// The 8254 interval timer (channels 0 and 2) and the speaker gate of port 61h.
//
// Every channel counts a 1193182 Hz clock; the bench's virtual time is
// measured in those clocks, so a count read at any moment follows exactly
// from the time.  Channel 0 drives IRQ 0, on the line to the interrupt
// controllers it is wired to: advance_to() raises an edge for every pass of
// its count up to a moment, and a write brings the channel there first, so
// that the ticks before a reload come at the old rate and the ones after it
// at the new.  Channel 2, gated by port 61h bit 0, drives the speaker, which
// sounds while port 61h bit 1 lets the output through.
#pragma once
#include <cstdint>
#include <vector>

#include "bench/pic.h"

namespace bench {

constexpr uint64_t pit_hz = 1193182;

// One change of what the speaker plays.  Changes closer together than
// speaker_glitch_clocks (about 50 us, far below a period of any audible tone)
// are merged: programming a tone takes a few port writes, and the chip's
// state between them is not a tone anyone hears.
constexpr uint64_t speaker_glitch_clocks = 64;
struct speaker_event {
    uint64_t clock;     // virtual time, in timer clocks
    uint64_t tick;      // timer ticks (IRQ 0) raised before that moment
    bool on;            // sounding: port 61h bits 0 and 1 set
    uint16_t divisor;   // channel 2 reload value (0 stands for 65536)
    double hz() const { return double(pit_hz) / (divisor ? divisor : 65536); }
};

class pit {
public:
    struct channel {
        uint8_t mode = 3;          // 0-5
        uint8_t access = 3;        // 1 low byte, 2 high byte, 3 low then high
        uint32_t reload = 65536;   // 1 to 65536
        uint64_t loaded_at = 0;    // clock at which counting started
        bool write_high_next = false;
        uint8_t low_written = 0;
        bool latched = false;
        uint16_t latch = 0;
        bool read_high_next = false;
        bool status_latched = false;
        uint8_t status = 0;
        bool counting = true;      // false from a control word until its count is written
    };

    // Channel 0's output drives `irq0`.  The speaker channel is unprogrammed at power-on.
    explicit pit(irq_line irq0) : irq0_(irq0) { ch_[2].counting = false; }

    // Port 40h-43h and 61h; `now` is the current clock.  A write first
    // advances to `now`; it returns true when it moved the next IRQ 0 (a
    // reload of channel 0): whatever was planned up to the old one is to be
    // planned again.
    bool owns_port(uint16_t port) const { return (port >= 0x40 && port <= 0x43) || port == 0x61; }
    uint8_t in(uint16_t port, uint64_t now);
    bool out(uint16_t port, uint8_t v, uint64_t now);

    // Raises IRQ 0 once for each edge of channel 0 at or before `now` that
    // was not raised yet.  Time only goes forward: an earlier `now` does nothing.
    void advance_to(uint64_t now);
    // The clock of the next IRQ 0 edge, the first one advance_to() has not raised.
    uint64_t next_irq() const { return next_tick_after(advanced_to_); }

    // The first clock after `now` at which channel 0 raises IRQ 0, and the
    // n-th (1 is the first, 0 is `now` itself), as the channel counts now.
    uint64_t next_tick_after(uint64_t now) const;
    uint64_t tick_after(uint64_t now, uint64_t n) const;
    // IRQ 0 edges at or before `clock`.
    uint64_t ticks_before(uint64_t clock) const;
    uint16_t count(int ch, uint64_t now) const;
    bool output(int ch, uint64_t now) const;

    const std::vector<speaker_event> &speaker() const { return speaker_; }

private:
    void write_control(uint8_t v, uint64_t now);
    void write_count(int ch, uint8_t v, uint64_t now);
    uint8_t read_count(int ch, uint64_t now);
    uint8_t status_byte(int ch, uint64_t now) const;
    void note_speaker(uint64_t now);

    irq_line irq0_;
    uint64_t advanced_to_ = 0;  // IRQ 0 is raised for every edge up to this clock
    channel ch_[3];
    uint8_t port61_ = 0;
    std::vector<speaker_event> speaker_;
    uint64_t tick_base_ticks_ = 0;  // ticks counted before channel 0 was last loaded
};

}  // namespace bench
