// TICKS.COM: appends the BIOS tick count (0040:006Ch, 18.2 a second) as a
// 32-bit word to C:\OUT\TICKS.BIN, so that a script can time what runs
// between two stamps.

  .code16
  .text
  .globl _start
_start:
  pushw %ds
  pushw $0x40
  popw %ds
  movl 0x6C, %eax
  popw %ds
  movl %eax, ticks
  movw $0x3D01, %ax
  movw $fileName, %dx
  int $0x21
  jnc 1f
  movw $0x3C00, %ax
  xorw %cx, %cx
  int $0x21
  jc 9f
1:
  movw %ax, %bx
  movw $0x4202, %ax
  xorw %cx, %cx
  xorw %dx, %dx
  int $0x21
  movb $0x40, %ah
  movw $4, %cx
  movw $ticks, %dx
  int $0x21
  movb $0x3E, %ah
  int $0x21
9:
  movw $0x4C00, %ax
  int $0x21
ticks:
  .long 0
fileName:
  .asciz "C:\\OUT\\TICKS.BIN"
