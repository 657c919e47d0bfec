/* The one segment of a program, shared by the .COM, the resident .COM and
 * the .EXE layout.  Included with the location counter at 100h (the PSP lies
 * below), or just past the resident part of a resident program.  The
 * including script sets __lma_shift: how far in front of its run-time offset
 * each byte of the image lies in the file. */

  .text : AT(ADDR(.text) - __lma_shift) {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : AT(ADDR(.rodata) - __lma_shift) {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : AT(ADDR(.data) - __lma_shift) {
    *(.data .data.*)
    . = ALIGN(2);
    __image_end = .;
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    *(.private_stack)
    . = ALIGN(16);
    __bss_end = .;
  }

  PROVIDE(__heap_size = 0);
  PROVIDE(__stack_size = 4096);
  __heap_start = __bss_end;
  __heap_end = __heap_start + __heap_size;
  /* The stack top stays below 64 KiB and 4-aligned: compiled code addresses the
   * stack through ESP, and an offset of 10000h or more faults in real mode. */
  __stack_top = ALIGN(__heap_end + __stack_size, 4);
  __mem_paras = (__stack_top + 15) / 16;

  ASSERT(__stack_top <= 0xFFFC, "program, heap and stack do not fit in one 64 KiB segment")
  ASSERT(_start == 0x100, "the entry point must be the first byte of the image")
  ASSERT(__stack_size >= 256, "stack smaller than 256 bytes")

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*) *(.dtors)
    *(.got .got.plt .plt .rel.* .dynamic .interp .dynsym .dynstr .hash .gnu.hash)
  }
