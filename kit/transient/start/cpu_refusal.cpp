// The kit's line for a processor below the 80386 (kit/transient/start/cpu_refusal.h).
#include "kit/transient/start/cpu_refusal.h"

extern "C" const char kit_cpu_refusal[] __attribute__((aligned(1))) = "This program needs an 80386 or later processor\r\n$";
