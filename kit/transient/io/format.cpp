#include "kit/transient/io/format.h"
#include "kit/machine/farptr.h"
#include "kit/resident/print/string.h"

namespace {

// One parsed directive: %[width][.precision][l]conversion.
struct directive {
    uint8_t width = 0;
    uint8_t precision = 1;  // minimum digits; C's default for integers
    bool is_long = false;
    char conversion = 0;
};

// Counts what goes to the sink.
class writer {
public:
    explicit writer(format_sink &sink) : sink_(sink) {}

    void text(const char *s, uint16_t n) {
        if (n == 0) return;
        sink_.write(sink_, s, n);
        count_ += n;
    }
    // Padding goes out in runs of up to 8, which keeps the stack small.
    void repeat(char c, uint16_t n) {
        char run[8];
        for (char &r : run) r = c;
        while (n) {
            uint16_t k = n < sizeof run ? n : sizeof run;
            text(run, k);
            n -= k;
        }
    }
    int count() const { return count_; }

private:
    format_sink &sink_;
    int count_ = 0;
};

// Reads a decimal field of at most 255 at *p; false if it is larger.
bool parse_field(const char *&p, uint8_t &out) {
    unsigned v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (unsigned)(*p - '0');
        if (v > 255) return false;
    }
    out = (uint8_t)v;
    return true;
}

// Parses the directive after a '%'; on success p is past it.
bool parse_directive(const char *&p, directive &d) {
    const char *q = p;
    if (q[0] == 'F' && q[1] == 'p') {
        d.conversion = 'F';
        p = q + 2;
        return true;
    }
    if (*q == '%' || *q == 'c' || *q == 's') {
        d.conversion = *q;
        p = q + 1;
        return true;
    }
    if (*q == '0') return false;  // C's zero-padding flag, not offered
    if (!parse_field(q, d.width)) return false;
    if (*q == '.') {
        ++q;
        if (!parse_field(q, d.precision)) return false;
    }
    if (*q == 'l') {
        d.is_long = true;
        ++q;
    }
    if (*q != 'd' && *q != 'u' && *q != 'X') return false;
    d.conversion = *q;
    p = q + 1;
    return true;
}

// Writes magnitude in base 10 or 16 with the layout of d: spaces up to the
// width, the sign, zeros up to the precision, the digits.
void put_number(writer &out, const directive &d, uint32_t magnitude, bool negative) {
    const uint32_t base = d.conversion == 'X' ? 16 : 10;
    char digits[10];  // 4294967295 is the longest
    char *const end = digits + sizeof digits;
    char *first = end;
    for (uint32_t v = magnitude; v; v /= base) *--first = "0123456789ABCDEF"[v % base];
    const uint16_t n = (uint16_t)(end - first);
    const uint16_t zeros = d.precision > n ? d.precision - n : 0;
    const uint16_t used = (negative ? 1 : 0) + zeros + n;
    if (d.width > used) out.repeat(' ', d.width - used);
    if (negative) out.text("-", 1);
    out.repeat('0', zeros);
    out.text(first, n);
}

// An integer directive's argument, fetched as its unsigned type: the low 16
// bits count for an int, the low 32 bits for a long.
void put_integer(writer &out, const directive &d, uint32_t raw) {
    if (!d.is_long) raw &= 0xFFFF;
    if (d.conversion != 'd') {
        put_number(out, d, raw, false);
        return;
    }
    const int32_t v = d.is_long ? (int32_t)raw : (int16_t)raw;
    put_number(out, d, v < 0 ? 0u - (uint32_t)v : (uint32_t)v, v < 0);
}

void put_far(writer &out, farptr p) {
    directive hex4;
    hex4.conversion = 'X';
    hex4.precision = 4;
    put_number(out, hex4, far_seg(p), false);
    out.text(":", 1);
    put_number(out, hex4, far_off(p), false);
}

}  // namespace

int format(format_sink &sink, const char *fmt, va_list args) {
    writer out(sink);
    const char *p = fmt;
    while (*p) {
        const char *run = p;
        while (*p && *p != '%') ++p;
        out.text(run, (uint16_t)(p - run));
        if (!*p) break;
        const char *start = p++;  // the '%'
        directive d;
        if (!parse_directive(p, d)) {
            out.text("%", 1);  // not a directive: written as it stands
            p = start + 1;
            continue;
        }
        switch (d.conversion) {
        case '%': out.text("%", 1); break;
        case 'c': {
            char c = (char)va_arg(args, int);
            out.text(&c, 1);
            break;
        }
        case 's': {
            const char *s = va_arg(args, const char *);
            if (!s) s = "(null)";
            out.text(s, (uint16_t)strlen(s));
            break;
        }
        case 'F': put_far(out, va_arg(args, farptr)); break;
        default:
            put_integer(out, d, d.is_long ? (uint32_t)va_arg(args, unsigned long) : va_arg(args, unsigned));
            break;
        }
    }
    return out.count();
}
