// DOS file handles: the system file table (SFT) of open files, shared by all
// programs, and each program's job file table (JFT) in its PSP, whose bytes
// are SFT numbers (FFh: closed).  Files live in a host directory shown as
// drive C:; the console device CON is SFT entry 0, and the null device NUL
// (by that name in any directory, with any extension) reads nothing and
// takes every byte written to it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/dos_errors.h"

namespace bench {

struct open_file {
    bool console = false;
    bool null_device = false;
    std::filesystem::path path;  // host path of a file
    uint32_t position = 0;
    uint8_t access = 0;          // 0 read, 1 write, 2 both
    int references = 0;          // JFT entries pointing here; 0: the entry is free
};

class dos_files {
public:
    static constexpr uint8_t console_entry = 0;
    explicit dos_files(std::filesystem::path drive);

    // The host path of a DOS path on drive C: ("C:\DIR\NAME.EXT", "dir\name.ext",
    // any case); components are matched without regard to case.  nullopt when
    // the directory part does not exist or the path leaves the drive.
    std::optional<std::filesystem::path> host_path(const std::string &dos_path, bool for_create) const;

    // Does the DOS path name a device (CON, NUL) rather than a file?
    static bool names_device(const std::string &dos_path);
    // Opens (or creates) a file; returns its SFT entry with one reference, or
    // sets the error (file or path not found, too many open files, access
    // denied, invalid access code).
    std::optional<uint8_t> open(const std::string &dos_path, uint8_t access, bool create, dos_error &error);
    void add_reference(uint8_t entry) { table_[entry].references++; }
    void release(uint8_t entry);
    open_file &entry(uint8_t n) { return table_[n]; }
    const open_file &entry(uint8_t n) const { return table_[n]; }
    bool valid(uint8_t n) const { return n < table_.size() && table_[n].references > 0; }
    // IOCTL function 00h's device information word for an entry.
    uint16_t device_info(uint8_t n) const;
    // The console's word differs by DOS: DOSBox-X's 8093h by default.
    void set_console_info(uint16_t info) { console_info_ = info; }

    // Byte I/O on a file entry; the count actually moved is returned.
    size_t read(uint8_t entry, uint8_t *dst, size_t n);
    size_t write(uint8_t entry, const uint8_t *src, size_t n);
    // Moves the position (origin 0 start, 1 current, 2 end); false on a
    // position before the start.
    bool seek(uint8_t entry, int32_t offset, uint8_t origin, uint32_t &position);

private:
    std::filesystem::path drive_;
    std::vector<open_file> table_;
    uint16_t console_info_;
};

}  // namespace bench
