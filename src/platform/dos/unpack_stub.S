// The first code of a packed .EXE: the image DOS loaded at offset 100h is
// the packed program followed by this stub. The stub moves both to the top
// of the PSP's 64 KB segment, unpacks the program to offset 100h from there and
// jumps to it. It runs wherever it stands, so it addresses nothing but
// relative to itself.
//
// Packed form: groups of a flag byte and eight items, flags read from bit 0;
// a set bit is one literal byte, a clear bit a word holding the distance back
// less one in bits 0-11 and the length less three in bits 12-15. The packer
// wrote each call (66h E8h and a 32-bit displacement) with its target in
// place of the displacement, so that calls of one function repeat; the stub
// turns them back once the program is unpacked.

  .code16
  // It runs before the processor check, so it holds 8086 instructions only.
  .arch i8086
  .text
  .globl _start
_start:
  cld
  movw %cs, %ax
  movw %ax, %ds
  movw %ax, %es
  call 1f
1:
  popw %bx
  movw packedBytes - 1b(%bx), %bp
  // cx = packed bytes + stub bytes, all of which move up to the top.
  movw %bp, %cx
  addw $(stubEnd - _start), %cx
  movw $0xFFE0, %dx
  subw %cx, %dx
  andw $0xFFFE, %dx
  movw $0x100, %si
  addw %cx, %si
  decw %si
  movw %dx, %di
  addw %cx, %di
  decw %di
  std
  rep movsb
  cld
  // Go on in the moved copy, with si/dx the packed data and di the output.
  movw %dx, %si
  addw %bp, %dx
  movw %dx, %ax
  addw $(2f - _start), %ax
  movw $0x100, %di
  jmp *%ax
2:
  cmpw %dx, %si
  jae 5f
  lodsb
  movb %al, %bl
  movb $8, %bh
3:
  cmpw %dx, %si
  jae 5f
  shrb $1, %bl
  jnc 4f
  movsb
  jmp 6f
4:
  lodsw
  // cx = bits 12-15 of the word, shifted one bit at a time as an 8086 must.
  movb %ah, %cl
  movb $0, %ch
  shrb $1, %cl
  shrb $1, %cl
  shrb $1, %cl
  shrb $1, %cl
  addw $3, %cx
  andw $0x0FFF, %ax
  incw %ax
  pushw %si
  movw %di, %si
  subw %ax, %si
  rep movsb
  popw %si
6:
  decb %bh
  jnz 3b
  jmp 2b
5:
  // Every 66h E8h whose four bytes end within the program, scanned from the
  // start and going on after the four bytes of each: their displacement is
  // the target less the address after them (di + 5 from the E8h).
  movw %di, %bx
  subw $5, %bx
  movw $0x100, %di
  movb $0x66, %al
7:
  movw %bx, %cx
  subw %di, %cx
  jbe 8f
  repne scasb
  jne 8f
  cmpb $0xE8, (%di)
  jne 7b
  movw %di, %dx
  addw $5, %dx
  subw %dx, 1(%di)
  sbbw $0, 3(%di)
  addw $5, %di
  jmp 7b
8:
  movw $0x100, %ax
  jmp *%ax
  // Set by the packer: the length of the packed program before the stub.
packedBytes:
  .word 0
stubEnd:

  .section .note.GNU-stack, "", @progbits
