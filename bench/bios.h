// The bench's BIOS: power-on state of the vector table and the BIOS data
// area, and the services behind the ROM traps: the timer tick (INT 08h),
// the keyboard interrupt (INT 09h) and INT 10h, 12h, 16h and 1Ah (the tick
// count and the real-time clock).
#pragma once
#include <cstdint>
#include <optional>

namespace bench {

class pc;

class bios {
public:
    explicit bios(pc &machine) : pc_(machine) {}
    // Fills the vector table and the data area; `ticks` is the time of day.
    void power_on(uint32_t ticks);

    void timer_tick();
    void keyboard_interrupt();
    void video_service();
    void memory_size_service();
    void keyboard_service();
    void time_of_day_service();

    // The keyboard buffer at 0040:001E, a ring of scan code / ASCII words.
    std::optional<uint16_t> peek_key() const;
    std::optional<uint16_t> take_key();
    bool put_key(uint16_t key);
    void clear_keys();

    // INT 10h calls that reached the BIOS, by function (AH): what a program
    // wrote to the screen through the BIOS, and not through DOS.
    uint64_t video_calls(uint8_t function) const { return video_calls_[function]; }

private:
    pc &pc_;
    uint64_t video_calls_[256] = {};
};

}  // namespace bench
