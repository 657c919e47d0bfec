// The line a program prints when it starts on a processor below the 80386
// (kit/transient/start/start.S), through DOS function 09h: so it ends with "\r\n$".
//
// The kit's own line is in English (cpu_refusal.cpp).  A program with
// messages of its own defines kit_cpu_refusal itself in one of its sources;
// the linker then leaves the kit's out, which is why cpu_refusal.cpp holds
// nothing else.  Defined with __attribute__((aligned(1))): the compiler
// would otherwise start a text this long on a 32-byte boundary.
#pragma once

extern "C" const char kit_cpu_refusal[];
