// The C++ half of program start-up and exit (the assembly half is start.S).
#include "kit/transient/start/dos.h"
#include "kit/machine/regs.h"
#include "kit/transient/io/stdout.h"
#include "kit/machine/vectors.h"
#include "kit/transient/start/way_out.h"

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

// DOS function 4Ch.  DOS then runs the way out (kit/transient/start/way_out.h).
[[noreturn]] void dos_exit(uint8_t status) {
    regs r = regs_for_call();
    r.ah = 0x4C;
    r.al = status;
    dos_call(r);
    __builtin_unreachable();
}

}  // namespace

void exit(int status) {
    stdout_flush();
    dos_exit((uint8_t)status);
}

extern "C" [[noreturn]] void kit_start() {
    for (uint8_t n : startup_vector_numbers) restore_at_exit(n, read_vector(n));
    way_out_arm();
    setvect(0x00, code_address(kit_divide_stop));
    for (init_fn *f = __init_array_start; f != __init_array_end; ++f) (*f)();
    exit(main());
}

extern "C" [[noreturn]] void kit_divide_error() {
    static const char message[] = "Divide error\r\n";
    stdout_flush();
    dos_write(2, message, sizeof message - 1);
    dos_exit(0xFF);
}
