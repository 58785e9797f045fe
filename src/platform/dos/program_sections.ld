/* The sections of a program of the 16-bit build: one segment, the image from
   offset 100h (after the PSP), then .bss, the stack and the free store. The
   including script sets IMAGE_FILE_OFFSET, where the image starts in the file. */

.text 0x100 : AT(IMAGE_FILE_OFFSET) {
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
