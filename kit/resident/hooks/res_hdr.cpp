#include "kit/resident/hooks/res_hdr.h"

bool starts_hook_header(farptr p) { return far_read<uint16_t>(far_add(p, res_hdr_sign_offset)) == res_hdr_signature; }
