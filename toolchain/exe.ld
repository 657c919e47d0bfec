/* Tiny-model MZ .EXE: a 32-byte MZ header in front of exactly the .COM image.
 *
 * DOS loads the load module at PSP + 10h paragraphs.  With CS = SS = FFF0h
 * relative to the load module, both end up equal to the PSP segment (the
 * addition wraps at 64 KiB paragraphs), so the image runs at PSP:0100 just as
 * the .COM does and needs no relocations.  Min and max allocation ask for the
 * paragraphs of BSS, heap and stack beyond the load module, so DOS gives the
 * program exactly the block it needs.
 */
OUTPUT_FORMAT(elf32-i386)  /* flattened by objcopy -O binary */
ENTRY(_start)

__mz_header_size = 32;
__lma_shift = 0x100 - __mz_header_size;

SECTIONS
{
  .mzheader 0 : {
    SHORT(0x5A4D)                                    /* "MZ" */
    SHORT(__mz_file_size % 512)                      /* bytes in the last page */
    SHORT((__mz_file_size + 511) / 512)              /* 512-byte pages */
    SHORT(0)                                         /* relocation entries */
    SHORT(__mz_header_size / 16)                     /* header paragraphs */
    SHORT(__mz_extra_paras)                          /* minimum extra paragraphs */
    SHORT(__mz_extra_paras)                          /* maximum extra paragraphs */
    SHORT(0xFFF0)                                    /* SS, relative */
    SHORT(__stack_top)                               /* SP */
    SHORT(0)                                         /* checksum */
    SHORT(0x0100)                                    /* IP */
    SHORT(0xFFF0)                                    /* CS, relative */
    SHORT(0x001C)                                    /* relocation table offset */
    SHORT(0)                                         /* overlay number */
    . = __mz_header_size;
  }

  . = 0x100;
  INCLUDE segment.ld

  __mz_image_size = __image_end - 0x100;
  __mz_file_size = __mz_header_size + __mz_image_size;
  /* DOS gives 10h paragraphs of PSP plus the load module rounded up to whole
   * paragraphs, then the extra paragraphs asked for here. */
  __mz_extra_paras = __mem_paras - 0x10 - (__mz_image_size + 15) / 16;
  ASSERT(SIZEOF(.mzheader) == __mz_header_size, "MZ header is not 32 bytes")
}
