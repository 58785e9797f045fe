/* A program of the 16-bit build in two segments. The code segment is the
   PSP's own (CS = the PSP) with the code from offset 100h; the data segment
   starts at the first paragraph after the code and holds, from its offset 0,
   the constants, the data, .bss, the stack and the free store (DS = ES = SS).
   Code addresses (calls, jump tables, vtables) are offsets in CS, read from
   the data segment where they are tables. The flat image is the code and the
   data's initial bytes, as loaded at offset 100h: a .COM file as it stands,
   or the input of the packer for an .EXE. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)
/* The deepest run measured over every DOS test, a stack filled with a
   pattern and looked at when each program ended, used 2,138 bytes (the
   checker and BWSETUP); 3.25 KB leaves 1.2 KB of it to interrupt handlers
   that are not ours, a resident virus's among them. */
STACK_BYTES = 0xD00;
SECTIONS {
  .text 0x100 : AT(0) {
    KEEP(*(.startup))
    *(.text .text.*)
    /* Variables reached through CS by code that cannot count on DS: around
       EXEC and interrupt 25h, and in interrupt handlers. */
    *(.code_data .code_data.*)
    . = ALIGN(16);
  }
  __code_end = .;
  /* The data segment, in paragraphs from the PSP. */
  __data_paragraphs = __code_end >> 4;
  /* One output section, so that its bytes lie in the image exactly as in
     the segment. */
  .data 0 : AT(__code_end - 0x100) {
    /* Nothing at offset 0: an object there would have the address of a null
       pointer, and the library skips a copy from a null source. */
    LONG(0)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
  }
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
/* The addresses of the two segments overlap; what the image holds must not. */
ASSERT(LOADADDR(.data) >= LOADADDR(.text) + SIZEOF(.text), "the data overlaps the code in the image")
ASSERT(__code_end <= 0x10000, "the program's code does not fit its 64 KB segment")
/* Room in the data segment for a whole bait file and more in the free store. */
ASSERT(__heap_start <= 0x6000, "the program leaves too little of its data segment to the free store")
