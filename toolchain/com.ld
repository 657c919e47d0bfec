/* .COM layout: one segment, CS = DS = ES = SS = PSP, image loaded at offset 100h.
 *
 * Memory of a running program, from its PSP upward (offsets in the one segment):
 *   0000  PSP (256 bytes, built by DOS)
 *   0100  .text .rodata .data        - the file image
 *         .bss                       - zeroed by the start-up code
 *         near heap (__heap_size)    - never zeroed
 *         stack (__stack_size)       - top at __stack_top
 * The start-up code shrinks the DOS memory block to __mem_paras paragraphs.
 * A program sets the two sizes with KIT_MEMORY() (kit/transient/start/memory.h).
 */
OUTPUT_FORMAT(elf32-i386)  /* flattened by objcopy -O binary */
ENTRY(_start)

__lma_shift = 0;

SECTIONS
{
  . = 0x100;
  INCLUDE segment.ld
}
