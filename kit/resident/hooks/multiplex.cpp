#include "kit/resident/hooks/multiplex.h"

extern "C" {
uint8_t myid;
farptr sign;
res_hdr int2dh_hdr = RES_HDR_INIT;
uint32_t myaddr2d;
}
