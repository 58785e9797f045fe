// LOWMEM.COM: for the tests only, does what a virus that hides at the top
// of conventional memory does to the BIOS: lowers the memory size word at
// 0040:0013, which interrupt 12h reports, by 1 KB.

  .code16
  .text
  .globl _start
_start:
  movw $0x40, %ax
  movw %ax, %es
  decw %es:0x13
  movw $0x4C00, %ax
  int $0x21
