// Gives every cell of the screen the attribute 9Eh (blinking yellow on blue)
// and puts the cursor at the top left, so that the next program starts with
// that attribute under its cursor.  Characters stay as they are.
#include "kit/transient/io/console.h"
#include "kit/machine/farmem.h"
#include "kit/transient/start/memory.h"

KIT_MEMORY(0, 1024);

extern "C" int main() {
    constexpr uint16_t text_segment = 0xB800;
    constexpr uint16_t cells = 80 * 25;
    for (uint16_t i = 0; i < cells; ++i) far_write<uint8_t>(make_far(text_segment, (uint16_t)(2 * i + 1)), 0x9E);
    gotoxy(1, 1);
    return 0;
}
