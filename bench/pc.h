// The whole emulated PC: processor, timer, interrupt controllers, keyboard,
// screen, the bench's BIOS and DOS, and the run loop with its virtual time.
//
// Virtual time is counted in timer clocks (1193182 Hz).  Each instruction
// takes `clocks_per_instruction` of them; a halted processor lets time pass
// to the next event.  Nothing depends on the host's clock, so two runs of the
// same session give the same trace.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bios.h"
#include "bench/calendar.h"
#include "bench/cpu.h"
#include "bench/dos.h"
#include "bench/guard.h"
#include "bench/hook_chain.h"
#include "bench/keyboard.h"
#include "bench/machine.h"
#include "bench/pic.h"
#include "bench/pit.h"
#include "bench/rom.h"
#include "bench/shell.h"
#include "bench/video.h"

namespace bench {

struct pc_config {
    std::filesystem::path drive;          // host directory shown as drive C:
    uint64_t clocks_per_instruction = 4;  // about 300,000 instructions a second
    dos_date date{2024, 3, 15};
    dos_clock time{10, 0, 0};             // time of day at power-on
    bool guard = false;                   // report stray writes (costs speed)
    bool trace = false;                   // keep a trace of interrupts and DOS calls
    bool rtc_fails = false;               // the real-time clock does not answer (INT 1Ah 02h and 04h set CF)
    // The keyboard interrupt passes each scan code through INT 15h AH = 4Fh
    // first, as an AT BIOS does, and the configuration table says so; false
    // for a BIOS without that intercept.
    bool key_intercept = true;
    // A BIOS that sends the EOI first: its keyboard interrupt acknowledges
    // IRQ 1 before it raises INT 1Bh, so that keys and further breaks typed
    // while a break handler runs with interrupts enabled enter at once,
    // nested in it (bench/rom.cpp).
    bool eoi_before_break = false;
    // Ctrl-C and Ctrl-Break as DOSBox-X takes them: the BIOS tells DOS of a
    // Ctrl-Break itself, DOS holds it pending whatever the INT 1Bh chain
    // does and acts on it at the next console output, showing nothing, and
    // the BIOS's 0000h word reads as 03h.  By default, instead, as a real
    // DOS kernel on a PC BIOS: the break flag is DOS's pending break,
    // checked at the calls the kernel checks, "^C" shown
    // (bench/dos_console.cpp).
    bool dosbox_x_break = false;
    // A DOS that hears of a Ctrl-Break only through INT 1Bh: its own handler
    // at the end of the chain notes the break, which the next console read
    // gives as 03h and the next console call that checks acts on, with "^C"
    // shown; the BIOS's 0000h word is skipped.  Before dosbox_x_break.
    bool break_through_int1bh = false;
};

// Something that happened in a session, for the speaker picture's time axis.
struct session_mark {
    enum kind { key, ctrl_break, start, end, resident, unload } what;
    uint64_t clock;
    std::string text;  // "key u", "Ctrl-Break", "TICKHORN starts", "TICKHORN ends", ...
};

enum class stop {
    limit,           // the instruction or time limit was reached
    program_ended,   // a program ended (or went resident) and the shell is back at its prompt
    key_wait,        // a program waits for a key and none is queued
    address,         // execution reached the requested address
    failure,         // the bench met something it refuses: see failures()
};
const char *to_string(stop s);

class pc : public machine {
public:
    explicit pc(const pc_config &config);
    pc(const pc &) = delete;
    pc &operator=(const pc &) = delete;

    // --- Sessions: commands as typed at the DOS prompt -------------------
    // "NAME.COM", optionally with "< IN.TXT" and "> OUT.TXT" (or ">> OUT.TXT")
    // redirections, to the shell (bench/shell.h).  A name without extension
    // is looked for as .COM, .EXE and .BAT; a batch file's lines run one
    // after another, the next when the one before has ended, and the batch
    // has ended with its last.  Returns false (and records a failure) when
    // the program cannot start.
    bool start(const std::string &command_line) { return shell_.start(command_line); }
    bool at_prompt() const { return shell_.at_prompt(); }

    // --- Running ------------------------------------------------------------
    stop run_instructions(uint64_t n);
    stop run_ticks(uint64_t n);                     // until n more timer ticks were raised
    stop run_until_exit(uint64_t max_ticks);        // until the running program ends
    stop run_until_key_wait(uint64_t max_ticks);    // until a program waits with no key queued
    stop run_until_address(uint16_t seg, uint16_t off, uint64_t max_ticks);
    // start() and run_until_exit() in one.
    stop run_program(const std::string &command_line, uint64_t max_ticks);

    // --- Input ----------------------------------------------------------------
    // Keys typed one by one whenever a program waits for a key.
    bool type(const std::vector<std::string> &keys);
    // A key stroke, a Ctrl-Break or an IRQ at an exact virtual time (clock).
    bool press_at(uint64_t clock, const std::string &key);
    void irq_at(uint64_t clock, int irq);
    // A look at the machine at an exact virtual time (between instructions).
    void call_at(uint64_t clock, std::function<void(const pc &)> look);

    // --- Time -----------------------------------------------------------------
    uint64_t clock() const override { return clock_; }
    uint64_t now() const override;  // the clock, also from inside a running slice (port and write hooks)
    uint64_t instructions() const { return cpu_.executed(); }
    uint64_t ticks() const { return pit_.ticks_before(clock_); }
    static constexpr uint64_t clocks_per_tick = 65536;

    // --- State ----------------------------------------------------------------
    class cpu &cpu() override { return cpu_; }
    const class cpu &cpu() const override { return cpu_; }
    registers regs() const { return cpu_.regs(); }
    void set_regs(const registers &r) { cpu_.set_regs(r); }
    // vector(n) and set_vector(n, seg, off): the vector table (machine.h).
    const std::string &transcript() const { return dos_.transcript(); }
    std::string screen_text() const { return screen_.text(); }
    const std::string &shown() const { return screen_.shown(); }  // text_screen::shown
    const text_screen &screen() const { return screen_; }
    const std::vector<speaker_event> &speaker() const { return pit_.speaker(); }
    // For each speaker event, the program whose code made it (BIOS or DOS
    // for the bench's own, FREE for code in memory DOS has given back).
    const std::vector<std::string> &speaker_sources() const { return speaker_sources_; }
    // Keys, breaks, program starts, ends and unloads, in time order.
    std::vector<session_mark> marks() const;
    class dos &dos() { return dos_; }
    const class dos &dos() const { return dos_; }
    const class shell &shell() const { return shell_; }  // the command interpreter (bench/shell.h)
    const class pic &pic() const { return pic_; }
    const class pit &pit() const { return pit_; }
    // The vector table's changes as seen between slices (hook_chain.h).
    const vector_watch &vector_writes() const { return vectors_; }
    const write_guard *guard() const { return guard_.get(); }
    write_guard *guard() { return guard_.get(); }
    const std::vector<std::string> &failures() const { return failures_; }
    const std::vector<std::string> &trace() const { return trace_; }

    const class rom &rom() const override { return rom_; }
    const pc_config &config() const { return config_; }
    class bios &bios() { return bios_; }
    const class bios &bios() const { return bios_; }

    // --- For the BIOS, DOS and guard (machine.h) -------------------------------
    void fail(const std::string &message) override;
    void note(const std::string &event) override;  // into the trace, when tracing
    void wait_here(bool for_key) override;
    bool type_next_key() override;
    std::string disk_held_off() const override;
    text_screen &screen() override { return screen_; }

private:
    struct goal {
        uint64_t max_instructions = UINT64_MAX;  // absolute count
        uint64_t deadline = UINT64_MAX;          // absolute clock
        bool exit = false, key_wait = false;
        int64_t address = -1;
    };
    stop run(const goal &g);
    stop run_slices(const goal &g);
    // Tracing: an interrupt entered through vector n; a watched hook header reached.
    void trace_entry(uint8_t n);
    void trace_header(uint32_t address);
    void note_at(uint64_t clock, const std::string &event);
    std::string owner_of_code(uint32_t address) const;
    void mark_key(const std::string &name, uint64_t clock);
    void mark_unloads();  // resident programs whose memory DOS has taken back
    void fire_due_events();
    uint64_t next_event() const;
    void handle_trap(trap t);
    void on_out(uint16_t port, uint8_t v);
    uint8_t on_in(uint16_t port);

    struct injection {
        std::vector<uint8_t> scan_codes;  // a key stroke, or
        int irq = -1;                     // an interrupt request, or
        std::function<void(const pc &)> look;  // a look from the host
        std::string key;                  // the key's name
    };

    pc_config config_;
    uint64_t cpi_;
    class cpu cpu_;
    class rom rom_;
    class pic pic_;
    class pit pit_;
    class keyboard keyboard_;
    text_screen screen_;
    class calendar calendar_;
    class bios bios_;
    class dos dos_;
    class shell shell_;
    std::unique_ptr<write_guard> guard_;
    vector_watch vectors_;

    uint64_t clock_ = 0;
    uint64_t slice_clock_ = 0, slice_instructions_ = 0;
    bool halted_ = false;
    bool waiting_for_key_ = false;
    std::multimap<uint64_t, injection> injections_;
    std::deque<std::pair<std::vector<uint8_t>, std::string>> typed_;  // scan codes and name
    std::vector<std::string> failures_;
    std::vector<std::string> trace_;
    std::vector<std::string> speaker_sources_;
    std::vector<session_mark> marks_;  // keys and breaks, and unloads (DOS keeps the ends, the shell the starts)
    uint64_t memory_seen_ = UINT64_MAX;  // the memory's generation the unloads were looked for in
    std::vector<bool> unload_told_;      // by exit record: its unload is marked
    std::map<uint32_t, uint8_t> watched_headers_;  // linear address of a hook header: the vector it was seen on
};

}  // namespace bench
