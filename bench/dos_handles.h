// The handles of a program: its job file table (JFT) in its PSP, whose
// bytes are entries of the system file table (dos_files, FFh: closed), and
// what a byte written to a handle becomes: text on the console device CON
// (which expands TAB), bytes of a file, and for standard output a line of
// the transcript.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/dos_files.h"

namespace bench {

class cpu;
class text_screen;

class dos_handles {
public:
    dos_handles(cpu &c, dos_files &files, text_screen &screen) : cpu_(c), files_(files), screen_(screen) {}

    // The file table entry behind a handle of the program at `psp`.
    std::optional<uint8_t> entry_of(uint16_t psp, uint16_t handle) const;
    bool is_console(uint16_t psp, uint16_t handle) const;
    // Puts an entry in the first closed handle; nullopt when all are in use.
    std::optional<uint16_t> bind(uint16_t psp, uint8_t entry);
    void close(uint16_t psp, uint16_t handle);
    // Every open handle of a program closed (at its end).
    void close_all(uint16_t psp);

    // Bytes written to a handle (to one that is closed, nowhere).
    void write(uint16_t psp, uint16_t handle, const std::vector<uint8_t> &bytes);
    // Text on the console device.
    void console_out(uint8_t ch);
    void console_text(const std::string &text);
    // Every byte written to standard output.
    const std::string &transcript() const { return transcript_; }

private:
    uint32_t slot(uint16_t psp, uint16_t handle) const;  // linear address of a handle's JFT byte
    cpu &cpu_;
    dos_files &files_;
    text_screen &screen_;
    std::string transcript_;
};

}  // namespace bench
