#include "mzpeek_report.h"

#include <cstdarg>
#include <cstdio>

namespace mz {

namespace {

std::string format(const char *fmt, ...) {
    char line[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    return line;
}

// Header lines after the signature: label with its tabs, and whether the
// value is shown as unsigned decimal, signed decimal or 4 hex digits.
enum class shown { unsigned_dec, signed_dec, hex4 };
struct field {
    const char *label;
    shown as;
};
const field fields[] = {
    {"Last page size:\t\t\t", shown::unsigned_dec},
    {"Total pages:\t\t\t", shown::unsigned_dec},
    {"Moving segments:\t\t", shown::unsigned_dec},
    {"Header size:\t\t\t", shown::unsigned_dec},
    {"Min RAM:\t\t\t", shown::unsigned_dec},
    {"Max RAM:\t\t\t", shown::signed_dec},
    {"SS:\t\t\t\t", shown::hex4},
    {"SP:\t\t\t\t", shown::hex4},
    {"Checksum:\t\t\t", shown::hex4},
    {"IP:\t\t\t\t", shown::hex4},
    {"CS:\t\t\t\t", shown::hex4},
    {"Moving segments table offset:\t", shown::hex4},
    {"Module number:\t\t\t", shown::unsigned_dec},
};

std::string value(uint16_t w, shown as) {
    switch (as) {
    case shown::unsigned_dec: return format("%u", w);
    case shown::signed_dec: return format("%d", (int16_t)w);
    case shown::hex4: break;
    }
    return format("%04X", w);
}

std::string header_lines(const bytes &file) {
    // The signature's two bytes go out as they are, a NUL or a line feed too.
    std::string out = std::string("Signature:\t\t\t") + (char)file[0] + (char)file[1] + "\n";
    for (size_t k = 0; k < sizeof fields / sizeof fields[0]; ++k)
        out += fields[k].label + value(word_at(file, 2 * (k + 1)), fields[k].as) + "\n";
    return out;
}

std::string table_lines(const bytes &file) {
    const uint16_t count = word_at(file, 2 * entry_count);
    const uint32_t table = word_at(file, 2 * table_offset);
    if (count > 0 && table >= file.size()) return format("Table offset %04X is past the end of the file\n", table);
    std::string out;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t at = table + 4 * k;
        if (at + 4 > file.size()) return out + format("The file ends after %u of %u table entries\n", k, count);
        const entry e = {word_at(file, at), word_at(file, at + 2)};
        const uint32_t target = target_offset(e, word_at(file, 2 * header_paras));
        out += format("%04X:%04X\t", e.segment, e.offset);
        out += target + 2 <= file.size() ? format("%04X\n", word_at(file, target)) : "past the end of the file\n";
    }
    return out;
}

}  // namespace

std::string report(const bytes &file) {
    std::string out;
    if (file.size() < header_bytes) {
        out = format("File %s is too short for an MZ header: %zu of %zu bytes\n", program_path, file.size(),
                     header_bytes);
    } else {
        out = header_lines(file);
        out += format("\nNumber of moving segments: %u\nTable of moving segments:\n", word_at(file, 2 * entry_count));
        out += table_lines(file);
    }
    return out + "Press any key...\n";
}

std::string not_found_report() { return format("File %s not found\n", program_path); }

std::string crlf(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace mz
