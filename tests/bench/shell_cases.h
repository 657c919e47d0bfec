// Command lines as the shell takes them, measured with FreeCOM on FreeDOS
// 2042 (tools/freedos): one table for the bench's shell
// (tests/bench/shell_test.cpp) and for FreeCOM itself
// (tests/bench/shell_freedos_test.cpp).  HELLO.COM prints "hello" and
// "world"; LONGNAME.COM is a copy of it.
#pragma once

namespace shell_cases {

struct line_case {
    const char *line;
    // FreeCOM's line on the screen for it, the program not run; nullptr:
    // FreeCOM runs a HELLO for it.
    const char *freecom;
    // The bench's line, the program not run: FreeCOM's where it refuses
    // the line too; nullptr: the bench runs a HELLO for it too.
    const char *bench;
};

const line_case refused[] = {
    {"HELLO.COM >", "Can not redirect output to file ''.", "Can not redirect output to file ''."},
    {"HELLO.COM >>", "Can not redirect output to file ''.", "Can not redirect output to file ''."},
    {"HELLO.COM <", "Can not redirect input from file ''.", "Can not redirect input from file ''."},
    {"HELLO.COM < NOPE.TXT", "Can not redirect input from file 'NOPE.TXT'.", "Can not redirect input from file 'NOPE.TXT'."},
    {"NOPE", "Bad command or filename - \"NOPE\".", "Bad command or filename - \"NOPE\"."},
    {"HELLO.COM.COM", "Bad command or filename - \"HELLO.COM.COM\".", "Bad command or filename - \"HELLO.COM.COM\"."},
    // The kernel cuts a longer name to 8.3 and FreeCOM runs LONGNAME.COM
    // (DOSBox-X and dosbox 0.74 do too, and refuse it when the drive holds
    // a host file of that long name alone); so does the bench.
    {"LONGNAMEXY.COM", nullptr, nullptr},
    // FreeCOM runs the first with its output into a file of its own and
    // the second reading it (only the second's text shows); the bench has
    // no pipes.
    {"HELLO.COM | HELLO.COM", nullptr, "Pipes are not provided - \"HELLO.COM | HELLO.COM\"."},
};

// Lines both run, one after the other: the file's name next to its sign,
// and ">>" appending to the file.
const char *const appended[] = {"HELLO.COM>H.TXT", "HELLO.COM >>H.TXT"};
constexpr const char *appended_file = "hello\r\nworld\r\nhello\r\nworld\r\n";

}  // namespace shell_cases
