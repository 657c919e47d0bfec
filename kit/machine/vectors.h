// The interrupt vector table at 0000:0000, read and written directly.
//
// Slot n holds the far address of the handler of INT n at 0000:(4 * n),
// offset word first.  A write is one 32-bit store, so that an interrupt taken
// on the next instruction sees either the old or the new address, never half
// of each.
#pragma once
#include "kit/machine/farmem.h"

// DOS's Ctrl-C vector: DOS raises INT 23h when it acts on a Ctrl-C or a
// Ctrl-Break, and takes it back from the PSP when a program ends.
constexpr uint8_t ctrl_c_vector = 0x23;
// The timer tick (IRQ 0), and the multiplex interrupt the resident
// programs answer under their multiplex numbers.
constexpr uint8_t timer_vector = 0x08;
constexpr uint8_t multiplex_vector = 0x2D;

constexpr farptr vector_slot(uint8_t n) { return 4u * n; }  // segment 0, offset 4n: below 400h

inline farptr read_vector(uint8_t n) { return far_read<uint32_t>(vector_slot(n)); }
inline void write_vector(uint8_t n, farptr handler) { far_write<uint32_t>(vector_slot(n), handler); }
