// The formatting engine of printf (kit/transient/io/format.cpp), built for the host.
#include "kit/transient/io/format.h"
#include "kit/machine/farptr.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

namespace {

// Collects the pieces the engine writes.
struct string_sink : format_sink {
    std::string text;
    string_sink() : format_sink{append} {}
    static void append(format_sink &self, const char *s, uint16_t n) {
        static_cast<string_sink &>(self).text.append(s, n);
    }
};

struct formatted {
    std::string text;
    int count;
};

formatted fmt(const char *f, ...) {
    string_sink sink;
    va_list args;
    va_start(args, f);
    int count = format(sink, f, args);
    va_end(args);
    return {sink.text, count};
}

struct row {
    const char *format;
    formatted got;
    std::string expected;
};

void check(const row *rows, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const row &r = rows[i];
        SCOPED_TRACE(r.format);
        EXPECT_EQ(r.got.text, r.expected);
        EXPECT_EQ(r.got.count, (int)r.expected.size());  // characters formatted
    }
}

TEST(Format, EachDirectiveAndItsEdgeValues) {
    const row rows[] = {
        // %d: the low 16 bits of an int, signed.
        {"%d 0", fmt("%d", 0), "0"},
        {"%d 32767", fmt("%d", 32767), "32767"},
        {"%d -32768", fmt("%d", -32768), "-32768"},
        {"%d 65535", fmt("%d", 65535), "-1"},
        {"%d 0x12345", fmt("%d", 0x12345), "9029"},
        {"%ld", fmt("%ld", (long)-2147483647 - 1), "-2147483648"},
        // %u and %lu.
        {"%u 65535", fmt("%u", 65535u), "65535"},
        {"%u -1", fmt("%u", -1), "65535"},
        {"%u 65536", fmt("%u", 65536u), "0"},
        {"%lu 0", fmt("%lu", 0ul), "0"},
        {"%lu max", fmt("%lu", 4294967295ul), "4294967295"},
        {"%lu low 32 bits", fmt("%lu", (unsigned long)0x100000007ull), "7"},  // a 64-bit host long
        // %X: upper case, no leading zeros; width pads with spaces on the left.
        {"%X 0", fmt("%X", 0u), "0"},
        {"%X 0xabcd", fmt("%X", 0xabcdu), "ABCD"},
        {"%X 0x1abcd", fmt("%X", 0x1abcdu), "ABCD"},
        {"%8X", fmt("%8X", 0x1fu), "      1F"},
        {"%8X 0", fmt("%8X", 0u), "       0"},
        {"%2X wider value", fmt("%2X", 0xabcdu), "ABCD"},
        {"%8.4X", fmt("%8.4X", 0x1fu), "    001F"},
        {"%lX", fmt("%lX", 0xdeadbeeful), "DEADBEEF"},
        // Precision: at least that many digits, zeros after the sign.
        {"%.4X 0", fmt("%.4X", 0u), "0000"},
        {"%.4X 0x80", fmt("%.4X", 0x80u), "0080"},
        {"%.4X 0x12345", fmt("%.4X", 0x12345u), "2345"},
        {"%.2d 5", fmt("%.2d", 5), "05"},
        {"%.2d -5", fmt("%.2d", -5), "-05"},
        {"%.2d 123", fmt("%.2d", 123), "123"},
        {"%.4d 7", fmt("%.4d", 7), "0007"},
        {"%.4d -7", fmt("%.4d", -7), "-0007"},
        {"%.4d -32768", fmt("%.4d", -32768), "-32768"},
        {"%5.3d -7", fmt("%5.3d", -7), " -007"},
        // %c: the low byte, NUL included.
        {"%c", fmt("%c", 'A' + 0x100), "A"},
        {"%c 0", fmt("[%c]", 0), std::string("[\0]", 3)},
        // %s.
        {"%s", fmt("<%s>", "text"), "<text>"},
        {"%s empty", fmt("<%s>", ""), "<>"},
        {"%s null", fmt("%s", (const char *)nullptr), "(null)"},
        // %Fp: SSSS:OOOO.
        {"%Fp 0000:0001", fmt("%Fp", make_far(0, 1)), "0000:0001"},
        {"%Fp B800:FFFF", fmt("%Fp", make_far(0xb800, 0xffff)), "B800:FFFF"},
        {"%Fp abcd:0", fmt("%Fp", make_far(0xabcd, 0)), "ABCD:0000"},
        // %% and plain text; "\n" stays one character (CR LF is added later).
        {"%%", fmt("100%%"), "100%"},
        {"newline", fmt("a\nb\n"), "a\nb\n"},
        {"empty", fmt(""), ""},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

// Text after a '%' that is not a directive is written out as it stands and
// takes no argument, so the arguments stay in step with the directives.
TEST(Format, UnknownDirectivesAreWrittenAsTheyStandAndTakeNoArgument) {
    const row rows[] = {
        {"%x", fmt("%x%d", 7), "%x7"},
        {"%-5d", fmt("%-5d|%d", 7), "%-5d|7"},
        {"%08X", fmt("%08X", 0x1fu), "%08X"},
        {"%p", fmt("%p %s", "s"), "%p s"},
        {"%F alone", fmt("%F%d", 3), "%F3"},
        {"%l alone", fmt("%l%d", 3), "%l3"},
        {"width over 255", fmt("%256d%d", 4), "%256d4"},
        {"precision over 255", fmt("%.999d%d", 4), "%.999d4"},
        {"width 255 works", fmt("%255d", 1), std::string(254, ' ') + "1"},
        {"% at the end", fmt("50%"), "50%"},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

// Lines the programs print, with several arguments of mixed widths in order.
TEST(Format, WholeLinesTakeTheirArgumentsInOrder) {
    // An MZ header report line by line, with the values of a small header:
    // words 5A4Dh 0010h 0019h 0001h 0020h 0000h FFFFh 02D9h 0080h 0 0 0 003Eh 0.
    const char *header =
        "Signature:\t\t\t%c%c\nLast page size:\t\t\t%u\nTotal pages:\t\t\t%u\n"
        "Moving segments:\t\t%u\nHeader size:\t\t\t%u\nMin RAM:\t\t\t%u\nMax RAM:\t\t\t%d\n"
        "SS:\t\t\t\t%.4X\nSP:\t\t\t\t%.4X\nChecksum:\t\t\t%.4X\nIP:\t\t\t\t%.4X\nCS:\t\t\t\t%.4X\n"
        "Moving segments table offset:\t%.4X\nModule number:\t\t\t%u\n";
    const uint16_t w[14] = {0x5A4D, 0x0010, 0x0019, 0x0001, 0x0020, 0x0000, 0xFFFF,
                            0x02D9, 0x0080, 0, 0, 0, 0x003E, 0};
    const std::string expected =
        "Signature:\t\t\tMZ\nLast page size:\t\t\t16\nTotal pages:\t\t\t25\n"
        "Moving segments:\t\t1\nHeader size:\t\t\t32\nMin RAM:\t\t\t0\nMax RAM:\t\t\t-1\n"
        "SS:\t\t\t\t02D9\nSP:\t\t\t\t0080\nChecksum:\t\t\t0000\nIP:\t\t\t\t0000\nCS:\t\t\t\t0000\n"
        "Moving segments table offset:\t003E\nModule number:\t\t\t0\n";
    const row rows[] = {
        {"header", fmt(header, w[0] & 0xFF, w[0] >> 8, w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9],
                       w[10], w[11], w[12], w[13]),
         expected},
        {"installer report",
         fmt("Installed successfully with id %d, vector addr %Fp, %Fp; old vector addr=%Fp, %Fp\n", 0,
             make_far(0x1234, 0x0103), make_far(0x1234, 0x0114), make_far(0xF000, 0xFF53),
             make_far(0x0070, 0x0100)),
         "Installed successfully with id 0, vector addr 1234:0103, 1234:0114; old vector addr=F000:FF53, "
         "0070:0100\n"},
        {"date", fmt("%.2d.%.2d.%.4d\n", 5, 3, 1996), "05.03.1996\n"},
        {"relocation", fmt("%Fp\t%.4X\n", make_far(0, 1), 0x286u), "0000:0001\t0286\n"},
        {"mixed widths", fmt("%lu %d %lu", 4000000000ul, -2, 1ul), "4000000000 -2 1"},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

}  // namespace
