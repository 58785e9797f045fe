// A bait program for C:\GUARD: a real DOS program that ends at once with
// exit status 66 (interrupt 21h, AX=4C42h), the code by which BaitWard tells
// a bait that ran from one that never started, padded to BAIT_BYTES so that
// the five baits differ in size as the programs a virus looks for do. Built
// with --defsym BAIT_NUMBER=n --defsym BAIT_BYTES=size.

  .code16
  .text
  .globl _start
_start:
  movw $0x4C42, %ax
  int $0x21
  .ascii "BaitWard bait program "
  .byte '0' + BAIT_NUMBER
  .ascii ": it does nothing and ends at once with exit code 66; BaitWard "
  .ascii "runs it so that a virus resident in memory gets the chance to infect "
  .ascii "it.\r\n"
  .fill BAIT_BYTES - 1 - (. - _start), 1, 0x90
  .byte '0' + BAIT_NUMBER
