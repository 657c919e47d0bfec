#include "kit/transient/io/file.h"
#include "kit/transient/start/dos.h"
#include "kit/machine/regs.h"

namespace {

FILE open_files[4];

// True for a record of the table that holds an open file; anything else,
// null included, is refused.
bool is_open(const FILE *f) {
    const FILE *end = open_files + sizeof open_files / sizeof open_files[0];
    return f >= open_files && f < end && f->in_use;
}

bool is_read_binary(const char *mode) { return mode && mode[0] == 'r' && mode[1] == 'b' && mode[2] == 0; }

FILE *free_record() {
    for (FILE &f : open_files)
        if (!f.in_use) return &f;
    return nullptr;
}

}  // namespace

FILE *fopen(const char *path, const char *mode) {
    FILE *f = free_record();
    if (!path || !is_read_binary(mode) || !f) return nullptr;
    // Function 3Dh: DS:DX = ASCIIZ path, AL = access mode (0 = read only,
    // compatibility sharing); AX = handle, or carry set and an error code.
    regs r = regs_for_call();
    r.ah = 0x3D;
    r.al = 0x00;
    r.dx = (uint16_t)(uintptr_t)path;
    dos_call(r);
    if (r.carry()) return nullptr;
    f->handle = r.ax;
    f->in_use = true;
    return f;
}

size_t fread(void *buf, size_t size, size_t n, FILE *f) {
    if (!is_open(f) || size == 0 || n == 0) return 0;
    const size_t fit = 0xFFFF / size;
    if (n > fit) n = fit;
    if (n == 0) return 0;  // one item is larger than a DOS read can move
    // Function 3Fh: BX = handle, CX = bytes, DS:DX = buffer; AX = bytes read,
    // fewer than asked at the end of the file.
    regs r = regs_for_call();
    r.ah = 0x3F;
    r.bx = f->handle;
    r.cx = (uint16_t)(size * n);
    r.dx = (uint16_t)(uintptr_t)buf;
    dos_call(r);
    if (r.carry()) return 0;
    return r.ax / size;
}

int fseek(FILE *f, long offset, int whence) {
    if (!is_open(f) || whence != 0 || offset < 0) return -1;
    // Function 42h: AL = 0 counts from the start, CX:DX = the offset.
    const uint32_t position = (uint32_t)offset;
    regs r = regs_for_call();
    r.ah = 0x42;
    r.al = 0;
    r.bx = f->handle;
    r.cx = (uint16_t)(position >> 16);
    r.dx = (uint16_t)position;
    dos_call(r);
    return r.carry() ? -1 : 0;
}

int fclose(FILE *f) {
    if (!is_open(f)) return -1;
    f->in_use = false;
    return dos_close(f->handle) ? 0 : -1;
}
