"""What GETBAITS must leave in the home directory, worked out from the disk
itself: each bait's 32-byte directory entry, found by reading the sectors of
the home directory's clusters as mtools lists them, and its bytes."""

from __future__ import annotations

import re
import struct
import unittest

from dosbox_pc import SECTOR, FatVolume
from guard_disk import HOME

ENTRY = 32


def entry_name(name: str) -> bytes:
    base, _, extension = name.upper().partition('.')
    return base.ljust(8).encode() + extension.ljust(3).encode()


def directory_entries(volume: FatVolume, directory: str) -> list[bytes]:
    """The 32-byte entries of a subdirectory, up to its end mark."""
    boot = volume.boot_sector()
    bytes_per_sector, per_cluster, reserved, fats, root_entries = struct.unpack_from(
        '<HBHBH', boot, 11)
    fat_sectors = struct.unpack_from('<H', boot, 22)[0] or struct.unpack_from('<I', boot, 36)[0]
    assert bytes_per_sector == SECTOR, bytes_per_sector
    data = reserved + fats * fat_sectors + (root_entries * ENTRY + SECTOR - 1) // SECTOR
    listed = volume._mtools('mshowfat', volume._name(directory), text=True).stdout
    entries = []
    for first, last in re.findall(r'<(\d+)(?:-(\d+))?>', listed):
        for cluster in range(int(first), int(last or first) + 1):
            sectors = volume.read_sectors(volume.start + data + (cluster - 2) * per_cluster,
                                          per_cluster)
            for at in range(0, len(sectors), ENTRY):
                if sectors[at] == 0:
                    return entries
                entries.append(sectors[at:at + ENTRY])
    return entries


def disk_entry(volume: FatVolume, directory: str, name: str) -> bytes | None:
    """The live entry of a file in directory, as the disk holds it."""
    for entry in directory_entries(volume, directory):
        if entry[0] != 0xE5 and entry[11] & 0x18 == 0 and entry[:11] == entry_name(name):
            return entry
    return None


def check_capture(test: unittest.TestCase, volume: FatVolume, baits: list[str],
                  home: str = HOME) -> None:
    """DISKENT.SEC and DISKIMGn.SEC in home hold each bait's entry and bytes
    as the disk has them, a bait not there a zero entry and no image."""
    entries = volume.read_file(f'{home}\\DISKENT.SEC')
    test.assertIsNotNone(entries, 'no DISKENT.SEC')
    test.assertEqual(len(entries), 5 * ENTRY)
    for number, name in enumerate(baits, start=1):
        with test.subTest(bait=name):
            expected = disk_entry(volume, home, name)
            captured = entries[(number - 1) * ENTRY:number * ENTRY]
            image = volume.read_file(f'{home}\\DISKIMG{number}.SEC')
            if expected is None:
                test.assertEqual(captured, bytes(ENTRY))
                test.assertIsNone(image)
            else:
                test.assertEqual(captured, expected)
                test.assertEqual(image, volume.read_file(f'{home}\\{name}'))
