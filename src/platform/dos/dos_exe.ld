/* An .EXE program: a 32-byte MZ header without relocations whose CS and SS
   are the PSP (FFF0h paragraphs before the image), IP 100h, and whose
   minimum allocation makes up the 64 KB segment; the image follows. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)
IMAGE_FILE_OFFSET = 0x20;
STACK_BYTES = 0x2000;
SECTIONS {
  .mzheader 0 : AT(0) {
    SHORT(0x5A4D)
    SHORT(__file_bytes % 512)
    SHORT((__file_bytes + 511) / 512)
    SHORT(0)
    SHORT(IMAGE_FILE_OFFSET / 16)
    SHORT(0x1000 - 0x10 - (__image_bytes + 15) / 16)
    SHORT(0xFFFF)
    SHORT(0xFFF0)
    SHORT(__stack_top)
    SHORT(0)
    SHORT(0x100)
    SHORT(0xFFF0)
    SHORT(0x1C)
    SHORT(0)
    LONG(0)
  }
  INCLUDE program_sections.ld
}
__image_bytes = __image_end - 0x100;
__file_bytes = IMAGE_FILE_OFFSET + __image_bytes;
ASSERT(__heap_start <= 0xF000, "the program does not fit its 64 KB segment")
