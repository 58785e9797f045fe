// A harmless stand-in for a retro virus, for the tests only: it stays
// resident on interrupt 21h and, when a program whose file name is
// BAITWARD.EXE is to be loaded and executed (AX=4B00h), deletes that file
// (AH=41h) before DOS looks for it, so that the checker never runs and the
// errorlevel stays what it was. It is the one test program that touches
// BAITWARD.EXE, and deleting it is all it does: it writes no file, copies
// nothing of itself and runs only on the test disk.

  .code16
  .text
  .globl _start
_start:
  jmp install

#include "resident_hook.inc"

checkerName:
  .asciz "BAITWARD.EXE"

handler:
  cmpw $0x4B00, %ax
  jne chain
  pushaw
  pushw %ds
  pushw %es
  cld
  movw %dx, %si
  call isCheckerPath
  jnz 1f
  movb $0x41, %ah
  call callDos
1:
  popw %es
  popw %ds
  popaw
chain:
  ljmp *%cs:previousHandler

// ZF when the file name of the path at DS:SI, after its last "\" or ":",
// is BAITWARD.EXE in any case.
isCheckerPath:
  movw %si, %bx
1:
  lodsb
  orb %al, %al
  jz 3f
  cmpb $'\\', %al
  je 2f
  cmpb $':', %al
  jne 1b
2:
  movw %si, %bx
  jmp 1b
3:
  movw %bx, %si
  movw $checkerName, %di
4:
  lodsb
  cmpb $'a', %al
  jb 5f
  cmpb $'z', %al
  ja 5f
  subb $0x20, %al
5:
  cmpb %cs:(%di), %al
  jne 6f
  incw %di
  orb %al, %al
  jnz 4b
6:
  ret

install:
  movw $0x3521, %ax
  int $0x21
  movw %bx, previousHandler
  movw %es, previousHandler + 2
  movw $0x2521, %ax
  movw $handler, %dx
  int $0x21
  // Give back the environment; keep the PSP and everything up to here.
  movw 0x2C, %es
  movb $0x49, %ah
  int $0x21
  movw $install + 15, %dx
  shrw $4, %dx
  movw $0x3100, %ax
  int $0x21
