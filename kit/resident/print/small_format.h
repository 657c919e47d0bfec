// The formatting of the text that resident handlers print: the directives
// resident code uses and no more, so that what stays resident is small.  The
// main line's printf keeps the general engine (kit/transient/io/format.h).
//
// Directives (anything else after a '%' is written out as it stands and
// takes no argument, as the general engine does with what it does not know):
//   %%            a '%'
//   %c            the character in the low byte of an int
//   %s            a NUL-terminated string; a null pointer gives "(null)"
//   %[w][.p]d|u   signed or unsigned decimal of the low 16 bits of an int:
//                 at least p digits (zeros after any minus sign), the whole
//                 right-aligned with spaces in w columns; w and p are at
//                 most 255, and w does not begin with 0.
// For these the text is the general engine's, character for character.
//
// The text goes into a line buffer of line_size bytes, each "\n" as CR LF,
// and leaves it in one piece at the end, so that a line that fits costs its
// printer one DOS or BIOS call sequence.  A longer text leaves it in pieces
// of at most line_size bytes, whenever the next character or number does
// not fit.  There is one line buffer: one text is formatted at a time.
#pragma once
#include <stdarg.h>
#include <stdint.h>

// Takes a piece of the text, never an empty one.
using line_writer = void (*)(const char *text, uint16_t length);

constexpr uint16_t line_size = 64;  // the longest line a handler prints, with room to spare

// Formats into the line buffer and hands it to `write`; returns the number
// of characters formatted (each "\n" counts one).
int small_format(line_writer write, const char *fmt, va_list args);

// `text` as it stands, with no directive read ('%' is a '%'); returns its
// length.
int small_text(line_writer write, const char *text);
