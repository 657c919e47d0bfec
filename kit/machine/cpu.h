// Processor operations that compiled code cannot express: I/O ports and the
// interrupt flag.  Each is one instruction.
#pragma once
#include <stdint.h>

inline uint8_t inb(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}
inline void outb(uint16_t port, uint8_t v) { asm volatile("outb %0, %w1" : : "a"(v), "Nd"(port)); }

// The stack pointer.  Compiled code keeps the upper half of ESP zero, so
// this is SP, an offset in SS.
inline uint16_t stack_pointer() {
    uint32_t sp;
    asm volatile("movl %%esp, %0" : "=r"(sp));
    return (uint16_t)sp;
}

inline void cli() { asm volatile("cli" ::: "memory"); }
inline void sti() { asm volatile("sti" ::: "memory"); }

// FLAGS, for saving and restoring the interrupt flag around a short stretch.
inline uint16_t save_flags() {
    uint16_t f;
    asm volatile("pushfw\n\tpopw %0" : "=r"(f) : : "memory");
    return f;
}
inline void restore_flags(uint16_t f) { asm volatile("pushw %0\n\tpopfw" : : "r"(f) : "memory", "cc"); }

// Disables interrupts for the life of the object and puts the interrupt flag
// back as it was.
class irq_off {
public:
    irq_off() : flags_(save_flags()) { cli(); }
    ~irq_off() { restore_flags(flags_); }
    irq_off(const irq_off &) = delete;
    irq_off &operator=(const irq_off &) = delete;
private:
    uint16_t flags_;
};
