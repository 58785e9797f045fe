"""Hard-disk layouts for the real-DOS tests: one or two disk images, each
with a master boot record whose primary partitions, and logical drives in an
extended partition, are FAT12, FAT16 or FAT32 volumes made by mkfs.fat and
filled with mtools. Drive letters follow DOS's order: the first primary
partition of each disk, then the logical drives of each disk, then the
other primary partitions."""

from __future__ import annotations

import dataclasses
import struct
import subprocess
from pathlib import Path

from dosbox_pc import (HEADS, SECTOR, SECTORS_PER_TRACK, FatVolume, chs, master_boot_code,
                       mkfs_fat)

CYLINDER = HEADS * SECTORS_PER_TRACK  # sectors; partitions end on cylinder boundaries
TRACK = SECTORS_PER_TRACK  # a partition starts one track into its first cylinder
EXTENDED = 0x05


@dataclasses.dataclass(frozen=True)
class Partition:
    fat: int  # 12, 16 or 32
    megabytes: int
    logical: bool = False  # a logical drive in the disk's extended partition

    def type_code(self) -> int:
        if self.fat == 12:
            return 0x01
        if self.fat == 32:
            return 0x0B
        # FAT16 below 32 MB, and the "big" FAT16 above.
        return 0x04 if self.megabytes < 32 else 0x06

    def cylinders(self) -> int:
        return -(-self.megabytes * 1024 * 1024 // SECTOR // CYLINDER)


@dataclasses.dataclass(frozen=True)
class Layout:
    name: str
    disks: tuple[tuple[Partition, ...], ...]  # BIOS disk 80h first

    def __repr__(self) -> str:
        return self.name


def partition_entry(active: bool, type_code: int, start: int, count: int,
                    relative_to: int = 0) -> bytes:
    """A 16-byte partition table entry: CHS from the absolute sectors, the
    LBA start relative to relative_to (an extended partition's link)."""
    return (bytes([0x80 if active else 0x00]) + chs(start) + bytes([type_code]) +
            chs(start + count - 1) + struct.pack('<II', start - relative_to, count))


def table_sector(entries: list[bytes], boot_code: bytes = b'') -> bytes:
    sector = bytearray(SECTOR)
    sector[:len(boot_code)] = boot_code
    for index, entry in enumerate(entries):
        sector[0x1BE + 16 * index:0x1BE + 16 * (index + 1)] = entry
    sector[510:512] = b'\x55\xAA'
    return bytes(sector)


class Volume(FatVolume):
    """One FAT volume of a disk image, on the drive letter DOS gives it."""

    def __init__(self, disk: Path, letter: str, start: int, count: int):
        super().__init__(disk, start, letter)
        self.count = count

    def moved_to(self, disk: Path) -> 'Volume':
        return Volume(disk, self.letter, self.start, self.count)


@dataclasses.dataclass
class BuiltLayout:
    disks: list[Path]  # BIOS disk 80h first
    drives: dict[str, Volume]  # by drive letter, C first

    def copy_to(self, directory: Path) -> 'BuiltLayout':
        directory.mkdir(parents=True, exist_ok=True)
        moved = {}
        for disk in self.disks:
            moved[disk] = directory / disk.name
            moved[disk].write_bytes(disk.read_bytes())
        return BuiltLayout([moved[disk] for disk in self.disks],
                           {letter: volume.moved_to(moved[volume.path])
                            for letter, volume in self.drives.items()})


def format_volume(image: Path, start: int, count: int, fat: int, label: str) -> None:
    subprocess.run([mkfs_fat(), '-F', str(fat), f'--offset={start}', '-h', str(start),
                    '-g', f'{HEADS}/{SECTORS_PER_TRACK}', '-n', label, str(image),
                    str(count // 2)], check=True, capture_output=True)


def build_disk(image: Path, partitions: tuple[Partition, ...]) -> list[tuple[Partition, int, int]]:
    """Writes a disk image holding partitions, primaries in table order and
    logical drives chained in one extended partition after them. Returns
    each partition with its first sector and its length in sectors."""
    primaries = [p for p in partitions if not p.logical]
    logicals = [p for p in partitions if p.logical]
    cylinders = sum(p.cylinders() for p in partitions)
    with open(image, 'wb') as disk:
        disk.truncate(cylinders * CYLINDER * SECTOR)
    placed = []
    entries = []
    cylinder = 0
    for partition in primaries:
        # The first partition starts a track into cylinder 0, after the MBR's
        # track; later ones start on a cylinder boundary.
        start = cylinder * CYLINDER + (TRACK if cylinder == 0 else 0)
        end = (cylinder + partition.cylinders()) * CYLINDER
        placed.append((partition, start, end - start))
        entries.append(partition_entry(not entries, partition.type_code(), start, end - start))
        cylinder += partition.cylinders()
    if logicals:
        extended_start = cylinder * CYLINDER
        entries.append(partition_entry(False, EXTENDED, extended_start,
                                       cylinders * CYLINDER - extended_start))
        links = []
        for partition in logicals:
            table = cylinder * CYLINDER
            end = (cylinder + partition.cylinders()) * CYLINDER
            links.append((table, partition, end))
            cylinder += partition.cylinders()
        for index, (table, partition, end) in enumerate(links):
            # Each extended boot record: its logical drive, a track after the
            # record, then the link to the next record, counted from the
            # extended partition's start.
            own = [partition_entry(False, partition.type_code(), table + TRACK,
                                   end - table - TRACK, relative_to=table)]
            if index + 1 < len(links):
                following, _, following_end = links[index + 1]
                own.append(partition_entry(False, EXTENDED, following, following_end - following,
                                           relative_to=extended_start))
            with open(image, 'r+b') as disk:
                disk.seek(table * SECTOR)
                disk.write(table_sector(own))
            placed.append((partition, table + TRACK, end - table - TRACK))
    with open(image, 'r+b') as disk:
        disk.write(table_sector(entries, master_boot_code()))
    for number, (partition, start, count) in enumerate(placed):
        format_volume(image, start, count, partition.fat, f'BW{image.stem[-1]}{number}'.upper())
    return placed


def build_layout(layout: Layout, directory: Path) -> BuiltLayout:
    """The disk images of layout in directory, hd0.img for 80h and so on,
    with the drive that DOS gives each partition."""
    directory.mkdir(parents=True, exist_ok=True)
    disks = [directory / f'hd{index}.img' for index in range(len(layout.disks))]
    placed = [build_disk(disk, partitions) for disk, partitions in zip(disks, layout.disks)]
    order = []
    for disk, partitions in zip(disks, placed):
        primaries = [p for p in partitions if not p[0].logical]
        order += [(disk, *primaries[0])] if primaries else []
    for disk, partitions in zip(disks, placed):
        order += [(disk, *p) for p in partitions if p[0].logical]
    for disk, partitions in zip(disks, placed):
        order += [(disk, *p) for p in [p for p in partitions if not p[0].logical][1:]]
    drives = {chr(ord('C') + index): Volume(disk, chr(ord('C') + index), start, count)
              for index, (disk, _, start, count) in enumerate(order)}
    return BuiltLayout(disks, drives)
