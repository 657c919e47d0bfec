#include "bench/dos_handles.h"

#include "bench/cpu.h"
#include "bench/psp.h"
#include "bench/video.h"

namespace bench {

uint32_t dos_handles::slot(uint16_t psp, uint16_t handle) const {
    const uint32_t jft = cpu_.read32(linear(psp, psp_jft_pointer));
    return linear(uint16_t(jft >> 16), uint16_t(jft + handle));
}

std::optional<uint8_t> dos_handles::entry_of(uint16_t psp, uint16_t handle) const {
    if (handle >= cpu_.read16(linear(psp, psp_jft_size))) return std::nullopt;
    const uint8_t entry = cpu_.read8(slot(psp, handle));
    if (entry == closed_handle || !files_.valid(entry)) return std::nullopt;
    return entry;
}

bool dos_handles::is_console(uint16_t psp, uint16_t handle) const {
    const auto e = entry_of(psp, handle);
    return e && files_.entry(*e).console;
}

std::optional<uint16_t> dos_handles::bind(uint16_t psp, uint8_t entry) {
    const uint16_t count = cpu_.read16(linear(psp, psp_jft_size));
    for (uint16_t h = 0; h < count; ++h) {
        if (cpu_.read8(slot(psp, h)) != closed_handle) continue;
        cpu_.write8(slot(psp, h), entry);
        return h;
    }
    return std::nullopt;
}

void dos_handles::close(uint16_t psp, uint16_t handle) {
    if (const auto e = entry_of(psp, handle)) files_.release(*e);
    cpu_.write8(slot(psp, handle), closed_handle);
}

void dos_handles::close_all(uint16_t psp) {
    const uint16_t count = cpu_.read16(linear(psp, psp_jft_size));
    for (uint16_t h = 0; h < count; ++h) close(psp, h);
}

void dos_handles::console_out(uint8_t ch) {
    if (ch == '\t') {
        // The console device expands TAB to the next multiple of 8 columns.
        do screen_.teletype(' ');
        while (screen_.cursor_column() % 8 != 0);
        return;
    }
    screen_.teletype(ch);
}

void dos_handles::console_text(const std::string &text) {
    for (char ch : text) console_out(uint8_t(ch));
}

void dos_handles::write(uint16_t psp, uint16_t handle, const std::vector<uint8_t> &bytes) {
    if (handle == 1) transcript_.append(bytes.begin(), bytes.end());
    const auto e = entry_of(psp, handle);
    if (!e) return;
    if (files_.entry(*e).console) {
        for (uint8_t b : bytes) console_out(b);
    } else {
        files_.write(*e, bytes.data(), bytes.size());
    }
}

}  // namespace bench
