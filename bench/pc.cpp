#include "bench/pc.h"

#include <algorithm>
#include <cstdio>

#include "bench/hex.h"
#include "bench/hook_chain.h"

namespace bench {

const char *to_string(stop s) {
    switch (s) {
    case stop::limit: return "limit";
    case stop::program_ended: return "program ended";
    case stop::key_wait: return "waiting for a key";
    case stop::address: return "address reached";
    case stop::failure: return "failure";
    }
    return "?";
}

namespace {

break_model breaks_of(const pc_config &config) {
    if (config.break_through_int1bh) return break_model::through_int1bh;
    return config.dosbox_x_break ? break_model::dosbox_x : break_model::kernel;
}

}  // namespace

pc::pc(const pc_config &config)
    : config_(config),
      cpi_(config.clocks_per_instruction ? config.clocks_per_instruction : 1),
      cpu_(config.guard),
      rom_(cpu_),
      pit_(irq_line(pic_, 0)),
      screen_(cpu_),
      calendar_(config.date),
      bios_(*this, calendar_, bios_options{config.eoi_before_break, config.rtc_fails, config.key_intercept}),
      dos_(*this, config.drive, calendar_, bios_.keys(), dos_options{breaks_of(config)}),
      shell_(*this, dos_) {
    bios_.on_ctrl_break = [this] { dos_.ctrl_break(); };
    cpu_.on_in = [this](uint16_t port) { return on_in(port); };
    cpu_.on_out = [this](uint16_t port, uint8_t v) { on_out(port, v); };
    if (config.trace) cpu_.on_watched = [this](uint32_t a) { trace_header(a); };
    if (config.guard) {
        guard_ = std::make_unique<write_guard>(*this, dos_);
        cpu_.on_write = [this](uint32_t a, int size) { guard_->on_write(a, size); };
        dos_.on_store = [this](uint32_t a, size_t size, uint16_t cs, uint16_t ip) { guard_->on_dos_store(a, size, cs, ip); };
    }
    // The BIOS programs channel 0 for the tick: mode 3, reload 65536.
    pit_.out(0x43, 0x36, 0);
    pit_.out(0x40, 0x00, 0);
    pit_.out(0x40, 0x00, 0);
    bios_.power_on(ticks_of_clock(config.time));
    dos_.boot();
    shell_.boot();
    vectors_.start(cpu_);
}

// ------------------------------------------------------------------- ports

uint64_t pc::now() const { return slice_clock_ + (cpu_.executed() - slice_instructions_) * cpi_; }

uint8_t pc::on_in(uint16_t port) {
    if (pic_.owns_port(port)) return pic_.in(port);
    if (pit_.owns_port(port)) return pit_.in(port, now());
    if (keyboard_.owns_port(port)) return keyboard_.in(port, now());
    return 0xFF;  // nothing on the bus
}

void pc::on_out(uint16_t port, uint8_t v) {
    if (pic_.owns_port(port)) {
        pic_.out(port, v);
    } else if (pit_.owns_port(port)) {
        // The slice was planned up to the next tick: a reload of channel 0 moves it.
        if (pit_.out(port, v, now())) cpu_.end_slice();
        while (speaker_sources_.size() < pit_.speaker().size()) speaker_sources_.push_back(owner_of_code(cpu_.last_instruction()));
    } else {
        return;  // other ports (DMA, serial, the CRT controller...) are not modelled
    }
    // An EOI, a new mask or a tick the timer raised before its write may let a request through.
    if (pic_.pending_vector() >= 0) cpu_.watch_interrupt_window();
}

// ---------------------------------------------------------------- input

bool pc::type(const std::vector<std::string> &keys) {
    for (const std::string &k : keys) {
        const auto codes = scan_codes_of(k);
        if (!codes) { fail("unknown key name \"" + k + "\""); return false; }
        typed_.emplace_back(*codes, k);
    }
    return true;
}

bool pc::press_at(uint64_t clock, const std::string &key) {
    const auto codes = scan_codes_of(key);
    if (!codes) { fail("unknown key name \"" + key + "\""); return false; }
    injections_.emplace(clock, injection{*codes, -1, nullptr, key});
    return true;
}

void pc::irq_at(uint64_t clock, int irq) { injections_.emplace(clock, injection{{}, irq, nullptr, ""}); }

void pc::call_at(uint64_t clock, std::function<void(const pc &)> look) {
    injections_.emplace(clock, injection{{}, -1, std::move(look), ""});
}

bool pc::type_next_key() {
    if (typed_.empty() || !keyboard_.idle()) return false;
    keyboard_.press(typed_.front().first, clock_);
    mark_key(typed_.front().second, clock_);
    typed_.pop_front();
    return true;
}

std::string pc::disk_held_off() const {
    constexpr int disk_irq = 14;
    return pic_.holding_off(disk_irq);
}

void pc::wait_here(bool for_key) {
    cpu_.set_ip(uint16_t(cpu_.ip() - 1));  // back onto the hlt
    halted_ = true;
    waiting_for_key_ = for_key && keyboard_.idle();
}

// ---------------------------------------------------------------- the session

std::string pc::owner_of_code(uint32_t address) const {
    const auto chain = dos_.memory().chain();
    const auto block = block_at(chain, address);
    if (block) return owner_name(chain, block->owner);
    return address < linear(dos::first_mcb, 0) ? "DOS" : "BIOS";
}

void pc::mark_key(const std::string &name, uint64_t clock) {
    if (name == "Ctrl-Break") marks_.push_back({session_mark::ctrl_break, clock, name});
    else marks_.push_back({session_mark::key, clock, "key " + name});
}

void pc::mark_unloads() {
    if (dos_.memory().generation() == memory_seen_) return;
    memory_seen_ = dos_.memory().generation();
    const auto chain = dos_.memory().chain();
    const auto &exits = dos_.exits();
    unload_told_.resize(exits.size());
    for (size_t k = 0; k < exits.size(); ++k) {
        if (exits[k].type != exit_type::resident || unload_told_[k]) continue;
        if (std::any_of(chain.begin(), chain.end(), [&](const mcb_info &b) { return b.owner == exits[k].psp; })) continue;
        unload_told_[k] = true;
        marks_.push_back({session_mark::unload, now(), exits[k].name + " unloaded"});
    }
}

std::vector<session_mark> pc::marks() const {
    std::vector<session_mark> all;
    for (const program_start &s : shell_.starts()) all.push_back({session_mark::start, s.clock, s.name + " starts"});
    all.insert(all.end(), marks_.begin(), marks_.end());
    for (const program_exit &e : dos_.exits())
        all.push_back({e.type == exit_type::resident ? session_mark::resident : session_mark::end, e.clock,
                       e.name + (e.type == exit_type::resident ? " stays resident"
                                 : e.type == exit_type::ctrl_c ? " ends (Ctrl-C)" : " ends")});
    // At the same clock a program's end comes before what follows it.
    const auto rank = [](const session_mark &k) { return k.what == session_mark::end || k.what == session_mark::resident ? 0 : 1; };
    std::stable_sort(all.begin(), all.end(), [&](const session_mark &a, const session_mark &b) {
        return a.clock != b.clock ? a.clock < b.clock : rank(a) < rank(b);
    });
    return all;
}

// ---------------------------------------------------------------- diagnostics

void pc::fail(const std::string &message) {
    failures_.push_back(message);
    note("FAIL " + message);
}

void pc::note(const std::string &event) { note_at(clock_, event); }

void pc::note_at(uint64_t clock, const std::string &event) {
    constexpr size_t max_trace = 1000000;  // a long run polling DOS would fill memory
    if (!config_.trace || trace_.size() > max_trace) return;
    trace_.push_back(trace_.size() == max_trace ? "trace full: later events are not kept"
                                               : std::to_string(clock) + " " + event);
}

// An interrupt that enters a resident program: straight into its code, or
// through hook headers, each of which is watched and noted when the
// processor reaches it (a handler that chains on reaches the next).
void pc::trace_entry(uint8_t n) {
    const std::vector<uint32_t> links = hook_chain(cpu_, vector(n));
    for (size_t k = 0; k + 1 < links.size(); ++k) {
        const uint32_t at = linear(uint16_t(links[k] >> 16), uint16_t(links[k]));
        if (watched_headers_.emplace(at, n).second) cpu_.watch_execution(at);
    }
    if (links.size() > 1) return;
    const auto chain = dos_.memory().chain();
    const auto block = block_at(chain, linear(uint16_t(links[0] >> 16), uint16_t(links[0])));
    if (block && block->owner != dos::dos_owner)
        note("INT " + hex(n, 2) + "h enters " + owner_name(chain, block->owner) + " at " + hex(links[0] >> 16, 4) + ":" +
             hex(links[0] & 0xFFFF, 4) + " (no hook header)");
}

void pc::trace_header(uint32_t address) {
    const registers r = cpu_.regs();
    if (!is_hook_header(cpu_, uint32_t(r.cs) << 16 | uint16_t(address - linear(r.cs, 0)))) return;
    const auto chain = dos_.memory().chain();
    const auto block = block_at(chain, address);
    note_at(now(), "INT " + hex(watched_headers_[address], 2) + "h enters " +
                       (block ? owner_name(chain, block->owner) : std::string("?")) + "'s hook header at " + hex(r.cs, 4) +
                       ":" + hex(uint16_t(address - linear(r.cs, 0)), 4));
}

// ---------------------------------------------------------------- running

void pc::fire_due_events() {
    vectors_.look(cpu_, dos_.current_psp());
    pit_.advance_to(clock_);
    while (!injections_.empty() && injections_.begin()->first <= clock_) {
        const injection in = injections_.begin()->second;
        injections_.erase(injections_.begin());
        if (in.look) in.look(*this);
        else if (in.irq >= 0) pic_.raise(in.irq);
        else {
            keyboard_.press(in.scan_codes, clock_);
            mark_key(in.key, clock_);
        }
    }
    if (keyboard_.deliver(clock_)) pic_.raise(1);
}

uint64_t pc::next_event() const {
    uint64_t next = pit_.next_irq();
    if (!injections_.empty()) next = std::min(next, injections_.begin()->first);
    return std::min(next, std::max(keyboard_.next_delivery(), clock_));
}

void pc::handle_trap(trap t) {
    switch (t) {
    case trap::timer_tick: bios_.timer_tick(); break;
    case trap::keyboard: bios_.keyboard_interrupt(); break;
    case trap::video: bios_.video_service(); break;
    case trap::memory_size: bios_.memory_size_service(); break;
    case trap::keyboard_service: bios_.keyboard_service(); break;
    case trap::time_of_day: bios_.time_of_day_service(); break;
    case trap::dos: dos_.int21(); break;
    case trap::terminate: dos_.int20(); break;
    case trap::dos_break: dos_.int1b(); break;
    case trap::divide_error: dos_.divide_error(); break;
    case trap::after_ctrl_c: dos_.after_ctrl_c(); break;
    case trap::after_critical_error: dos_.after_critical_error(); break;
    case trap::program_return: shell_.program_returned(); break;
    case trap::system_services: bios_.system_services(); break;
    case trap::disk: bios_.disk_service(); break;
    case trap::prompt: shell_.woken(); break;
    case trap::shell_break: shell_.int23h(); break;
    default: {
        // A vector nobody set: a PC's BIOS points those at a bare IRET.
        const unsigned n = unsigned(t) - unsigned(trap::unassigned_first);
        note("INT " + hex(n, 2) + "h through an unassigned vector");
        break;
    }
    }
}

stop pc::run(const goal &g) {
    const stop s = run_slices(g);
    vectors_.look(cpu_, dos_.current_psp());  // what the last slice wrote
    return s;
}

stop pc::run_slices(const goal &g) {
    // An interrupt entry lands on the handler's first instruction before a
    // slice runs it, which the slice's own address check never sees: true
    // when that is the goal.
    const auto enter_interrupt = [&](uint8_t vector) {
        cpu_.enter_interrupt(vector);
        if (config_.trace) trace_entry(vector);
        const registers r = cpu_.regs();
        return g.address >= 0 && linear(r.cs, r.ip) == uint32_t(g.address);
    };
    for (;;) {
        if (!failures_.empty()) return stop::failure;
        if (!shell_.go_on()) return stop::failure;
        fire_due_events();
        if (g.exit && shell_.take_end()) return stop::program_ended;
        if (cpu_.executed() >= g.max_instructions || clock_ >= g.deadline) return stop::limit;
        const registers r = cpu_.regs();

        // A hardware interrupt is taken between instructions when IF is set
        // and the last instruction was not STI or a load of SS.
        if ((r.eflags & flag_interrupt) && pic_.pending_vector() >= 0 && !cpu_.interrupt_shadow()) {
            if (halted_) { halted_ = false; waiting_for_key_ = false; }
            const uint8_t vector = pic_.acknowledge();
            if (vector != 0x08) note("IRQ -> INT " + hex(vector, 2) + "h at " + hex(r.cs, 4) + ":" + hex(r.ip, 4));
            if (enter_interrupt(vector)) return stop::address;
            continue;
        }
        if (halted_) {
            if (waiting_for_key_ && g.key_wait && keyboard_.idle() && typed_.empty()) return stop::key_wait;
            if (!(r.eflags & flag_interrupt)) {
                fail("the processor halted with interrupts disabled at " + hex(r.cs, 4) + ":" + hex(r.ip, 4));
                return stop::failure;
            }
            clock_ = std::min(next_event(), g.deadline);
            continue;
        }

        // Run to the next event, in whole instructions.
        const uint64_t until = std::min(next_event(), g.deadline);
        uint64_t budget = until > clock_ ? (until - clock_ + cpi_ - 1) / cpi_ : 1;
        if (g.max_instructions != UINT64_MAX) budget = std::min(budget, g.max_instructions - cpu_.executed());
        cpu_.set_stop_address(g.address);
        slice_clock_ = clock_;
        slice_instructions_ = cpu_.executed();
        // A request held off by IF or a shadow ends the slice as soon as it can be taken.
        const bool masked_request = pic_.pending_vector() >= 0;
        const slice_end end = cpu_.run(budget, masked_request);
        clock_ = now();
        switch (end) {
        case slice_end::stop_address:
            return stop::address;
        case slice_end::budget:
        case slice_end::interrupt_window:
            break;
        case slice_end::software_interrupt:
            if (enter_interrupt(cpu_.pending_interrupt())) return stop::address;
            break;
        case slice_end::halted: {
            trap t;
            if (rom_.trap_at(cpu_.last_instruction(), t)) {
                // A service that meets something it cannot do refuses it with
                // a message; an exception here is a fault of the bench itself.
                try {
                    handle_trap(t);
                    mark_unloads();
                } catch (const std::exception &e) {
                    fail(std::string("the bench failed in a service: ") + e.what());
                }
            }
            else halted_ = true;  // the program's own HLT: wait for an interrupt
            break;
        }
        case slice_end::fault: {
            const registers f = cpu_.regs();
            fail("processor fault (" + cpu_.fault_text() + ") at " + hex(f.cs, 4) + ":" + hex(f.ip, 4));
            return stop::failure;
        }
        }
    }
}

stop pc::run_instructions(uint64_t n) {
    goal g;
    g.max_instructions = cpu_.executed() + n;
    return run(g);
}

stop pc::run_ticks(uint64_t n) {
    // Up to just before the tick after the n-th: n ticks are raised and handled.
    goal g;
    g.deadline = pit_.tick_after(clock_, n < UINT64_MAX ? n + 1 : n) - 1;
    return run(g);
}

stop pc::run_until_exit(uint64_t max_ticks) {
    goal g;
    g.deadline = clock_ + max_ticks * clocks_per_tick;
    g.exit = true;
    return run(g);
}

stop pc::run_until_key_wait(uint64_t max_ticks) {
    goal g;
    g.deadline = clock_ + max_ticks * clocks_per_tick;
    g.key_wait = true;
    return run(g);
}

stop pc::run_until_address(uint16_t seg, uint16_t off, uint64_t max_ticks) {
    goal g;
    g.deadline = clock_ + max_ticks * clocks_per_tick;
    g.address = linear(seg, off);
    return run(g);
}

stop pc::run_program(const std::string &command_line, uint64_t max_ticks) {
    if (!start(command_line)) return stop::failure;
    return run_until_exit(max_ticks);
}

}  // namespace bench
