// A program that holds calls (66h E8h rel32) where the packer's rewriting of
// calls is easiest to get wrong, packed as an .EXE: a real call as its first
// bytes, and at its end a block of call opcodes that overlap, follow a lone
// 66h, hold 66h E8h inside their displacement or stop at the very end of the
// image. It ends with exit code 42 when the block is byte for byte what was
// assembled (checked against its complement, which holds no call opcode),
// else 1: a program that did not run at all leaves 0. END_TAIL picks the last bytes: 1 a call whose four bytes end with
// the image, 0 one cut off by it (five bytes).

  .code16
  .text
  .globl _start
_start:
  calll check
check:
  popl %eax
  movw $block, %si
  movw $complement, %di
  movw $(blockEnd - block), %cx
1:
  lodsb
  notb %al
  cmpb (%di), %al
  jne 2f
  incw %di
  loop 1b
  movw $0x4C2A, %ax
  int $0x21
2:
  movw $0x4C01, %ax
  int $0x21

.macro patterns mask
  .irp byte, 0x66,0xE8,0x66,0xE8,0x01,0x02, 0x66,0x66,0xE8,0x00,0x00,0x00,0x00
    .byte \mask ^ \byte
  .endr
  .irp byte, 0xE8,0x66,0xE8,0xFF,0xFF,0xFF,0xFF, 0x66,0xE8,0x10,0x00,0x00,0x00, 0x66,0xE8
    .byte \mask ^ \byte
  .endr
  .if END_TAIL
  .irp byte, 0x01,0x02,0x03,0x04
    .byte \mask ^ \byte
  .endr
  .else
  .irp byte, 0x01,0x02,0x03
    .byte \mask ^ \byte
  .endr
  .endif
.endm

complement:
  patterns 0xFF
block:
  patterns 0
blockEnd:
