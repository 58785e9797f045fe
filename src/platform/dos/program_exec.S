// Load and execute (interrupt 21h, AX=4B00h) for the 16-bit build.
//
//   extern "C" __attribute__((regparm(0), cdecl))
//   std::uint32_t ExecuteProgram(const char* name, void* parameterBlock);
//
// Returns AX in the low word and 1 in the high word when DOS set carry. A
// child may leave any register changed, the upper halves and ESP included,
// so everything is saved and the stack is found again through variables
// addressed relative to CS, which lie in the code segment.

  .code16
  .section .text.ExecuteProgram, "ax"
  .globl ExecuteProgram
ExecuteProgram:
  pushal
  pushw %ds
  pushw %es
  pushw %fs
  pushw %gs
  pushfl
  // return address 4, pushal 32, four segments 8, flags 4
  movl 48(%esp), %edx
  movl 52(%esp), %ebx
  movl %esp, %cs:savedStackPointer
  movw %ss, %cs:savedStackSegment
  movw $0x4b00, %ax
  int $0x21
  cli
  movw %cs:savedStackSegment, %ss
  movl %cs:savedStackPointer, %esp
  sti
  movw %ax, %cs:executeAx
  sbbw %ax, %ax
  movw %ax, %cs:executeCarry
  popfl
  popw %gs
  popw %fs
  popw %es
  popw %ds
  popal
  cld
  movzwl %cs:executeCarry, %eax
  andl $1, %eax
  shll $16, %eax
  movw %cs:executeAx, %ax
  retl

  .section .code_data.ExecuteProgram, "aw"
  .balign 4
savedStackPointer:
  .long 0
savedStackSegment:
  .word 0
executeAx:
  .word 0
executeCarry:
  .word 0

  .section .note.GNU-stack, "", @progbits
