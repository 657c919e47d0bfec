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
    // The same, each scan code first through INT 15h AH = 4Fh with the carry
    // set (an AT BIOS's key intercept): a handler there may change it in AL,
    // or clear the carry to take it out of the stream, and then the key
    // goes nowhere, and the routine ends with the EOI.
    const code intercept = {0x50,                    // push ax
                            0xE4, 0x60,              // in al,60h
                            0xB4, 0x4F,              // mov ah,4Fh
                            0xF9,                    // stc
                            0xCD, 0x15};             // int 15h
    const code host_key = code{HLT} + raise_break;   // trap: key into the buffer
    const code skip = {0x73, uint8_t(host_key.size())};  // jnc: past it
    keyboard_intercept = place(intercept + skip + host_key + eoi + leave, {trap::keyboard});
    const code host_key_eoi_first = code{HLT} + eoi + raise_break + leave;
    keyboard_intercept_eoi_first = place(intercept + code{0x73, uint8_t(host_key_eoi_first.size())} +
                                             host_key_eoi_first + eoi + leave,
                                         {trap::keyboard});
    // INT 15h: the host answers in the registers and the FLAGS image; for
    // AH = 4Fh it leaves the carry as it came (the key stays).
    system_services = place({HLT, IRET}, {trap::system_services});
    // Its configuration table (AH = C0h): 8 bytes after the length word,
    // model FCh (an AT), and in the first feature byte the second interrupt
    // controller (40h), the real-time clock (20h) and the key intercept
    // (10h).
    configuration = place({0x08, 0x00, 0xFC, 0x01, 0x00, 0x70, 0x00, 0x00, 0x00, 0x00});
    // INT 13h: a service that may wait with interrupts enabled, as a real
    // disk's seek does, back at its `hlt` after each interrupt.
    disk = place({STI, HLT, IRET}, {trap::disk});
    video = place({HLT, IRET}, {trap::video});
    memory_size = place({HLT, IRET}, {trap::memory_size});
    // Keyboard and DOS services may wait for a key: they run with interrupts
    // enabled, and a waiting service goes back to its `hlt` after each
    // interrupt until the key is there.
    keyboard_service = place({STI, HLT, IRET}, {trap::keyboard_service});
    time_of_day = place({HLT, IRET}, {trap::time_of_day});
    dos = place({STI, HLT, IRET}, {trap::dos});
    // A call that waits for a key goes through here between two waits: the
    // idle interrupt, then back onto the hlt of the DOS routine.
    dos_idle = place({0xCD, 0x28, 0xEB, uint8_t(-(int(next_) + 4 - (dos + 1)))});  // int 28h; jmp dos+1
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
    // Between two waits, the idle interrupt INT 28h (pc.cpp: once after each
    // interrupt that woke it).
    prompt = place({STI, HLT, 0xCD, 0x28, 0xEB, 0xFA}, {trap::prompt});  // sti; hlt; int 28h; jmp back to sti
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
