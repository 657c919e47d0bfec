// Text from an interrupt handler.
//
// printf decides at its first write whether standard output is a device or
// a file and buffers a file's text in 512 bytes; that choice and that buffer
// belong to the program's main line, and once a program is resident the
// buffer lies in memory it gave back.  A handler prints through one of these
// instead, with the directives of kit/resident/print/small_format.h: the text is formatted
// into its one line buffer, "\n" as CR LF, and goes out at once, a line of
// up to 64 bytes in one DOS write or one teletype loop.  A
// text with no directive goes out through handler_print or screen_print,
// which read no '%'.  All return the number of characters formatted.  All
// run compiled code and share the one line buffer, so a handler calls them
// on its private stack, which takes one activation at a time.
#pragma once
#include <stdint.h>

// Through DOS (function 40h) on handle 1 of whatever process is current:
// what DOS gives a resident program.  Only when DOS is free to be called.
int handler_printf(const char *fmt, ...);
int handler_print(const char *text);

// Through the BIOS (INT 10h function 0Eh, page 0) at the cursor, with no DOS
// call: for a handler that may have interrupted DOS itself.  A TAB moves to
// the next column that is a multiple of 8 (columns from 0), as the console
// device does.
int screen_printf(const char *fmt, ...);
int screen_print(const char *text);

// The ways a handler's text can go, for a caller that chooses at run time.
enum class line_way : uint8_t {
    dos,     // handler_printf
    screen,  // screen_printf
    // Kept where it was formatted, for write_kept_text() to write through
    // DOS later: for a handler inside a hardware interrupt, where a write to
    // a file or a printer could not finish (kit/resident/break/keyboard_tail.h).  One
    // line of up to line_size bytes (of a longer text the last piece is
    // kept), written before anything formats again.
    kept,
};

// handler_printf, screen_printf or the kept text, by `way`, with one call.
int way_printf(line_way way, const char *fmt, ...);

extern "C" {
// Bytes of kept text waiting, 0 when none: what the keyboard tail tests.
extern uint16_t kept_length;
}

// The kept text through DOS on handle 1 of whatever process is current, or
// through the BIOS to the screen when `screen`; then nothing is kept.
// Through DOS only when DOS is free to be called.
void write_kept_text(bool screen);

// What handle 1 of whatever process is current is: IOCTL 4400h's device
// information, with stdout_device_bit set for a device (bit 7),
// stdout_console_bit for the console output (bit 1), stdout_null_bit for
// NUL (bit 2); 0 (a file) when DOS refuses.  Only when DOS is free to be
// called.
constexpr uint16_t stdout_device_bit = 0x80, stdout_console_bit = 0x02, stdout_null_bit = 0x04;
uint16_t stdout_device();
