// The multiplex service: how a resident copy answers INT 2Dh under its
// multiplex number, and how it is asked to unload itself.
#pragma once
#include <stdint.h>
#include "kit/machine/farmem.h"
#include "kit/resident/hooks/res_hdr.h"

extern "C" {
extern uint8_t myid;          // our multiplex number
extern farptr sign;           // far address of our signature string
extern res_hdr int2dh_hdr;    // the hook header in front of int2dh
extern uint32_t myaddr2d;     // far address of int2dh_hdr: what the INT 2Dh slot holds

// The handler body (kit/resident/hooks/multiplex.S); not callable from C++.
// Its function 02h takes both hooks of this_program out and runs its
// on_unload on the private stack, with interrupts disabled throughout, then
// gives the program's memory back to DOS.
void int2dh();
}

// The multiplex protocol's replies in AL and its two functions.
constexpr uint8_t multiplex_yes = 0xFF;     // installed / removed
constexpr uint8_t multiplex_failed = 0x01;  // could not be removed
constexpr uint8_t multiplex_check = 0x00;   // function: installation check
constexpr uint8_t multiplex_remove = 0x02;  // function: uninstall
