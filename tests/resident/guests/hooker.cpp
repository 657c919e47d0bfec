// HOOKER: a test guest that hooks vectors after a resident program and stays
// resident, to show how an unload treats the chain in front of it.
//
//   HOOKER HDR VV...    a genuine 17-byte hook header per vector; its handler
//                       passes every interrupt on through the header's prev
//   HOOKER ALIAS VV...  the same, but prev names the old handler's memory
//                       under another segment:offset (segment + 1, offset - 16)
//   HOOKER RAW VV...    no header: the vector points at a bare far jump
//   HOOKER UNSIGNED VV... a header in every byte but the signature, which is
//                       0000: its prev names the old handler all the same
//
// VV are vector numbers in hexadecimal, at most four.
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/transient/start/memory.h"
#include "kit/resident/hooks/res_hdr.h"
#include "kit/machine/vectors.h"
#include "cmdline.h"

KIT_MEMORY(0, 1024);

constexpr int max_hooks = 4;

extern "C" {
res_hdr headers[max_hooks];  // pass_on.S jumps through their prev fields
void pass_on_0();
void pass_on_1();
void pass_on_2();
void pass_on_3();
}

namespace {

void (*const pass_on[max_hooks])() = {pass_on_0, pass_on_1, pass_on_2, pass_on_3};

struct __attribute__((packed)) far_jump {
    uint8_t opcode;  // EA
    farptr target;
};

far_jump jumps[max_hooks];

farptr alias_of(farptr p) { return make_far((uint16_t)(far_seg(p) + 1), (uint16_t)(far_off(p) - 16)); }

}  // namespace

extern "C" int main() {
    cmdline args;
    const char *kind = args.word();
    bool raw = kind && same(kind, "RAW"), alias = kind && same(kind, "ALIAS");
    bool unsigned_header = kind && same(kind, "UNSIGNED");
    if (!kind || !(raw || alias || unsigned_header || same(kind, "HDR"))) {
        printf("usage: HOOKER HDR|ALIAS|RAW|UNSIGNED VV...\n");
        return 2;
    }
    int n = 0;
    farptr entry[max_hooks];
    uint8_t vector[max_hooks];
    for (const char *w; n < max_hooks && (w = args.word()); ++n) {
        int v = hex_byte(w);
        if (v < 0) {
            printf("bad vector %s\n", w);
            return 2;
        }
        vector[n] = (uint8_t)v;
        farptr old = read_vector(vector[n]);
        if (raw) {
            jumps[n] = {0xEA, old};
            entry[n] = far_of(&jumps[n]);
        } else {
            headers[n] = RES_HDR_INIT;
            headers[n].prev = (int32_t)(alias ? alias_of(old) : old);
            headers[n].far_addr = code_address(pass_on[n]);
            if (unsigned_header) headers[n].sign = 0;
            entry[n] = far_of(&headers[n]);
        }
    }
    cli();
    for (int k = 0; k < n; ++k) write_vector(vector[k], entry[k]);
    sti();
    for (int k = 0; k < n; ++k) printf("hooked %X at %Fp\n", vector[k], entry[k]);
    close_standard_handles();
    keep(0, (uint16_t)(((uintptr_t)__bss_end + 15) / 16));
}
