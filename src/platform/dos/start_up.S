// The start-up of a program of the 16-bit build, entered from the entry
// checks once DOS and the processor will do (386 code from here on): CS
// stays the PSP; DS, ES and SS become the data segment after the code; the
// memory block is cut to the code and a whole 64 KB data segment; .bss is
// zeroed (the image does not hold it), the constructors run, then DosStart.

  .code16
  .section .text.start_up, "ax"
  .globl StartUp
StartUp:
  cli
  movw %cs, %ax
  addw $__data_paragraphs, %ax
  movw %ax, %ds
  movw %ax, %ss
  movl $__stack_top, %esp
  sti
  cld
  movw %ax, %cs:programDataSegment
  // Resize the memory block (AH=4Ah, ES = the PSP), so that programs can be
  // started.
  pushw %cs
  popw %es
  movw $0x4a00, %ax
  movw $(__data_paragraphs + 0x1000), %bx
  int $0x21
  pushw %ds
  popw %es
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  xorl %eax, %eax
  xorl %ebx, %ebx
  xorl %ecx, %ecx
  xorl %edx, %edx
  xorl %esi, %esi
  xorl %edi, %edi
  xorl %ebp, %ebp
  movl $__init_array_start, %esi
1:
  cmpl $__init_array_end, %esi
  jae 2f
  calll *(%esi)
  addl $4, %esi
  jmp 1b
2:
  calll DosStart
3:
  jmp 3b

  // The data segment, for interrupt handlers: they are entered with the
  // interrupted code's DS and find only CS as it is.
  .section .code_data.programDataSegment, "aw"
  .globl programDataSegment
  .balign 2
programDataSegment:
  .word 0

  .section .note.GNU-stack, "", @progbits
