// The first instructions of every program of the 16-bit build, at offset
// 100h of the PSP's segment (CS = the PSP), for a .COM image and, after the
// unpacking stub, for the MZ header alike. A DOS before 3.30 or a processor
// before the 80386 gets a one-line message and exit status 255 instead of the
// 386 code of the start-up proper. All of this runs on an 8086 under any DOS,
// so it is assembled for the 8086 alone: a later instruction here fails the
// build.

  .code16
  .arch i8086
  .section .startup, "ax"
  .globl _start
_start:
  pushw %cs
  popw %ds
  // Get DOS version (AH=30h): AL the major and AH the minor version, in
  // binary; DOS 1 answers AL = 0.
  movw $0x3000, %ax
  int $0x21
  movw $oldDosMessage, %dx
  cmpb $3, %al
  jb refuse
  ja 1f
  cmpb $30, %ah
  jb refuse
1:
  // FLAGS bits 12-15 stay set on an 8086 or 8088 whatever is written to
  // them and stay clear on an 80286 in real mode; an 80386 keeps bits 12-14
  // as written.
  movw $oldProcessorMessage, %dx
  pushf
  popw %bx
  movw %bx, %ax
  andw $0x0FFF, %ax
  pushw %ax
  popf
  pushf
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je refuse
  movw %bx, %ax
  orw $0x7000, %ax
  pushw %ax
  popf
  pushf
  popw %ax
  pushw %bx
  popf
  testw $0x7000, %ax
  jz refuse
  jmp StartUp

  // Writes the program's name and the message at DS:DX (AH=09h, which DOS 1
  // has too, to standard output) and ends with status 255.
refuse:
  pushw %dx
  movw $programTitle, %dx
  movb $0x09, %ah
  int $0x21
  popw %dx
  movb $0x09, %ah
  int $0x21
  movw $0x4CFF, %ax
  int $0x21
  // DOS 1 knows no AH=4Ch and comes back: end the way it ends programs.
  int $0x20

oldDosMessage:
  .ascii " needs DOS 3.3 or later\r\n$"
oldProcessorMessage:
  .ascii " needs an 80386 or later\r\n$"

  .section .note.GNU-stack, "", @progbits
