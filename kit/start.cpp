// The C++ half of program start-up and exit (the assembly half is start.S).
#include "kit/dos.h"
#include "kit/regs.h"
#include "kit/vectors.h"
#include "kit/stdout.h"

extern "C" int main();
extern "C" void kit_divide_stop();

extern "C" {
uint16_t _psp;
typedef void (*init_fn)();
extern init_fn __init_array_start[], __init_array_end[];
}

namespace {

// The vectors that the start-up takes over or that a program may disturb by
// faulting: divide error, overflow, bound/print-screen and invalid opcode.
constexpr uint8_t startup_vector_numbers[] = {0x00, 0x04, 0x05, 0x06};
farptr startup_vectors[sizeof startup_vector_numbers];

[[noreturn]] void dos_exit(uint8_t status) {
    regs r = regs_for_call();
    r.ah = 0x4C;
    r.al = status;
    dos_call(r);
    __builtin_unreachable();
}

}  // namespace

void restore_startup_vectors() {
    for (unsigned i = 0; i < sizeof startup_vector_numbers; ++i)
        setvect(startup_vector_numbers[i], startup_vectors[i]);
}

void exit(int status) {
    stdout_flush();
    restore_startup_vectors();
    dos_exit((uint8_t)status);
}

extern "C" [[noreturn]] void kit_start() {
    for (unsigned i = 0; i < sizeof startup_vector_numbers; ++i)
        startup_vectors[i] = getvect(startup_vector_numbers[i]);
    setvect(0x00, code_address(kit_divide_stop));
    for (init_fn *f = __init_array_start; f != __init_array_end; ++f) (*f)();
    exit(main());
}

extern "C" [[noreturn]] void kit_divide_error() {
    static const char message[] = "Divide error\r\n";
    stdout_flush();
    dos_write(2, message, sizeof message - 1);
    restore_startup_vectors();
    dos_exit(0xFF);
}
