// The 80x25 colour text screen at B800:0000 and the cursor the BIOS keeps in
// its data area (0040:0050, page 0 only).  Every cell is a character byte and
// an attribute byte.
#pragma once
#include <cstdint>
#include <string>

namespace bench {

class cpu;

class text_screen {
public:
    static constexpr int columns = 80, rows = 25;
    static constexpr uint32_t base = 0xB8000;
    explicit text_screen(cpu &c) : cpu_(c) {}

    void reset();  // mode 3: blank in grey on black, cursor home
    int cursor_column() const;
    int cursor_row() const;
    void set_cursor(int column, int row);
    uint8_t char_at(int column, int row) const;
    uint8_t attribute_at(int column, int row) const;
    void put(int column, int row, uint8_t ch, uint8_t attr);
    // Teletype output: CR, LF, BS and BEL act, other bytes are written at the
    // cursor with the attribute already there; the screen scrolls at the bottom.
    void teletype(uint8_t ch);
    // Every byte of teletype output since the reset, DOS's console output and
    // the BIOS's (INT 10h function 0Eh) alike: what the console showed, in
    // order, whoever wrote it.
    const std::string &shown() const { return shown_; }
    // Scrolls the window up (lines > 0) or down (lines < 0); 0 blanks it.
    void scroll(int top, int left, int bottom, int right, int lines, uint8_t attr);
    // The screen as 25 lines of text, trailing blanks dropped.
    std::string text() const;

private:
    uint32_t cell(int column, int row) const { return base + 2u * (row * columns + column); }
    cpu &cpu_;
    std::string shown_;
};

}  // namespace bench
