// Formatted output to standard output: the directives of kit/transient/io/format.h, sent
// through kit/transient/io/stdout.h ("\n" goes out as CR LF; unbuffered on the console,
// buffered in 512 bytes when redirected to a file).
#pragma once

// Returns the number of characters formatted (before "\n" becomes CR LF).
// C linkage: the report programs' assembly calls it by this name.
extern "C" int printf(const char *fmt, ...);

// Writes s and then CR LF; returns 0.
int puts(const char *s);
