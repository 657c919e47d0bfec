// A story of several programs on one bench PC, told as a list of steps:
// programs started (some stay resident, some find a resident copy and read
// a key), timer ticks, Ctrl-Breaks, INT 73h raised on IRQ 11, unload
// requests made straight through INT 2Dh.  After every step the story keeps
// a moment: the time, the speaker, the vector table, the MCB chain and what
// the step printed, so that a row's expectation can look back at any of
// them by the step's label.
//
// After every step the story itself checks:
// - a start that finds a resident copy ends with 2 when the copy refuses
//   the unload, with 0 otherwise;
// - wherever an unload is refused (or nobody claims the number), nothing
//   was written: every vector (but what an Armed brkwatch puts back), every
//   hook header of every resident copy and the MCB chain are as before, and
//   the memory guard saw no write;
// - the guard saw no stray write, and every hook link it saw written (the
//   `prev` of a genuine hook header in a live program: an unload that
//   splices itself out through a later program's header) still is one after
//   the step, by the guard's own rule;
// - no vector, and no link of the INT 08h, 1Bh and 2Dh chains reached
//   through hook headers, leads into memory that DOS has given back.
#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

#include "bench/hook_chain.h"
#include "break_bench.h"

namespace cross_program {

using bench::exit_type;
using bench::pc;
using bench::stop;
using test_support::cp866;
using test_support::far;

// --- the steps ---------------------------------------------------------------

enum class act {
    start,        // a program that stays resident
    run,          // a program that runs to its end by itself
    launch,       // a program that may stay resident or find a copy and read the key
    run_with_break,  // the same, with a Ctrl-Break n ms into the first tone it starts
    answer,       // a program that finds a resident copy: the key it reads
    begin,        // a foreground program, run until it waits for a key
    key,          // the key that the waiting foreground reads; run to its end
                  // (nothing if it has ended already)
    ticks,        // n timer ticks
    ctrl_break,   // Ctrl-Break 10 ms from now, then 30 ticks
    raise73,      // IRQ 11 (INT 73h) 1000 clocks from now, then n ticks
    ask_unload,   // INT 2Dh AH = n, AL = 02h through PROBE; the reply AL is kept
    begin_on_tone_end,  // `begin`, timed so that the foreground's first tick is the
                        // one on which the first tickhorn copy ends a tone
};

struct step {
    act what;
    std::string command;  // "tickhorn", "hooker HDR 2D 1B", ...
    std::string key;
    uint64_t n = 0;
    std::string label;
    step as(const std::string &l) const {
        step s = *this;
        s.label = l;
        return s;
    }
};

inline step start(const std::string &c) { return {act::start, c}; }
inline step run(const std::string &c) { return {act::run, c}; }
inline step launch(const std::string &c, const std::string &k) { return {act::launch, c, k}; }
inline step run_with_break(const std::string &c, uint64_t ms_into_tone) { return {act::run_with_break, c, "", ms_into_tone}; }
inline step answer(const std::string &c, const std::string &k) { return {act::answer, c, k}; }
inline step begin(const std::string &c) { return {act::begin, c}; }
inline step key(const std::string &k) { return {act::key, "", k}; }
inline step ticks(uint64_t n) { return {act::ticks, "", "", n}; }
inline step ctrl_break() { return {act::ctrl_break}; }
inline step raise73(uint64_t then_ticks) { return {act::raise73, "", "", then_ticks}; }
inline step ask_unload(uint8_t id) { return {act::ask_unload, "", "", id}; }
inline step begin_on_tone_end(const std::string &c) { return {act::begin_on_tone_end, c}; }

// "hooker HDR 2D" -> "HOOKER.COM HDR 2D"; the program's name is its first word.
inline std::string program_of(const std::string &command) { return command.substr(0, command.find(' ')); }
inline std::string file_of(const std::string &program) {
    std::string f;
    for (char c : program) f += char(std::toupper(static_cast<unsigned char>(c)));
    return f + ".COM";
}
inline std::string command_line(const std::string &command) {
    const size_t space = command.find(' ');
    return file_of(program_of(command)) + (space == std::string::npos ? "" : command.substr(space));
}

// The two hook headers of each program of the kit's own kind.
inline std::vector<std::string> headers_of(const std::string &program) {
    if (program == "tickhorn") return {"int2dh_hdr", "int08h_hdr"};
    if (program == "brkbell") return {"int2dh_hdr", "int1Bh_hdr"};
    if (program == "brkwatch") return {"int2dh_hdr", "int23h_hdr"};
    if (program == "idhold") return {"int2dh_hdr", "int61h_hdr"};
    return {};
}

// The installer's unload texts, English and (brkbell's) Russian.
inline bool says_unloading(const std::string &out) {
    return out.find("Unloading\r\n") != std::string::npos ||
           out.find(cp866("Выгружается...")) != std::string::npos;
}
inline bool says_success(const std::string &out) {
    return out.find("Successfully\r\n") != std::string::npos || out.find(cp866("Завершено")) != std::string::npos;
}

// What a step does, in words.
inline std::string describe(const step &s) {
    switch (s.what) {
    case act::start: return "start " + s.command;
    case act::run: return "run " + s.command;
    case act::launch: return "start " + s.command + " (key " + s.key + " if it asks)";
    case act::run_with_break: return "run " + s.command + ", Ctrl-Break in its tone";
    case act::answer: return "start " + s.command + ", key " + s.key;
    case act::begin: return "begin " + s.command;
    case act::begin_on_tone_end: return "begin " + s.command + " on tickhorn's tone end";
    case act::key: return "key " + s.key;
    case act::ticks: return "ticks " + std::to_string(s.n);
    case act::ctrl_break: return "Ctrl-Break";
    case act::raise73: return "INT 73h";
    case act::ask_unload: return "unload request for " + std::to_string(s.n);
    }
    return "?";
}

// --- what the story keeps ----------------------------------------------------

struct moment {
    std::string label;
    uint64_t clock = 0, tick = 0;
    size_t speaker_events = 0;
    bool sounding = false;
    uint16_t divisor = 0;
    std::array<uint32_t, 256> vectors{};
    std::string chain;
    std::string out;      // what the step's program printed (DOS's standard output)
    std::string shown;    // what the console showed meanwhile, the BIOS's output too
    int reply = -1;       // ask_unload: AL of the reply
    uint32_t bios_ticks = 0;
};

struct copy {
    uint16_t psp;
    bool gone = false;
};

using test_support::change;

class story {
public:
    story(pc &m, const std::vector<step> &steps) : m_(m) {
        moments_.push_back(take("boot"));
        for (size_t k = 0; k < steps.size(); ++k) {
            if (::testing::Test::HasFatalFailure() || broken_) return;
            run(steps, k);
        }
    }

    pc &machine() { return m_; }

    // The moment after the step labelled `label` ("boot": before the first).
    const moment &at(const std::string &label) const {
        for (const auto &mo : moments_)
            if (mo.label == label) return mo;
        ADD_FAILURE() << "no step labelled " << label;
        return moments_.front();
    }
    const moment &last() const { return moments_.back(); }

    // The k-th resident copy of a program (0: the first one installed).
    uint16_t psp(const std::string &program, size_t k = 0) const {
        auto it = copies_.find(program);
        if (it == copies_.end() || it->second.size() <= k) {
            ADD_FAILURE() << "no copy " << k << " of " << program;
            return 0;
        }
        return it->second[k].psp;
    }
    size_t copies(const std::string &program) const {
        auto it = copies_.find(program);
        return it == copies_.end() ? 0 : it->second.size();
    }
    bool gone(const std::string &program, size_t k = 0) const {
        auto it = copies_.find(program);
        return it != copies_.end() && it->second.size() > k && it->second[k].gone;
    }
    // Does DOS still keep memory for that copy?
    bool keeps_memory(const std::string &program, size_t k = 0) const {
        for (const auto &b : m_.dos().memory().chain())
            if (b.owner == psp(program, k)) return true;
        return false;
    }

    uint32_t symbol(const std::string &program, const std::string &name) {
        const std::string key = program + ":" + name;
        auto it = symbols_.find(key);
        if (it != symbols_.end()) return it->second;
        return symbols_[key] = test_support::symbol(file_of(program), name);
    }
    // A symbol of the k-th copy as a far address, and its words.
    uint32_t far_of(const std::string &program, const std::string &name, size_t k = 0) {
        return far(psp(program, k), symbol(program, name));
    }
    uint32_t linear_of(const std::string &program, const std::string &name, size_t k = 0) {
        return bench::linear(psp(program, k), uint16_t(symbol(program, name)));
    }
    uint16_t word(const std::string &program, const std::string &name, size_t k = 0) {
        return m_.cpu().read16(linear_of(program, name, k));
    }
    uint32_t dword(const std::string &program, const std::string &name, size_t k = 0) {
        return m_.cpu().read32(linear_of(program, name, k));
    }

    // The speaker's changes between two moments (on, retuned, off).
    std::vector<change> changes(const std::string &from, const std::string &to = "") const {
        const size_t a = at(from).speaker_events, b = to.empty() ? m_.speaker().size() : at(to).speaker_events;
        return test_support::changes_between(m_, a, b);
    }
    bool silent_between(const std::string &from, const std::string &to = "") const { return changes(from, to).empty(); }

    // Does a far address lead into memory that DOS has given back?
    bool freed(uint32_t p) const {
        const uint32_t paragraph = bench::linear(uint16_t(p >> 16), uint16_t(p)) >> 4;
        for (const auto &b : m_.dos().memory().chain())
            if (paragraph >= b.segment && paragraph < uint32_t(b.segment) + b.size) return b.owner == 0;
        return false;
    }

    // begin_on_tone_end: the ticks raised before the foreground's hook was in
    // place; its first tick is the next one.
    uint64_t hook_tick() const { return hook_tick_; }

private:
    moment take(const std::string &label) const {
        moment mo;
        mo.label = label;
        mo.clock = m_.clock();
        mo.tick = m_.ticks();
        mo.speaker_events = m_.speaker().size();
        mo.sounding = !m_.speaker().empty() && m_.speaker().back().on;
        mo.divisor = m_.speaker().empty() ? 0 : m_.speaker().back().divisor;
        for (int n = 0; n < 256; ++n) mo.vectors[n] = m_.vector(uint8_t(n));
        mo.chain = test_support::chain_text(m_);
        mo.bios_ticks = m_.cpu().read32(0x46C);
        return mo;
    }

    // The 17 bytes of every hook header of every copy still resident.
    std::string headers_now() {
        std::string s;
        for (auto &[program, list] : copies_)
            for (size_t k = 0; k < list.size(); ++k) {
                if (list[k].gone) continue;
                for (const auto &h : headers_of(program)) {
                    std::string bytes(17, '\0');
                    m_.cpu().read(linear_of(program, h, k), bytes.data(), bytes.size());
                    s += program + "#" + std::to_string(k) + " " + h + ": " + bytes + "\n";
                }
            }
        return s;
    }

    // Copies whose memory DOS has given back are gone.
    void note_unloads() {
        for (auto &[program, list] : copies_)
            for (size_t k = 0; k < list.size(); ++k)
                if (!list[k].gone && !keeps_memory(program, k)) list[k].gone = true;
    }

    // Runs a command to its end; returns the PSP it ran under.
    uint16_t run_command(const std::string &command, exit_type expected, const std::string &what) {
        const size_t before = m_.dos().exits().size();
        if (m_.run_program(command_line(command), 400) != stop::program_ended || m_.dos().exits().size() != before + 1) {
            ADD_FAILURE() << what << ": did not end (a prompt waiting for a key?); the story stops here";
            broken_ = true;
            return 0;
        }
        EXPECT_EQ(m_.dos().exits().back().type, expected) << what;
        return m_.dos().exits().back().psp;
    }

    // The moment a foreground's hook is in place: memregs's third print.
    bool run_to_hook(uint16_t psp) {
        const uint16_t print = uint16_t(symbol("memregs", "printf"));
        for (int k = 0; k < 3; ++k)
            if (m_.run_until_address(psp, print, 20) != stop::address) return false;
        return true;
    }

    void run(const std::vector<step> &steps, size_t index) {
        const step &s = steps[index];
        const std::string what = "step " + std::to_string(index) + " " + describe(s);
        SCOPED_TRACE(what);
        const size_t from = m_.transcript().size(), shown_from = m_.shown().size(), strays_from = m_.guard() ? m_.guard()->strays().size() : 0;
        const size_t links_from = m_.guard() ? m_.guard()->links_written().size() : 0;
        const size_t exits_before = m_.dos().exits().size();
        const std::string headers_before = headers_now();
        const moment before = take("");
        int reply = -1;
        switch (s.what) {
        case act::start: {
            const uint16_t p = run_command(s.command, exit_type::resident, what);
            copies_[program_of(s.command)].push_back({p});
            break;
        }
        case act::answer:
            m_.type({s.key});
            run_command(s.command, exit_type::normal, what);
            break;
        case act::run: run_command(s.command, exit_type::normal, what); break;
        case act::launch: {
            const size_t exits = m_.dos().exits().size();
            EXPECT_TRUE(m_.start(command_line(s.command))) << what;
            if (m_.run_until_exit(50) != stop::program_ended) {  // waiting at the prompt
                m_.type({s.key});
                EXPECT_EQ(m_.run_until_exit(50), stop::program_ended) << what;
            }
            if (m_.dos().exits().size() != exits + 1) {
                ADD_FAILURE() << what << ": did not end";
                broken_ = true;
            } else if (m_.dos().exits().back().type == exit_type::resident) {
                copies_[program_of(s.command)].push_back({m_.dos().exits().back().psp});
            }
            break;
        }
        case act::run_with_break: {
            EXPECT_TRUE(m_.start(command_line(s.command))) << what;
            const size_t events = m_.speaker().size();
            for (int k = 0; k < 100000 && !(m_.speaker().size() > events && m_.speaker().back().on); ++k)
                if (m_.run_instructions(200) != stop::limit) break;
            EXPECT_TRUE(m_.speaker().size() > events && m_.speaker().back().on) << what << ": no tone";
            m_.press_at(m_.clock() + s.n * (bench::pit_hz / 1000), "Ctrl-Break");
            EXPECT_EQ(m_.run_until_exit(100), stop::program_ended) << what;
            EXPECT_EQ(m_.dos().exits().back().type, exit_type::normal) << what;
            break;
        }
        case act::begin:
        case act::begin_on_tone_end: {
            if (s.what == act::begin_on_tone_end)  // from a tick's start, as on the twin
                EXPECT_EQ(m_.run_ticks(ticks_to_tone_end(steps, index)), stop::limit);
            EXPECT_TRUE(m_.start(command_line(s.command))) << what;
            foreground_ = m_.dos().current_psp();
            if (s.what == act::begin_on_tone_end) {
                EXPECT_TRUE(run_to_hook(foreground_)) << what;
                // The tone's last tick has passed: tickhorn's next step ends it,
                // and it is the foreground's first.
                EXPECT_EQ(word("tickhorn", "SoundState"), 1) << what;
                EXPECT_EQ(word("tickhorn", "FlagWait"), 0) << what;
                EXPECT_EQ(m_.cpu().read16(bench::linear(foreground_, uint16_t(symbol("memregs", "FlagWait")))), 0);
                hook_tick_ = m_.ticks();
            }
            copies_[program_of(s.command)].push_back({foreground_});
            EXPECT_EQ(m_.run_until_key_wait(20), stop::key_wait) << what;
            break;
        }
        case act::key: {
            if (m_.at_prompt()) break;  // the foreground has ended already (a break reached its key read)
            m_.type({s.key});
            EXPECT_EQ(m_.run_until_exit(20), stop::program_ended) << what;
            break;
        }
        case act::ticks: EXPECT_EQ(m_.run_ticks(s.n), stop::limit) << what; break;
        case act::ctrl_break:
            m_.press_at(m_.clock() + 10 * (bench::pit_hz / 1000), "Ctrl-Break");
            EXPECT_EQ(m_.run_ticks(30), stop::limit) << what;
            break;
        case act::raise73:
            m_.irq_at(m_.clock() + 1000, 11);
            EXPECT_EQ(m_.run_ticks(s.n), stop::limit) << what;
            break;
        case act::ask_unload: {
            char ax[8];
            std::snprintf(ax, sizeof ax, "%02X02", unsigned(s.n));
            EXPECT_TRUE(m_.start(std::string("PROBE.COM ") + ax)) << what;
            const uint16_t probe = m_.dos().current_psp();
            EXPECT_EQ(m_.run_until_address(probe, uint16_t(symbol("probe", "probe_after")), 20), stop::address) << what;
            reply = m_.regs().ax() & 0xFF;
            EXPECT_EQ(m_.run_until_exit(20), stop::program_ended) << what;
            break;
        }
        }
        note_unloads();
        moment after = take(s.label);
        after.out = m_.transcript().substr(from);
        after.shown = m_.shown().substr(shown_from);
        after.reply = reply;

        // A refused unload writes nothing.
        // (An unload request that nobody claims changes nothing either.)
        const bool refused = (s.what == act::answer && says_unloading(after.out) && !says_success(after.out)) ||
                             (s.what == act::ask_unload && reply != 0xFF);
        // A start that found a copy ends with 2 when the copy refused the
        // unload, with 0 when it went through or was not asked for.
        if ((s.what == act::answer || s.what == act::launch) && m_.dos().exits().size() > exits_before &&
            m_.dos().exits().back().type == exit_type::normal) {
            const bool unload_refused = says_unloading(after.out) && !says_success(after.out);
            EXPECT_EQ(m_.dos().exits().back().code, unload_refused ? 2 : 0) << what << ": the exit code";
        }
        if (refused) {
            for (int n = 0; n < 256; ++n)
                if (after.vectors[n] != before.vectors[n] && !armed_brkwatch_rewrite(uint8_t(n), after.vectors[n]))
                    ADD_FAILURE() << what << ": refused, yet INT " << std::hex << n << "h changed from "
                                  << test_support::far_text(before.vectors[n]) << " to "
                                  << test_support::far_text(after.vectors[n]);
            EXPECT_EQ(after.chain, before.chain) << what;
            EXPECT_EQ(headers_now(), headers_before) << what;
            if (m_.guard()) {
                for (size_t k = strays_from; k < m_.guard()->strays().size(); ++k)
                    ADD_FAILURE() << what << ": refused, yet wrote: " << m_.guard()->strays()[k].describe();
                for (size_t k = links_from; k < m_.guard()->links_written().size(); ++k)
                    ADD_FAILURE() << what << ": refused, yet wrote: " << m_.guard()->links_written()[k].describe_link();
            }
        }
        check_links(what);
        check_writes(strays_from, links_from, what);
        moments_.push_back(after);
    }

    // Does the chain of vector n, followed through hook headers, reach `target`?
    bool reaches(uint8_t n, uint32_t target) const {
        uint32_t p = m_.vector(n);
        for (int hops = 0; hops < 64; ++hops) {
            if (p == target) return true;
            const uint32_t at = bench::linear(uint16_t(p >> 16), uint16_t(p));
            if (m_.cpu().read16(at + 6) != 0x424B) return false;
            p = m_.cpu().read32(at + 2);
        }
        return false;
    }

    // An Armed brkwatch puts its two headers back into INT 2Dh and INT 1Bh on
    // every tick, whatever else happens meanwhile: one whose int8h the timer
    // chain reaches and that no break has disarmed yet.
    bool armed_brkwatch_rewrite(uint8_t n, uint32_t value) {
        if (n != 0x2D && n != 0x1B) return false;
        for (size_t k = 0; k < copies("brkwatch"); ++k)
            if (!gone("brkwatch", k) && value == far_of("brkwatch", n == 0x2D ? "int2dh_hdr" : "int23h_hdr", k) &&
                reaches(0x08, far_of("brkwatch", "int8h", k)) && word("brkwatch", "int8h_way", k) == symbol("brkwatch", "int8h_armed"))
                return true;
        return false;
    }

    // No vector, and no link that the chains of INT 08h, 1Bh and 2Dh reach
    // through hook headers, leads into memory that DOS has given back: the
    // next interrupt would run whatever comes to lie there.
    void check_links(const std::string &what) {
        for (int n = 0; n < 256; ++n)
            if (freed(m_.vector(uint8_t(n))))
                ADD_FAILURE() << what << ": INT " << std::hex << n << "h leads into memory DOS has given back: "
                              << test_support::far_text(m_.vector(uint8_t(n)));
        for (uint8_t v : {0x08, 0x1B, 0x2D}) {
            uint32_t p = m_.vector(v);
            for (int hops = 0; hops < 64; ++hops) {
                const uint32_t at = bench::linear(uint16_t(p >> 16), uint16_t(p));
                if (m_.cpu().read16(at + 6) != 0x424B) break;
                p = m_.cpu().read32(at + 2);
                if (freed(p))
                    ADD_FAILURE() << what << ": the INT " << std::hex << int(v) << "h chain leads into memory DOS has given back: "
                                  << test_support::far_text(p);
            }
        }
    }

    // How many ticks to wait, from a tick's start, before `begin` so that the
    // foreground's hook comes while tickhorn's tone has run out: found on a
    // twin machine that tells the story up to here and then begins at once.
    uint64_t ticks_to_tone_end(const std::vector<step> &steps, size_t index) {
        pc twin_pc(m_.config());
        std::vector<step> prefix(steps.begin(), steps.begin() + index);
        bool ok = true;
        uint64_t delay = 0;
        {
            story twin(twin_pc, prefix);
            ok = !::testing::Test::HasFailure();
            EXPECT_EQ(twin_pc.run_ticks(0), stop::limit);
            EXPECT_TRUE(twin_pc.start(command_line(steps[index].command)));
            twin.foreground_ = twin_pc.dos().current_psp();
            ok = ok && twin.run_to_hook(twin.foreground_);
            const uint16_t wait = twin.word("tickhorn", "FlagWait"), tone = twin.word("tickhorn", "SoundState");
            delay = tone ? wait : wait + 36;  // in a silence: its end, then the 36 ticks of the next tone
        }
        EXPECT_TRUE(ok) << "the twin told the story";
        return delay;
    }


    // The writes the guard saw outside a writer's own memory since the
    // step began: none a stray, and every hook link still the `prev` of a
    // genuine hook header in a live program now that the step is over.
    void check_writes(size_t strays_from, size_t links_from, const std::string &what) {
        if (!m_.guard()) return;
        for (size_t k = strays_from; k < m_.guard()->strays().size(); ++k)
            ADD_FAILURE() << what << ": a write through memory that is not a hook header: " << m_.guard()->strays()[k].describe();
        for (size_t k = links_from; k < m_.guard()->links_written().size(); ++k) {
            const auto &w = m_.guard()->links_written()[k];
            if (!bench::is_hook_link_write(m_.cpu(), m_.dos().memory().chain(), w.address, w.size))
                ADD_FAILURE() << what << ": a hook link into what is no longer a live hook header: " << w.describe_link();
        }
    }

    pc &m_;
    std::vector<moment> moments_;
    std::map<std::string, std::vector<copy>> copies_;
    std::map<std::string, uint32_t> symbols_;
    uint16_t foreground_ = 0;
    uint64_t hook_tick_ = 0;
    bool broken_ = false;
};

}  // namespace cross_program
