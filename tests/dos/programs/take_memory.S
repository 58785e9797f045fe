// TAKEMCB.COM: for the tests only, does what a virus that hides at the top
// of conventional memory does to DOS, and nothing to the BIOS: walks the
// memory control blocks from the first (interrupt 21h, AH=52h) to the last
// ("Z") and, when that block is its own or free and longer than 1 KB,
// makes it 1 KB (64 paragraphs) shorter, so that the memory above it
// belongs to no block once it has ended; the BIOS memory size at
// 0040:0013, which interrupt 12h reports, is left as it was. Any other last
// block, or a chain that breaks, is left alone. Then it ends.
// HIDEHOOK.COM (HOOK_HIDDEN): the same, and then hooks interrupt 21h into
// that memory, as such a virus hides its handler there: the first paragraph
// no block holds gets a far jump to DOS's handler, and the vector points
// at it.

  .code16
  .text
  .globl _start
_start:
  movb $0x52, %ah
  int $0x21
  movw %es:-2(%bx), %ax
1:
  movw %ax, %es
  cmpb $'Z', %es:0
  je 2f
  cmpb $'M', %es:0
  jne 9f
  addw %es:3, %ax
  incw %ax
  jmp 1b
2:
  movw %es:1, %ax
  orw %ax, %ax
  jz 3f
  movw %cs, %bx
  cmpw %bx, %ax
  jne 9f
3:
  cmpw $64, %es:3
  jbe 9f
  subw $64, %es:3
#if HOOK_HIDDEN
  movw %es, %dx
  addw %es:3, %dx
  incw %dx
  movw $0x3521, %ax
  int $0x21
  movw %es, %cx
  movw %dx, %es
  movb $0xEA, %es:0
  movw %bx, %es:1
  movw %cx, %es:3
  pushw %ds
  movw %dx, %ds
  xorw %dx, %dx
  movw $0x2521, %ax
  int $0x21
  popw %ds
#endif
9:
  movw $0x4C00, %ax
  int $0x21
