#include "bench/dos.h"

#include "bench/hex.h"
#include "bench/rom.h"
#include "bench/video.h"

namespace bench {

dos::dos(machine &m, const std::filesystem::path &drive, calendar &date, key_buffer &keys, dos_options options)
    : m_(m), date_(date), memory_(m.cpu()), files_(drive), core_(m),
      handles_(m.cpu(), files_, m.screen()),
      processes_(m, core_, memory_, files_, handles_, on_program_end),
      console_(m, core_, files_, handles_, processes_, keys, options.breaks),
      file_calls_(m, core_, files_, handles_, processes_, console_, on_store),
      memory_calls_(core_, memory_, processes_),
      system_(m, core_, date) {
    install(console_);
    install(file_calls_);
    install(memory_calls_);
    install(processes_);
    install(system_);
    one_console_stack_ = options.breaks == break_model::kernel;
    // The kernel's shell waits for its command line inside a DOS read, and
    // its console says it is not at the end of input (IOCTL 4400h: 80D3h).
    shell_in_dos_ = options.breaks == break_model::kernel;
    if (options.breaks == break_model::kernel) files_.set_console_info(0x80D3);
}

template <class Area>
void dos::install(Area &area) {
    for (const dos_function<Area> &f : Area::functions)
        functions_[f.number] = [&area, handler = f.handler](dos_call &c) { (area.*handler)(c); };
}

size_t dos::calls_between(uint64_t from, uint64_t to) const {
    size_t n = 0;
    for (const dos_call_record &r : call_log_) n += r.clock >= from && r.clock < to;
    return n;
}

void dos::boot() {
    const class rom &r = m_.rom();
    m_.set_vector(0x20, rom_segment, r.terminate);
    m_.set_vector(0x21, rom_segment, r.dos);
    m_.set_vector(0x22, rom_segment, r.program_return);
    m_.set_vector(0x23, rom_segment, r.ctrl_c_default);
    m_.set_vector(0x24, rom_segment, r.critical_error);
    m_.set_vector(0x1B, rom_segment, r.dos_break);
    m_.set_vector(0x00, rom_segment, r.divide_error);
    m_.set_vector(0x28, rom_segment, r.iret_only);  // DOS idle hook
    m_.set_vector(0x2D, rom_segment, r.iret_only);  // multiplex: nobody answers
    memory_.format(first_mcb, memory_top);
    // The header of the floppy drive's block device, which INT 24h points at
    // (BP:SI): no next driver, attribute 0 (a block device), one unit.
    const uint8_t floppy[18] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0, 1};
    m_.cpu().write(linear(data_segment, floppy_header_offset), floppy, sizeof floppy);
}

void dos::shell_reads(bool waiting) {
    shell_reading_ = waiting;
    if (shell_in_dos_) core_.set_indos(waiting ? 1 : 0);
}

// The kernel's INT 20h is function 00h of INT 21h: its check for a break
// comes first, as at any call's entry (measured: a Ctrl-Break while a
// program waited outside DOS and then ended by INT 20h ended it with "^C").
void dos::int20() {
    dos_call c = core_.begin();
    c.r.eax &= ~0xFF00u;  // AH = 00h
    if (!console_.check_at_entry(c)) {
        processes_.int20();
        c.done = false;
    }
    core_.end(c);
}

void dos::log(const dos_call &c) {
    m_.note("INT 21h AH=" + hex(c.r.ah(), 2));
    ++calls_by_function_[c.r.ah()];
    if (call_log_.size() < max_logged_calls)
        call_log_.push_back({m_.now(), c.r.ah(), c.r.al(), processes_.current_psp()});
}

void dos::int21() {
    dos_call c = core_.begin();
    if (c.fresh) log(c);
    if (c.fresh && one_console_stack_ && reenters_console(c)) {}  // the run fails
    else if (c.fresh && console_.check_at_entry(c)) {}  // INT 23h raised before the function
    else if (const auto &handler = functions_[c.r.ah()]) handler(c);
    else core_.refuse(c);
    core_.end(c);
}

// The kernel runs its console functions, 01h-0Ch, on one stack of their
// own: one of them called while another waits in DOS (a program's key read,
// or the shell's at its prompt) overwrites the waiting one's frame.
// Measured: a 02h from INT 08h while 07h waited, a 09h from INT 1Bh there
// and at the shell's prompt, each ended in "Invalid Opcode" and a halt.
// Inside INT 24h the kernel is on another stack.
bool dos::reenters_console(dos_call &c) {
    const auto is_console = [](uint8_t f) { return f >= 0x01 && f <= 0x0C; };
    if (!is_console(c.r.ah()) || core_.critical_error_flag()) return false;
    std::string waiting;
    if (const auto f = core_.waiting_function(); f && is_console(*f)) waiting = "function " + hex(*f, 2) + "h waits";
    else if (shell_reading_) waiting = "the shell waits for its command line";
    else return false;
    core_.fail_run(c, "function " + hex(c.r.ah(), 2) + "h called while " + waiting +
                          " in DOS: the kernel's functions 01h-0Ch share one stack, and a real PC crashed here");
    return true;
}

void dos::after_critical_error() {
    if (core_.after_critical_error()) processes_.terminate(0, exit_type::critical_error, 0);
}

}  // namespace bench
