#include "bench/key_buffer.h"

#include "bench/bios_data.h"
#include "bench/cpu.h"

namespace bench {

void key_buffer::reset() {
    cpu_.write16(bda::kbd_buffer_start_ptr, bda::kbd_buffer_start);
    cpu_.write16(bda::kbd_buffer_end_ptr, bda::kbd_buffer_end);
    clear();
}

std::optional<uint16_t> key_buffer::peek() const {
    const uint16_t head = cpu_.read16(bda::kbd_head), tail = cpu_.read16(bda::kbd_tail);
    if (head == tail) return std::nullopt;
    return cpu_.read16(bda::base + head);
}

std::optional<uint16_t> key_buffer::take() {
    const auto key = peek();
    if (!key) return key;
    uint16_t head = uint16_t(cpu_.read16(bda::kbd_head) + 2);
    if (head == bda::kbd_buffer_end) head = bda::kbd_buffer_start;
    cpu_.write16(bda::kbd_head, head);
    return key;
}

bool key_buffer::put(uint16_t key) {
    const uint16_t tail = cpu_.read16(bda::kbd_tail);
    uint16_t next = uint16_t(tail + 2);
    if (next == bda::kbd_buffer_end) next = bda::kbd_buffer_start;
    if (next == cpu_.read16(bda::kbd_head)) return false;
    cpu_.write16(bda::base + tail, key);
    cpu_.write16(bda::kbd_tail, next);
    return true;
}

void key_buffer::clear() {
    cpu_.write16(bda::kbd_head, bda::kbd_buffer_start);
    cpu_.write16(bda::kbd_tail, bda::kbd_buffer_start);
}

}  // namespace bench
