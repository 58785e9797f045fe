// KEYLATER.COM ticks keys: stays resident on the timer tick (interrupt 1Ch)
// and, the given number of ticks later, puts the keys into the BIOS keyboard
// buffer as if they were typed then ("^" stands for Enter). For answering a
// wait that first throws away the keys typed ahead.

  .code16
  .text
  .globl _start
_start:
  jmp install

previousHandler:
  .long 0
countdown:
  .word 0
keyCount:
  .word 0
keys:
  .fill 16, 2, 0

handler:
  cmpw $0, %cs:countdown
  je chain
  decw %cs:countdown
  jnz chain
  pushaw
  pushw %ds
  pushw $0x40
  popw %ds
  movw %cs:keyCount, %cx
  movw $keys, %si
1:
  jcxz 3f
  movw %cs:(%si), %ax
  addw $2, %si
  movw 0x1C, %bx
  movw %ax, (%bx)
  addw $2, %bx
  cmpw 0x82, %bx
  jb 2f
  movw 0x80, %bx
2:
  cmpw 0x1A, %bx
  je 3f
  movw %bx, 0x1C
  decw %cx
  jmp 1b
3:
  popw %ds
  popaw
chain:
  ljmp *%cs:previousHandler

install:
  // The tick count: decimal digits after the tail's leading blanks.
  movw $0x81, %si
  xorw %dx, %dx
4:
  lodsb
  cmpb $' ', %al
  je 4b
5:
  subb $'0', %al
  cmpb $9, %al
  ja 6f
  imulw $10, %dx, %dx
  xorb %ah, %ah
  addw %ax, %dx
  lodsb
  jmp 5b
6:
  movw %dx, countdown
  // The keys: every character after the blank that ends the count.
  movw $keys, %di
  xorw %cx, %cx
7:
  lodsb
  cmpb $0x0D, %al
  je 9f
  cmpw $16, %cx
  je 9f
  xorb %ah, %ah
  cmpb $'^', %al
  jne 8f
  movw $0x1C0D, %ax
8:
  movw %ax, (%di)
  addw $2, %di
  incw %cx
  jmp 7b
9:
  movw %cx, keyCount
  movw $0x351C, %ax
  int $0x21
  movw %bx, previousHandler
  movw %es, previousHandler + 2
  movw $0x251C, %ax
  movw $handler, %dx
  int $0x21
  movw 0x2C, %es
  movb $0x49, %ah
  int $0x21
  movw $install + 15, %dx
  shrw $4, %dx
  movw $0x3100, %ax
  int $0x21
