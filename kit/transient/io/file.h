// Reading files through DOS handles (functions 3Dh, 3Fh, 42h, 3Eh).
//
// Only binary reading is offered: bytes come as they are in the file, with
// no CR LF or Ctrl-Z handling.  Up to four files can be open at once; the
// records live in a fixed table, nothing is allocated.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct FILE {
    uint16_t handle;  // the DOS file handle
    bool in_use;
};

// Opens path for reading.  mode must be "rb"; any other mode, a path DOS
// cannot open, or a full table gives a null pointer.
FILE *fopen(const char *path, const char *mode);

// Reads up to n items of size bytes each into buf; returns the number of
// whole items read.  When the file ends inside an item, the bytes of that
// partial item are in buf after the whole ones and the file position is past
// them, at the end of the file.  A request is cut to the items that fit in
// 65535 bytes, the most one DOS read can move.  Returns 0 for a null or
// closed f, a zero size or count, or a read error.
size_t fread(void *buf, size_t size, size_t n, FILE *f);

// Sets the position to offset bytes from the start of the file; whence must
// be 0.  Returns 0, or -1 for a bad f, whence or negative offset or when DOS
// refuses.
int fseek(FILE *f, long offset, int whence);

// Closes f and frees its record; returns 0, or -1 if f was not open.
int fclose(FILE *f);
