// A timer-tick hook (interrupt 1Ch) for the platform probe: when its
// countdown runs out it puts probeKey into the BIOS keyboard buffer, as if
// it were typed at that moment; with probeMidnight set it takes the tick
// count back to 0 once it reaches a day (1800B0h ticks), as a BIOS does at
// midnight and DOSBox does not. Then it passes the tick on. Its variables
// are the probe's own data: it loads the data segment into DS itself and
// reaches the BIOS data area through ES.

  .code16
  .section .text.ProbeTimerHook, "ax"
  .globl ProbeTimerHook
ProbeTimerHook:
  pushw %ds
  pushw %es
  pushw %ax
  pushw %bx
  movw %cs:programDataSegment, %ax
  movw %ax, %ds
  movw $0x40, %ax
  movw %ax, %es
  cmpw $0, probeMidnight
  je 8f
  cmpw $0x18, %es:0x6E
  jb 8f
  ja 6f
  cmpw $0xB0, %es:0x6C
  jb 8f
6:
  movw $0, %es:0x6C
  movw $0, %es:0x6E
8:
  cmpw $0, probeCountdown
  je 9f
  decw probeCountdown
  jnz 9f
  movw %es:0x1C, %bx
  movw probeKey, %ax
  movw %ax, %es:(%bx)
  addw $2, %bx
  cmpw %es:0x82, %bx
  jb 1f
  movw %es:0x80, %bx
1:
  cmpw %es:0x1A, %bx
  je 9f
  movw %bx, %es:0x1C
9:
  // The previous handler, called as an interrupt.
  pushfw
  lcallw *probePreviousTimer
  popw %bx
  popw %ax
  popw %es
  popw %ds
  iret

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
