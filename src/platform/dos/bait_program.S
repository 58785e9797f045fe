// A bait program for C:\GUARD: a real DOS program that ends at once with
// exit status 66 (interrupt 21h, AX=4C42h), the code by which BaitWard tells
// a bait that ran from one that never started, padded to BAIT_BYTES so that
// the five baits differ in size as the programs a virus looks for do. Built
// with --defsym BAIT_NUMBER=n --defsym BAIT_BYTES=size, and --defsym
// BAIT_EXE=1 for an MZ .EXE (infectors that strike only at those meet it):
// a 32-byte header, no relocations, the code at the start of the load
// module and a 256-byte stack after it.

  .code16
  .text
  .globl _start
_start:
.ifdef BAIT_EXE
  .ascii "MZ"
  .word BAIT_BYTES % 512                   // bytes in the last 512-byte page
  .word (BAIT_BYTES + 511) / 512           // pages, the last one counted
  .word 0                                  // relocations
  .word 2                                  // header paragraphs
  .word 16, 16                             // paragraphs needed and wanted beyond
  .word (BAIT_BYTES - 32 + 15) / 16, 256   // SS:SP, after the load module
  .word 0                                  // checksum
  .word 0, 0                               // CS:IP
  .word 28                                 // relocation table
  .word 0                                  // overlay
  .fill 4, 1, 0
.endif
  movw $0x4C42, %ax
  int $0x21
  .ascii "BaitWard bait program "
  .byte '0' + BAIT_NUMBER
  .ascii ": it does nothing and ends at once with exit code 66; BaitWard "
  .ascii "runs it so that a virus resident in memory gets the chance to infect "
  .ascii "it.\r\n"
  .fill BAIT_BYTES - 1 - (. - _start), 1, 0x90
  .byte '0' + BAIT_NUMBER
