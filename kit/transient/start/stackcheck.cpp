// Stack check for programs compiled with -finstrument-functions: the compiler
// calls __cyg_profile_func_enter on entry to each of their functions.
//
// The stack grows down from the top of the program's segment towards the
// near heap (kit/transient/start/memory.h).  Nothing is ever allocated from that heap, so its
// top is its start; a stack pointer at or below it means the stack has run
// into the heap and will next overwrite the program's data.  The kit itself
// is compiled without the option, so nothing here is instrumented.
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/machine/regs.h"
#include "kit/transient/io/stdout.h"

namespace {

// Status of a program ended by the stack check, as by the divide-error stop.
constexpr uint8_t overflow_status = 0xFF;

[[noreturn]] __attribute__((no_instrument_function)) void stack_overflow() {
    static const char message[] = "Stack overflow!\r\n$";  // function 09h stops at '$'
    stdout_flush();  // earlier output first
    regs r = regs_for_call();
    r.ah = 0x09;
    r.dx = (uint16_t)(uintptr_t)message;
    dos_call(r);
    exit(overflow_status);
}

}  // namespace

extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_enter(void *, void *) {
    if (stack_pointer() <= (uint16_t)(uintptr_t)__heap_start) stack_overflow();
}

extern "C" __attribute__((no_instrument_function)) void __cyg_profile_func_exit(void *, void *) {}
