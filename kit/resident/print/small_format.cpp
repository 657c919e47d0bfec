#include "kit/resident/print/small_format.h"

namespace {

// The text being formatted and what formats it.  A handler formats on its
// private stack, which takes one activation at a time (its entry refuses a
// second one), so these need no second copy and can be statics: addressed
// directly, they make shorter code than a buffer on the stack, and the
// stack's deepest use is the smaller by the buffer.
char line[line_size];
uint16_t used;       // bytes in `line`
uint16_t done;       // characters formatted before them, less the CRs added
line_writer writer;  // takes each piece of the text
va_list args_left;   // the arguments not yet taken
uint16_t width, precision;

void flush() {
    if (!used) return;
    writer(line, used);
    done += used;
    used = 0;
}

// Room for n more bytes in the line (n at most line_size).
void make_room(uint16_t n) {
    if ((uint16_t)(line_size - used) < n) flush();
}

// One formatted character; "\n" as CR LF.
__attribute__((noinline)) void put(char c) {
    if (c == '\n') {
        put('\r');
        --done;  // the CR is not a character formatted
    }
    make_room(1);
    line[used++] = c;
}

void put_text(const char *text) {
    while (*text) put(*text++);
}

void put_repeated(char c, int16_t n) {
    for (; n > 0; --n) put(c);
}

// The n decimal digits of v (n from 1 to 5), straight into the line: one
// 16-bit division a digit, quotient and remainder at once.
void put_digits(uint16_t v, uint16_t n) {
    make_room(n);
    char *const first = line + used;
    used += n;
    char *d = first + n;
    do {
        *--d = (char)('0' + v % 10);
        v /= 10;
    } while (d != first);
}

// Spaces up to the width, the sign, zeros up to the precision, the digits.
void put_number(uint16_t magnitude, bool negative) {
    uint16_t n = 0;  // the digits of magnitude: none for 0, which the precision gives
    for (uint16_t v = magnitude; v; ++n) v /= 10;
    const uint16_t digits = precision > n ? precision : n;
    put_repeated(' ', (int16_t)(width - negative - digits));
    if (negative) put('-');
    put_repeated('0', (int16_t)(digits - n));
    if (n) put_digits(magnitude, n);
}

// Reads a decimal field of at most 255 at p into *out; returns the place
// after it, or null when it is larger.
const char *field(const char *p, uint16_t *out) {
    uint16_t v = 0;
    for (uint8_t digit; (digit = (uint8_t)(*p - '0')) <= 9; ++p) {
        v = (uint16_t)(v * 10 + digit);
        if (v > 255) return nullptr;
    }
    *out = v;
    return p;
}

// The directive after a '%' at p, written; returns the place after it.  What
// is no directive is a '%' written as it stands, and p is returned.  The
// numbers' fields are read first: a number is what handlers print most.
const char *directive(const char *p) {
    precision = 1;
    const char *q = *p == '0' ? nullptr : field(p, &width);  // '0': C's zero-padding flag, not offered
    if (q && *q == '.') q = field(q + 1, &precision);
    if (q && (*q == 'd' || *q == 'u')) {
        const uint16_t raw = (uint16_t)va_arg(args_left, unsigned);
        const bool negative = *q == 'd' && (int16_t)raw < 0;
        put_number(negative ? (uint16_t)(0u - raw) : raw, negative);
        return q + 1;
    }
    const char c = *p;  // a letter of its own only with no field before it
    if (c == '%' || c == 'c') {
        put(c == '%' ? '%' : (char)va_arg(args_left, int));
        return p + 1;
    }
    if (c == 's') {
        const char *s = va_arg(args_left, const char *);
        put_text(s ? s : "(null)");
        return p + 1;
    }
    put('%');
    return p;
}

void start(line_writer write) {
    writer = write;
    done = 0;
}

int finish() {
    const int count = (uint16_t)(done + used);
    flush();
    return count;
}

}  // namespace

int small_text(line_writer write, const char *text) {
    start(write);
    put_text(text);
    return finish();
}

int small_format(line_writer write, const char *fmt, va_list args) {
    start(write);
    va_copy(args_left, args);
    for (const char *p = fmt; *p;) {
        const char c = *p++;
        p = c == '%' ? directive(p) : (put(c), p);
    }
    va_end(args_left);
    return finish();
}
