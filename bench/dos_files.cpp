#include "bench/dos_files.h"

#include <algorithm>
#include <fstream>

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr size_t sft_size = 40;

// Device information words (IOCTL 00h): bit 7 a device, with bit 15 as a
// device's attribute word has it; for CON bits 0, 1 and 4 (standard input,
// output, special), as DOSBox-X gives it (the kernel adds bit 6, not at the
// end of input: 80D3h), for NUL bit 2; a file gives its
// drive number (2: C:) with bit 7 clear.
constexpr uint16_t console_info = 0x8093;
constexpr uint16_t null_info = 0x8084;

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

bool has_drive_letter(const std::string &dos_path) { return dos_path.size() >= 2 && dos_path[1] == ':'; }

// Does the path name the null device?  DOS finds a device by the name's
// base part in every directory, whatever the extension.
bool names_null_device(const std::string &dos_path) {
    std::string p = dos_path;
    if (has_drive_letter(p)) {
        const int letter = std::toupper((unsigned char)p[0]);
        if (letter != 'A' && letter != 'C') return false;
        p = p.substr(2);
    }
    const size_t slash = p.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    return upper(name.substr(0, name.find('.'))) == "NUL";
}

}  // namespace

dos_files::dos_files(fs::path drive) : drive_(std::move(drive)), table_(sft_size), console_info_(console_info) {
    table_[console_entry].console = true;
    table_[console_entry].access = 2;
    table_[console_entry].references = 1;  // DOS itself holds the console open
}

bool dos_files::select_drive(uint8_t drive) {
    if (drive != drive_a && drive != drive_c) return false;
    current_ = drive;
    return true;
}

uint8_t dos_files::drive_of(const std::string &dos_path) const {
    if (!has_drive_letter(dos_path)) return current_;
    const int letter = std::toupper((unsigned char)dos_path[0]);
    return letter == 'A' ? drive_a : letter == 'C' ? drive_c : 0xFF;
}

std::optional<fs::path> dos_files::host_path(const std::string &dos_path, bool for_create) const {
    const uint8_t drive = drive_of(dos_path);
    if (drive == drive_a && !diskette_) return std::nullopt;
    if (drive != drive_a && drive != drive_c) return std::nullopt;
    std::string p = has_drive_letter(dos_path) ? dos_path.substr(2) : dos_path;
    std::vector<std::string> parts;
    std::string part;
    for (char c : p + "\\") {
        if (c == '\\' || c == '/') {
            if (part == "..") return std::nullopt;
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (parts.empty()) return std::nullopt;
    fs::path at = drive == drive_a ? *diskette_ : drive_;
    for (size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::optional<fs::path> found;
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(at, ec))
            if (upper(e.path().filename().string()) == upper(parts[i])) found = e.path();
        if (found) { at = *found; continue; }
        if (last && for_create) return at / upper(parts[i]);
        return last ? std::optional<fs::path>(at / parts[i]) : std::nullopt;
    }
    return at;
}

bool dos_files::names_device(const std::string &dos_path) {
    return upper(dos_path) == "CON" || names_null_device(dos_path);
}

std::optional<uint8_t> dos_files::open(const std::string &dos_path, uint8_t access, bool create, dos_error &error) {
    if (access > 2) { error = dos_error::invalid_access_code; return std::nullopt; }
    if (upper(dos_path) == "CON") {
        add_reference(console_entry);
        return console_entry;
    }
    const bool null_device = names_null_device(dos_path);
    const auto path = null_device ? std::optional<fs::path>(fs::path()) : host_path(dos_path, create);
    if (!path) { error = dos_error::path_not_found; return std::nullopt; }
    if (create && !null_device) {
        std::ofstream f(*path, std::ios::binary | std::ios::trunc);
        if (!f) { error = dos_error::access_denied; return std::nullopt; }
    } else if (!create && !null_device && !fs::is_regular_file(*path)) {
        error = dos_error::file_not_found;
        return std::nullopt;
    }
    for (size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].references == 0) {
            table_[i] = open_file{false, null_device, *path, 0, access, 1, drive_of(dos_path)};
            return uint8_t(i);
        }
    }
    error = dos_error::too_many_open_files;
    return std::nullopt;
}

void dos_files::release(uint8_t entry) {
    if (entry != console_entry && table_[entry].references > 0) table_[entry].references--;
}

uint16_t dos_files::device_info(uint8_t n) const {
    return table_[n].console ? console_info_ : table_[n].null_device ? null_info : table_[n].drive;
}

size_t dos_files::read(uint8_t entry, uint8_t *dst, size_t n) {
    open_file &f = table_[entry];
    if (f.null_device) return 0;
    std::ifstream in(f.path, std::ios::binary);
    in.seekg(f.position);
    in.read(reinterpret_cast<char *>(dst), std::streamsize(n));
    const size_t got = in ? n : size_t(in.gcount());
    f.position += uint32_t(got);
    return got;
}

size_t dos_files::write(uint8_t entry, const uint8_t *src, size_t n) {
    open_file &f = table_[entry];
    if (f.null_device) return n;
    std::fstream out(f.path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return 0;
    out.seekp(f.position);
    out.write(reinterpret_cast<const char *>(src), std::streamsize(n));
    if (!out) return 0;
    f.position += uint32_t(n);
    return n;
}

bool dos_files::seek(uint8_t entry, int32_t offset, uint8_t origin, uint32_t &position) {
    open_file &f = table_[entry];
    if (f.null_device) { position = 0; return true; }
    int64_t base = 0;
    if (origin == 1) base = f.position;
    if (origin == 2) base = int64_t(fs::file_size(f.path));
    const int64_t to = base + offset;
    if (to < 0) return false;
    f.position = uint32_t(to);
    position = f.position;
    return true;
}

}  // namespace bench
