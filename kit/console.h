// The console: the text screen (kit/screen.h), formatted output
// (kit/print.h) and the keyboard (kit/keyboard.h), for programs that use the
// console as a whole.
#pragma once
#include "kit/keyboard.h"
#include "kit/print.h"
#include "kit/screen.h"
