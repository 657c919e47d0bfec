#include "kit/resident/break/break_guard.h"

extern "C" {
farptr guard_old23, guard_old24;
}
