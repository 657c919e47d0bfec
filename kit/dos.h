// DOS and PC services: vectors, the PSP, process exit and staying resident,
// the date, memory figures and far strings.
#pragma once
#include <stdint.h>
#include "kit/farmem.h"

// Segment of this program's PSP, recorded by the start-up code.
extern "C" uint16_t _psp;

// INT n's vector through DOS (functions 35h and 25h).
farptr getvect(uint8_t n);
void setvect(uint8_t n, farptr handler);

// The far address of a function of this program (its code segment is CS).
template <class F> inline farptr code_address(F *fn) { return make_far(cs_value(), (uint16_t)(uintptr_t)fn); }

// Ends the program with the given status after flushing standard output and
// putting back the vectors the start-up changed (DOS function 4Ch).
[[noreturn]] void exit(int status);

// Terminate and stay resident with `paragraphs` kept from the PSP on (DOS
// function 31h), after flushing standard output and putting back INT 00h,
// 04h, 05h and 06h as they were at start-up.
[[noreturn]] void keep(uint8_t status, uint16_t paragraphs);

// DOS function 3Eh: closes a file handle; false when DOS refused.
bool dos_close(uint16_t handle);

// Flushes standard output and closes the five standard handles (DOS
// function 3Eh).  A program about to
// stay resident calls it: its handlers print through whatever program is
// current when they run, and a redirected output file held open by the
// resident copy would stay open for good, losing what is appended later.
void close_standard_handles();

// Puts back the vectors of INT 00h, 04h, 05h and 06h saved at start-up.
void restore_startup_vectors();

// The DOS date record, as DOS function 2Ah gives it.
struct date {
    int16_t da_year;
    int8_t da_day;
    int8_t da_mon;
};
static_assert(sizeof(date) == 4, "date record layout");
void getdate(date *d);

// Conventional memory in KB (INT 12h).
uint16_t biosmemory();

// Free near memory: stack pointer less the top of the near heap, less 544,
// floored at 0, rounded down to 16.
uint16_t coreleft();
// Free far memory: bytes from the end of this program's segment to the end of
// its memory block, less 16 when above 16, rounded down to 16.
uint32_t farcoreleft();

// Compares two far strings as unsigned bytes up to the terminator; 0 if equal.
int _fstrcmp(farptr a, farptr b);
