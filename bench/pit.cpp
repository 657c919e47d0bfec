#include "bench/pit.h"

#include <algorithm>

namespace bench {

namespace {

// Clocks since counting began, within the current pass over the count.
uint64_t phase(const pit::channel &c, uint64_t now) { return (now - c.loaded_at) % c.reload; }

}  // namespace

uint16_t pit::count(int ch, uint64_t now) const {
    const channel &c = ch_[ch];
    const uint64_t p = phase(c, now);
    uint32_t value;
    if (c.mode == 3) {
        // Square wave: the count steps by 2 from an even reload value, and runs
        // down twice per output period (once with the output high, once low).
        const uint32_t even = c.reload & ~1u;
        const uint64_t half = c.reload / 2;
        value = even - uint32_t(2 * (p < half ? p : p - half));
    } else {
        // Rate generator (and the other modes, counted the same way): the
        // count steps by 1 from the reload value down to 1.
        value = c.reload - uint32_t(p);
    }
    return uint16_t(value);  // 65536 reads as 0
}

bool pit::output(int ch, uint64_t now) const {
    const channel &c = ch_[ch];
    const uint64_t p = phase(c, now);
    if (c.mode == 3) return p < (c.reload + 1) / 2;
    return p != c.reload - 1;  // mode 2: low for the one clock at count 1
}

uint64_t pit::next_tick_after(uint64_t now) const {
    const channel &c = ch_[0];
    const uint64_t passes = (now - c.loaded_at) / c.reload + 1;
    return c.loaded_at + passes * c.reload;
}

uint64_t pit::tick_after(uint64_t now, uint64_t n) const {
    const uint64_t first = next_tick_after(now);
    if (n == 0) return now;
    const uint64_t reload = ch_[0].reload;
    return n - 1 > (UINT64_MAX - first) / reload ? UINT64_MAX : first + (n - 1) * reload;
}

void pit::advance_to(uint64_t now) {
    for (uint64_t edge = next_irq(); edge <= now; edge = next_tick_after(edge)) irq0_.raise();
    advanced_to_ = std::max(advanced_to_, now);
}

uint64_t pit::ticks_before(uint64_t clock) const {
    const channel &c = ch_[0];
    return tick_base_ticks_ + (clock - c.loaded_at) / c.reload;
}

uint8_t pit::status_byte(int ch, uint64_t now) const {
    const channel &c = ch_[ch];
    return uint8_t((output(ch, now) ? 0x80 : 0) | (c.access << 4) | (c.mode << 1));
}

void pit::write_control(uint8_t v, uint64_t now) {
    const int select = v >> 6;
    if (select == 3) {
        // Read-back: bit 5 clear latches the counts, bit 4 clear the status,
        // bits 1-3 pick channels 0-2.
        for (int ch = 0; ch < 3; ++ch) {
            if (!(v & (2 << ch))) continue;
            channel &c = ch_[ch];
            if (!(v & 0x10) && !c.status_latched) { c.status_latched = true; c.status = status_byte(ch, now); }
            if (!(v & 0x20) && !c.latched) { c.latched = true; c.latch = count(ch, now); c.read_high_next = false; }
        }
        return;
    }
    if (select == 1) return;  // channel 1 refreshes memory; nothing reads it
    channel &c = ch_[select];
    const uint8_t access = (v >> 4) & 3;
    if (access == 0) {  // counter latch command
        if (!c.latched) { c.latched = true; c.latch = count(select, now); c.read_high_next = false; }
        return;
    }
    c.access = access;
    c.mode = (v >> 1) & 7;
    if (c.mode > 5) c.mode -= 4;  // 6 and 7 are aliases of 2 and 3
    c.write_high_next = false;
    c.read_high_next = false;
    c.counting = false;  // a new control word stops the channel until its count arrives
    if (select == 2) note_speaker(now);
}

void pit::write_count(int ch, uint8_t v, uint64_t now) {
    channel &c = ch_[ch];
    uint32_t value;
    if (c.access == 3 && !c.write_high_next) { c.low_written = v; c.write_high_next = true; return; }
    if (c.access == 3) { value = c.low_written | uint32_t(v) << 8; c.write_high_next = false; }
    else if (c.access == 1) value = v;
    else value = uint32_t(v) << 8;
    if (ch == 0) tick_base_ticks_ = ticks_before(now);
    c.reload = value ? value : 65536;
    c.loaded_at = now;
    c.counting = true;
    if (ch == 2) note_speaker(now);
}

uint8_t pit::read_count(int ch, uint64_t now) {
    channel &c = ch_[ch];
    if (c.status_latched) { c.status_latched = false; return c.status; }
    const uint16_t value = c.latched ? c.latch : count(ch, now);
    uint8_t byte;
    if (c.access == 1) byte = uint8_t(value);
    else if (c.access == 2) byte = uint8_t(value >> 8);
    else {
        byte = c.read_high_next ? uint8_t(value >> 8) : uint8_t(value);
        c.read_high_next = !c.read_high_next;
    }
    // A latched count is held until both of its bytes have been read.
    if (c.latched && (c.access != 3 || !c.read_high_next)) c.latched = false;
    return byte;
}

uint8_t pit::in(uint16_t port, uint64_t now) {
    if (port == 0x61) {
        // Bit 4 toggles with every memory refresh cycle (about 15 us); bit 5
        // shows channel 2's output.
        const bool refresh = (now / 18) & 1;
        return uint8_t((port61_ & 0x0F) | (refresh ? 0x10 : 0) | (output(2, now) ? 0x20 : 0));
    }
    if (port == 0x43) return 0xFF;  // the control register cannot be read
    return read_count(port - 0x40, now);
}

bool pit::out(uint16_t port, uint8_t v, uint64_t now) {
    // The edges before the write come from the channel as it was.
    advance_to(now);
    const uint64_t planned = next_irq();
    if (port == 0x61) {
        port61_ = v;
        note_speaker(now);
    } else if (port == 0x43) {
        write_control(v, now);
    } else if (port != 0x41) {
        write_count(port - 0x40, v, now);
    }
    return next_irq() != planned;
}

void pit::note_speaker(uint64_t now) {
    const bool on = (port61_ & 3) == 3 && ch_[2].counting;
    const uint16_t divisor = on ? uint16_t(ch_[2].reload) : 0;
    speaker_event event{now, ticks_before(now), on, divisor};
    auto same = [&](const speaker_event *e) {
        return e ? e->on == on && e->divisor == divisor : !on;  // silent before the first event
    };
    if (!speaker_.empty() && now - speaker_.back().clock < speaker_glitch_clocks) {
        event.clock = speaker_.back().clock;
        event.tick = speaker_.back().tick;
        speaker_.pop_back();
    }
    if (same(speaker_.empty() ? nullptr : &speaker_.back())) return;
    speaker_.push_back(event);
}

}  // namespace bench
