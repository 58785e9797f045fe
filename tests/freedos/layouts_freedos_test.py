"""BAITWARD.EXE on FreeDOS over a table of hard-disk layouts: for each, a
/CREATE whose captures hold the real sectors byte for byte, a normal run all
clear, a poked boot sector of the highest protected drive (status 3 and
that drive's line) and a poked master boot record (status 4); and GETBAITS
with the home directory on C: and on the highest drive, whose captures hold
the baits' entries and bytes as each drive's file system has them."""

from __future__ import annotations

import concurrent.futures
import tempfile
import unittest
from pathlib import Path

import freedos_pc  # first: it puts the DOSBox layer's modules on the path
import bait_capture  # noqa: E402
import disk_layouts  # noqa: E402
import guard_disk  # noqa: E402
import freedos_guard  # noqa: E402
from baitward_dosbox_test import (CHECK, WHITE_ON_BLACK, WHITE_ON_GREEN,  # noqa: E402
                                  WHITE_ON_RED, row_holds)
from disk_layouts import BuiltLayout, Layout, Partition  # noqa: E402
from dosbox_pc import SessionResult  # noqa: E402
from guard_disk import HOME  # noqa: E402

FAT12, FAT16, FAT32 = 12, 16, 32

BOOT_SECTOR_POKE = 0x100  # inside the boot code, clear of the BIOS parameter block
MBR_POKE = 0x100  # inside the boot code, clear of the partition table


# FAT32 drives, which FreeDOS's interrupt 25h refuses, are read through
# interrupt 21h AX=7305h.
LAYOUTS = (
    Layout('fat16_below_32_mb', ((Partition(FAT16, 10),),)),
    Layout('fat16_above_32_mb', ((Partition(FAT16, 48),),)),
    Layout('fat32', ((Partition(FAT32, 64),),)),
    Layout('two_primary_partitions', ((Partition(FAT16, 10), Partition(FAT16, 10)),)),
    Layout('logical_drives_d_and_e', ((Partition(FAT16, 10), Partition(FAT16, 8, logical=True),
                                       Partition(FAT16, 8, logical=True)),)),
    Layout('second_hard_disk', ((Partition(FAT16, 10),), (Partition(FAT16, 10),))),
    # C: and the logical E: and F: on the first disk, D: on the second.
    Layout('drives_up_to_f', ((Partition(FAT16, 10), Partition(FAT16, 8, logical=True),
                               Partition(FAT16, 8, logical=True)), (Partition(FAT16, 8),))),
    Layout('fat12_drive_d', ((Partition(FAT16, 10), Partition(FAT12, 4)),)),
)

RUNS = ('create', 'all_clear', 'boot_sector_poked', 'master_boot_record_poked')
# GETBAITS runs on the layout as installed, with the home directory on C:,
# and on the highest drive where that is another.
BAIT_RUNS = ('getbaits_c', 'getbaits_top')
BAIT_NAMES = list(guard_disk.shipped_baits())
GETBAITS = 'GETBAITS >C:\\OUT\\STDOUT.TXT'


def home_on(built: BuiltLayout, letter: str) -> None:
    """A home directory on drive letter other than C:, with the shipped baits,
    GETBAITS.EXE and settings naming it."""
    volume = built.drives[letter]
    volume.make_directory(f'{letter}:\\GUARD')
    for name, data in guard_disk.shipped_baits().items():
        volume.write_file(f'{letter}:\\GUARD\\{name}', data)
    volume.write_file(f'{letter}:\\GUARD\\GETBAITS.EXE',
                      (guard_disk.BUILD / 'bin' / 'GETBAITS.EXE').read_bytes())
    settings = (guard_disk.BUILD / 'guard' / 'FILELIST.INI').read_bytes()
    volume.write_file(f'{letter}:\\GUARD\\FILELIST.INI',
                      settings.replace(HOME.encode(), f'{letter}:\\GUARD'.encode(), 1))


def top_drive(built: BuiltLayout) -> str:
    return max(built.drives)


def poke(built: BuiltLayout, run: str) -> None:
    if run == 'boot_sector_poked':
        volume = built.drives[top_drive(built)]
        volume.write_sectors(volume.start, flipped(volume.boot_sector(), BOOT_SECTOR_POKE))
    elif run == 'master_boot_record_poked':
        volume = built.drives['C']
        volume.write_sectors(0, flipped(volume.read_sectors(0), MBR_POKE))


def flipped(sector: bytes, offset: int) -> bytes:
    data = bytearray(sector)
    data[offset] ^= 0xFF
    return bytes(data)


def boot_sector_line(letter: str, changed: bool) -> str:
    if changed:
        return f'! ERROR BOOT SECTOR  {letter}:  CHANGED !'
    return f'BOOT SECTOR {letter}:              OK {CHECK}'


def row_five(letters: list[str], changed: str | None) -> str:
    """Row 5 after the drive walk: each drive's line centred over the one
    before it, from the highest drive down to C:."""
    row = [' '] * 80
    for letter in sorted(letters, reverse=True):
        line = boot_sector_line(letter, letter == changed)
        start = (80 - len(line)) // 2 - 1
        row[start:start + len(line)] = line
    return ''.join(row)


class LayoutsOnFreedosTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-layouts-')
        root = Path(cls.work.name)
        cls.built: dict[str, BuiltLayout] = {}
        cls.results: dict[tuple[str, str], tuple[BuiltLayout, SessionResult]] = {}

        def create(case: Layout):
            built = disk_layouts.build_layout(case, root / case.name / 'fresh')
            freedos_guard.install(built.drives['C'], top_drive=len(built.drives))
            cls.built[case.name] = built
            run(case, 'create', built)

        def run(case: Layout, name: str, base: BuiltLayout):
            built = base.copy_to(root / case.name / name) if name != 'create' else base
            poke(built, name)
            command = 'BAITWARD /CREATE' if name == 'create' else 'BAITWARD'
            cls.results[case.name, name] = (built, freedos_pc.run_session(
                built.drives['C'], built.disks, root / case.name / f'{name}-session',
                freedos_guard.session_setup(), command))

        def run_getbaits(case: Layout, name: str, base: BuiltLayout):
            built = base.copy_to(root / case.name / name)
            setup = freedos_guard.session_setup()
            # The list the checker writes before it runs the tool.
            built.drives['C'].write_file(f'{HOME}\\DISKLIST.SEC', guard_disk.bait_list())
            if name == 'getbaits_top':
                letter = top_drive(built)
                home_on(built, letter)
                built.drives[letter].write_file(f'{letter}:\\GUARD\\DISKLIST.SEC',
                                                guard_disk.bait_list(f'{letter}:\\GUARD'))
                setup = [*setup, f'{letter}:', 'CD \\GUARD']
            cls.results[case.name, name] = (built, freedos_pc.run_session(
                built.drives['C'], built.disks, root / case.name / f'{name}-session', setup,
                GETBAITS))

        later = [(case, name) for case in LAYOUTS for name in RUNS[1:]]
        baits = [(case, name) for case in LAYOUTS for name in BAIT_RUNS
                 if name == 'getbaits_c' or sum(len(disk) for disk in case.disks) > 1]
        sessions = freedos_pc.parallel_sessions(len(later) + len(baits))
        with concurrent.futures.ThreadPoolExecutor(sessions) as pool:
            list(pool.map(create, LAYOUTS))
            list(pool.map(lambda job: run(*job, cls.built[job[0].name]), later))
            list(pool.map(lambda job: run_getbaits(*job, cls.built[job[0].name]), baits))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def check_layout(self, case: Layout):
        letters = sorted(self.built[case.name].drives)
        top = top_drive(self.built[case.name])
        partition_ok = f'PARTITION TABLE             OK {CHECK}'
        expected = {
            'create': (0, ((11, '! Created Fingerprint Files !', 0x1F),)),
            'all_clear': (0, ((2, 'AFTER EXPOSURE', 0x1F),
                              (12, f'ALL APPEARS TO BE OK {CHECK}', WHITE_ON_GREEN))),
            'boot_sector_poked': (3, (
                (6, partition_ok, WHITE_ON_BLACK),
                (12, '! WARNING THE BOOT SECTOR HAS BEEN CHANGED !', WHITE_ON_RED))),
            'master_boot_record_poked': (4, (
                (5, boot_sector_line('C', False), WHITE_ON_BLACK),
                (6, '! ERROR PARTITION TABLE CHANGED !', WHITE_ON_BLACK),
                (12, '! WARNING THE PARTITION TABLE HAS BEEN CHANGED !', WHITE_ON_RED))),
        }
        for run, (status, rows) in expected.items():
            with self.subTest(run=run):
                built, result = self.results[case.name, run]
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, status, result.screen_text())
                for row, text, attribute in rows:
                    self.assertIsNone(row_holds(result, row, text, attribute), result.screen_text())
                if run == 'boot_sector_poked':
                    self.assertEqual(result.row_text(5), row_five(letters, top))
                # No capture outlives the run: each is removed once compared or copied.
                home = built.drives['C']
                for capture in (*(f'{letter}BOOT.SEC' for letter in letters), 'PART.SEC'):
                    self.assertFalse(home.exists(f'{HOME}\\{capture}'), capture)
        for run in BAIT_RUNS:
            if (case.name, run) not in self.results:
                continue
            with self.subTest(run=run):
                built, result = self.results[case.name, run]
                letter = 'C' if run == 'getbaits_c' else top_drive(built)
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, 0, built.drives['C'].read_file('C:\\OUT\\STDOUT.TXT'))
                bait_capture.check_capture(self, built.drives[letter], BAIT_NAMES,
                                           f'{letter}:\\GUARD')
        with self.subTest(run='create', files='fingerprints'):
            built, _ = self.results[case.name, 'create']
            home = built.drives['C']
            for letter in letters:
                self.assertEqual(home.read_file(f'{HOME}\\{letter}BOOT.CHK'),
                                 built.drives[letter].boot_sector(), f'{letter}BOOT.CHK')
            self.assertEqual(home.read_file(f'{HOME}\\PART.CHK'), home.read_sectors(0))
            # No drive past the highest protected one is captured.
            following = chr(ord(letters[-1]) + 1)
            self.assertFalse(home.exists(f'{HOME}\\{following}BOOT.SEC'))


def layout_test(case: Layout):
    def test(self):
        self.check_layout(case)
    test.__name__ = f'test_{case.name}'
    test.__doc__ = f'{case.name}: /CREATE, all clear, a poked boot sector, a poked MBR'
    return test


for layout_case in LAYOUTS:
    setattr(LayoutsOnFreedosTest, f'test_{layout_case.name}', layout_test(layout_case))

if __name__ == '__main__':
    unittest.main()
