#include "kit/transient/install/installer.h"
#include "kit/resident/hooks/live_vector.h"
#include "kit/transient/io/console.h"
#include "kit/machine/cpu.h"
#include "kit/transient/start/dos.h"
#include "kit/resident/hooks/multiplex.h"
#include "kit/resident/entry/private_stack.h"
#include "kit/machine/regs.h"
#include "kit/transient/io/stdout.h"
#include "kit/machine/vectors.h"

extern "C" {
farptr s;
extern char __resident_end[];  // toolchain/resident.ld.in
}

const installer_messages english_messages = {
    "ID %d is already used by %s\n[U]nload or terminate?\n",
    "Unloading\n",
    "Successfully\n",
    "Unloading failed, nothing changed\n",
    "No free ID. I don't know, what to do :'(\nTerminating\n",
    "Installed successfully with id %d, vector addr %Fp, %Fp; old vector addr=%Fp, %Fp\n",
};

namespace {

constexpr uint8_t last_id = 0xFF;

// Raises INT 2Dh with AH = id and AL = function and nothing else set.
regs multiplex_call(uint8_t id, uint8_t function) {
    regs r = regs_for_call();
    r.ah = id;
    r.al = function;
    intcall_2D(&r);
    return r;
}

// Returns the exit code.
int offer_unload(const resident_program &p) {
    printf(program_messages.prompt, myid, p.signature);
    if (getkey() != p.unload_key) return exit_answered;  // the exact key: its capital does not count
    printf(program_messages.unloading);
    stdout_flush();  // out before whatever the resident copy prints as it goes
    if (multiplex_call(myid, multiplex_remove).al != multiplex_yes) {
        printf(program_messages.refused);
        return exit_unload_refused;
    }
    printf(program_messages.success);
    return exit_answered;
}

// INT 23h while the installer goes resident: a Ctrl-C or Ctrl-Break that
// DOS meets in the report line or in keep must not end the program with its
// hooks live in memory given back.  An IRET lets DOS go on with the call it
// was in; DOS puts the old INT 23h back from the PSP when it keeps us.
extern "C" void installer_ignore_break();
asm(".pushsection .text.installer_ignore_break,\"ax\"\n"
    "installer_ignore_break: iretw\n"  // IRET spelt 16-bit: compiled code is .code16gcc
    ".popsection\n");

[[noreturn]] void install(const resident_program &p) {
    int2dh_hdr.far_addr = code_address(int2dh);
    int2dh_hdr.prev = (int32_t)read_vector(multiplex_vector);
    p.second_hdr->far_addr = code_address(p.second_entry);
    p.second_hdr->prev = (int32_t)read_vector(p.second_vector);
    if (p.third_hdr) {
        p.third_hdr->far_addr = code_address(p.third_entry);
        p.third_hdr->prev = (int32_t)read_vector(p.third_vector);
    }
    // The pop-up part's hooks, where it is linked, in the third's place.
    const uint8_t more_count = &more_hook_count && !p.third_hdr ? more_hook_count : 0;
    for (uint8_t k = 0; k < more_count; ++k) {
        const more_hook &h = more_hooks[k];
        h.hdr->far_addr = code_address(h.entry);
        h.hdr->prev = (int32_t)read_vector(h.vector);
    }
    if (p.timer != timer_hook::none) {
        *p.prev8 = read_vector(timer_vector);
        prev8_witness = witness_of(*p.prev8);
    }
    myaddr2d = far_of(&int2dh_hdr);
    *p.second_addr = far_of(p.second_hdr);
    if (program_on_install) program_on_install();
    // The private stack is memory of its own, so it is valid before the first
    // handler can run, while main's frames are still live.
    arm_private_stack();

    cli();
    write_vector(ctrl_c_vector, code_address(installer_ignore_break));
    write_vector(multiplex_vector, myaddr2d);
    write_vector(p.second_vector, *p.second_addr);
    if (p.third_hdr) write_vector(p.third_vector, far_of(p.third_hdr));
    for (uint8_t k = 0; k < more_count; ++k) write_vector(more_hooks[k].vector, far_of(more_hooks[k].hdr));
    if (p.timer == timer_hook::direct) write_vector(timer_vector, code_address(p.timer_entry));
    sti();

    printf(program_messages.report, myid, myaddr2d, *p.second_addr, (farptr)int2dh_hdr.prev,
           (farptr)p.second_hdr->prev);

    // Every paragraph from the PSP up to the one holding the last byte of
    // the resident part (__resident_end is the first byte past it: the
    // private stack's top, when the stack ends it): this installer, the near
    // heap and main's stack lie above it and go back to DOS.
    uint16_t paragraphs = (uint16_t)(ds_value() - _psp + ((uint16_t)(uintptr_t)__resident_end + 15) / 16);
    close_standard_handles();
    keep(0, paragraphs);
}

}  // namespace

int resident_main() {
    const resident_program &p = this_program;
    sign = far_of(p.signature);
    for (myid = 0;; ++myid) {
        regs r = multiplex_call(myid, multiplex_check);
        if (r.al != multiplex_yes) install(p);
        s = make_far(r.dx, r.di);
        if (_fstrcmp(s, sign) == 0) return offer_unload(p);
        if (myid == last_id) {
            printf(program_messages.no_free_id);
            return exit_no_free_id;
        }
    }
}

// The installer is the main of every resident program.  Weak, so that the
// programs that are not resident, which define a main of their own, link
// the kit unchanged.
extern "C" __attribute__((weak)) int main() { return resident_main(); }
