// The program's own Ctrl-C and critical-error handlers (interrupts 23h and
// 24h). A Ctrl-C must not end a run with status 0, which a batch file reads
// as "nothing changed", so it is ignored; a device failure must fail the
// call at once instead of asking "Abort, Retry, Fail?", so the critical-error
// handler answers "fail" (AL=3) and DOS returns the error to the caller. DOS
// puts the previous handlers back from the PSP when the program ends.

  .code16
  .section .text.IgnoreControlC, "ax"
  .globl IgnoreControlC
IgnoreControlC:
  iret

  .section .text.FailCriticalError, "ax"
  .globl FailCriticalError
FailCriticalError:
  movb $3, %al
  iret

  .section .note.GNU-stack, "", @progbits
