// The bench's DOS: boot, and the INT 21h entry with its dispatch to the
// service areas (console, files, memory, processes, system).
#include "bench/dos.h"

#include "bench/hex.h"
#include "bench/rom.h"
#include "bench/psp.h"

namespace bench {

namespace {

constexpr uint16_t shell_environment_paragraphs = 0x10;
constexpr uint16_t shell_paragraphs = 0x40;      // PSP and stack of the shell

}  // namespace

dos::dos(machine &m, const std::filesystem::path &drive, calendar &date, key_buffer &keys, dos_options options)
    : m_(m), memory_(m.cpu()), files_(drive), date_(date), keys_(keys), options_(options) {}

uint8_t dos::indos() const { return m_.cpu().read8(linear(data_segment, indos_offset)); }
uint8_t dos::critical_error_flag() const { return m_.cpu().read8(linear(data_segment, critical_error_offset)); }
void dos::set_critical_error_flag(uint8_t v) { m_.cpu().write8(linear(data_segment, critical_error_offset), v); }

size_t dos::calls_between(uint64_t from, uint64_t to) const {
    size_t n = 0;
    for (const dos_call_record &r : call_log_) n += r.clock >= from && r.clock < to;
    return n;
}

void dos::boot() {
    cpu &c = m_.cpu();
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
    c.write(linear(data_segment, floppy_header_offset), floppy, sizeof floppy);

    // The shell: an environment and a PSP with its stack, like the command
    // interpreter that starts every program from the prompt.
    dos_error error = dos_error::none;
    const uint16_t env = *memory_.allocate(shell_environment_paragraphs, dos_owner, error);
    shell_psp_ = *memory_.allocate(shell_paragraphs, dos_owner, error);
    for (uint16_t seg : {env, shell_psp_}) c.write16(linear(uint16_t(seg - 1), 1), shell_psp_);
    memory_.set_name(shell_psp_, "COMMAND");
    const std::string vars = std::string("COMSPEC=C:\\COMMAND.COM") + '\0' + "PATH=C:\\" + '\0' + '\0';
    c.write(linear(env, 0), vars.data(), vars.size());
    build_psp(shell_psp_, uint16_t(shell_psp_ + shell_paragraphs), env, shell_psp_);
    for (uint16_t h = 0; h < 5; ++h) {
        c.write8(linear(shell_psp_, uint16_t(psp_jft + h)), dos_files::console_entry);
        files_.add_reference(dos_files::console_entry);
    }
    current_psp_ = shell_psp_;
    shell_stack_top_ = uint16_t(shell_paragraphs * 16 - 2);

    registers regs{};
    regs.cs = rom_segment;
    regs.ip = r.prompt;
    regs.ss = regs.ds = regs.es = shell_psp_;
    regs.esp = shell_stack_top_;
    regs.eflags = 0x0202;
    c.set_regs(regs);
}

// ---------------------------------------------------------------- INT 21h

std::string dos::caller(const call &c) const {
    const cpu &cp = m_.cpu();
    const uint16_t ip = cp.read16(linear(c.r.ss, c.r.sp()));
    const uint16_t cs = cp.read16(linear(c.r.ss, uint16_t(c.r.sp() + 2)));
    return "AH=" + hex(c.r.ah(), 2) + "h AL=" + hex(c.r.al(), 2) + "h, called from " + hex(cs, 4) + ":" + hex(ip, 4);
}

void dos::unknown(call &c) {
    m_.fail("INT 21h function not provided by the bench DOS: " + caller(c));
    c.done = false;
}

void dos::succeed(call &c) {
    cpu &cp = m_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) & ~flag_carry));
}

void dos::fail_with(call &c, dos_error error) {
    cpu &cp = m_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) | flag_carry));
    c.r.set_ax(uint8_t(error));
}

void dos::int21() {
    cpu &cp = m_.cpu();
    call c;
    c.r = cp.regs();
    c.flags_at = linear(c.r.ss, uint16_t(c.r.sp() + 4));
    // A call that waits comes back to its trap after every interrupt, with
    // the same frame: it is still the one call, counted once in InDOS.  A
    // handler may call DOS meanwhile (a nested call counts too).
    const uint32_t frame = linear(c.r.ss, c.r.sp());
    const bool resumed = !waiting_frames_.empty() && waiting_frames_.back() == frame;
    if (resumed) waiting_frames_.pop_back();
    else if (reissued_frame_ == frame) {
        reissued_frame_.reset();  // the call that met a critical error, back in DOS
        c.critical_answer = critical_answer_;
        critical_answer_.reset();
        set_indos(uint8_t(indos() + 1));
    } else {
        m_.note("INT 21h AH=" + hex(c.r.ah(), 2));
        ++calls_by_function_[c.r.ah()];
        if (call_log_.size() < max_logged_calls) call_log_.push_back({m_.now(), c.r.ah(), c.r.al(), current_psp_});
        set_indos(uint8_t(indos() + 1));
    }
    dispatch(c);
    if (c.waiting) { waiting_frames_.push_back(frame); return; }
    if (!c.done) return;  // raising INT 23h, terminated or failed
    set_indos(uint8_t(indos() - 1));
    cp.set_regs(c.r);
}

void dos::set_indos(uint8_t v) { m_.cpu().write8(linear(data_segment, indos_offset), v); }

// ---------------------------------------------------------------- INT 24h

void dos::raise_critical_error(call &c, uint8_t ah, uint8_t drive, uint8_t error_code) {
    // A critical error inside the critical-error handler fails the call at once.
    if (critical_error_flag()) return fail_with(c, dos_error::fail_on_int24);
    cpu &cp = m_.cpu();
    // The handler's stack: the INT 24h frame, then the caller's registers as
    // they were at the INT 21h (AX on top, ES last), then the INT 21h frame.
    const registers &r = c.r;
    uint16_t sp = r.sp();
    for (uint16_t v : {r.es, r.ds, uint16_t(r.ebp), uint16_t(r.edi), uint16_t(r.esi), r.dx(), r.cx(), r.bx(), r.ax()}) {
        sp = uint16_t(sp - 2);
        cp.write16(linear(r.ss, sp), v);
    }
    critical_ = pending_critical_error{r, sp};
    registers h = r;
    h.esp = (h.esp & 0xFFFF0000u) | sp;
    h.set_ax(uint16_t(ah << 8 | drive));
    h.edi = (h.edi & 0xFFFF0000u) | error_code;
    h.ebp = (h.ebp & 0xFFFF0000u) | data_segment;
    h.esi = (h.esi & 0xFFFF0000u) | floppy_header_offset;
    h.cs = rom_segment;
    h.ip = m_.rom().critical_raise;
    cp.set_regs(h);
    // DOS is left while the handler runs: InDOS drops, the critical-error flag is up.
    set_indos(uint8_t(indos() - 1));
    set_critical_error_flag(1);
    c.done = false;
    m_.note("critical error: INT 24h AH=" + hex(ah, 2) + " DI=" + hex(error_code, 4));
}

void dos::after_critical_error() {
    cpu &cp = m_.cpu();
    const registers r = cp.regs();
    if (!critical_) { m_.fail("back from INT 24h with no critical error pending"); return; }
    if (r.sp() != critical_->handler_sp) {
        m_.fail("the INT 24h handler returned with SP=" + hex(r.sp(), 4) + "h, expected " + hex(critical_->handler_sp, 4) + "h");
        return;
    }
    const registers caller = critical_->caller;
    critical_.reset();
    set_critical_error_flag(0);
    const uint8_t answer = r.al();
    switch (answer) {
    case 0:  // ignore: the function goes on as if the read had worked
    case 3:  // fail the call
        critical_answer_ = answer;
        break;
    case 1:  // retry
        break;
    case 2:  // abort: the program ends
        terminate(0, exit_type::critical_error, 0);
        return;
    default:
        m_.fail("the INT 24h handler answered AL=" + hex(answer, 2) + "h (0 to 3 expected)");
        return;
    }
    // The call is issued again, with the registers the caller gave it.
    cp.set_regs(caller);
    cp.jump(rom_segment, m_.rom().dos);
    reissued_frame_ = linear(caller.ss, caller.sp());
}

void dos::dispatch(call &c) {
    switch (c.r.ah()) {
    case 0x01: case 0x02: case 0x06: case 0x07: case 0x08: case 0x09: case 0x0B: case 0x33:
    case 0x3E: case 0x3F: case 0x40: case 0x42: case 0x44:
        return console_call(c);
    case 0x3C: case 0x3D:
        return file_call(c);
    case 0x48: case 0x49: case 0x4A:
        return memory_call(c);
    case 0x00: case 0x31: case 0x4C: case 0x4D: case 0x50: case 0x51: case 0x62:
        return process_call(c);
    case 0x19: case 0x25: case 0x2A: case 0x2B: case 0x2C: case 0x30: case 0x34: case 0x35:
        return system_call(c);
    default:
        return unknown(c);
    }
}

}  // namespace bench
