// The console: the text screen (kit/resident/print/screen.h), formatted output
// (kit/transient/io/print.h) and the keyboard (kit/transient/io/keyboard.h), for programs that use the
// console as a whole.
#pragma once
#include "kit/transient/io/keyboard.h"
#include "kit/transient/io/print.h"
#include "kit/resident/print/screen.h"
