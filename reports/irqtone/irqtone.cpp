// irqtone: clears the screen, reports the free memory and twelve registers,
// puts Handler on INT 73h (the AT's interrupt request line 11) and stays
// resident with exit code 0.  From then on every INT 73h, from the device
// or from an INT 73h instruction, announces itself with a 12000 Hz tone of
// 5 seconds and then reaches the handler that was there before.  Each
// further run installs another copy in front of the last.
#include "reports/irqtone/irqtone.h"
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/machine/vectors.h"

KIT_MEMORY(0, 2048);

extern "C" char __resident_end[];  // toolchain/resident.ld.in

namespace {

constexpr uint8_t irq11_vector = 0x73;

inline uint16_t es_value() {
    uint16_t v;
    asm volatile("movw %%es, %0" : "=r"(v));
    return v;
}

// INT 23h from the moment INT 73h is hooked until keep: a Ctrl-C or
// Ctrl-Break that DOS meets there must not end the program with Handler on
// the vector and its memory given back.  An IRET lets DOS go on with the
// call it was in; keep gives INT 23h its value from the PSP again.
extern "C" void irqtone_ignore_break();
asm(".pushsection .text.irqtone_ignore_break,\"ax\"\n"
    "irqtone_ignore_break: iretw\n"  // IRET spelt 16-bit: compiled code is .code16gcc
    ".popsection\n");

// The handler never uses main's stack: every paragraph from the PSP up to
// the one that holds the resident part's last byte stays (its private stack
// starts in the PSP, kit/resident/entry/private_stack.h), the rest goes back to DOS.
uint16_t resident_paragraphs() {
    const uint16_t end = (uint16_t)(uintptr_t)__resident_end;
    return (uint16_t)(ds_value() + (end + 15) / 16 - _psp);
}

}  // namespace

// irqtone's data pointers are far: both figures count the memory past its
// segment, up to the end of the block DOS gave it, so the sum is twice that.
extern "C" uint32_t ram_amount() {
    uint32_t amount = far_data::coreleft();
    amount += farcoreleft();
    return amount;
}

extern "C" int main() {
    clrscr();
    PlaceInfo();
    Int73 = getvect(irq11_vector);
    // Handler loads these on entry, so they are in place before the vector.
    stSregs.ds = ds_value();
    stSregs.es = es_value();
    arm_private_stack();
    {
        irq_off guard;
        write_vector(ctrl_c_vector, code_address(irqtone_ignore_break));
    }
    setvect(irq11_vector, code_address(Handler));
    // Handler makes no DOS call; an output file kept open by the resident
    // copy would lose what is written to it later.
    close_standard_handles();
    keep(0, resident_paragraphs());
}
