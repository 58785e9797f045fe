// INFECTOR.COM: a harmless stand-in for a resident file infector, for the
// tests only. It stays resident on interrupt 21h and, when a program whose
// file name starts with BAIT and a digit is loaded and executed (AX=4B00h), appends a
// 16-byte marker to that file before passing the call on. It copies nothing
// of itself and touches no other file.

  .code16
  .text
  .globl _start
_start:
  jmp install

previousHandler:
  .long 0
marker:
  .ascii "<TEST  INFECTED>"

handler:
  cmpw $0x4B00, %ax
  jne chain
  pushaw
  pushw %ds
  pushw %es
  // bx = the file name after the last "\" or ":" of the path at DS:DX.
  movw %dx, %si
  movw %dx, %bx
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
  movb (%bx), %al
  andb $0xDF, %al
  cmpb $'B', %al
  jne done
  movb 1(%bx), %al
  andb $0xDF, %al
  cmpb $'A', %al
  jne done
  movb 2(%bx), %al
  andb $0xDF, %al
  cmpb $'I', %al
  jne done
  movb 3(%bx), %al
  andb $0xDF, %al
  cmpb $'T', %al
  jne done
  // BAIT and a digit: never BAITWARD.EXE, which the shell also starts.
  movb 4(%bx), %al
  subb $'0', %al
  cmpb $9, %al
  ja done
  // Open write-only, go to the end, append the marker, close.
  movw $0x3D01, %ax
  int $0x21
  jc done
  movw %ax, %bx
  movw $0x4202, %ax
  xorw %cx, %cx
  xorw %dx, %dx
  int $0x21
  pushw %cs
  popw %ds
  movb $0x40, %ah
  movw $16, %cx
  movw $marker, %dx
  int $0x21
  movb $0x3E, %ah
  int $0x21
done:
  popw %es
  popw %ds
  popaw
chain:
  ljmp *%cs:previousHandler

install:
  movw $0x3521, %ax
  int $0x21
  movw %bx, previousHandler
  movw %es, previousHandler + 2
  movw $0x2521, %ax
  movw $handler, %dx
  int $0x21
  // Give back the environment; keep the PSP and the code up to here.
  movw 0x2C, %es
  movb $0x49, %ah
  int $0x21
  movw $install + 15, %dx
  shrw $4, %dx
  movw $0x3100, %ax
  int $0x21
