#include "bench/dos_core.h"

#include "bench/hex.h"
#include "bench/rom.h"

namespace bench {

uint8_t dos_core::indos() const { return m_.cpu().read8(linear(data_segment, indos_offset)); }
void dos_core::set_indos(uint8_t v) { m_.cpu().write8(linear(data_segment, indos_offset), v); }
uint8_t dos_core::critical_error_flag() const { return m_.cpu().read8(linear(data_segment, critical_error_offset)); }
void dos_core::set_critical_error_flag(uint8_t v) { m_.cpu().write8(linear(data_segment, critical_error_offset), v); }

dos_call dos_core::begin() {
    dos_call c;
    c.r = m_.cpu().regs();
    c.frame = linear(c.r.ss, c.r.sp());
    c.flags_at = linear(c.r.ss, uint16_t(c.r.sp() + 4));
    const uint32_t frame = c.frame;
    if (!waiting_.empty() && waiting_.back().frame == frame) {
        waiting_.pop_back();
        c.fresh = false;
        return c;
    }
    if (reissued_frame_ == frame) {
        reissued_frame_.reset();  // the call that met a critical error, back in DOS
        c.critical_answer = critical_answer_;
        critical_answer_.reset();
        c.fresh = false;
    }
    set_indos(uint8_t(indos() + 1));
    return c;
}

void dos_core::end(dos_call &c) {
    if (c.waiting) { waiting_.push_back({c.frame, c.r.ah()}); return; }
    if (!c.done) return;  // raising INT 23h, terminated or failed
    set_indos(uint8_t(indos() - 1));
    m_.cpu().set_regs(c.r);
}

void dos_core::forget_calls() {
    set_indos(0);
    set_critical_error_flag(0);
    critical_.reset();
    critical_answer_.reset();
    reissued_frame_.reset();
    waiting_.clear();
}

std::optional<uint8_t> dos_core::waiting_function() const {
    if (waiting_.empty()) return std::nullopt;
    return waiting_.back().function;
}

std::string dos_core::caller(const dos_call &c) const {
    const cpu &cp = m_.cpu();
    const uint16_t ip = cp.read16(linear(c.r.ss, c.r.sp()));
    const uint16_t cs = cp.read16(linear(c.r.ss, uint16_t(c.r.sp() + 2)));
    return "AH=" + hex(c.r.ah(), 2) + "h AL=" + hex(c.r.al(), 2) + "h, called from " + hex(cs, 4) + ":" + hex(ip, 4);
}

void dos_core::fail_run(dos_call &c, const std::string &why) {
    m_.fail(why + ": " + caller(c));
    c.done = false;
}

bool dos_core::disk_transfer(dos_call &c) {
    const std::string held = m_.disk_held_off();
    if (held.empty()) return true;
    fail_run(c, "a disk transfer while " + held + ": a real PC stands still here");
    return false;
}

void dos_core::refuse(dos_call &c) { fail_run(c, "INT 21h function not provided by the bench DOS"); }

void dos_core::succeed(dos_call &c) {
    cpu &cp = m_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) & ~flag_carry));
}

void dos_core::fail_with(dos_call &c, dos_error error) {
    cpu &cp = m_.cpu();
    cp.write16(c.flags_at, uint16_t(cp.read16(c.flags_at) | flag_carry));
    c.r.set_ax(uint8_t(error));
    // Class, suggested action and locus as DOS 5 gives them for these.
    uint8_t error_class = 0x07, action = 0x04, locus = 0x01;  // application error, abort, unknown
    switch (error) {
    case dos_error::file_not_found:
    case dos_error::path_not_found: error_class = 0x08, action = 0x03, locus = 0x02; break;  // not found, user, block device
    case dos_error::access_denied: error_class = 0x03, action = 0x03, locus = 0x02; break;
    case dos_error::fail_on_int24: error_class = 0x0D, action = 0x04, locus = 0x01; break;
    default: break;
    }
    last_error_ = {uint8_t(error), uint16_t(error_class << 8 | action), uint16_t(locus << 8), 0, 0};
}

void dos_core::raise_critical_error(dos_call &c, uint8_t ah, uint8_t drive, uint8_t error_code) {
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

bool dos_core::after_critical_error() {
    cpu &cp = m_.cpu();
    const registers r = cp.regs();
    if (!critical_) { m_.fail("back from INT 24h with no critical error pending"); return false; }
    if (r.sp() != critical_->handler_sp) {
        m_.fail("the INT 24h handler returned with SP=" + hex(r.sp(), 4) + "h, expected " + hex(critical_->handler_sp, 4) + "h");
        return false;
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
        return true;
    default:
        m_.fail("the INT 24h handler answered AL=" + hex(answer, 2) + "h (0 to 3 expected)");
        return false;
    }
    // The call is issued again, with the registers the caller gave it.
    cp.set_regs(caller);
    cp.jump(rom_segment, m_.rom().dos);
    reissued_frame_ = linear(caller.ss, caller.sp());
    return false;
}

}  // namespace bench
