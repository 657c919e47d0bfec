/* The first of a resident program's two links: what its resident roots reach.
 *
 * Every input section goes into one output section, and --gc-sections keeps
 * only those that the roots (the entry symbol and the -u symbols: the
 * handlers whose addresses the installer puts into headers and vectors)
 * reach through their relocations, and what those reach in turn.  The link
 * map then names each kept section and its file, and
 * toolchain/resident_sections.cmake turns that into the list that the real
 * link places first (toolchain/resident.ld.in).  The output file itself is
 * of no use.
 *
 * Constructors run at start-up, before anything is resident: they are no
 * roots, and discarding them keeps ld from keeping them by their type. */
OUTPUT_FORMAT(elf32-i386)

SECTIONS
{
  . = 0x100;
  .reached : {
    *(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.* COMMON .private_stack)
  }
  /DISCARD/ : {
    *(.init_array .init_array.* .ctors .ctors.* .fini_array .fini_array.* .dtors .dtors.*)
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
  }
}
