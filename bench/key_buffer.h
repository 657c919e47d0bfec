// The BIOS's keyboard buffer at 0040:001E, a ring of scan code / ASCII
// words in the BIOS data area, between the head and tail pointers there.
#pragma once
#include <cstdint>
#include <optional>

namespace bench {

class cpu;

class key_buffer {
public:
    explicit key_buffer(cpu &c) : cpu_(c) {}
    // Sets the ring's bounds and empties it.
    void reset();
    std::optional<uint16_t> peek() const;
    std::optional<uint16_t> take();
    bool put(uint16_t key);  // false when full: a PC beeps and drops the key
    void clear();

private:
    cpu &cpu_;
};

}  // namespace bench
