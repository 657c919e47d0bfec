#include "kit/transient/popup/popup_install.h"

#include <stdint.h>
#include "kit/machine/farmem.h"
#include "kit/resident/break/dos_busy.h"
#include "kit/transient/io/print.h"
#include "kit/transient/start/dos.h"

bool bios_has_key_intercept() {
    uint32_t a = 0xC000, b = 0, es;
    bool carry;
    asm volatile("pushl %%ebp\n\tpushw %%es\n\tint $0x15\n\tmovw %%es, %%cx\n\tpopw %%es\n\tpopl %%ebp"
                 : "+a"(a), "+b"(b), "=c"(es), "=@ccc"(carry) : : "edx", "esi", "edi", "memory");
    if (carry || (uint8_t)(a >> 8) != 0) return false;
    constexpr uint16_t feature_1 = 5;
    constexpr uint8_t calls_int15h_4fh = 0x10;
    return far_read<uint8_t>(make_far((uint16_t)es, (uint16_t)(b + feature_1))) & calls_int15h_4fh;
}

void popup_on_install(const char *refusal) {
    if (!bios_has_key_intercept()) {
        printf("%s", refusal);
        exit(exit_no_key_intercept);
    }
    learn_dos_busy_flags();
}
