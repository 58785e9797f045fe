/* A .COM program: the image is the file. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)
IMAGE_FILE_OFFSET = 0;
STACK_BYTES = 0x2000;
SECTIONS {
  INCLUDE program_sections.ld
}
ASSERT(__heap_start <= 0xF000, "the program does not fit its 64 KB segment")
