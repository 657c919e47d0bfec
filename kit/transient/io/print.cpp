#include "kit/transient/io/print.h"
#include "kit/transient/io/format.h"
#include "kit/transient/io/stdout.h"
#include "kit/resident/print/string.h"

namespace {

void to_stdout(format_sink &, const char *text, uint16_t length) { stdout_write(text, length); }

}  // namespace

int printf(const char *fmt, ...) {
    format_sink sink{to_stdout};
    va_list args;
    va_start(args, fmt);
    const int n = format(sink, fmt, args);
    va_end(args);
    return n;
}

int puts(const char *s) {
    stdout_write(s, (uint16_t)strlen(s));
    stdout_write("\n", 1);
    return 0;
}
