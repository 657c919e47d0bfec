// Memory and string functions.
//
// The compiler emits calls to memcpy, memset, memmove and memcmp for struct
// copies and clears even in freestanding code, so every program needs them;
// they keep their standard names and C linkage for that reason.
#pragma once
#include <stddef.h>

extern "C" {
void *memcpy(void *dst, const void *src, size_t n);
void *memmove(void *dst, const void *src, size_t n);
void *memset(void *dst, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
size_t strlen(const char *s);
}

