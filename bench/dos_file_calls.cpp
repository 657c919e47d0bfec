// The bench's DOS: files by name.  Creating and opening a file on drive C:
// gives a handle in the current program's job file table.
#include "bench/dos.h"

#include "bench/pc.h"
#include "bench/psp.h"

namespace bench {

void dos::file_call(call &c) {
    cpu &cp = pc_.cpu();
    registers &r = c.r;
    switch (r.ah()) {
    case 0x3C:    // create a file
    case 0x3D: {  // open a file, AL access mode
        std::string name;
        for (uint32_t a = linear(r.ds, r.dx()); cp.read8(a) != 0 && name.size() < 128; ++a) name += char(cp.read8(a));
        dos_error error = dos_error::none;
        const bool create = r.ah() == 0x3C;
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
