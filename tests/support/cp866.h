// Code page 866 for the tests of the Russian messages.
#pragma once
#include <string>

namespace test_support {

// UTF-8 text with Cyrillic letters as code page 866 bytes: what the Russian
// messages must be stored as.  Written out here, apart from the compiler's
// own conversion, so that a unit built without it shows.
inline std::string cp866(const std::string &utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        if (c < 0x80) { out += char(c); ++i; continue; }
        const unsigned cp = (c & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
        i += 2;
        if (cp >= 0x410 && cp <= 0x42F) out += char(0x80 + cp - 0x410);       // А..Я
        else if (cp >= 0x430 && cp <= 0x43F) out += char(0xA0 + cp - 0x430);  // а..п
        else if (cp >= 0x440 && cp <= 0x44F) out += char(0xE0 + cp - 0x440);  // р..я
        else if (cp == 0x401) out += char(0xF0);                              // Ё
        else if (cp == 0x451) out += char(0xF1);                              // ё
        else out += '?';
    }
    return out;
}

}  // namespace test_support
