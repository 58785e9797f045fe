// A bait program that measures the memory left to it: the paragraphs DOS
// gave it (PSP offset 02h less its own segment), and, once it has given back
// all but 512 bytes, the largest block DOS still has free (interrupt 21h,
// AH=48h, BX=FFFFh). Writes the two 16-bit words to C:\FREEMEM.BIN and
// ends with exit code 66, as the package's bait programs do.

  .code16
  .text
  .globl _start
_start:
  movw 0x02, %ax
  movw %cs, %bx
  subw %bx, %ax
  movw %ax, given
  movb $0x4A, %ah
  movw $0x20, %bx
  int $0x21
  movb $0x48, %ah
  movw $0xFFFF, %bx
  int $0x21
  movw %bx, largest
  movw $0x3C00, %ax
  xorw %cx, %cx
  movw $fileName, %dx
  int $0x21
  jc 9f
  movw %ax, %bx
  movb $0x40, %ah
  movw $4, %cx
  movw $given, %dx
  int $0x21
  movb $0x3E, %ah
  int $0x21
9:
  movw $0x4C42, %ax
  int $0x21
given:
  .word 0
largest:
  .word 0
fileName:
  .asciz "C:\\FREEMEM.BIN"
