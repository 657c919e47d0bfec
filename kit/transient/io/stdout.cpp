#include "kit/transient/io/stdout.h"
#include "kit/machine/regs.h"

namespace {

constexpr uint16_t stdout_handle = 1;
constexpr uint16_t file_buffer_size = 512;

enum class sink : uint8_t { unknown, device, file };
sink mode = sink::unknown;
char buffer[file_buffer_size];
uint16_t buffered;

// IOCTL function 4400h: DX bit 7 is set for a character device.
sink query_mode() {
    regs r = regs_for_call();
    r.ax = 0x4400;
    r.bx = stdout_handle;
    dos_call(r);
    if (r.carry()) return sink::device;
    return (r.dx & 0x80) ? sink::device : sink::file;
}

void put(char c) {
    buffer[buffered++] = c;
    if (buffered == file_buffer_size) stdout_flush();
}

}  // namespace

void stdout_flush() {
    if (buffered) dos_write(stdout_handle, buffer, buffered);
    buffered = 0;
}

void stdout_write(const char *s, uint16_t n) {
    if (mode == sink::unknown) mode = query_mode();
    // The file buffer is not guarded against interrupts: a handler that
    // prints to a file while the main program is inside this function or
    // stdout_flush can lose or garble bytes of either.
    if (mode == sink::file) {
        for (uint16_t i = 0; i < n; ++i) {
            if (s[i] == '\n') put('\r');
            put(s[i]);
        }
        return;
    }
    // A device gets the text straight from the caller's memory, one run of
    // bytes between line feeds at a time.  Nothing is kept here, so a handler
    // that prints while the main program is printing cannot disturb it.
    uint16_t run = 0;
    for (uint16_t i = 0; i < n; ++i) {
        if (s[i] != '\n') continue;
        if (i > run) dos_write(stdout_handle, s + run, i - run);
        dos_write(stdout_handle, "\r\n", 2);
        run = i + 1;
    }
    if (run < n) dos_write(stdout_handle, s + run, n - run);
}
