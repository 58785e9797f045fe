// A harmless stand-in for a resident boot infector, for the tests only. It
// stays resident on interrupt 21h and, the first time a program whose file
// name starts with BAIT and a digit (a bait program of the test, never
// BAITWARD.EXE) is loaded and executed (AX=4B00h), rewrites one
// sector of BIOS hard disk 80h through interrupt 13h (AH=02h, then 03h),
// with a 16-byte marker in its boot code and nothing else changed: built
// with -DTARGET=TARGET_BOOT, the boot sector of C: (the first sector of the
// first partition, from the master boot record's table), marker at 1D0h;
// with -DTARGET=TARGET_MBR, the master boot record, marker at 180h, before
// the partition table. It touches no other sector and no file, copies
// nothing of itself, and writes only once.

#define TARGET_BOOT 1
#define TARGET_MBR 2

  .code16
  .text
  .globl _start
_start:
  jmp install

#include "resident_hook.inc"

marker:
  .ascii "<TEST  INFECTED>"
written:
  .byte 0
sector:
  .fill 512, 1, 0

handler:
  cmpw $0x4B00, %ax
  jne chain
  cmpb $0, %cs:written
  jne chain
  pushaw
  pushw %ds
  pushw %es
  cld
  movw %dx, %si
  call isBaitPath
  jnz 9f
  movb $1, %cs:written
  pushw %cs
  popw %ds
  pushw %cs
  popw %es
  // The master boot record: cylinder 0, head 0, sector 1.
  movw $0x0001, %cx
  movw $0x0080, %dx
#if TARGET == TARGET_BOOT
  call readSector
  jc 9f
  // The first partition starts at the head, sector and cylinder of bytes
  // 1BFh to 1C1h of its table entry.
  movb sector + 0x1BF, %dh
  movw sector + 0x1C0, %cx
  movw $sector + 0x1D0, %di
#else
  movw $sector + 0x180, %di
#endif
  call readSector
  jc 9f
  movw $marker, %si
  movw $8, %bx
1:
  movsw
  decw %bx
  jnz 1b
  movw $0x0301, %ax
  movw $sector, %bx
  int $0x13
9:
  popw %es
  popw %ds
  popaw
chain:
  ljmp *%cs:previousHandler

// Reads the sector of disk DL at cylinder/sector CX, head DH into sector;
// CF on failure. CX and DX are kept for the write.
readSector:
  pushw %cx
  pushw %dx
  movw $0x0201, %ax
  movw $sector, %bx
  int $0x13
  popw %dx
  popw %cx
  ret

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
