#include "dosbox-x/dosbox_x.h"

namespace dosbox_x {

// C: is copied back into its own folder: what the run left is there.
result run::go() const { return {launch(DOSBOX_X_RUN, drive_, {}, "emulator.log")}; }

}  // namespace dosbox_x
