// FAKEVER.COM major.minor: for the tests only, makes DOS look like another
// version. It stays resident on interrupt 21h and answers Get DOS version
// (AH=30h) with the version of its command tail in decimal (FAKEVER 3.20:
// AL = 3, AH = 20), BX and CX zero; every other call goes on to DOS.

  .code16
  .text
  .globl _start
_start:
  jmp install

previousHandler:
  .long 0
version:
  .word 0

handler:
  cmpb $0x30, %ah
  jne chain
  movw %cs:version, %ax
  xorw %bx, %bx
  xorw %cx, %cx
  iret
chain:
  ljmp *%cs:previousHandler

// The decimal number at SI, after any blanks, in AL; SI is left on the
// character after it.
number:
  xorw %ax, %ax
  movw $10, %cx
1:
  cmpb $' ', (%si)
  jne 2f
  incw %si
  jmp 1b
2:
  movb (%si), %bl
  subb $'0', %bl
  cmpb $9, %bl
  ja 3f
  mulb %cl
  addb %bl, %al
  incw %si
  jmp 2b
3:
  ret

install:
  movw $0x81, %si
  call number
  movb %al, version
  incw %si
  call number
  movb %al, version + 1
  movw $0x3521, %ax
  int $0x21
  movw %bx, previousHandler
  movw %es, previousHandler + 2
  movw $0x2521, %ax
  movw $handler, %dx
  int $0x21
  // Give back the environment; keep the PSP and the code up to the handler's
  // end.
  movw 0x2C, %es
  movb $0x49, %ah
  int $0x21
  movw $number + 15, %dx
  shrw $4, %dx
  movw $0x3100, %ax
  int $0x21
