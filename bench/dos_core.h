// What every area of the bench's DOS shares: the layout of DOS's own data,
// the INT 21h call in progress with its results, InDOS and the
// critical-error flag, and critical errors (INT 24h raised for a call, which
// is issued again when the handler has answered).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/cpu.h"
#include "bench/dos_errors.h"
#include "bench/machine.h"

namespace bench {

// Memory map: DOS data at 0060h, the arena from 0100h to A000h (640 KB).
struct dos_layout {
    static constexpr uint16_t data_segment = 0x0060;
    static constexpr uint16_t indos_offset = 0x0001;
    static constexpr uint16_t critical_error_offset = 0x0000;  // the byte below InDOS, as from DOS 3.1
    static constexpr uint16_t floppy_header_offset = 0x0010;   // device header of the (empty) drive A:
    static constexpr uint16_t first_mcb = 0x0100;
    static constexpr uint16_t memory_top = 0xA000;
    // Owner of a block DOS holds for itself, until its program's PSP is known
    // (owner 0 would make it a free block).
    static constexpr uint16_t dos_owner = 0x0008;
};

// One INT 21h call in progress: the registers and the caller's frame.
struct dos_call {
    registers r;
    uint32_t frame;        // linear SS:SP of the caller's INT 21h frame
    uint32_t flags_at;     // linear address of the FLAGS image the IRET pops
    bool fresh = true;     // a new call (not one that waited or was issued again)
    bool done = true;      // false: the call must not return (it waits, raised INT 23h, ended the program)
    bool waiting = false;  // it waits for a key, back at its trap after each interrupt
    std::optional<uint8_t> critical_answer;  // issued again after INT 24h answered 0 (ignore) or 3 (fail)
};

class dos_core : public dos_layout {
public:
    explicit dos_core(machine &m) : m_(m) {}

    // The call at the INT 21h trap.  A call that waits comes back to its trap
    // after every interrupt, with the same frame: it is still the one call,
    // counted once in InDOS.  A handler may call DOS meanwhile (a nested
    // call counts too).
    dos_call begin();
    // The call has been handled: it returns, waits or went elsewhere.
    void end(dos_call &c);
    // A program ended: no call of it is in progress any more.
    void forget_calls();
    // The function of the innermost call that waits (for a key), if any.
    std::optional<uint8_t> waiting_function() const;

    // Results.
    void succeed(dos_call &c);
    void fail_with(dos_call &c, dos_error error);
    void refuse(dos_call &c);  // a function the bench does not provide: a failure of the run
    // A refusal of the run for this call, with the call named.
    void fail_run(dos_call &c, const std::string &why);
    std::string caller(const dos_call &c) const;
    // A transfer to or from the disk of drive C:, which needs the disk's
    // interrupt: while a higher one is in service and unacknowledged a PC
    // stands still there, and the run fails with that said.  False then.
    bool disk_transfer(dos_call &c);

    // The extended error of the last call that failed (function 59h), and
    // its setting from a parameter list (function 5D0Ah): AX the error, BH
    // its class, BL the action, CH the locus, ES:DI a pointer.
    struct extended_error {
        uint16_t ax = 0, bx = 0, cx = 0, di = 0, es = 0;
    };
    const extended_error &last_error() const { return last_error_; }
    void set_last_error(const extended_error &e) { last_error_ = e; }

    uint8_t indos() const;
    void set_indos(uint8_t v);
    uint8_t critical_error_flag() const;

    // INT 24h is raised for the call, which is issued again (retry, or with
    // the answer for the function to act on) when the handler returns.
    void raise_critical_error(dos_call &c, uint8_t ah, uint8_t drive, uint8_t error_code);
    // Back from INT 24h: true when the answer is to abort the program.
    bool after_critical_error();

private:
    void set_critical_error_flag(uint8_t v);

    machine &m_;
    struct pending_critical_error {
        registers caller;     // at the INT 21h, SS:SP on its frame
        uint16_t handler_sp;  // SP that the handler's IRET must come back with
    };
    std::optional<pending_critical_error> critical_;
    std::optional<uint8_t> critical_answer_;  // 0 ignore or 3 fail, for the call issued again
    std::optional<uint32_t> reissued_frame_;  // linear SS:SP of that call: when it traps again, it is no new call
    struct waiting_call {
        uint32_t frame;    // linear SS:SP of its INT 21h frame
        uint8_t function;  // AH
    };
    std::vector<waiting_call> waiting_;  // calls that wait, innermost last
    extended_error last_error_;
};

}  // namespace bench
