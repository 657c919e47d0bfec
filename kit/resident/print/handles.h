// DOS file handles as they are: writing and closing, no buffer, no text
// translation.  Safe to run from a resident handler: the handle numbers are
// those of whatever process is current when the call is made.
#pragma once
#include <stdint.h>

// DOS function 40h: writes n bytes to a handle; returns the count DOS wrote.
uint16_t dos_write(uint16_t handle, const void *p, uint16_t n);

// DOS function 3Eh: closes a file handle; false when DOS refused.
bool dos_close(uint16_t handle);
