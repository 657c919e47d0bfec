#include "bench/dos_file_calls.h"

#include <cctype>

#include "bench/dos_console.h"
#include "bench/dos_files.h"
#include "bench/dos_handles.h"
#include "bench/dos_process.h"

namespace bench {

namespace {

// Drive A: without a diskette: the first access to it, the read of its
// boot sector (the DOS area), meets "drive not ready", as FreeDOS's kernel
// (2042) raises INT 24h there: AH = 38h, AL the drive, DI the device's error
// code (SeaBIOS under QEMU reports its empty drive as a general failure,
// 0Ch; a PC's BIOS times out, which DOS takes as "not ready", 02h).  Failed,
// the call returns "path not found" and function 59h gives the critical
// error's code plus 13h (15h, drive not ready), as FreeDOS's do; the class,
// action and locus are a media error's (FreeDOS leaves them as they were).
// Measured with NOTREADY (tests/popup/guests/notready.cpp).
constexpr uint8_t reading_dos_area = 0x00;                          // AH bits 1-2: the DOS area; bit 0 clear: a read
constexpr uint8_t fail_retry_ignore_allowed = 0x08 | 0x10 | 0x20;   // AH bits 3, 4 and 5
constexpr uint8_t drive_not_ready = 0x02;
constexpr uint16_t critical_error_base = 0x13;                      // function 59h's code of device error 0
constexpr uint16_t media_error_retry_after_user = 0x0B07;           // BH class 0Bh (media), BL action 07h
constexpr uint16_t block_device = 0x0200;                           // CH locus 02h
constexpr uint8_t logical_drives = 5;                               // A: to E:, as DOS counts them without LASTDRIVE

}  // namespace

const std::vector<dos_function<dos_file_calls>> dos_file_calls::functions = {
    {0x0E, &dos_file_calls::select_drive},   // the current drive := DL (0 A:); AL the number of drives
    {0x19, &dos_file_calls::current_drive},  // AL the current drive
    {0x3C, &dos_file_calls::create},  // create a file
    {0x3D, &dos_file_calls::open},    // open a file, AL access mode
    {0x3E, &dos_file_calls::close},   // close handle BX
    {0x3F, &dos_file_calls::read},    // read CX bytes from handle BX to DS:DX
    {0x40, &dos_file_calls::write},   // write CX bytes from DS:DX to handle BX
    {0x42, &dos_file_calls::seek},    // seek handle BX to CX:DX from AL (0 start, 1 current, 2 end)
    {0x44, &dos_file_calls::ioctl},   // IOCTL; only 00h, device information: DX bit 7 set for a device
};

std::optional<uint8_t> dos_file_calls::entry_of(uint16_t handle) const {
    return handles_.entry_of(processes_.current_psp(), handle);
}

std::string dos_file_calls::name_at(uint32_t address) const {
    const cpu &cp = m_.cpu();
    std::string name;
    for (uint32_t a = address; cp.read8(a) != 0 && name.size() < 128; ++a) name += char(cp.read8(a));
    return name;
}

void dos_file_calls::select_drive(dos_call &c) {
    files_.select_drive(uint8_t(c.r.edx));  // a drive that is not there leaves the current one
    c.r.set_al(logical_drives);
}

void dos_file_calls::current_drive(dos_call &c) { c.r.set_al(files_.current_drive()); }

void dos_file_calls::fail_after_critical_error(dos_call &c) {
    core_.fail_with(c, dos_error::path_not_found);
    core_.set_last_error({uint16_t(critical_error_base + drive_not_ready), media_error_retry_after_user, block_device, 0, 0});
}

void dos_file_calls::create(dos_call &c) { open_by_name(c, true); }
void dos_file_calls::open(dos_call &c) { open_by_name(c, false); }

void dos_file_calls::open_by_name(dos_call &c, bool create) {
    registers &r = c.r;
    const std::string name = name_at(linear(r.ds, r.dx()));
    if (files_.drive_of(name) == dos_files::drive_a && !files_.diskette_in() && !dos_files::names_device(name)) {
        // Inside the critical-error handler a critical error fails the call at once.
        if (!c.critical_answer && core_.critical_error_flag()) return fail_after_critical_error(c);
        if (!c.critical_answer)
            return core_.raise_critical_error(c, fail_retry_ignore_allowed | reading_dos_area, dos_files::drive_a, drive_not_ready);
        // Ignored, the read finds an empty directory; failed, the call fails.
        if (*c.critical_answer == 3) return fail_after_critical_error(c);
        return core_.fail_with(c, create ? dos_error::access_denied : dos_error::file_not_found);
    }
    if (!dos_files::names_device(name) && !core_.disk_transfer(c)) return;
    dos_error error = dos_error::none;
    const auto entry = files_.open(name, create ? 2 : uint8_t(r.al() & 7), create, error);
    if (!entry) return core_.fail_with(c, error);
    if (const auto handle = handles_.bind(processes_.current_psp(), *entry)) {
        r.set_ax(*handle);
        return core_.succeed(c);
    }
    files_.release(*entry);
    core_.fail_with(c, dos_error::too_many_open_files);
}

bool dos_file_calls::on_disk(uint8_t entry) const {
    const open_file &f = files_.entry(entry);
    return !f.console && !f.null_device;
}

void dos_file_calls::close(dos_call &c) {
    const auto entry = entry_of(c.r.bx());
    if (!entry) return core_.fail_with(c, dos_error::invalid_handle);
    if (on_disk(*entry) && !core_.disk_transfer(c)) return;
    handles_.close(processes_.current_psp(), c.r.bx());
    core_.succeed(c);
}

void dos_file_calls::read(dos_call &c) {
    cpu &cp = m_.cpu();
    registers &r = c.r;
    const uint32_t ds_dx = linear(r.ds, r.dx());
    const auto entry = entry_of(r.bx());
    if (!entry) return core_.fail_with(c, dos_error::invalid_handle);
    if (files_.entry(*entry).console)
        return core_.fail_run(c, "reading the console through a handle (line input) is not provided");
    if (ds_dx + r.cx() > memory_size) return core_.fail_run(c, "read buffer beyond the end of memory");
    if (on_disk(*entry) && !core_.disk_transfer(c)) return;
    std::vector<uint8_t> buf(r.cx());
    const size_t got = files_.read(*entry, buf.data(), buf.size());
    if (stored_) stored_(ds_dx, got, cp.read16(linear(r.ss, uint16_t(r.sp() + 2))), cp.read16(linear(r.ss, r.sp())));
    cp.write(ds_dx, buf.data(), got);
    cp.flush_code(ds_dx, got);  // the buffer may hold code the program runs next
    r.set_ax(uint16_t(got));
    core_.succeed(c);
}

void dos_file_calls::write(dos_call &c) {
    registers &r = c.r;
    const auto entry = entry_of(r.bx());
    if (!entry) return core_.fail_with(c, dos_error::invalid_handle);
    if (files_.entry(*entry).console && r.cx() > 0 && console_.output_checks_break(c)) return;
    if (on_disk(*entry) && !core_.disk_transfer(c)) return;
    std::vector<uint8_t> buf(r.cx());
    m_.cpu().read(linear(r.ds, r.dx()), buf.data(), buf.size());
    handles_.write(processes_.current_psp(), r.bx(), buf);
    r.set_ax(r.cx());
    core_.succeed(c);
}

void dos_file_calls::seek(dos_call &c) {
    registers &r = c.r;
    const auto entry = entry_of(r.bx());
    if (!entry) return core_.fail_with(c, dos_error::invalid_handle);
    if (r.al() > 2) return core_.fail_with(c, dos_error::invalid_function);
    uint32_t position = 0;
    if (!files_.entry(*entry).console &&
        !files_.seek(*entry, int32_t(uint32_t(r.cx()) << 16 | r.dx()), r.al(), position))
        return core_.fail_with(c, dos_error::seek_error);
    r.set_ax(uint16_t(position));
    r.set_dx(uint16_t(position >> 16));
    core_.succeed(c);
}

void dos_file_calls::ioctl(dos_call &c) {
    if (c.r.al() != 0x00) return core_.refuse(c);
    const auto entry = entry_of(c.r.bx());
    if (!entry) return core_.fail_with(c, dos_error::invalid_handle);
    c.r.set_dx(files_.device_info(*entry));
    core_.succeed(c);
}

}  // namespace bench
