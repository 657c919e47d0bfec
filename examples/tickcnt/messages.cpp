// TICKCNT's installer texts.  Only the installer prints them, so nothing
// resident reaches them: their memory goes back to DOS with the
// installer's.
#include "kit/transient/install/installer.h"

extern const installer_messages tickcnt_messages = {
    "TICKCNT is resident already (id %d, signature %s).\nPress q to unload it, any other key to keep it.\n",
    "Unloading\n",
    "Unloaded\n",
    "Not unloaded: TICKCNT stays resident as it was\n",
    "No free multiplex id: TICKCNT is not installed\n",
    "TICKCNT installed with id %d: INT 2Dh at %Fp, INT 1Ch at %Fp; before them %Fp, %Fp\n",
};
