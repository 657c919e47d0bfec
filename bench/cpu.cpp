#include "bench/cpu.h"

#include <unicorn/unicorn.h>

#include <stdexcept>

namespace bench {

namespace {

void check(uc_err e, const char *what) {
    if (e != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(e));
}

}  // namespace

cpu::cpu(bool watch_writes) {
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc_), "uc_open");
    check(uc_mem_map(uc_, 0, memory_size, UC_PROT_ALL), "uc_mem_map");
    uc_hook h;
    // begin > end: the hooks cover every address.
    check(uc_hook_add(uc_, &h, UC_HOOK_CODE, (void *)code_hook, this, 1, 0), "code hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_INTR, (void *)interrupt_hook, this, 1, 0), "interrupt hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_INSN, (void *)in_hook, this, 1, 0, UC_X86_INS_IN), "in hook");
    check(uc_hook_add(uc_, &h, UC_HOOK_INSN, (void *)out_hook, this, 1, 0, UC_X86_INS_OUT), "out hook");
    if (watch_writes)
        check(uc_hook_add(uc_, &h, UC_HOOK_MEM_WRITE, (void *)write_hook, this, 1, 0), "write hook");
}

cpu::~cpu() { uc_close(uc_); }

uint8_t cpu::read8(uint32_t a) const { uint8_t v; read(a, &v, 1); return v; }
uint16_t cpu::read16(uint32_t a) const { uint8_t b[2]; read(a, b, 2); return uint16_t(b[0] | b[1] << 8); }
uint32_t cpu::read32(uint32_t a) const { return read16(a) | uint32_t(read16(a + 2)) << 16; }
void cpu::write8(uint32_t a, uint8_t v) { write(a, &v, 1); }
void cpu::write16(uint32_t a, uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; write(a, b, 2); }
void cpu::write32(uint32_t a, uint32_t v) { write16(a, uint16_t(v)); write16(a + 2, uint16_t(v >> 16)); }

void cpu::read(uint32_t a, void *dst, size_t n) const {
    if (a + n > memory_size) throw std::out_of_range("read beyond the end of memory");
    check(uc_mem_read(uc_, a, dst, n), "uc_mem_read");
}

void cpu::write(uint32_t a, const void *src, size_t n) {
    if (a + n > memory_size) throw std::out_of_range("write beyond the end of memory");
    check(uc_mem_write(uc_, a, src, n), "uc_mem_write");
}

void cpu::flush_code(uint32_t a, size_t n) {
    if (n == 0) return;  // Unicorn refuses an empty range
    check(uc_ctl_remove_cache(uc_, a, a + n), "uc_ctl_remove_cache");
}

uint16_t cpu::get16(int reg) const { uint16_t v = 0; check(uc_reg_read(uc_, reg, &v), "uc_reg_read"); return v; }
void cpu::set16(int reg, uint16_t v) { check(uc_reg_write(uc_, reg, &v), "uc_reg_write"); }
uint32_t cpu::get32(int reg) const { uint32_t v = 0; check(uc_reg_read(uc_, reg, &v), "uc_reg_read"); return v; }
void cpu::set32(int reg, uint32_t v) { check(uc_reg_write(uc_, reg, &v), "uc_reg_write"); }

uint16_t cpu::ip() const { return get16(UC_X86_REG_IP); }
void cpu::set_ip(uint16_t ip) { set16(UC_X86_REG_IP, ip); }
void cpu::jump(uint16_t cs, uint16_t ip) { set16(UC_X86_REG_CS, cs); set16(UC_X86_REG_IP, ip); }
uint32_t cpu::stack_address() const { return linear(get16(UC_X86_REG_SS), get16(UC_X86_REG_SP)); }

registers cpu::regs() const {
    registers r;
    r.eax = get32(UC_X86_REG_EAX); r.ebx = get32(UC_X86_REG_EBX);
    r.ecx = get32(UC_X86_REG_ECX); r.edx = get32(UC_X86_REG_EDX);
    r.esi = get32(UC_X86_REG_ESI); r.edi = get32(UC_X86_REG_EDI);
    r.ebp = get32(UC_X86_REG_EBP); r.esp = get32(UC_X86_REG_ESP);
    r.cs = get16(UC_X86_REG_CS); r.ds = get16(UC_X86_REG_DS);
    r.es = get16(UC_X86_REG_ES); r.ss = get16(UC_X86_REG_SS);
    r.fs = get16(UC_X86_REG_FS); r.gs = get16(UC_X86_REG_GS);
    r.ip = get16(UC_X86_REG_IP);
    r.eflags = get32(UC_X86_REG_EFLAGS);
    return r;
}

void cpu::set_regs(const registers &r) {
    set32(UC_X86_REG_EAX, r.eax); set32(UC_X86_REG_EBX, r.ebx);
    set32(UC_X86_REG_ECX, r.ecx); set32(UC_X86_REG_EDX, r.edx);
    set32(UC_X86_REG_ESI, r.esi); set32(UC_X86_REG_EDI, r.edi);
    set32(UC_X86_REG_EBP, r.ebp); set32(UC_X86_REG_ESP, r.esp);
    set16(UC_X86_REG_CS, r.cs); set16(UC_X86_REG_DS, r.ds);
    set16(UC_X86_REG_ES, r.es); set16(UC_X86_REG_SS, r.ss);
    set16(UC_X86_REG_FS, r.fs); set16(UC_X86_REG_GS, r.gs);
    set16(UC_X86_REG_IP, r.ip);
    set32(UC_X86_REG_EFLAGS, r.eflags);
}

void cpu::push16(uint16_t v) {
    const uint16_t sp = uint16_t(get16(UC_X86_REG_SP) - 2);
    set16(UC_X86_REG_SP, sp);
    write16(linear(get16(UC_X86_REG_SS), sp), v);
}

uint16_t cpu::pop16() {
    const uint16_t sp = get16(UC_X86_REG_SP);
    const uint16_t v = read16(linear(get16(UC_X86_REG_SS), sp));
    set16(UC_X86_REG_SP, uint16_t(sp + 2));
    return v;
}

void cpu::enter_interrupt(uint8_t n) {
    const uint32_t flags = get32(UC_X86_REG_EFLAGS);
    push16(uint16_t(flags));
    push16(get16(UC_X86_REG_CS));
    push16(get16(UC_X86_REG_IP));
    set32(UC_X86_REG_EFLAGS, flags & ~uint32_t(flag_interrupt | flag_trap));
    set16(UC_X86_REG_IP, read16(4u * n));
    set16(UC_X86_REG_CS, read16(4u * n + 2));
}

bool cpu::interrupt_shadow() const {
    uint8_t code[6] = {};
    if (uc_mem_read(uc_, last_pc_, code, sizeof code) != UC_ERR_OK) return false;
    size_t i = 0;
    while (i < 4 && (code[i] == 0x66 || code[i] == 0x67 || code[i] == 0x26 || code[i] == 0x2E ||
                     code[i] == 0x36 || code[i] == 0x3E || code[i] == 0x64 || code[i] == 0x65))
        ++i;  // operand, address and segment prefixes
    const uint8_t op = code[i];
    return op == 0xFB || op == 0x17 || (op == 0x8E && ((code[i + 1] >> 3) & 7) == 2);
}

slice_end cpu::run(uint64_t budget, bool want_interrupt_window) {
    budget_end_ = executed_ + budget;
    want_window_ = want_interrupt_window;
    stop_requested_ = window_open_ = stop_hit_ = soft_int_seen_ = false;
    slice_start_ = executed_;
    fault_.clear();
    const uint64_t begin = linear(get16(UC_X86_REG_CS), get16(UC_X86_REG_IP));
    const uc_err e = uc_emu_start(uc_, begin, uint64_t(-1), 0, 0);
    if (e != UC_ERR_OK) {
        fault_ = uc_strerror(e);
        return slice_end::fault;
    }
    if (stop_requested_ || window_open_ || stop_hit_) {
        // After a stop from the code hook, IP sometimes reads back as the
        // linear address (when the stop falls on the first instruction of a
        // translated block); the hook's own address is always right.
        set16(UC_X86_REG_IP, uint16_t(stopped_at_ - linear(get16(UC_X86_REG_CS), 0)));
    }
    if (soft_int_seen_) return slice_end::software_interrupt;
    if (window_open_) return slice_end::interrupt_window;
    if (stop_hit_) return slice_end::stop_address;
    if (stop_requested_) return slice_end::budget;
    return slice_end::halted;  // uc_emu_start ends by itself only on hlt
}

void cpu::code_hook(uc_struct *uc, uint64_t address, uint32_t, void *self) {
    cpu &c = *static_cast<cpu *>(self);
    const bool first = c.executed_ == c.slice_start_;
    if (c.executed_ >= c.budget_end_) {
        c.stop_requested_ = true;
    } else if (!first && int64_t(address) == c.stop_address_) {
        c.stop_hit_ = true;
    } else if (c.want_window_ && !first) {
        // An interrupt is taken between instructions once IF is set, except
        // in the shadow of STI or a load of SS.
        uint32_t flags = 0;
        uc_reg_read(uc, UC_X86_REG_EFLAGS, &flags);
        if ((flags & flag_interrupt) && !c.interrupt_shadow()) c.window_open_ = true;
    }
    if (c.stop_requested_ || c.stop_hit_ || c.window_open_) {
        c.stopped_at_ = uint32_t(address);
        uc_emu_stop(uc);
        return;
    }
    ++c.executed_;
    c.last_pc_ = uint32_t(address);
    if (!c.watched_.empty() && c.watched_.count(uint32_t(address)) && c.on_watched) c.on_watched(uint32_t(address));
}

void cpu::interrupt_hook(uc_struct *uc, uint32_t n, void *self) {
    cpu &c = *static_cast<cpu *>(self);
    c.soft_int_seen_ = true;
    c.soft_int_ = uint8_t(n);
    uc_emu_stop(uc);
}

uint32_t cpu::in_hook(uc_struct *, uint32_t port, int size, void *self) {
    cpu &c = *static_cast<cpu *>(self);
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v |= uint32_t(c.on_in(uint16_t(port + i))) << (8 * i);
    return v;
}

void cpu::out_hook(uc_struct *, uint32_t port, int size, uint32_t value, void *self) {
    cpu &c = *static_cast<cpu *>(self);
    for (int i = 0; i < size; ++i) c.on_out(uint16_t(port + i), uint8_t(value >> (8 * i)));
}

void cpu::write_hook(uc_struct *, int, uint64_t address, int size, int64_t, void *self) {
    cpu &c = *static_cast<cpu *>(self);
    if (c.on_write) c.on_write(uint32_t(address), size);
}

}  // namespace bench
