// The first instructions of a program of the 16-bit build, at offset 100h of
// its segment, for a .COM image and for the MZ header alike: one segment for
// code, data and stack, .bss zeroed (the image does not hold it), the memory
// block cut to that segment, the constructors run, then DosStart.

  .code16
  .section .startup, "ax"
  .globl _start
_start:
  cli
  movw %cs, %ax
  movw %ax, %ds
  movw %ax, %es
  movw %ax, %ss
  movl $__stack_top, %esp
  sti
  cld
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  // Resize the memory block (AH=4Ah, ES = the PSP) to the 64 KB segment,
  // so that programs can be started.
  movw $0x4a00, %ax
  movw $0x1000, %bx
  int $0x21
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

  .section .note.GNU-stack, "", @progbits
