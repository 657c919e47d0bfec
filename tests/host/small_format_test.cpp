// The handlers' formatting (kit/resident/print/small_format.cpp), built for the host: for
// every directive it has, the text of the general engine (kit/transient/io/format.cpp)
// with "\n" as CR LF; what it lacks written as it stands; and a line's text
// handed on in one piece, or in buffer-sized pieces when it is longer.
#include "kit/resident/print/small_format.h"
#include "kit/transient/io/format.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> pieces;  // what the line buffer handed on, write by write

void collect(const char *text, uint16_t n) { pieces.emplace_back(text, n); }

struct printed {
    std::vector<std::string> writes;
    int count;
    std::string text() const {
        std::string t;
        for (const auto &w : writes) t += w;
        return t;
    }
};

printed small(const char *f, ...) {
    pieces.clear();
    va_list args;
    va_start(args, f);
    const int count = small_format(collect, f, args);
    va_end(args);
    return {pieces, count};
}

struct string_sink : format_sink {
    std::string text;
    string_sink() : format_sink{append} {}
    static void append(format_sink &self, const char *s, uint16_t n) { static_cast<string_sink &>(self).text.append(s, n); }
};

// The general engine's text with each "\n" as CR LF, and its count.
printed general(const char *f, ...) {
    string_sink sink;
    va_list args;
    va_start(args, f);
    const int count = format(sink, f, args);
    va_end(args);
    std::string crlf;
    for (char c : sink.text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return {{crlf}, count};
}

TEST(SmallFormat, EachDirectiveItHasGivesTheGeneralEnginesText) {
    struct row {
        const char *what;
        printed got, expected;
    } rows[] = {
        {"%d 0", small("%d", 0), general("%d", 0)},
        {"%d -32768", small("%d", -32768), general("%d", -32768)},
        {"%d 65535", small("%d", 65535), general("%d", 65535)},
        {"%d 0x12345", small("%d", 0x12345), general("%d", 0x12345)},
        {"%u 65535", small("%u", 65535u), general("%u", 65535u)},
        {"%u -1", small("%u", -1), general("%u", -1)},
        {"%.2d 5", small("%.2d", 5), general("%.2d", 5)},
        {"%.2d -5", small("%.2d", -5), general("%.2d", -5)},
        {"%.4d -32768", small("%.4d", -32768), general("%.4d", -32768)},
        {"%.0d 0", small("[%.0d]", 0), general("[%.0d]", 0)},
        {"%5.3d -7", small("%5.3d", -7), general("%5.3d", -7)},
        {"%8u", small("%8u|", 42u), general("%8u|", 42u)},
        {"%255d", small("%255d", 1), general("%255d", 1)},
        {"%c", small("%c", 'A' + 0x100), general("%c", 'A' + 0x100)},
        {"%s", small("<%s>", "text"), general("<%s>", "text")},
        {"%s null", small("%s", (const char *)nullptr), general("%s", (const char *)nullptr)},
        {"%%", small("100%%"), general("100%%")},
        {"% at the end", small("50%"), general("50%")},
        {"%08d", small("%08d%d", 1, 2), general("%08d%d", 1, 2)},
        {"width over 255", small("%256d%d", 4), general("%256d%d", 4)},
        {"%x", small("%x%d", 7), general("%x%d", 7)},
        {"the date line", small("%.2d.%.2d.%.4d\n", 5, 3, 1996), general("%.2d.%.2d.%.4d\n", 5, 3, 1996)},
        {"tabs and newlines", small("\nHANDLER\t\t%s\n", "x"), general("\nHANDLER\t\t%s\n", "x")},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.got.text(), r.expected.text());
        EXPECT_EQ(r.got.count, r.expected.count);
    }
}

// What the general engine has beyond these is written as it stands and takes
// no argument, so the arguments stay in step.
TEST(SmallFormat, TheGeneralEnginesOtherDirectivesAreWrittenAsTheyStand) {
    EXPECT_EQ(small("%ld %d", 7).text(), "%ld 7");
    EXPECT_EQ(small("%X %d", 7).text(), "%X 7");
    EXPECT_EQ(small("%Fp %d", 7).text(), "%Fp 7");
    // A width or precision belongs to a number only: before a letter of
    // its own it is no directive either.
    EXPECT_EQ(small("%5s %.2c %3% %d", 7).text(), "%5s %.2c %3% 7");
}

TEST(SmallFormat, ALineGoesOutInOneWriteAndALongerOneWholeInPieces) {
    const printed date = small("%.2d.%.2d.%.4d\n", 1, 1, 2000);
    ASSERT_EQ(date.writes.size(), 1u);
    EXPECT_EQ(date.writes[0], "01.01.2000\r\n");

    // 70 characters and a CR LF that falls across the buffer's end.
    const std::string long_line = std::string(63, 'x') + "\n" + std::string(6, 'y') + "\n";
    const printed p = small("%s", long_line.c_str());
    EXPECT_EQ(p.text(), std::string(63, 'x') + "\r\n" + std::string(6, 'y') + "\r\n");
    EXPECT_EQ(p.count, 71);
    ASSERT_EQ(p.writes.size(), 2u);
    EXPECT_LE(p.writes[0].size(), line_size);
    EXPECT_TRUE(small("").writes.empty()) << "nothing to write, no write";
}

// Numbers go into the line whole: one that would not fit sends the line
// first.  Whatever falls across the line's end, the text is the general
// engine's, no piece is empty or longer than the line, and a line that fits
// exactly still goes in one write.
TEST(SmallFormat, NumbersAcrossTheLinesEndKeepTheTextAndItsPieces) {
    const std::string x54(54, 'x'), x62(62, 'x');
    struct row {
        const char *what;
        printed got, expected;
        size_t writes;  // 0: more than one, as the line's end falls
    } rows[] = {
        {"a line of 64 bytes", small("%s%5d%5u", x54.c_str(), -1234, 65535u),
         general("%s%5d%5u", x54.c_str(), -1234, 65535u), 1},
        {"digits across the end", small("%s%d", x62.c_str(), 12345), general("%s%d", x62.c_str(), 12345), 0},
        {"sign and zeros across the end", small("%s%.6d", x62.c_str(), -321), general("%s%.6d", x62.c_str(), -321), 0},
        {"more zeros than a line", small("%.200d|", 42), general("%.200d|", 42), 0},
        {"more spaces than a line", small("%255u|", 7u), general("%255u|", 7u), 0},
        {"numbers and CR LF across the end", small("%s%d\n%d\n", x54.c_str(), 123456789, -7),
         general("%s%d\n%d\n", x54.c_str(), 123456789, -7), 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.got.text(), r.expected.text());
        EXPECT_EQ(r.got.count, r.expected.count);
        if (r.writes) EXPECT_EQ(r.got.writes.size(), r.writes);
        else EXPECT_GT(r.got.writes.size(), 1u);
        for (const std::string &w : r.got.writes) {
            EXPECT_FALSE(w.empty());
            EXPECT_LE(w.size(), line_size);
        }
    }
}

TEST(SmallFormat, TextWithoutDirectivesReadsNoPercent) {
    pieces.clear();
    EXPECT_EQ(small_text(collect, "100%d\n"), 6);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], "100%d\r\n");
}

}  // namespace
