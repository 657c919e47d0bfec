// The processor and its 1 MiB of memory: Debian's Unicorn engine in 16-bit
// real mode, with exact instruction counting.
//
// Unicorn facts this file is built around (version 2.0.1):
//  - uc_emu_start takes a linear start address (CS * 16 + IP).
//  - A stop requested from the code hook takes effect before the hooked
//    instruction runs, so the hook counts an instruction only when it lets it
//    run.  After such a stop IP may read back linear, so it is set again from
//    the hooked address.
//  - `int n` does not go through the vector table: the interrupt hook is
//    called with IP past the instruction, and the real-mode entry is done here.
//  - `hlt` ends uc_emu_start cleanly with IP after it.
//  - Every hook is installed before the first run; code written by the host
//    needs its translations dropped (flush_code).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

struct uc_struct;

namespace bench {

// Real-mode address helpers.
constexpr uint32_t linear(uint16_t seg, uint16_t off) { return (uint32_t(seg) << 4) + off; }
constexpr uint32_t memory_size = 0x110000;  // 1 MiB and the 64 KiB above it that FFFF:xxxx reaches

// FLAGS bits used by the bench.
constexpr uint16_t flag_carry = 0x0001;
constexpr uint16_t flag_zero = 0x0040;
constexpr uint16_t flag_trap = 0x0100;
constexpr uint16_t flag_interrupt = 0x0200;

// The full register set, 32-bit general registers included.
struct registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0, esp = 0;
    uint16_t cs = 0, ds = 0, es = 0, ss = 0, fs = 0, gs = 0;
    uint16_t ip = 0;
    uint32_t eflags = 0x0002;

    uint16_t ax() const { return uint16_t(eax); }
    uint16_t bx() const { return uint16_t(ebx); }
    uint16_t cx() const { return uint16_t(ecx); }
    uint16_t dx() const { return uint16_t(edx); }
    uint8_t ah() const { return uint8_t(eax >> 8); }
    uint8_t al() const { return uint8_t(eax); }
    uint16_t sp() const { return uint16_t(esp); }

    // Setting the low half (or low byte) keeps the upper bits as they were.
    void set_ax(uint16_t v) { eax = (eax & 0xFFFF0000u) | v; }
    void set_bx(uint16_t v) { ebx = (ebx & 0xFFFF0000u) | v; }
    void set_cx(uint16_t v) { ecx = (ecx & 0xFFFF0000u) | v; }
    void set_dx(uint16_t v) { edx = (edx & 0xFFFF0000u) | v; }
    void set_al(uint8_t v) { eax = (eax & 0xFFFFFF00u) | v; }
    void set_dl(uint8_t v) { edx = (edx & 0xFFFFFF00u) | v; }
};

// Why a slice of execution ended.
enum class slice_end { budget, halted, software_interrupt, interrupt_window, stop_address, fault };

class cpu {
public:
    // With `watch_writes`, every guest store is reported to on_write (the hook
    // must exist before the first run, and it costs speed).
    explicit cpu(bool watch_writes);
    ~cpu();
    cpu(const cpu &) = delete;
    cpu &operator=(const cpu &) = delete;

    // Memory, by linear address.  These host accesses bypass the write guard.
    uint8_t read8(uint32_t a) const;
    uint16_t read16(uint32_t a) const;
    uint32_t read32(uint32_t a) const;
    void write8(uint32_t a, uint8_t v);
    void write16(uint32_t a, uint16_t v);
    void write32(uint32_t a, uint32_t v);
    void read(uint32_t a, void *dst, size_t n) const;
    void write(uint32_t a, const void *src, size_t n);
    // Drops translated code for a range the host wrote (code the guest runs).
    void flush_code(uint32_t a, size_t n);

    registers regs() const;
    void set_regs(const registers &r);
    // Single registers, by Unicorn register id, and the few used often.
    uint16_t ip() const;
    void jump(uint16_t cs, uint16_t ip);        // sets CS:IP
    void set_ip(uint16_t ip);
    uint32_t stack_address() const;             // linear SS:SP
    uint16_t get16(int reg) const;
    void set16(int reg, uint16_t v);
    uint32_t get32(int reg) const;
    void set32(int reg, uint32_t v);

    // Stack of the guest (SS:SP), 16-bit words.
    void push16(uint16_t v);
    uint16_t pop16();

    // Real-mode interrupt entry: pushes FLAGS, CS and IP, clears IF and TF and
    // jumps through slot n of the vector table.
    void enter_interrupt(uint8_t n);

    // Runs from CS:IP until `budget` more instructions ran, a `hlt`, an
    // `int n`, an instruction at `stop_at` (linear, if set), or, when
    // `want_interrupt_window`, the first instruction boundary with IF set.
    slice_end run(uint64_t budget, bool want_interrupt_window);
    uint64_t executed() const { return executed_; }
    // From inside a port hook: end the slice before the next instruction
    // (the time of the next event changed), or stop there once IF is set
    // (an interrupt became deliverable).
    void end_slice() { budget_end_ = executed_; }
    void watch_interrupt_window() { want_window_ = true; }
    uint8_t pending_interrupt() const { return soft_int_; }
    uint32_t last_instruction() const { return last_pc_; }  // linear address
    // True when the last instruction holds interrupts off for one more
    // instruction: STI, and MOV SS or POP SS (so that SS:SP change together).
    bool interrupt_shadow() const;
    std::string fault_text() const { return fault_; }
    void set_stop_address(int64_t linear_or_minus_one) { stop_address_ = linear_or_minus_one; }

    // Each time an instruction at a watched linear address is about to run,
    // on_watched hears of it.
    void watch_execution(uint32_t address) { watched_.insert(address); }
    std::function<void(uint32_t address)> on_watched;

    // Port I/O and memory writes are forwarded to these.
    std::function<uint8_t(uint16_t port)> on_in;
    std::function<void(uint16_t port, uint8_t value)> on_out;
    std::function<void(uint32_t address, int size)> on_write;

private:
    static void code_hook(uc_struct *, uint64_t address, uint32_t size, void *self);
    static void interrupt_hook(uc_struct *, uint32_t n, void *self);
    static uint32_t in_hook(uc_struct *, uint32_t port, int size, void *self);
    static void out_hook(uc_struct *, uint32_t port, int size, uint32_t value, void *self);
    static void write_hook(uc_struct *, int type, uint64_t address, int size, int64_t value, void *self);

    uc_struct *uc_ = nullptr;
    uint64_t executed_ = 0;
    uint64_t budget_end_ = 0;
    uint64_t slice_start_ = 0;
    bool want_window_ = false;
    bool stop_requested_ = false;
    bool window_open_ = false;
    bool stop_hit_ = false;
    bool soft_int_seen_ = false;
    uint8_t soft_int_ = 0;
    uint32_t last_pc_ = 0;
    uint32_t stopped_at_ = 0;  // linear address of the instruction a stop came before
    int64_t stop_address_ = -1;
    std::unordered_set<uint32_t> watched_;
    std::string fault_;
};

}  // namespace bench
