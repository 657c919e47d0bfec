// The bench's DOS: drives, handles and files.  The current drive; creating
// and opening a file by name gives a handle in the current program's job
// file table; functions 0Eh, 19h, 3Ch, 3Dh, 3Eh, 3Fh, 40h, 42h and 44h (00h).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bench/dos_core.h"
#include "bench/dos_function.h"

namespace bench {

class dos_console;
class dos_files;
class dos_handles;
class dos_processes;

class dos_file_calls {
public:
    // `stored` hears of every store into a buffer a program gave (3Fh).
    using store_hook = std::function<void(uint32_t address, size_t size, uint16_t caller_cs, uint16_t caller_ip)>;
    dos_file_calls(machine &m, dos_core &core, dos_files &files, dos_handles &handles, dos_processes &processes,
                   dos_console &console, const store_hook &stored)
        : m_(m), core_(core), files_(files), handles_(handles), processes_(processes), console_(console),
          stored_(stored) {}
    static const std::vector<dos_function<dos_file_calls>> functions;

private:
    void select_drive(dos_call &c);   // 0Eh
    void current_drive(dos_call &c);  // 19h
    void create(dos_call &c);  // 3Ch
    void open(dos_call &c);    // 3Dh
    void close(dos_call &c);   // 3Eh
    void read(dos_call &c);    // 3Fh
    void write(dos_call &c);   // 40h
    void seek(dos_call &c);    // 42h
    void ioctl(dos_call &c);   // 44h

    void open_by_name(dos_call &c, bool create);
    // A call on drive A: without a diskette, its critical error failed.
    void fail_after_critical_error(dos_call &c);
    std::string name_at(uint32_t address) const;
    std::optional<uint8_t> entry_of(uint16_t handle) const;
    bool on_disk(uint8_t entry) const;  // a file of a drive, not a device

    machine &m_;
    dos_core &core_;
    dos_files &files_;
    dos_handles &handles_;
    dos_processes &processes_;
    dos_console &console_;
    const store_hook &stored_;
};

}  // namespace bench
