// The formatting engine behind printf: turns a format string and its
// arguments into text and hands the text to a sink in pieces.  It makes no
// DOS or BIOS call and keeps no state between calls, so it is compiled for
// the host's unit tests too and can run inside an interrupt handler.
//
// Directives (anything else after a '%' is written out as it stands and
// takes no argument):
//   %%                 a '%'
//   %c                 the character in the low byte of an int
//   %s                 a NUL-terminated string; a null pointer gives "(null)"
//   %Fp                a far address (farptr, kit/machine/farptr.h) as SSSS:OOOO in
//                      upper-case hexadecimal
//   %[w][.p][l]d|u|X   signed decimal, unsigned decimal, upper-case hex:
//                      16 bits of an int, or 32 bits of a long with 'l';
//                      at least p digits (zeros after any minus sign), the
//                      whole right-aligned with spaces in w columns; w and p
//                      are at most 255, and w does not begin with 0.
// A "\n" is passed on as it is: turning it into CR LF is the job of the
// standard output layer (kit/transient/io/stdout.h).
#pragma once
#include <stdarg.h>
#include <stdint.h>

// Receives the formatted text, piece by piece, in order.
struct format_sink {
    void (*write)(format_sink &self, const char *text, uint16_t length);
};

// Formats into sink; returns the number of characters formatted.
int format(format_sink &sink, const char *fmt, va_list args);
