#include "kit/transient/start/way_out.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/machine/vectors.h"

extern "C" {
uint8_t way_out_count;
uint16_t way_out_slots[way_out_capacity];
uint32_t way_out_values[way_out_capacity];
uint32_t way_out_terminate;
}

namespace {

constexpr uint16_t psp_terminate_address = 0x0A;

farptr psp_terminate() { return make_far(_psp, psp_terminate_address); }

}  // namespace

bool restore_at_exit(uint8_t n, farptr old) {
    if (way_out_count == way_out_capacity) return false;
    way_out_slots[way_out_count] = (uint16_t)(4u * n);
    way_out_values[way_out_count] = old;
    ++way_out_count;
    return true;
}

void way_out_arm() {
    way_out_terminate = far_read<uint32_t>(psp_terminate());
    far_write<uint32_t>(psp_terminate(), code_address(kit_way_out));
}

void way_out_now() {
    {
        irq_off guard;
        for (uint8_t i = way_out_count; i-- > 0;)
            far_write<uint32_t>(make_far(0, way_out_slots[i]), way_out_values[i]);
        far_write<uint32_t>(psp_terminate(), way_out_terminate);
    }
    way_out_count = 0;
    // The speaker is left as it is: from now on it belongs to the handlers
    // that stay resident, and one of them may have switched a tone on
    // already (a timer handler hooked a moment ago).
}
