// PATHFOLD.COM: for the tests only, lets DOSBox take the long paths that a
// DOS which resolves "." components itself would take. DOSBox refuses every
// path of 80 characters or more, in its file calls and in its command
// processor alike. This program stays resident on interrupt 21h and leaves
// out every ".\" that follows a "\":
// - in the path at DS:DX of change directory, create, open, delete,
//   attributes and find first (AH=3Bh, 3Ch, 3Dh, 41h, 43h, 4Eh), at DS:SI of
//   the extended open (AH=6Ch), and in both names of rename (AH=56h, DS:DX
//   and ES:DI), which DOS then gets from copies;
// - in the command tail of load and execute (AX=4B00h), which the child then
//   gets from a copy of the parameter block and the tail.
// A path without its zero byte within 255 bytes, and a tail without its
// carriage return within the 127 bytes of its field, go on as they are, so a
// tail that lost its return reaches the child so; every other call goes on
// unchanged.

  .code16
  .text
  .globl _start
_start:
  jmp install

previousHandler:
  .long 0
folded:
  .space 256
folded2:
  .space 256
block:
  .space 14
tail:
  .space 128

handler:
  cmpw $0x4B00, %ax
  je foldTail
  cmpb $0x56, %ah
  je foldRename
  cmpb $0x6C, %ah
  je foldExtended
  cmpb $0x43, %ah
  je foldPath
  cmpb $0x3B, %ah
  jb chain
  cmpb $0x3D, %ah
  jbe foldPath
  cmpb $0x41, %ah
  je foldPath
  cmpb $0x4E, %ah
  je foldPath
chain:
  ljmp *%cs:previousHandler

// Copies from DS:SI to ES:DI up to and with the byte BL, leaving out every
// ".\" after a "\"; carry set when CX bytes of DS:SI, left out or not, pass
// without BL.
fold:
  lodsb
  stosb
  cmpb %bl, %al
  je 3f
  cmpb $'\\', %al
  jne 2f
1:
  cmpw $2, %cx
  jbe 2f
  cmpw $0x5C2E, (%si)
  jne 2f
  addw $2, %si
  subw $2, %cx
  jmp 1b
2:
  loop fold
  stc
  ret
3:
  clc
  ret

foldPath:
  // Interrupts on, so that the flags DOS returns to the caller have them on.
  sti
  cld
  pushw %ds
  pushw %dx
  pushw %es
  pushw %si
  pushw %di
  pushw %cx
  pushw %bx
  pushw %ax
  movw %dx, %si
  pushw %cs
  popw %es
  movw $folded, %di
  movw $255, %cx
  xorb %bl, %bl
  call fold
  popw %ax
  popw %bx
  popw %cx
  popw %di
  popw %si
  popw %es
  jc 4f
  pushw %cs
  popw %ds
  movw $folded, %dx
  pushf
  lcall *%cs:previousHandler
  // DS and DX as the caller gave them; the flags as DOS left them.
  popw %dx
  popw %ds
  lret $2
4:
  popw %dx
  popw %ds
  jmp chain

foldRename:
  sti
  cld
  pushw %ds
  pushw %dx
  pushw %si
  pushw %cx
  pushw %bx
  pushw %ax
  pushw %es
  pushw %di
  // The old name at DS:DX, then the new one at the caller's ES:DI.
  movw %dx, %si
  pushw %cs
  popw %es
  movw $folded, %di
  movw $255, %cx
  xorb %bl, %bl
  call fold
  popw %si
  popw %ds
  pushw %ds
  pushw %si
  jc 7f
  movw $folded2, %di
  movw $255, %cx
  call fold
  jc 7f
  popw %di
  popw %es
  popw %ax
  popw %bx
  popw %cx
  popw %si
  pushw %es
  pushw %di
  pushw %cs
  popw %ds
  movw $folded, %dx
  pushw %cs
  popw %es
  movw $folded2, %di
  pushf
  lcall *%cs:previousHandler
  // DS:DX and ES:DI as the caller gave them; the flags as DOS left them.
  popw %di
  popw %es
  popw %dx
  popw %ds
  lret $2
7:
  popw %di
  popw %es
  popw %ax
  popw %bx
  popw %cx
  popw %si
  popw %dx
  popw %ds
  jmp chain

foldExtended:
  sti
  cld
  pushw %ds
  pushw %si
  pushw %es
  pushw %di
  pushw %cx
  pushw %bx
  pushw %ax
  pushw %cs
  popw %es
  movw $folded, %di
  movw $255, %cx
  xorb %bl, %bl
  call fold
  popw %ax
  popw %bx
  popw %cx
  popw %di
  popw %es
  jc 8f
  pushw %cs
  popw %ds
  movw $folded, %si
  pushf
  lcall *%cs:previousHandler
  // DS:SI as the caller gave them; the flags as DOS left them.
  popw %si
  popw %ds
  lret $2
8:
  popw %si
  popw %ds
  jmp chain

foldTail:
  // Load and execute keeps no register but CS:IP, so ES:BX may go on
  // pointing at the copy.
  pushw %ds
  pushw %si
  pushw %di
  pushw %cx
  pushw %bx
  pushw %es
  cld
  // The parameter block, then the tail after its length byte.
  pushw %es
  popw %ds
  movw %bx, %si
  pushw %cs
  popw %es
  movw $block, %di
  movw $7, %cx
  rep movsw
  movw %cs:block + 2, %si
  movw %cs:block + 4, %ds
  incw %si
  movw $tail + 1, %di
  movw $127, %cx
  movb $0x0D, %bl
  call fold
  jc 5f
  subw $tail + 2, %di
  movw %di, %ax
  movb %al, %cs:tail
  movw $tail, %cs:block + 2
  movw %cs, %cs:block + 4
  popw %es
  popw %bx
  pushw %cs
  popw %es
  movw $block, %bx
  jmp 6f
5:
  popw %es
  popw %bx
6:
  popw %cx
  popw %di
  popw %si
  popw %ds
  movw $0x4B00, %ax
  jmp chain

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
