// The command tail of a test guest: PSP offset 80h holds its length, 81h on
// the text.  (The system's own programs read no arguments; only these test
// guests do.)
#pragma once
#include <stdint.h>
#include "kit/transient/start/dos.h"

struct cmdline {
    char text[128];
    uint8_t pos;

    cmdline() : pos(0) {
        uint8_t n = far_read<uint8_t>(make_far(_psp, 0x80));
        if (n > 126) n = 126;
        far_copy_in(text, make_far(_psp, 0x81), n);
        text[n] = 0;
    }

    // The next word, or null at the end.
    const char *word() {
        while (text[pos] == ' ' || text[pos] == '\t') ++pos;
        if (text[pos] == 0 || text[pos] == '\r') return nullptr;
        const char *w = text + pos;
        while (text[pos] && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\r') ++pos;
        if (text[pos]) text[pos++] = 0;
        return w;
    }
};

inline bool same(const char *a, const char *b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// A word of exactly `digits` hexadecimal digits, or -1.
inline long hex_value(const char *w, int digits) {
    long v = 0;
    for (int k = 0; k < digits; ++k) {
        char c = w[k];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return w[digits] ? -1 : v;
}

inline int hex_byte(const char *w) { return (int)hex_value(w, 2); }
