// Standard output: text mode ("\n" goes out as CR LF), unbuffered when
// handle 1 is a device, buffered in 512 bytes when it is a file.
#pragma once
#include <stdint.h>
#include "kit/resident/print/handles.h"

// Writes n bytes to standard output with LF translated to CR LF.
void stdout_write(const char *s, uint16_t n);
// Writes what the file buffer holds.  Called at exit and before going resident.
void stdout_flush();

