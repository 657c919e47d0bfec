#include "kit/resident/print/farstring.h"
#include "kit/machine/farmem.h"

int _fstrcmp(farptr a, farptr b) {
    for (uint16_t i = 0;; ++i) {
        uint8_t ca = far_read<uint8_t>(far_add(a, i));
        uint8_t cb = far_read<uint8_t>(far_add(b, i));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (cb == 0) return 0;
    }
}
