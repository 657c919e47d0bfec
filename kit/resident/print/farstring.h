// Strings anywhere in memory.  Safe to run from a resident handler.
#pragma once
#include "kit/machine/farptr.h"

// Compares two far strings as unsigned bytes up to the terminator; 0 if equal.
int _fstrcmp(farptr a, farptr b);
