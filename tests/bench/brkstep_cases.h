// The cases BRKSTEP (tests/dosboxx/brkstep.cpp) takes a Ctrl-Break apart
// in, one table for every platform that runs them: DOSBox-X and the bench
// in its DOSBox-X option (tests/dosboxx/break_steps_test.cpp), a real DOS
// kernel and the bench's default (tests/bench/break_steps_test.cpp, with
// the kernel's transcript in tests/bench/data/freedos-brkstep.txt).
#pragma once
#include <sstream>
#include <string>
#include <vector>

namespace brkstep {

struct step_case {
    const char *args;  // BRKSTEP's HANDLER, STEPS and SECONDS
    // Keys typed from first_key_ms after it announces itself, key_step_ms
    // apart; "~" is a pause of pause_ms.
    const char *keys;
    bool dosbox_x;     // measured in DOSBox-X, and the bench in its DOSBox-X option compared
    bool kernel;       // measured on the kernel, and the bench's default compared
};

constexpr unsigned first_key_ms = 300, key_step_ms = 100, pause_ms = 1000;

const step_case cases[] = {
    // Inside INT 1Bh: IRQ 1 in service, the flag set, the buffer emptied
    // but for the word; after it, the word and the key typed later.
    {"- pgpgp 2", "a,b,Ctrl-Break,c", true, true},
    // Where the break is taken: DOSBox-X at the first write with bytes, the
    // kernel at the first call (BREAK is ON), a write of no bytes too.
    {"- 0ww 2", "Ctrl-Break", true, true},
    {"- 2w 2", "Ctrl-Break", true, true},
    {"- 9w 2", "Ctrl-Break", true, true},
    // DOSBox-X's reads give the word as 03h; the kernel's 07h takes the
    // break at its entry and waits on, the key typed after it gone.
    {"- rkw 2", "Ctrl-Break,c", true, true},
    // Function 0Bh, the time, the date, IOCTL 4400h, the BIOS teletype.
    {"- stw 2", "Ctrl-Break", true, true},
    {"- DdBw 2", "Ctrl-Break", true, true},
    // The word emptied away, or the flag cleared: DOSBox-X's break is
    // neither, the kernel's is the flag.
    {"e rw 2", "Ctrl-Break,c", true, true},
    {"u w 2", "Ctrl-Break", true, true},
    // The INT 1Bh the system starts with: DOSBox-X's clears the flag, the
    // kernel's leaves it set.
    {"c gw 2", "Ctrl-Break", true, true},
    // Keys and a second break typed while the handler waits with
    // interrupts enabled: ticks come, no keyboard interrupt does; the
    // second break gets the handler after the first has returned.  (At the
    // second entry the kernel's platform shows IRQ 1 requested: its
    // keyboard controller, QEMU's, hands on a byte that waited at once when
    // the one before is read, where a PC's, DOSBox-X's and the bench's come
    // about 1 ms later; the kernel has the case without the second break.)
    {"s gp 2", "Ctrl-Break,a,Ctrl-Break", true, false},
    {"s gp 2", "Ctrl-Break,a", false, true},
    // The flag cleared in INT 1Bh: the console reads skip the word.
    {"u rrw 2", "Ctrl-Break,c", false, true},
    {"u ew 2", "Ctrl-Break,c", false, true},
    {"u 1w 2", "Ctrl-Break,c", false, true},
    {"u kkw 2", "Ctrl-Break", false, true},
    // The flag set by the program before each call (BREAK ON): which calls
    // take it.  25h, 35h, 50h, 51h and 62h do not.
    {"- ftfGfSfdfM 1", "", false, true},
    {"- fQfUfyf4fK 1", "", false, true},
    {"- fXfQ 1", "", false, true},
    {"- cfWfLfRfl 1", "", false, true},
    // BREAK OFF: none of these; console output, 0Bh and 09h still do.
    {"- FfdftfyfMfcfWfl 1", "", false, true},
    {"- Ff0fwf6fsf9 1", "", false, true},
    // A read with the flag set gives 03h and leaves the key; 06h with no
    // key gives none.
    {"- Ffrfkgk 1", "c", false, true},
    // InDOS at the break: 0 outside DOS, 1 in a waiting read; the read
    // ends on the flag (07h with 03h, the flag left; 08h and 01h take the
    // break and read again); the flag cleared, 07h reads the next key.
    {"d t 1", "Ctrl-Break", false, true},
    {"d r 0", "Ctrl-Break", false, true},
    {"d e 0", "Ctrl-Break,c", false, true},
    {"d 1 0", "Ctrl-Break,c", false, true},
    {"ed r 0", "Ctrl-Break", false, true},
    {"ud r 0", "Ctrl-Break,c", false, true},
    // A Ctrl-C typed ahead is a break for every call that checks (the key
    // after it emptied away); 07h with BREAK OFF and 07h while it waits
    // read it as 03h; 08h while it waits takes it.
    {"- r 1", "Ctrl-C,c,~,x", false, true},
    {"- Fr 1", "Ctrl-C,c", false, true},
    {"- r 0", "Ctrl-C", false, true},
    {"- e 0", "Ctrl-C,c", false, true},
    {"- t 1", "Ctrl-C", false, true},
    {"- Ft 1", "Ctrl-C", false, true},
};

inline std::vector<std::string> split_keys(const std::string &keys) {
    std::vector<std::string> out;
    std::stringstream in(keys);
    for (std::string k; std::getline(in, k, ',');) out.push_back(k);
    return out;
}

}  // namespace brkstep
