// FREEHOOK.COM: for the tests only, does what a virus that hides in a block
// it marks free does: keeps its PSP and code (KEEP paragraphs), takes a
// block of one paragraph and one more after it (so that the first never
// joins the free memory beyond), puts a far jump to DOS's interrupt 21h
// handler into the first, points interrupt 21h at it, writes owner 0 (free)
// into its header, and stays resident. The chain stays whole and ends where
// it did; only the vector shows the block. Ends with exit code 1, keeping
// nothing, when DOS refuses memory.

KEEP = 0x20

  .code16
  .text
  .globl _start
_start:
  movw $0x4A00, %ax
  movw $KEEP, %bx
  int $0x21
  jc 9f
  movb $0x48, %ah
  movw $1, %bx
  int $0x21
  jc 9f
  movw %ax, %dx
  movb $0x48, %ah
  movw $1, %bx
  int $0x21
  jc 9f
  movw $0x3521, %ax
  int $0x21
  movw %es, %cx
  movw %dx, %es
  movb $0xEA, %es:0
  movw %bx, %es:1
  movw %cx, %es:3
  pushw %ds
  movw %dx, %ds
  pushw %dx
  xorw %dx, %dx
  movw $0x2521, %ax
  int $0x21
  popw %dx
  popw %ds
  decw %dx
  movw %dx, %es
  movw $0, %es:1
  movw $0x3100, %ax
  movw $KEEP, %dx
  int $0x21
9:
  movw $0x4C01, %ax
  int $0x21
