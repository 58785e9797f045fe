// DOSCALL.COM letter path: for the tests only, makes one kind of DOS call
// on a path, as a program of the user would, so that a test can show what
// a resident stand-in does on a call that a run of the checker never makes.
//   O  open for reading (AX=3D00h), then close
//   A  get attributes (AX=4300h)
//   F  find-first (AH=4Eh, attribute 0) and find-next (AH=4Fh) until no
//      more files; the size of each file found, 32 bits, goes to
//      C:\OUT\DOSCALL.BIN (at most 16)
//   C  the same through FCBs: the path parsed into one (AX=2901h), FCB
//      find-first (AH=11h) and find-next (AH=12h), in the current
//      directory of the path's drive
//   W  create (AH=3Ch), write the 16 bytes "<DOSCALL WRITE!>", close
//   R  rename (AH=56h) to the second path given: R path newPath
//   D  delete (AH=41h)
//   X  extended open for reading (AX=6C00h), then close
//   E  what DOS shows of the entry of a file of the current directory,
//      named bare: the attribute, time and date that find-first (AH=4Eh,
//      hidden and system files too) and FCB find-first (AH=11h) give, the
//      attribute of AX=4300h, and the time and date of AX=5700h on the
//      file opened for reading; the 15 bytes appended to C:\OUT\DOSCALL.BIN
// Exit status 0 when the call succeeded (for F and C, found a file; for E,
// all its calls), 1 otherwise.

  .code16
  .text
  .globl _start
_start:
  cld
  movw $0x1A00, %ax
  movw $dta, %dx
  int $0x21
  movw $0x81, %si
1:
  lodsb
  cmpb $' ', %al
  je 1b
  andb $0xDF, %al
  movb %al, letter
2:
  lodsb
  cmpb $' ', %al
  je 2b
  decw %si
  movw %si, %dx
3:
  lodsb
  cmpb $' ', %al
  ja 3b
  movb $0, -1(%si)
  movb letter, %al
  cmpb $'O', %al
  je openFile
  cmpb $'W', %al
  je writeFile
  cmpb $'R', %al
  je renameFile
  cmpb $'D', %al
  je deleteFile
  cmpb $'X', %al
  je extendedOpen
  cmpb $'A', %al
  je attributes
  cmpb $'F', %al
  je findFiles
  cmpb $'C', %al
  je findFcbs
  cmpb $'E', %al
  je entryViews
failed:
  movw $0x4C01, %ax
  int $0x21
succeeded:
  movw $0x4C00, %ax
  int $0x21

openFile:
  movw $0x3D00, %ax
  int $0x21
  jc failed
  movw %ax, %bx
  movb $0x3E, %ah
  int $0x21
  jmp succeeded

writeFile:
  movb $0x3C, %ah
  xorw %cx, %cx
  int $0x21
  jc failed
  movw %ax, %bx
  movb $0x40, %ah
  movw $16, %cx
  movw $written, %dx
  int $0x21
  jc failed
  movb $0x3E, %ah
  int $0x21
  jmp succeeded

// The second path follows the first, after blanks; ES = DS.
renameFile:
  lodsb
  cmpb $' ', %al
  je renameFile
  decw %si
  movw %si, %di
7:
  lodsb
  cmpb $' ', %al
  ja 7b
  movb $0, -1(%si)
  movb $0x56, %ah
  int $0x21
  jc failed
  jmp succeeded

deleteFile:
  movb $0x41, %ah
  int $0x21
  jc failed
  jmp succeeded

extendedOpen:
  movw %dx, %si
  movw $0x6C00, %ax
  xorw %bx, %bx
  movw $1, %dx
  int $0x21
  jc failed
  movw %ax, %bx
  movb $0x3E, %ah
  int $0x21
  jmp succeeded

attributes:
  movw $0x4300, %ax
  int $0x21
  jc failed
  jmp succeeded

findFiles:
  movb $0x4E, %ah
  xorw %cx, %cx
  int $0x21
  jc failed
  movw $sizes, %di
4:
  movw dta + 0x1A, %ax
  stosw
  movw dta + 0x1C, %ax
  stosw
  cmpw $sizes + 64, %di
  je 5f
  movb $0x4F, %ah
  int $0x21
  jnc 4b
5:
  movw $0x3C00, %ax
  xorw %cx, %cx
  movw $sizesFile, %dx
  int $0x21
  jc failed
  movw %ax, %bx
  movb $0x40, %ah
  movw %di, %cx
  subw $sizes, %cx
  movw $sizes, %dx
  int $0x21
  movb $0x3E, %ah
  int $0x21
  jmp succeeded

findFcbs:
  movw %dx, %si
  movw $fcb, %di
  movw $0x2901, %ax
  int $0x21
  movb $0x11, %ah
  movw $fcb, %dx
  int $0x21
  orb %al, %al
  jnz failed
6:
  movb $0x12, %ah
  movw $fcb, %dx
  int $0x21
  orb %al, %al
  jz 6b
  jmp succeeded

// DS:DX the name; ES = DS.
entryViews:
  movw %dx, %bp
  movw $views, %di
  movb $0x4E, %ah
  movw $0x06, %cx
  int $0x21
  jc failed
  movw $dta + 0x15, %si
  call keepStamp
  movw %bp, %si
  movw $fcb, %di
  movw $0x2901, %ax
  int $0x21
  movb $0x11, %ah
  movw $fcb, %dx
  int $0x21
  orb %al, %al
  jnz failed
  movw $views + 5, %di
  movb dta + 1 + 0x0B, %al
  stosb
  movw $dta + 1 + 0x16, %si
  call keepTimeDate
  movw %bp, %dx
  movw $0x4300, %ax
  int $0x21
  jc failed
  movb %cl, %al
  stosb
  movw $0x3D00, %ax
  int $0x21
  jc failed
  movw %ax, %bx
  movw $0x5700, %ax
  int $0x21
  jc failed
  movw %cx, %ax
  stosw
  movw %dx, %ax
  stosw
  movb $0x3E, %ah
  int $0x21
  // Appended, the file made by the first call.
  movw $0x3D01, %ax
  movw $sizesFile, %dx
  int $0x21
  jnc 8f
  movb $0x3C, %ah
  xorw %cx, %cx
  int $0x21
  jc failed
8:
  movw %ax, %bx
  movw $0x4202, %ax
  xorw %cx, %cx
  xorw %dx, %dx
  int $0x21
  movb $0x40, %ah
  movw $15, %cx
  movw $views, %dx
  int $0x21
  jc failed
  movb $0x3E, %ah
  int $0x21
  jmp succeeded

// The attribute byte at SI and the time and date words after it go to DI.
keepStamp:
  movsb
// The time and date words at SI go to DI.
keepTimeDate:
  movsw
  movsw
  ret

letter:
  .byte 0
written:
  .ascii "<DOSCALL WRITE!>"
sizesFile:
  .asciz "C:\\OUT\\DOSCALL.BIN"
dta:
  .fill 128, 1, 0
fcb:
  .fill 44, 1, 0
sizes:
  .fill 64, 1, 0
views:
  .fill 15, 1, 0
