// SCREEN.COM name: writes the 80x25 text screen as it stands, the 4,000
// bytes of video memory at B800:0000 (character, attribute), then the
// cursor's row and column on page 0 (interrupt 10h, AH=03h; from 0), to the
// file named in the command tail. Exit status 1 when it cannot be written.

  .code16
  .text
  .globl _start
_start:
  movw $0x81, %si
1:
  lodsb
  cmpb $' ', %al
  je 1b
  decw %si
  movw %si, %dx
2:
  lodsb
  cmpb $' ', %al
  jbe 3f
  jmp 2b
3:
  movb $0, -1(%si)
  movw $0x3C00, %ax
  xorw %cx, %cx
  int $0x21
  jc 9f
  movw %ax, %bx
  pushw %ds
  movw $0xB800, %ax
  movw %ax, %ds
  xorw %dx, %dx
  movw $4000, %cx
  movb $0x40, %ah
  int $0x21
  popw %ds
  jc 9f
  pushw %bx
  movb $0x03, %ah
  xorb %bh, %bh
  int $0x10
  popw %bx
  movb %dh, cursor
  movb %dl, cursor + 1
  movb $0x40, %ah
  movw $2, %cx
  movw $cursor, %dx
  int $0x21
  jc 9f
  movb $0x3E, %ah
  int $0x21
  movw $0x4C00, %ax
  int $0x21
9:
  movw $0x4C01, %ax
  int $0x21
cursor:
  .word 0
