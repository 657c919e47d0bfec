#include "bench/video.h"

#include "bench/bios_data.h"
#include "bench/cpu.h"

namespace bench {

void text_screen::reset() {
    scroll(0, 0, rows - 1, columns - 1, 0, 0x07);
    set_cursor(0, 0);
    shown_.clear();
}

int text_screen::cursor_column() const { return cpu_.read8(bda::cursor_page0); }
int text_screen::cursor_row() const { return cpu_.read8(bda::cursor_page0 + 1); }

void text_screen::set_cursor(int column, int row) {
    cpu_.write8(bda::cursor_page0, uint8_t(column));
    cpu_.write8(bda::cursor_page0 + 1, uint8_t(row));
}

uint8_t text_screen::char_at(int column, int row) const { return cpu_.read8(cell(column, row)); }
uint8_t text_screen::attribute_at(int column, int row) const { return cpu_.read8(cell(column, row) + 1); }

void text_screen::put(int column, int row, uint8_t ch, uint8_t attr) {
    cpu_.write8(cell(column, row), ch);
    cpu_.write8(cell(column, row) + 1, attr);
}

void text_screen::teletype(uint8_t ch) {
    shown_ += char(ch);
    int col = cursor_column(), row = cursor_row();
    switch (ch) {
    case '\r': col = 0; break;
    case '\n': ++row; break;
    case '\b': if (col > 0) --col; break;
    case 7: break;  // BEL: the BIOS beeps; the bench keeps the speaker to the programs
    default:
        cpu_.write8(cell(col, row), ch);
        if (++col == columns) { col = 0; ++row; }
    }
    if (row == rows) {
        // The new line takes the attribute of the cell at the cursor.
        scroll(0, 0, rows - 1, columns - 1, 1, attribute_at(col, rows - 1));
        row = rows - 1;
    }
    set_cursor(col, row);
}

void text_screen::scroll(int top, int left, int bottom, int right, int lines, uint8_t attr) {
    if (bottom >= rows) bottom = rows - 1;
    if (right >= columns) right = columns - 1;
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (lines >= height || -lines >= height) lines = 0;
    for (int i = 0; i < height; ++i) {
        const int row = lines >= 0 ? top + i : bottom - i;
        const int from = row + lines;  // the row whose cells move here
        const bool blank = lines == 0 || from < top || from > bottom;
        for (int col = left; col <= right; ++col) {
            if (blank) put(col, row, ' ', attr);
            else put(col, row, char_at(col, from), attribute_at(col, from));
        }
    }
}

std::string text_screen::text() const {
    std::string out;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int col = 0; col < columns; ++col) line += char(char_at(col, row));
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + '\n';
    }
    return out;
}

}  // namespace bench
