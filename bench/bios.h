// The bench's BIOS: power-on state of the vector table and the BIOS data
// area, and the services behind the ROM traps: the timer tick (INT 08h),
// the keyboard interrupt (INT 09h) and INT 10h, 12h, 13h (a disk reset),
// 15h (the key intercept and the configuration table), 16h and 1Ah (the
// tick count and the real-time clock).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "bench/calendar.h"
#include "bench/key_buffer.h"
#include "bench/machine.h"

namespace bench {

struct bios_options {
    // The keyboard interrupt acknowledges IRQ 1 before it raises INT 1Bh
    // (bench/rom.cpp).
    bool eoi_before_break = false;
    bool rtc_fails = false;  // the real-time clock does not answer (INT 1Ah 02h and 04h set CF)
    bool key_intercept = true;  // INT 09h calls INT 15h AH = 4Fh for each scan code (bench/rom.cpp)
};

class bios {
public:
    // The real-time clock reports the machine's calendar.
    bios(machine &m, const calendar &date, bios_options options)
        : m_(m), date_(date), options_(options), keys_(m.cpu()) {}
    // A Ctrl-Break: the BIOS tells DOS before it raises INT 1Bh (DOSBox-X's
    // DOS listens; the kernel's has the break flag).
    std::function<void()> on_ctrl_break;
    // Fills the vector table and the data area; `ticks` is the time of day.
    void power_on(uint32_t ticks);

    void timer_tick();
    void keyboard_interrupt();
    void video_service();
    void memory_size_service();
    void keyboard_service();
    void time_of_day_service();
    void system_services();  // INT 15h: 4Fh (the key intercept), C0h (the configuration table)
    // INT 13h: 00h (reset: the heads seek home, reset_ticks with
    // interrupts enabled) and 01h (status); other functions fail with AH = 01h.
    void disk_service();
    static constexpr uint32_t reset_ticks = 3;

    // The keyboard buffer at 0040:001E, a ring of scan code / ASCII words.
    key_buffer &keys() { return keys_; }
    std::optional<uint16_t> peek_key() const { return keys_.peek(); }
    std::optional<uint16_t> take_key() { return keys_.take(); }
    bool put_key(uint16_t key) { return keys_.put(key); }
    void clear_keys() { keys_.clear(); }

    // INT 10h calls that reached the BIOS, by function (AH): what a program
    // wrote to the screen through the BIOS, and not through DOS.
    uint64_t video_calls(uint8_t function) const { return video_calls_[function]; }

private:
    machine &m_;
    const calendar &date_;
    bios_options options_;
    key_buffer keys_;
    uint64_t video_calls_[256] = {};
    std::optional<uint32_t> reset_until_;  // the tick count at which the disk reset in progress ends
};

}  // namespace bench
