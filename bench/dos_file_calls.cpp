// The bench's DOS: files by name.  Creating and opening a file on drive C:
// gives a handle in the current program's job file table.
#include "bench/dos.h"

#include <cctype>

#include "bench/psp.h"

namespace bench {

namespace {

// Drive A: is a floppy drive with no diskette in it: every access to it
// meets "drive not ready" while DOS reads its directory.
bool on_floppy(const std::string &name) { return name.size() >= 2 && name[1] == ':' && std::toupper((unsigned char)name[0]) == 'A'; }
constexpr uint8_t reading_directory = 0x04;                         // AH bits 1-2: the directory area; bit 0 clear: a read
constexpr uint8_t fail_retry_ignore_allowed = 0x08 | 0x10 | 0x20;   // AH bits 3, 4 and 5
constexpr uint8_t drive_not_ready = 0x02;

}  // namespace

void dos::file_call(call &c) {
    cpu &cp = m_.cpu();
    registers &r = c.r;
    switch (r.ah()) {
    case 0x3C:    // create a file
    case 0x3D: {  // open a file, AL access mode
        std::string name;
        for (uint32_t a = linear(r.ds, r.dx()); cp.read8(a) != 0 && name.size() < 128; ++a) name += char(cp.read8(a));
        dos_error error = dos_error::none;
        const bool create = r.ah() == 0x3C;
        if (on_floppy(name)) {
            if (!c.critical_answer)
                return raise_critical_error(c, fail_retry_ignore_allowed | reading_directory, 0, drive_not_ready);
            // Ignored, the read finds an empty directory; failed, the call fails.
            if (*c.critical_answer == 3) return fail_with(c, dos_error::fail_on_int24);
            return fail_with(c, create ? dos_error::access_denied : dos_error::file_not_found);
        }
        const auto entry = files_.open(name, create ? 2 : uint8_t(r.al() & 7), create, error);
        if (!entry) return fail_with(c, error);
        const uint32_t jft = cp.read32(linear(current_psp_, psp_jft_pointer));
        const uint16_t count = cp.read16(linear(current_psp_, psp_jft_size));
        for (uint16_t h = 0; h < count; ++h) {
            const uint32_t at = linear(uint16_t(jft >> 16), uint16_t(jft + h));
            if (cp.read8(at) == closed_handle) {
                cp.write8(at, *entry);
                r.set_ax(h);
                return succeed(c);
            }
        }
        files_.release(*entry);
        return fail_with(c, dos_error::too_many_open_files);
    }
    default:
        return unknown(c);
    }
}

}  // namespace bench
