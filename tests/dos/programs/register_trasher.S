// TRASHER.COM: a child that leaves every register changed, the upper halves
// of the 32-bit registers and of ESP included, the direction flag set and
// FS/GS moved, then ends with exit status 7. The platform's program start
// must come back whole from it.

  .code16
  .text
  .globl _start
_start:
  movl %esp, %eax
  orl $0x5A5A0000, %eax
  movl %eax, %esp
  movl $0xDEADBEEF, %ebx
  movl $0xDEADBEEF, %ecx
  movl $0xDEADBEEF, %edx
  movl $0xDEADBEEF, %esi
  movl $0xDEADBEEF, %edi
  movl $0xDEADBEEF, %ebp
  movw $0x1234, %ax
  movw %ax, %fs
  movw %ax, %gs
  movl $0xA5A54C07, %eax
  std
  int $0x21
