// The keyboard and its controller: keys become scan codes (set 1, as the
// controller hands them to the PC) that arrive one at a time in port 60h,
// each with an IRQ 1.  The BIOS INT 09h handler reads them.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// The scan codes of one key stroke: press and release, with Ctrl or Shift
// around it when the key needs them.  Keys are named as typed: a printable
// character ("a", "U", "?"), or "Enter", "Esc", "Space", "Tab", "Backspace",
// "F1" to "F10", "Up", "Down", "Left", "Right", "Ctrl-A" to "Ctrl-Z",
// "Ctrl-Alt-A" to "Ctrl-Alt-Z",
// "Ctrl-Break".  Unknown names give
// nothing (std::nullopt).
std::optional<std::vector<uint8_t>> scan_codes_of(const std::string &key);

// What the BIOS makes of one make code: ASCII and scan code for the buffer.
struct translated_key {
    uint8_t ascii;
    uint8_t scan;
};
// Shift state bits as kept in the BIOS data area at 0040:0017.
constexpr uint8_t shift_right = 0x01, shift_left = 0x02, shift_ctrl = 0x04, shift_alt = 0x08;
std::optional<translated_key> translate_make_code(uint8_t scan, uint8_t shift_state);

class keyboard {
public:
    // Gap between two scan codes of a burst, in timer clocks (about 1 ms):
    // the controller passes one byte per interrupt.
    static constexpr uint64_t byte_gap = 1193;

    void press(const std::vector<uint8_t> &codes, uint64_t now);
    // True when a byte was placed in the output buffer at `now` (raise IRQ 1).
    bool deliver(uint64_t now);
    // When the next byte can be delivered, or UINT64_MAX.
    uint64_t next_delivery() const;
    bool owns_port(uint16_t port) const { return port == 0x60 || port == 0x64; }
    uint8_t in(uint16_t port, uint64_t now);
    bool idle() const { return queue_.empty() && !full_; }

private:
    std::deque<uint8_t> queue_;
    bool full_ = false;
    uint8_t data_ = 0;
    uint64_t ready_at_ = 0;
};

}  // namespace bench
