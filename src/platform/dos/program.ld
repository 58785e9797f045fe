/* A program of the 16-bit build as a flat image for offset 100h of its
   segment (after the PSP): a .COM file as it stands, or the input of the
   packer for an .EXE. After the image come .bss, the stack and the free
   store, all in the one 64 KB segment. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)
/* The deepest run measured, a capture through DEBUG, used 1.2 KB of stack. */
STACK_BYTES = 0x1000;
SECTIONS {
  .text 0x100 : AT(0) {
    KEEP(*(.startup))
    *(.text .text.*)
  }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  __stack_bottom = ALIGN(16);
  __stack_top = __stack_bottom + STACK_BYTES;
  __heap_start = __stack_top;
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.got .got.plt) }
}
/* Room for a working free store above the stack. */
ASSERT(__heap_start <= 0xC000, "the program leaves too little of its 64 KB segment to the free store")
