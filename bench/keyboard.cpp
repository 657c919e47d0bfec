#include "bench/keyboard.h"

#include <cstring>

namespace bench {

namespace {

constexpr uint8_t release = 0x80;  // a release code is the make code with bit 7 set
constexpr uint8_t scan_ctrl = 0x1D, scan_left_shift = 0x2A, scan_right_shift = 0x36, scan_alt = 0x38;
constexpr uint8_t scan_scroll_lock = 0x46;  // Ctrl with this key is Ctrl-Break
// The cursor keys of the keypad (Num Lock off): extended keys, as F1-F10.
constexpr uint8_t scan_up = 0x48, scan_left = 0x4B, scan_right = 0x4D, scan_down = 0x50;
bool is_cursor_key(uint8_t scan) { return scan == scan_up || scan == scan_left || scan == scan_right || scan == scan_down; }

// Scan codes 00h-39h of the US layout: unshifted and shifted characters
// (0 where the key makes no character).
const char unshifted[] = "\0\x1b" "1234567890-=\b\tqwertyuiop[]\r\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ";
const char shifted[] = "\0\x1b" "!@#$%^&*()_+\b\tQWERTYUIOP{}\r\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ";
constexpr uint8_t table_size = sizeof unshifted - 1;

std::optional<uint8_t> scan_of_char(char c, bool &shift) {
    for (uint8_t s = 1; s < table_size; ++s) {
        if (unshifted[s] == c) { shift = false; return s; }
        if (shifted[s] == c) { shift = true; return s; }
    }
    return std::nullopt;
}

std::vector<uint8_t> stroke(uint8_t scan) { return {scan, uint8_t(scan | release)}; }
std::vector<uint8_t> with(uint8_t modifier, std::vector<uint8_t> inner) {
    inner.insert(inner.begin(), modifier);
    inner.push_back(uint8_t(modifier | release));
    return inner;
}

}  // namespace

std::optional<std::vector<uint8_t>> scan_codes_of(const std::string &key) {
    if (key == "Enter") return stroke(0x1C);
    if (key == "Esc") return stroke(0x01);
    if (key == "Space") return stroke(0x39);
    if (key == "Tab") return stroke(0x0F);
    if (key == "Backspace") return stroke(0x0E);
    if (key == "Ctrl-Break") return with(scan_ctrl, stroke(scan_scroll_lock));
    if (key == "Up") return stroke(scan_up);
    if (key == "Down") return stroke(scan_down);
    if (key == "Left") return stroke(scan_left);
    if (key == "Right") return stroke(scan_right);
    if (key.size() >= 2 && key[0] == 'F' && key.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int n = std::stoi(key.substr(1));
        if (n >= 1 && n <= 10) return stroke(uint8_t(0x3B + n - 1));
        return std::nullopt;
    }
    if (key.size() == 10 && key.compare(0, 9, "Ctrl-Alt-") == 0 && key[9] >= 'A' && key[9] <= 'Z') {
        bool shift;
        return with(scan_ctrl, with(scan_alt, stroke(*scan_of_char(char(key[9] - 'A' + 'a'), shift))));
    }
    if (key.size() == 6 && key.compare(0, 5, "Ctrl-") == 0 && key[5] >= 'A' && key[5] <= 'Z') {
        bool shift;
        return with(scan_ctrl, stroke(*scan_of_char(char(key[5] - 'A' + 'a'), shift)));
    }
    if (key.size() == 1) {
        bool shift = false;
        const auto scan = scan_of_char(key[0], shift);
        if (!scan) return std::nullopt;
        return shift ? with(scan_left_shift, stroke(*scan)) : stroke(*scan);
    }
    return std::nullopt;
}

std::optional<translated_key> translate_make_code(uint8_t scan, uint8_t shift_state) {
    if ((scan >= 0x3B && scan <= 0x44) || is_cursor_key(scan)) return translated_key{0, scan};  // extended keys
    if (scan == 0 || scan >= table_size) return std::nullopt;
    if (scan == scan_ctrl || scan == scan_left_shift || scan == scan_right_shift || scan == scan_alt)
        return std::nullopt;
    const bool shift = shift_state & (shift_left | shift_right);
    const char c = shift ? shifted[scan] : unshifted[scan];
    if (c == 0) return std::nullopt;
    if (shift_state & shift_ctrl) {
        const char lower = unshifted[scan];
        if (lower >= 'a' && lower <= 'z') return translated_key{uint8_t(lower - 'a' + 1), scan};
        return std::nullopt;
    }
    return translated_key{uint8_t(c), scan};
}

void keyboard::press(const std::vector<uint8_t> &codes, uint64_t now) {
    if (idle()) ready_at_ = now;
    queue_.insert(queue_.end(), codes.begin(), codes.end());
}

uint64_t keyboard::next_delivery() const {
    if (full_ || queue_.empty()) return UINT64_MAX;
    return ready_at_;
}

bool keyboard::deliver(uint64_t now) {
    if (full_ || queue_.empty() || now < ready_at_) return false;
    data_ = queue_.front();
    queue_.pop_front();
    full_ = true;
    return true;
}

uint8_t keyboard::in(uint16_t port, uint64_t now) {
    if (port == 0x64) return full_ ? 0x01 : 0x00;  // status: bit 0 output buffer full
    if (full_) {
        full_ = false;
        ready_at_ = now + byte_gap;
    }
    return data_;
}

}  // namespace bench
