// DOS file handles: the system file table (SFT) of open files, shared by all
// programs, and each program's job file table (JFT) in its PSP, whose bytes
// are SFT numbers (FFh: closed).  Files live in a host directory shown as
// drive C:; drive A: is a floppy drive, without a diskette unless a host
// directory is put in it; one of the two is the current drive (C: at the
// start), which a name without a drive letter is on.  The console device CON
// is SFT entry 0, and the null device NUL (by that name in any directory,
// with any extension) reads nothing and takes every byte written to it.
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
    uint8_t drive = 2;           // of a file: 0 A:, 2 C:
};

class dos_files {
public:
    static constexpr uint8_t console_entry = 0;
    static constexpr uint8_t drive_a = 0, drive_c = 2;  // DOS's drive numbers: 0 A:, 1 B:, 2 C:
    explicit dos_files(std::filesystem::path drive);

    // The current drive (function 19h), and making another current (0Eh):
    // false, and nothing changed, for a drive that is not there (only A:
    // and C: are).
    uint8_t current_drive() const { return current_; }
    bool select_drive(uint8_t drive);
    // The drive a DOS path is on: its letter's, or the current drive.  A
    // letter of no drive gives 0xFF.
    uint8_t drive_of(const std::string &dos_path) const;
    // A diskette in drive A:, the files of a host directory, or none (as at
    // the start: every access to A: then meets "drive not ready").
    void insert_diskette(std::filesystem::path dir) { diskette_ = std::move(dir); }
    void eject_diskette() { diskette_.reset(); }
    bool diskette_in() const { return diskette_.has_value(); }

    // The host path of a DOS path on drive C: or on a diskette in A:
    // ("C:\DIR\NAME.EXT", "dir\name.ext", any case); components are matched
    // without regard to case.  nullopt when the drive is not there or has no
    // diskette, the directory part does not exist or the path leaves the
    // drive.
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
    std::optional<std::filesystem::path> diskette_;
    uint8_t current_ = drive_c;
    std::vector<open_file> table_;
    uint16_t console_info_;
};

}  // namespace bench
