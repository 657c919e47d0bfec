#include "kit/resident/break/date_tone.h"

const char date_format[] = "%.2d.%.2d.%.4d\n";
