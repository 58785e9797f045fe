// KEYSTUFF.COM keys: puts each character of the command tail after its
// first blank into the BIOS keyboard buffer (interrupt 16h, AH=05h), so that
// the next program finds them typed. "^" stands for Enter. Exit status 1
// when the buffer is full.

  .code16
  .text
  .globl _start
_start:
  movw $0x81, %si
  movb 0x80, %cl
  xorb %ch, %ch
  jcxz 8f
  // Skip the blank DOS leaves before the tail's first word.
  cmpb $' ', (%si)
  jne 1f
  incw %si
  decw %cx
  jcxz 8f
1:
  lodsb
  pushw %cx
  movb %al, %cl
  xorb %ch, %ch
  cmpb $'^', %al
  jne 2f
  movw $0x1C0D, %cx
2:
  movb $0x05, %ah
  int $0x16
  popw %cx
  orb %al, %al
  jnz 9f
  loop 1b
8:
  movw $0x4C00, %ax
  int $0x21
9:
  movw $0x4C01, %ax
  int $0x21
