// A timer-tick hook (interrupt 1Ch) for the platform probe: when its
// countdown runs out it puts probeKey into the BIOS keyboard buffer, as if
// it were typed at that moment; with probeMidnight set it takes the tick
// count back to 0 once it reaches a day (1800B0h ticks), as a BIOS does at
// midnight and DOSBox does not. Then it passes the tick on.

  .code16
  .section .text.ProbeTimerHook, "ax"
  .globl ProbeTimerHook
ProbeTimerHook:
  cmpw $0, %cs:probeMidnight
  je 8f
  pushw %ds
  pushw $0x40
  popw %ds
  cmpw $0x18, 0x6E
  jb 7f
  ja 6f
  cmpw $0xB0, 0x6C
  jb 7f
6:
  movw $0, 0x6C
  movw $0, 0x6E
7:
  popw %ds
8:
  cmpw $0, %cs:probeCountdown
  je 9f
  decw %cs:probeCountdown
  jnz 9f
  pushw %ax
  pushw %bx
  pushw %ds
  movw $0x40, %ax
  movw %ax, %ds
  movw 0x1C, %bx
  movw %cs:probeKey, %ax
  movw %ax, (%bx)
  addw $2, %bx
  cmpw 0x82, %bx
  jb 1f
  movw 0x80, %bx
1:
  cmpw 0x1A, %bx
  je 2f
  movw %bx, 0x1C
2:
  popw %ds
  popw %bx
  popw %ax
9:
  ljmp *%cs:probePreviousTimer

  .section .data.ProbeTimerHook, "aw"
  .globl probeCountdown, probeKey, probeMidnight, probePreviousTimer
  .balign 4
probePreviousTimer:
  .long 0
probeCountdown:
  .word 0
probeKey:
  .word 0
probeMidnight:
  .word 0

  .section .note.GNU-stack, "", @progbits
