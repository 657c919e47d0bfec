// BRKSTEP: takes a Ctrl-Break apart, step by step.
//
//   BRKSTEP [HANDLER [STEPS [SECONDS]]]
//
// It hooks INT 1Bh, INT 09h and INT 23h with the recorders of
// brkstep_handler.S, announces itself and follows the BIOS tick count for
// SECONDS seconds (4 if not given) without calling DOS or taking keys, so
// that the breaks and keys typed meanwhile stay where the BIOS and DOS leave
// them.  HANDLER ('-' for none) says what the INT 1Bh recorder does between
// its two snapshots, in this order:
//   c  calls the handler that had INT 1Bh before
//   e  empties the key buffer (head := tail)
//   u  clears the break flag (0040:0071 bit 7)
//   s  waits 18 ticks with interrupts enabled
//   h  waits with interrupts disabled (45 x 65536 loops)
//   x  (INT 09h) drops every key itself: the BIOS never sees one
//   n  no recorder on INT 1Bh: the vector stays as it is, for a resident
//      break handler to answer the breaks
//   d  (printing only) each entry's line gives InDOS and the critical-error
//      flag as the recorder found them (the byte function 34h points at,
//      and the byte below it)
// Then it runs STEPS, one letter each, and notes after each what it
// returned, the INT 23h count, the break flag and the key buffer:
//   p  INT 16h 01h (is a key there?)       g  INT 16h 00h, when one is there
//   i  INT 16h 05h, CX = 2E03h (a Ctrl-C key into the buffer)
//   j  INT 16h 05h, CX = 0000h
//   1  DOS 01h (waits for a key)           r  DOS 07h (waits for a key)
//   e  DOS 08h (waits for a key)           k  DOS 06h, DL = FFh
//   s  DOS 0Bh                             C  DOS 0Ch, AL = 00h
//   2  DOS 02h, DL = "."                   6  DOS 06h, DL = "."
//   9  DOS 09h, "."                        w  DOS 40h, "." to handle 1
//   0  DOS 40h, no bytes, to handle 1      P  DOS 05h, DL = 00h (to PRN)
//   t  DOS 2Ch (its time not shown)        O  DOS 44h 07h, handle 1
//   I  DOS 44h 06h, handle 0              d  DOS 44h 00h, handle 1 (DX)
//   D  DOS 2Ah (its date not shown)        v  INT 29h, "."
//   B  INT 10h 0Eh, "." (page 0)
//   b  DOS 44h: handle 1 to binary mode    a  back to text mode
//   o  calls the handler that had INT 1Bh before, as an interrupt
//   f  sets the break flag
//   z  one second of BIOS ticks
//   A  DOS 0Ah, 8 bytes at most (count and first byte)
//   N  DOS 33h 01h, DL = 1 (BREAK ON)     F  DOS 33h 01h, DL = 0 (BREAK OFF)
//   y  DOS 30h                             M  DOS 48h, BX = FFFFh (fails)
//   G  DOS 35h, INT 1Bh                    S  DOS 25h, INT 1Bh as it is
//   Q  DOS 51h                             U  DOS 62h
//   4  DOS 34h                             K  DOS 19h
//   X  DOS 51h, then 50h with that PSP
//   c  DOS 3Ch, BRKSTEP.TMP (the handle kept for the four below)
//   W  DOS 40h, "." to that file           L  DOS 42h, to its start
//   R  DOS 3Fh, one byte from it           l  DOS 3Eh, closes it
//   (the values of y, M, G, S, Q, U, 4, K, X, c, L and l differ by DOS: not shown)
// At the end it puts INT 1Bh and INT 09h back, prints the records (INT 23h
// still the recorder's: a break DOS holds would otherwise end the program at
// the first line) and puts INT 23h back.  Nothing printed depends on the
// machine's speed or on how a key reaches the keyboard controller: no tick
// counts, no counts of scan codes.
#include "kit/resident/entry/chain.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/transient/io/print.h"
#include "kit/machine/regs.h"
#include "kit/machine/vectors.h"
#include "../resident/guests/cmdline.h"

KIT_MEMORY(0, 2048);

struct snapshot {
    uint8_t isr, irr, flag, irq1;
    uint16_t tick;
    uint8_t keys, pad;
    uint16_t words[4];
    uint8_t indos, critical;
};
struct entry_record {
    snapshot at_entry, after;
};
static_assert(sizeof(snapshot) == 18, "brkstep_handler.S snapshot_size");

extern "C" {
extern uint8_t brkstep_options, brkstep_entries, brkstep_irq1, brkstep_int23;
extern farptr brkstep_old1b, brkstep_old09, brkstep_indos;
extern entry_record brkstep_records[8];
void brkstep_int1b();
void brkstep_int09();
void brkstep_int23h();
}

namespace {

constexpr uint8_t kept_records = 8, kept_words = 4;

uint16_t bda_word(uint16_t off) { return far_read<uint16_t>(make_far(0x40, off)); }
uint8_t bda_byte(uint16_t off) { return far_read<uint8_t>(make_far(0x40, off)); }
uint16_t ticks() { return bda_word(0x6C); }

// The key buffer as the handler's snapshots keep it.
void buffer_now(snapshot &s) {
    s.keys = 0;
    for (uint16_t at = bda_word(0x1A); at != bda_word(0x1C) && s.keys < 16; ++s.keys) {
        if (s.keys < kept_words) s.words[s.keys] = bda_word(at);
        at = (uint16_t)(at + 2);
        if (at >= bda_word(0x82)) at = bda_word(0x80);
    }
}

void print_keys(const snapshot &s) {
    printf("keys %u", s.keys);
    for (unsigned i = 0; i < s.keys && i < kept_words; ++i) printf(" %.4X", s.words[i]);
}

struct step_record {
    char step;
    bool got;        // the call returned a key or a value
    uint16_t value;  // AX (INT 16h), AL or AX (DOS)
    uint8_t int23;
    snapshot buffer;
};
step_record steps[24];
uint8_t step_count;
uint16_t file_handle;

bool bios_peek(uint16_t &key) {
    regs r{};
    r.ah = 0x01;
    intcall_16(&r);
    if (r.flags & 0x40) return false;  // ZF: no key
    key = r.ax;
    return true;
}

void run_step(char s) {
    step_record &rec = steps[step_count++];
    rec.step = s;
    rec.got = true;
    regs r = regs_for_call();
    static const char dot = '.', dot_dollar[] = ".$";
    switch (s) {
    case 'p': rec.got = bios_peek(rec.value); break;
    case 'g':
        if ((rec.got = bios_peek(rec.value))) {
            r.ah = 0x00;
            intcall_16(&r);
            rec.value = r.ax;
        }
        break;
    case 'i':
    case 'j':
        r.ah = 0x05;
        r.cx = s == 'i' ? 0x2E03 : 0x0000;
        intcall_16(&r);
        rec.value = r.al;
        break;
    case '1': r.ah = 0x01; dos_call(r); rec.value = r.al; break;
    case 'r': r.ah = 0x07; dos_call(r); rec.value = r.al; break;
    case 'e': r.ah = 0x08; dos_call(r); rec.value = r.al; break;
    case 'k':
        r.ah = 0x06;
        r.dl = 0xFF;
        dos_call(r);
        rec.got = !(r.flags & 0x40);
        rec.value = r.al;
        break;
    case 's': r.ah = 0x0B; dos_call(r); rec.value = r.al; break;
    case 'C': r.ax = 0x0C00; dos_call(r); rec.value = r.al; break;
    case '2': r.ah = 0x02; r.dl = '.'; dos_call(r); rec.value = r.al; break;
    case '6': r.ah = 0x06; r.dl = '.'; dos_call(r); rec.value = r.al; break;
    case '9': r.ah = 0x09; r.dx = (uint16_t)(uintptr_t)dot_dollar; dos_call(r); rec.value = r.al; break;
    case 'w':
    case '0':
        r.ah = 0x40;
        r.bx = 1;
        r.cx = s == 'w' ? 1 : 0;
        r.dx = (uint16_t)(uintptr_t)&dot;
        dos_call(r);
        rec.value = r.ax;
        break;
    case 'P': r.ah = 0x05; r.dl = 0; dos_call(r); rec.value = r.al; break;
    case 't': r.ah = 0x2C; dos_call(r); rec.got = false; break;
    case 'D': r.ah = 0x2A; dos_call(r); rec.got = false; break;
    case 'O':
    case 'I':
        r.ax = s == 'O' ? 0x4407 : 0x4406;
        r.bx = s == 'O' ? 1 : 0;
        dos_call(r);
        rec.value = r.al;
        break;
    case 'd': r.ax = 0x4400; r.bx = 1; dos_call(r); rec.value = r.dx; break;
    case 'v': asm volatile("int $0x29" : : "a"((uint16_t)'.') : "bx", "cc", "memory"); rec.got = false; break;
    case 'B': r.ax = 0x0E00 | '.'; r.bx = 0; bios_video(r); rec.got = false; break;
    case 'b':
    case 'a':
        r.ax = 0x4400;
        r.bx = 1;
        dos_call(r);
        r.ax = 0x4401;
        r.dx = (uint16_t)((s == 'b' ? r.dx | 0x20 : r.dx & ~0x20) & 0xFF);
        dos_call(r);
        r.ax = 0x4400;
        dos_call(r);
        rec.value = r.dx;
        break;
    case 'o': call_handler(brkstep_old1b); rec.got = false; break;
    case 'f': far_write<uint8_t>(make_far(0x40, 0x71), (uint8_t)(bda_byte(0x71) | 0x80)); rec.got = false; break;
    case 'A': {
        static uint8_t line[10] = {8};
        r.ah = 0x0A;
        r.dx = (uint16_t)(uintptr_t)line;
        dos_call(r);
        rec.value = (uint16_t)(line[1] << 8 | line[2]);
        break;
    }
    case 'N':
    case 'F': r.ax = 0x3301; r.dl = s == 'N' ? 1 : 0; dos_call(r); rec.got = false; break;
    case 'y': r.ah = 0x30; dos_call(r); rec.got = false; break;
    case 'M': r.ah = 0x48; r.bx = 0xFFFF; dos_call(r); rec.got = false; break;
    case 'G': r.ax = 0x351B; dos_call(r); rec.got = false; break;
    case 'S': {
        const farptr now = read_vector(0x1B);
        r.ax = 0x251B;
        r.ds = (uint16_t)(now >> 16);
        r.dx = (uint16_t)now;
        dos_call(r);
        rec.got = false;
        break;
    }
    case 'Q':
    case 'U': r.ah = s == 'Q' ? 0x51 : 0x62; dos_call(r); rec.got = false; break;
    case 'X':
        r.ah = 0x51;
        dos_call(r);
        r.ah = 0x50;
        dos_call(r);
        rec.got = false;
        break;
    case '4':
    case 'K': r.ah = s == '4' ? 0x34 : 0x19; dos_call(r); rec.got = false; break;
    case 'c': {
        static const char name[] = "BRKSTEP.TMP";
        r.ah = 0x3C;
        r.cx = 0;
        r.dx = (uint16_t)(uintptr_t)name;
        dos_call(r);
        file_handle = r.ax;
        rec.got = false;
        break;
    }
    case 'W':
    case 'R': {
        static char byte = '.';
        r.ah = s == 'W' ? 0x40 : 0x3F;
        r.bx = file_handle;
        r.cx = 1;
        r.dx = (uint16_t)(uintptr_t)&byte;
        dos_call(r);
        rec.value = r.ax;
        break;
    }
    case 'L': r.ax = 0x4200; r.bx = file_handle; r.cx = r.dx = 0; dos_call(r); rec.got = false; break;
    case 'l': r.ah = 0x3E; r.bx = file_handle; dos_call(r); rec.got = false; break;
    case 'z': {
        const uint16_t from = ticks();
        while ((uint16_t)(ticks() - from) < 18) {}
        rec.got = false;
        break;
    }
    default: --step_count; return;
    }
    rec.int23 = brkstep_int23;
    rec.buffer.flag = bda_byte(0x71);
    buffer_now(rec.buffer);
}

uint8_t option_bit(char c) {
    switch (c) {
    case 'c': return 1;
    case 'e': return 2;
    case 'u': return 4;
    case 's': return 8;
    case 'h': return 16;
    case 'x': return 32;
    default: return 0;
    }
}

}  // namespace

extern "C" int main() {
    cmdline args;
    const char *handler = args.word(), *script = args.word(), *secs = args.word();
    bool record_breaks = true, dos_flags = false;
    for (const char *h = handler; h && *h; ++h) {
        brkstep_options |= option_bit(*h);
        if (*h == 'n') record_breaks = false;
        if (*h == 'd') dos_flags = true;
    }
    if (dos_flags) {
        regs r = regs_for_call();
        r.ah = 0x34;
        dos_call(r);
        brkstep_indos = make_far(r.es, r.bx);
    }
    unsigned seconds = secs ? 0 : 4;
    for (const char *d = secs; d && *d >= '0' && *d <= '9'; ++d) seconds = seconds * 10 + (unsigned)(*d - '0');

    const farptr old23 = read_vector(0x23);
    brkstep_old1b = read_vector(0x1B);
    brkstep_old09 = read_vector(0x09);
    const uint8_t flag_before = bda_byte(0x71);
    cli();
    if (record_breaks) write_vector(0x1B, code_address(brkstep_int1b));
    write_vector(0x09, code_address(brkstep_int09));
    write_vector(0x23, code_address(brkstep_int23h));
    sti();
    printf("BRKSTEP: waiting\n");
    const uint8_t int23_at_start = brkstep_int23;
    const uint16_t start = ticks();
    while ((uint16_t)(ticks() - start) < seconds * 18u) {}
    const uint8_t int23_at_wait_end = brkstep_int23;
    for (const char *s = script; s && *s && step_count < sizeof steps / sizeof steps[0]; ++s) run_step(*s);
    cli();
    if (record_breaks) write_vector(0x1B, brkstep_old1b);
    write_vector(0x09, brkstep_old09);
    sti();
    const uint8_t int23_at_steps_end = brkstep_int23;

    printf("\nBRKSTEP: flag before %.2X, INT 23h %u at the first line, %u at the end of the wait; "
           "INT 1Bh entries %u\n",
           flag_before, int23_at_start, int23_at_wait_end, brkstep_entries);
    for (unsigned i = 0; i < brkstep_entries && i < kept_records; ++i) {
        const snapshot &a = brkstep_records[i].at_entry, &b = brkstep_records[i].after;
        printf("entry %u: in service %.2X, requested %.2X, flag %.2X, ", i + 1, a.isr, a.irr, a.flag);
        if (dos_flags) printf("InDOS %.2X, critical %.2X, ", a.indos, a.critical);
        print_keys(a);
        printf(" | in service %.2X, requested %.2X, flag %.2X, ", b.isr, b.irr, b.flag);
        print_keys(b);
        printf(", ticks %s, keyboard interrupts %s\n", b.tick != a.tick ? "counted" : "none",
               b.irq1 != a.irq1 ? "taken" : "none");
    }
    for (unsigned i = 0; i < step_count; ++i) {
        const step_record &s = steps[i];
        printf("step %c: ", s.step);
        if (s.got) printf("%.4X", s.value);
        else printf("-");
        printf(", INT 23h %u, flag %.2X, ", s.int23, s.buffer.flag);
        print_keys(s.buffer);
        printf("\n");
    }
    printf("INT 23h %u after the steps, %u after printing\n", int23_at_steps_end, brkstep_int23);
    cli();
    write_vector(0x23, old23);
    sti();
    return 0;
}
