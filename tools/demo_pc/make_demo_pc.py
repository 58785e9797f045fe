#!/usr/bin/env python3
"""Makes the demo PC folder: a hard-disk image with a master boot record and
one FAT partition, PC.INI, and drive C: with the guard's and DOS's files.

The image has the geometry of 16 heads and 63 sectors a track, and its
partition starts at sector 63, as DOS's FDISK would place it, so the same
image can also be mounted in a PC emulator.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys

HEADS = 16
SECTORS_PER_TRACK = 63
SECTOR_SIZE = 512
CYLINDERS = 20
PARTITION_START = SECTORS_PER_TRACK
TOTAL_SECTORS = CYLINDERS * HEADS * SECTORS_PER_TRACK
PARTITION_SECTORS = TOTAL_SECTORS - PARTITION_START
FAT16_UNDER_32MB = 0x04
DISK_SIGNATURE = 0x42574431
# Four .COM baits and one .EXE, for the infectors that strike only at those.
BAIT_NAMES = [f"BAIT{n}.COM" for n in range(1, 5)] + ["BAIT5.EXE"]

# Boot code of the master boot record: prints the message that follows it
# through the BIOS (interrupt 10h, AH=0Eh) and halts. The demo disk boots
# nothing; the code is there so that the sector looks and is fingerprinted
# like a real one.
BOOT_CODE = bytes([
    0xFA,                    # cli
    0x31, 0xC0,              # xor ax, ax
    0x8E, 0xD0,              # mov ss, ax
    0xBC, 0x00, 0x7C,        # mov sp, 7C00h
    0x8E, 0xD8,              # mov ds, ax
    0xFB,                    # sti
    0xBE, 0x1F, 0x7C,        # mov si, 7C1Fh (the message)
    0xAC,                    # next: lodsb
    0x84, 0xC0,              # test al, al
    0x74, 0x09,              # jz halt
    0xB4, 0x0E,              # mov ah, 0Eh
    0xBB, 0x07, 0x00,        # mov bx, 0007h
    0xCD, 0x10,              # int 10h
    0xEB, 0xF2,              # jmp next
    0xF4,                    # halt: hlt
    0xEB, 0xFD,              # jmp halt
]) + b"BaitWard demo disk: no operating system\r\n\x00"


def chs(sector):
    """The three CHS bytes of a partition entry for an absolute sector."""
    cylinder, rest = divmod(sector, HEADS * SECTORS_PER_TRACK)
    head, index = divmod(rest, SECTORS_PER_TRACK)
    return bytes([head, (index + 1) | ((cylinder >> 8) << 6), cylinder & 0xFF])


def master_boot_record():
    last = PARTITION_START + PARTITION_SECTORS - 1
    entry = (bytes([0x80]) + chs(PARTITION_START) + bytes([FAT16_UNDER_32MB]) + chs(last) +
             struct.pack("<II", PARTITION_START, PARTITION_SECTORS))
    sector = bytearray(SECTOR_SIZE)
    sector[0:len(BOOT_CODE)] = BOOT_CODE
    sector[440:444] = struct.pack("<I", DISK_SIGNATURE)
    sector[446:446 + 16] = entry
    sector[510:512] = b"\x55\xaa"
    return bytes(sector)


def make_disk(path, mkfs):
    with open(path, "wb") as disk:
        disk.truncate(TOTAL_SECTORS * SECTOR_SIZE)
    # --invariant keeps the volume serial number and dates fixed, so every
    # build makes the same image.
    subprocess.run([mkfs, "-F", "16", f"--offset={PARTITION_START}", "-h", str(PARTITION_START),
                    "-g", f"{HEADS}/{SECTORS_PER_TRACK}", "-n", "BAITWARD", "--invariant", path,
                    str(PARTITION_SECTORS * SECTOR_SIZE // 1024)],
                   check=True, stdout=subprocess.DEVNULL)
    # Written after mkfs.fat, which then cannot touch it.
    with open(path, "r+b") as disk:
        disk.write(master_boot_record())


def copy_program(source, target):
    # A built program goes in without its debug information, as an installed
    # one does: the checker compares its programs whole, and a PC's programs
    # are not a debug build's (the build tree keeps those).
    with open(source, "rb") as file:
        is_program = file.read(4) == b"\x7fELF"
    if is_program:
        subprocess.run(["objcopy", "--strip-debug", source, target], check=True)
    else:
        shutil.copyfile(source, target)
    os.chmod(target, 0o755)


def write_filelist(template, target, guard):
    with open(template, encoding="ascii") as file:
        text = file.read()
    for name in BAIT_NAMES:
        text = text.replace(f"@{name}@", str(os.path.getsize(os.path.join(guard, name))))
    if "@" in text:
        sys.exit(f"{template}: a placeholder is left unfilled")
    # A DOS text file: CR LF after every line.
    with open(target, "wb") as file:
        file.write(text.replace("\n", "\r\n").encode("ascii"))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--output", required=True, help="the demo PC folder to make")
    parser.add_argument("--baitward", required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--debug", required=True)
    parser.add_argument("--getpart", required=True)
    parser.add_argument("--getbaits", required=True)
    parser.add_argument("--mkfs", default="mkfs.fat", help="mkfs.fat of dosfstools")
    args = parser.parse_args()

    here = os.path.dirname(os.path.abspath(__file__))
    output = os.path.abspath(args.output)
    if os.path.basename(output) != "demo-pc":
        sys.exit(f"{output}: the demo PC folder must be called demo-pc")
    staging = output + ".new"
    shutil.rmtree(staging, ignore_errors=True)
    guard = os.path.join(staging, "C", "GUARD")
    dos = os.path.join(staging, "C", "DOS")
    os.makedirs(guard)
    os.makedirs(dos)

    shutil.copyfile(os.path.join(here, "PC.INI"), os.path.join(staging, "PC.INI"))
    copy_program(os.path.join(here, "AUTOEXEC.SH"), os.path.join(staging, "AUTOEXEC.SH"))
    make_disk(os.path.join(staging, "hd0.disk"), args.mkfs)
    for name in BAIT_NAMES:
        copy_program(os.path.join(here, "baits", name), os.path.join(guard, name))
    write_filelist(os.path.join(here, "FILELIST.INI.in"), os.path.join(guard, "FILELIST.INI"),
                   guard)
    copy_program(args.baitward, os.path.join(guard, "BAITWARD.EXE"))
    copy_program(args.getpart, os.path.join(guard, "GETPART.EXE"))
    copy_program(args.getbaits, os.path.join(guard, "GETBAITS.EXE"))
    copy_program(args.command, os.path.join(dos, "COMMAND.COM"))
    copy_program(args.debug, os.path.join(dos, "DEBUG.EXE"))

    shutil.rmtree(output, ignore_errors=True)
    os.rename(staging, output)


if __name__ == "__main__":
    main()
