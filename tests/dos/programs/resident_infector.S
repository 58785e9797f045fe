// A harmless stand-in for a resident file infector, for the tests only, in
// build-time variants: TRIGGER picks the DOS call on which it strikes,
// INFECTION what it does to the file, STEALTH what it hides afterwards. It
// stays resident on interrupt 21h and touches only BAIT files, whose name
// is BAIT and a digit and more (the test's bait programs, never
// BAITWARD.EXE); what it writes into them is a 16-byte marker
// "<TEST  INFECTED>" or a 16-byte head, B8 00 4C CD 21 (mov ax, 4C00h;
// int 21h) and "<TEST HEAD>", so that an infected bait program ends at once
// when it runs. It copies nothing of itself.
//
// TRIGGER (the name comes from the call, or from its answer):
//   TRIGGER_EXEC    load and execute (AX=4B00h), before DOS loads the program
//   TRIGGER_OPEN    open (AH=3Dh), before DOS opens the file
//   TRIGGER_CLOSE   close (AH=3Eh) of a handle opened by name (AH=3Dh),
//                   after DOS has closed it; one handle is remembered
//   TRIGGER_FIND    the file that find-first or find-next (AH=4Eh, 4Fh)
//                   reports, in the directory of the find-first pattern
//   TRIGGER_FCB     the file that FCB find-first or find-next (AH=11h, 12h)
//                   reports, in the current directory of its drive
//   TRIGGER_ATTRIB  get or set attributes (AH=43h), before DOS answers
//   TRIGGER_CREATE  create (AH=3Ch, 5Bh) or open for writing (AH=3Dh, AL
//                   access 1 or 2) of a BAIT file: once DOS has closed
//                   that handle (AH=3Eh), the file is infected by its
//                   name, as a slow infector meets programs being
//                   written; the last such handle is remembered
//   TRIGGER_RENAME  rename (AH=56h), before DOS renames: the old name
//   TRIGGER_DELETE  delete (AH=41h) of a BAIT file, before DOS deletes it:
//                   the file named is about to go, so BAIT1.COM of its
//                   directory is infected instead
//   TRIGGER_EXTENDED_OPEN  extended open (AX=6C00h, the name at DS:SI),
//                   before DOS opens the file
// INFECTION:
//   INFECTION_APPEND     the marker after the last byte (size +16); with a
//                        STEALTH, not on a file that already ends with it
//   INFECTION_PREPEND    the file moved up 16 bytes behind the head
//                        (size +16)
//   INFECTION_OVERWRITE  the head over the first 16 bytes (size kept)
//   INFECTION_MIDDLE     the marker over the 16 bytes around the middle
//                        (from half the size less 8); files of under 96
//                        bytes are left alone
//   INFECTION_DATE       only the date and time: 1 January 1990, 12:00
//   INFECTION_MOVE_HEAD  the first 16 bytes and the marker appended, the
//                        head written over the first 16 (size +32), the
//                        date and time put back (AX=5701h); a file that
//                        already ends with the marker is left alone
//   INFECTION_COMPANION  the file left as it is; for one named .EXE, a new
//                        file of its name with .COM beside it (AH=5Bh,
//                        never over one that exists) holding the head, so
//                        that a command of the bare name would run that
//   INFECTION_SECONDS_62 only the time: its seconds set to 62 (31 units of
//                        two seconds), the date, hour, minute and bytes kept
//   INFECTION_ENTRY      only the directory entry, once: dated 1 January
//                        1990, 12:00 (AX=5701h), then its archive bit
//                        turned over (AX=4301h), or where DOS keeps both
//                        (DOSBox 0.74) the same on the disk through the
//                        BIOS (resident_entry_disk.inc); the attribute,
//                        time and date DOS showed before are kept as the
//                        file's view
// EXE_ONLY, when defined: only a file that starts with "MZ" is infected.
// STEALTH:
//   STEALTH_NONE
//   STEALTH_SIZE  find-first and find-next (AH=4Eh, 4Fh) report a BAIT file
//                 that ends with the marker 16 bytes shorter
//   STEALTH_READ  for a handle opened by name on a BAIT file infected by
//                 INFECTION_MOVE_HEAD: reads (AH=3Fh) see the first 16
//                 bytes as they were and end where the file used to end, a
//                 seek from the end (AX=4202h) counts from there
//   STEALTH_ENTRY for a BAIT file whose entry INFECTION_ENTRY changed: its
//                 view is what find-first and find-next (AH=4Eh, 4Fh), the
//                 FCB finds (AH=11h, 12h), get attributes (AX=4300h) and
//                 the date of a handle opened by name (AX=5700h) answer; a
//                 set of its attributes (AX=4301h) keeps the archive bit
//                 turned over

#define TRIGGER_EXEC 1
#define TRIGGER_OPEN 2
#define TRIGGER_CLOSE 3
#define TRIGGER_FIND 4
#define TRIGGER_FCB 5
#define TRIGGER_ATTRIB 6
#define TRIGGER_CREATE 7
#define TRIGGER_RENAME 8
#define TRIGGER_DELETE 9
#define TRIGGER_EXTENDED_OPEN 10
#define INFECTION_APPEND 1
#define INFECTION_PREPEND 2
#define INFECTION_OVERWRITE 3
#define INFECTION_MIDDLE 4
#define INFECTION_DATE 5
#define INFECTION_MOVE_HEAD 6
#define INFECTION_COMPANION 7
#define INFECTION_SECONDS_62 8
#define INFECTION_ENTRY 9
#define STEALTH_NONE 0
#define STEALTH_SIZE 1
#define STEALTH_READ 2
#define STEALTH_ENTRY 3

#ifndef STEALTH
#define STEALTH STEALTH_NONE
#endif
#define HOOK_OPEN_CLOSE (TRIGGER == TRIGGER_CLOSE || STEALTH == STEALTH_READ)
#define HOOK_FIND (TRIGGER == TRIGGER_FIND || STEALTH == STEALTH_SIZE)

  .code16
  .text
  .globl _start
_start:
  jmp install

#include "resident_hook.inc"

marker:
  .ascii "<TEST  INFECTED>"
infectedHead:
  .byte 0xB8, 0x00, 0x4C, 0xCD, 0x21
  .ascii "<TEST HEAD>"

handler:
  cld
#if TRIGGER == TRIGGER_EXEC
  cmpw $0x4B00, %ax
  je infectNamed
#endif
#if TRIGGER == TRIGGER_OPEN
  cmpb $0x3D, %ah
  je infectNamed
#endif
#if TRIGGER == TRIGGER_ATTRIB
  cmpb $0x43, %ah
  je infectNamed
#endif
#if TRIGGER == TRIGGER_RENAME
  cmpb $0x56, %ah
  je infectNamed
#endif
#if TRIGGER == TRIGGER_DELETE
  cmpb $0x41, %ah
  je onDelete
#endif
#if TRIGGER == TRIGGER_EXTENDED_OPEN
  cmpw $0x6C00, %ax
  je onExtendedOpen
#endif
#if TRIGGER == TRIGGER_CREATE
  cmpb $0x3C, %ah
  je onOpen
  cmpb $0x5B, %ah
  je onOpen
  cmpb $0x3E, %ah
  je onClose
  cmpb $0x3D, %ah
  jne 1f
  testb $3, %al
  jnz onOpen
1:
#endif
#if HOOK_OPEN_CLOSE
  cmpb $0x3D, %ah
  je onOpen
  cmpb $0x3E, %ah
  je onClose
#endif
#if STEALTH == STEALTH_READ
  cmpb $0x3F, %ah
  je onRead
  cmpb $0x42, %ah
  je onSeek
#endif
#if HOOK_FIND
  cmpb $0x4E, %ah
  je onFindFirst
  cmpb $0x4F, %ah
  je onFound
#endif
#if TRIGGER == TRIGGER_FCB
  cmpb $0x11, %ah
  je onFcbFound
  cmpb $0x12, %ah
  je onFcbFound
#endif
#if STEALTH == STEALTH_ENTRY
  cmpb $0x4E, %ah
  je onFindEntry
  cmpb $0x4F, %ah
  je onFindEntry
  cmpb $0x11, %ah
  je onFcbEntry
  cmpb $0x12, %ah
  je onFcbEntry
  cmpb $0x43, %ah
  je onAttributes
  cmpb $0x3D, %ah
  je onOpenEntry
  cmpb $0x3E, %ah
  je onCloseEntry
  cmpb $0x57, %ah
  je onDateEntry
#endif
chain:
  ljmp *%cs:previousHandler

// The call names a file at DS:DX: infect it first when it is a BAIT file.
infectNamed:
  pushaw
  pushw %ds
  pushw %es
  movw %dx, %si
  call isBaitPath
  jnz 1f
  call infect
1:
  popw %es
  popw %ds
  popaw
  jmp chain

#if TRIGGER == TRIGGER_EXTENDED_OPEN
// Extended open names its file at DS:SI: infect it first when it is a BAIT
// file.
onExtendedOpen:
  pushaw
  pushw %ds
  pushw %es
  call isBaitPath
  jnz 1f
  movw %si, %dx
  call infect
1:
  popw %es
  popw %ds
  popaw
  jmp chain
#endif

#include "resident_infection.inc"
#include "resident_triggers.inc"
#include "resident_stealth.inc"

install:
  movw $0x3521, %ax
  int $0x21
  movw %bx, previousHandler
  movw %es, previousHandler + 2
  movw $0x2521, %ax
  movw $handler, %dx
  int $0x21
  // Give back the environment; keep the PSP and everything up to here.
  movw 0x2C, %es
  movb $0x49, %ah
  int $0x21
  movw $install + 15, %dx
  shrw $4, %dx
  movw $0x3100, %ax
  int $0x21
