// HOTLOG's installer texts, and the line of a BIOS it cannot work with.
// Only the installer prints them: their memory goes back to DOS.
#include "kit/transient/install/installer.h"

extern const installer_messages hotlog_messages = {
    "HOTLOG is resident already (id %d, signature %s).\nPress u to unload it, any other key to keep it.\n",
    "Unloading\n",
    "Unloaded\n",
    "Not unloaded: HOTLOG stays resident as it was\n",
    "No free multiplex id: HOTLOG is not installed\n",
    "HOTLOG installed with id %d: INT 2Dh at %Fp, INT 15h at %Fp; before them %Fp, %Fp\n"
    "Ctrl-Alt-L writes the cursor's screen row to HOTLOG.TXT\n",
};

extern const char hotlog_no_intercept[] =
    "HOTLOG needs a BIOS whose keyboard interrupt calls INT 15h function 4Fh: not installed\n";
