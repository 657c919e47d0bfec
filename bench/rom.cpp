#include "bench/rom.h"

#include "bench/cpu.h"

namespace bench {

namespace {

constexpr uint8_t HLT = 0xF4, IRET = 0xCF, STI = 0xFB;

using code = std::vector<uint8_t>;
code operator+(code a, const code &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The end of a hardware interrupt's routine, with AX saved: the EOI to the
// master controller, then AX back and the return.
const code eoi = {0xB0, 0x20, 0xE6, 0x20};  // mov al,20h; out 20h,al
const code leave = {0x58, IRET};            // pop ax; iret

}  // namespace

rom::rom(cpu &c) : cpu_(c) {
    iret_only = place({IRET});
    // BIOS timer tick: the host counts the tick, then INT 1Ch (the user tick
    // hook) runs, then the end of interrupt goes to the controller.
    timer_tick = place(code{HLT,                     // trap: 0040:006C += 1
                            0xCD, 0x1C,              // int 1Ch
                            0x50}                    // push ax
                           + eoi + leave,
                       {trap::timer_tick});
    // BIOS keyboard interrupt: read the scan code from the controller, let the
    // host put the key in the buffer (on Ctrl-Break it empties the buffer,
    // sets the break flag, stores the 0000h word, tells DOS and sets AH = 1),
    // raise INT 1Bh on Ctrl-Break, and only then send the EOI: IRQ 1 is in
    // service while INT 1Bh runs, so keys and breaks typed meanwhile wait in
    // the controller until the handler has returned, and each later break
    // gets a handler of its own, one after another.
    const code take_key = {0x50,                     // push ax
                           0xE4, 0x60,               // in al,60h
                           HLT};                     // trap: key into the buffer
    const code raise_break = {0x84, 0xE4,            // test ah,ah
                              0x74, 0x02,            // jz +2
                              0xCD, 0x1B};           // int 1Bh
    keyboard = place(take_key + raise_break + eoi + leave, {trap::keyboard});
    // The same for a BIOS that sends the EOI first (pc_config::eoi_before_break):
    // a key or a break typed while INT 1Bh runs with interrupts enabled
    // enters at once, nested in it.
    keyboard_eoi_first = place(take_key + eoi + raise_break + leave, {trap::keyboard});
    video = place({HLT, IRET}, {trap::video});
    memory_size = place({HLT, IRET}, {trap::memory_size});
    // Keyboard and DOS services may wait for a key: they run with interrupts
    // enabled, and a waiting service goes back to its `hlt` after each
    // interrupt until the key is there.
    keyboard_service = place({STI, HLT, IRET}, {trap::keyboard_service});
    time_of_day = place({HLT, IRET}, {trap::time_of_day});
    dos = place({STI, HLT, IRET}, {trap::dos});
    terminate = place({HLT, IRET}, {trap::terminate});
    dos_break = place({HLT, IRET}, {trap::dos_break});
    // DOS's own Ctrl-C handler asks to end the program: a far return that
    // leaves the flags on the stack, with the carry set.
    ctrl_c_default = place({0xF9, 0xCB});            // stc; retf
    // DOS's own critical-error handler answers "Abort": the program ends.
    critical_error = place({0xB0, 0x02, IRET});      // mov al,2; iret
    divide_error = place({HLT, IRET}, {trap::divide_error});
    // DOS raises INT 23h from here when it meets a Ctrl-C; the host looks at
    // how the handler came back.
    ctrl_c_raise = place({0xCD, 0x23, HLT}, {trap::after_ctrl_c});
    // And INT 24h from here on a critical error; the host reads the answer in AL.
    critical_raise = place({0xCD, 0x24, HLT}, {trap::after_critical_error});
    program_return = place({HLT}, {trap::program_return});
    // The shell at its prompt: interrupts on, the processor halted between them.
    prompt = place({STI, HLT, 0xEB, 0xFD}, {trap::prompt});  // sti; hlt; jmp back to hlt
    // Default handlers of the hardware interrupts nobody claimed: EOI and return.
    master_irq_default = place(code{0x50} + eoi + leave);
    slave_irq_default = place({0x50, 0xB0, 0x20, 0xE6, 0xA0, 0xE6, 0x20, 0x58, IRET});
    unassigned_base_ = next_;
    for (int n = 0; n < 256; ++n) place({HLT, IRET}, {trap(uint16_t(trap::unassigned_first) + n)});
    // The shell's INT 23h, which every program it starts has too: the host
    // sets the carry to end the program (jc: RETF, the flags left for DOS
    // to read) or clears it to let DOS go on (RETF 2).
    shell_break = place({HLT, 0x72, 0x03, 0xCA, 0x02, 0x00, 0xCB}, {trap::shell_break});
}

uint16_t rom::place(const std::vector<uint8_t> &code, std::vector<trap> traps) {
    const uint16_t at = next_;
    cpu_.write(linear(rom_segment, at), code.data(), code.size());
    size_t t = 0;
    for (size_t i = 0; i < code.size() && t < traps.size(); ++i)
        if (code[i] == HLT) traps_[linear(rom_segment, uint16_t(at + i))] = traps[t++];
    next_ = uint16_t(at + code.size());
    return at;
}

bool rom::trap_at(uint32_t linear_hlt, trap &out) const {
    const auto it = traps_.find(linear_hlt);
    if (it == traps_.end()) return false;
    out = it->second;
    return true;
}

}  // namespace bench
