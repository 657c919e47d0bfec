#include "kit/resident/print/small_format.h"

namespace {

void flush(line_buffer &out) {
    if (out.used) out.write(out.text, out.used);
    out.used = 0;
}

void put(line_buffer &out, char c);

// A "\n", as CR LF, or a character for a full buffer.
__attribute__((noinline)) void put_slow(line_buffer &out, char c) {
    if (c == '\n') put(out, '\r');
    if (out.used == sizeof out.text) flush(out);
    out.text[out.used++] = c;
}

// One formatted character; most are a store, with no register to save.
__attribute__((noinline)) void put(line_buffer &out, char c) {
    if (c == '\n' || out.used == sizeof out.text) return put_slow(out, c);
    out.text[out.used++] = c;
}

int put_text(line_buffer &out, const char *text) {
    int n = 0;
    for (; text[n]; ++n) put(out, text[n]);
    return n;
}

// Reads a decimal field of at most 255 at *p; false if it is larger.
bool parse_field(const char *&p, uint16_t &out) {
    uint16_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = (uint16_t)(v * 10 + (*p - '0'));
        if (v > 255) return false;
    }
    out = v;
    return true;
}

// Spaces up to the width, the sign, zeros up to the precision, the digits.
// Returns the number of characters.
uint16_t put_number(line_buffer &out, uint16_t width, uint16_t precision, uint16_t magnitude, bool negative) {
    char digits[5];  // 65535 is the longest
    uint16_t n = 0;
    for (uint16_t v = magnitude; v; v /= 10) digits[n++] = (char)('0' + v % 10);
    const uint16_t zeros = precision > n ? precision - n : 0;
    const uint16_t used = (uint16_t)(negative + zeros + n);
    for (uint16_t k = used; k < width; ++k) put(out, ' ');
    if (negative) put(out, '-');
    for (uint16_t k = 0; k < zeros; ++k) put(out, '0');
    while (n) put(out, digits[--n]);
    return width > used ? width : used;
}

// The directive after a '%' at p: written, p past it, and its character
// count returned; or -1, nothing written and nothing taken, when it is none.
int directive(line_buffer &out, const char *&p, va_list &args) {
    const char *q = p;
    const char c = *q;
    if (c == '%' || c == 'c') {
        put(out, c == '%' ? '%' : (char)va_arg(args, int));
        p = q + 1;
        return 1;
    }
    if (c == 's') {
        const char *s = va_arg(args, const char *);
        p = q + 1;
        return put_text(out, s ? s : "(null)");
    }
    if (c == '0') return -1;  // C's zero-padding flag, not offered
    uint16_t width = 0, precision = 1;
    if (!parse_field(q, width)) return -1;
    if (*q == '.' && !parse_field(++q, precision)) return -1;
    if (*q != 'd' && *q != 'u') return -1;
    const uint16_t raw = (uint16_t)va_arg(args, unsigned);
    const bool negative = *q == 'd' && (int16_t)raw < 0;
    p = q + 1;
    return put_number(out, width, precision, negative ? (uint16_t)(0u - raw) : raw, negative);
}

}  // namespace

int small_text(line_buffer &out, const char *text) {
    const int n = put_text(out, text);
    flush(out);
    return n;
}

int small_format(line_buffer &out, const char *fmt, va_list args) {
    va_list ap;  // a va_list of our own, which the directives can take by reference on every machine
    va_copy(ap, args);
    int count = 0;
    for (const char *p = fmt; *p;) {
        if (*p++ != '%') {
            put(out, p[-1]);
            ++count;
            continue;
        }
        const int n = directive(out, p, ap);
        if (n >= 0) {
            count += n;
            continue;
        }
        put(out, '%');  // not a directive: written as it stands
        ++count;
    }
    va_end(ap);
    flush(out);
    return count;
}
