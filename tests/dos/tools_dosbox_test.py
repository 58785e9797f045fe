"""DEBUG.COM, GETPART.EXE and GETBAITS.EXE of the DOS build on DOSBox, with a hard disk
(an image: DOSBox's interrupt 25h reads nothing, so a drive's sectors come
through interrupt 13h from its partition, found in the partition tables as
DOS letters drives) and without one (a folder mounted as C:): the capture
files hold the disk's bytes, or are not made.

DOSBox 0.74 mounts no FAT32 drive and has no interrupt 13h extensions: a
FAT32 disk is a BIOS disk only (C: a folder), and a partition past cylinder
1023 cannot be read at all. Drives that DOSBox cannot mount from a partition
(logical drives, a second primary partition) are folders, so that the
letter exists; only their sectors are read, from the disk."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import tempfile
import unittest
from pathlib import Path
from typing import Callable

import bait_capture
import dosbox_pc
import guard_disk
from dosbox_pc import CYLINDER_BYTES, SECTOR, DiskImage, FolderDrive, Partition

CYLINDER = CYLINDER_BYTES // SECTOR  # sectors
TRACK = dosbox_pc.SECTORS_PER_TRACK
FAT16, FAT16_BIG, FAT32 = 0x04, 0x06, 0x0C


def capture_script(drive: str, first: int = 0) -> bytes:
    """DEBUG's input for a capture of one sector of drive into {drive}BOOT.SEC."""
    number = ord(drive) - ord('A')
    return (f'n {drive}BOOT.SEC\r\nl100 {number} {first:X} 1\r\nrcx\r\n200\r\nw\r\nq\r\n'
            .encode())


@dataclasses.dataclass
class Pc:
    """What a row runs on: drive C: (which holds the tools and their
    output), the DOSBox lines that mount the rest, and the disk and sector
    that the capture must hold (no disk: no capture may be made)."""
    drive: DiskImage | FolderDrive
    mounts: list[str] = dataclasses.field(default_factory=list)
    source: DiskImage | None = None
    sector: int = 0


def folders(root: Path, letters: str) -> list[str]:
    """Mount lines for drives that exist as folders only."""
    lines = []
    for letter in letters:
        (root / letter).mkdir(parents=True, exist_ok=True)
        lines.append(f'mount {letter.lower()} "{root / letter}"')
    return lines


def one_partition(root: Path, cylinders: int = 20) -> Pc:
    image = DiskImage(root / 'hd.img', cylinders)
    return Pc(image, source=image, sector=dosbox_pc.PARTITION_START)


def no_disk(root: Path) -> Pc:
    return Pc(FolderDrive(root / 'c'))


def mbr_of(pc: Pc) -> Pc:
    return dataclasses.replace(pc, sector=0)


def fat32_disk(root: Path) -> Pc:
    disk = dosbox_pc.partitioned_disk(root / 'fat32.img', 80,
                                      [Partition(TRACK, 80 * CYLINDER - TRACK, FAT32)])
    return Pc(FolderDrive(root / 'c'), [dosbox_pc.bios_disk_line(disk, 2)], disk, TRACK)


def logical_drives(root: Path) -> Pc:
    """C: and the logical drives D: and E: on one disk; E: is read."""
    disk = dosbox_pc.partitioned_disk(root / 'hd.img', 60, [
        Partition(TRACK, 20 * CYLINDER - TRACK, FAT16),
        Partition(20 * CYLINDER + TRACK, 20 * CYLINDER - TRACK, FAT16, logical=True),
        Partition(40 * CYLINDER + TRACK, 20 * CYLINDER - TRACK, FAT16, logical=True)])
    return Pc(disk, folders(root, 'DE'), disk, 40 * CYLINDER + TRACK)


def two_disks(root: Path, read: str) -> Pc:
    """C: and the logical E: on disk 80h, D: on disk 81h."""
    first = dosbox_pc.partitioned_disk(root / 'hd0.img', 40, [
        Partition(TRACK, 20 * CYLINDER - TRACK, FAT16),
        Partition(20 * CYLINDER + TRACK, 20 * CYLINDER - TRACK, FAT16, logical=True)])
    second = DiskImage(root / 'hd1.img')
    mounts = [dosbox_pc.imgmount_line(second, 'd'), *folders(root, 'E')]
    if read == 'D':
        return Pc(first, mounts, second, dosbox_pc.PARTITION_START)
    return Pc(first, mounts, first, 20 * CYLINDER + TRACK)


def past_cylinder_1023(root: Path) -> Pc:
    """C: in the first cylinders, D: a primary partition from cylinder 1030,
    which the BIOS reaches by cylinder, head and sector no longer."""
    disk = dosbox_pc.partitioned_disk(root / 'hd.img', 1100, [
        Partition(TRACK, 20 * CYLINDER - TRACK, FAT16),
        Partition(1030 * CYLINDER, 70 * CYLINDER, FAT16_BIG)])
    return Pc(disk, folders(root, 'D'))


def getpart_past_cylinder_1023(root: Path) -> Pc:
    pc = past_cylinder_1023(root)
    return Pc(pc.drive, pc.mounts, pc.drive, 0)


def drive_without_partition(root: Path) -> Pc:
    return Pc(DiskImage(root / 'hd.img'), folders(root, 'D'))


DEBUG = 'DEBUG <GETBOOT.SCR >C:\\OUT\\STDOUT.TXT'
GETPART = 'GETPART >C:\\OUT\\STDOUT.TXT'
WRITTEN = b'-w\r\nWriting 0200 bytes\r\n-q\r\n'


@dataclasses.dataclass(frozen=True)
class Case:
    name: str
    pc: Callable[[Path], Pc]
    command: str
    status: int
    output: bytes  # what standard output must show
    capture: str  # the file the program writes, or must not write
    script: bytes = capture_script('C')
    empty_capture: bool = False  # the capture must be there and empty


CASES = (
    Case('debug_with_disk', one_partition, DEBUG, 0, WRITTEN, 'CBOOT.SEC'),
    Case('debug_without_disk', no_disk, DEBUG, 0,
         b'-l100 2 0 1\r\nDisk error reading drive C\r\n', 'CBOOT.SEC'),
    Case('getpart_with_disk', lambda root: mbr_of(one_partition(root)), GETPART, 0,
         b'written to PART.SEC', 'PART.SEC'),
    # The BIOS reports no hard disk: an empty PART.SEC says so.
    Case('getpart_without_disk', no_disk, GETPART, 0, b'PART.SEC written empty', 'PART.SEC',
         empty_capture=True),
    # A FAT16 drive of 40 MB, read at a sector that only a 32-bit number reaches.
    Case('debug_fat16_above_32_mb_past_sector_65535',
         lambda root: dataclasses.replace(one_partition(root, 80),
                                          sector=dosbox_pc.PARTITION_START + 0x10000),
         DEBUG, 0, WRITTEN, 'CBOOT.SEC', capture_script('C', 0x10000)),
    Case('debug_fat32_partition', fat32_disk, DEBUG, 0, WRITTEN, 'CBOOT.SEC'),
    Case('debug_second_logical_drive', logical_drives, DEBUG, 0, WRITTEN, 'EBOOT.SEC',
         capture_script('E')),
    Case('debug_second_hard_disk_is_d', lambda root: two_disks(root, 'D'), DEBUG, 0, WRITTEN,
         'DBOOT.SEC', capture_script('D')),
    Case('debug_logical_drive_after_second_disk', lambda root: two_disks(root, 'E'), DEBUG, 0,
         WRITTEN, 'EBOOT.SEC', capture_script('E')),
    Case('debug_partition_past_cylinder_1023', past_cylinder_1023, DEBUG, 0,
         b'-l100 3 0 1\r\nDisk error reading drive D\r\n', 'DBOOT.SEC', capture_script('D')),
    Case('debug_drive_without_partition', drive_without_partition, DEBUG, 0,
         b'-l100 3 0 1\r\nDisk error reading drive D\r\n', 'DBOOT.SEC', capture_script('D')),
    Case('getpart_disk_over_1024_cylinders', getpart_past_cylinder_1023, GETPART, 0,
         b'written to PART.SEC', 'PART.SEC'),
)


def install(drive: DiskImage | FolderDrive, script: bytes = capture_script('C')) -> None:
    for directory in (guard_disk.HOME, guard_disk.SHELL_DIR, dosbox_pc.TOOLS_DIR):
        drive.make_directory(directory)
    drive.write_file(f'{guard_disk.HOME}\\GETPART.EXE',
                     (guard_disk.BUILD / 'bin' / 'GETPART.EXE').read_bytes())
    drive.write_file(f'{guard_disk.SHELL_DIR}\\DEBUG.COM',
                     (guard_disk.BUILD / 'bin' / 'DEBUG.COM').read_bytes())
    drive.write_file(f'{dosbox_pc.TOOLS_DIR}\\SCREEN.COM',
                     (guard_disk.BUILD / 'bin' / 'SCREEN.COM').read_bytes())
    drive.write_file(f'{guard_disk.HOME}\\GETBOOT.SCR', script)


class CaptureToolsOnDosboxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-tools-')
        root = Path(cls.work.name)

        def run(case: Case):
            (root / case.name).mkdir()
            pc = case.pc(root / case.name)
            install(pc.drive, case.script)
            result = dosbox_pc.run_session(pc.drive, root / case.name / 'session',
                                           [*pc.mounts, *guard_disk.session_setup()], case.command)
            return case.name, (pc, result)

        with concurrent.futures.ThreadPoolExecutor(dosbox_pc.parallel_sessions(len(CASES))) as pool:
            cls.results = dict(pool.map(run, CASES))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_output_status_and_capture(self):
        for case in CASES:
            with self.subTest(case=case.name):
                pc, result = self.results[case.name]
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, case.status)
                self.assertIn(case.output, pc.drive.read_file('C:\\OUT\\STDOUT.TXT') or b'')
                capture = pc.drive.read_file(f'{guard_disk.HOME}\\{case.capture}')
                if case.empty_capture:
                    self.assertEqual(capture, b'')
                elif pc.source is None:
                    self.assertIsNone(capture)
                else:
                    self.assertEqual(capture, pc.source.read_sectors(pc.sector))


GETBAITS = 'GETBAITS >C:\\OUT\\STDOUT.TXT'
BAIT_NAMES = list(guard_disk.shipped_baits())


@dataclasses.dataclass(frozen=True)
class BaitCase:
    name: str
    drive: Callable[[Path], DiskImage | FolderDrive]
    status: int
    output: bytes


def guard_without_bait4(root: Path) -> DiskImage:
    image = guard_disk.guard_image(root / 'hd.img')
    image.delete_file(f'{guard_disk.HOME}\\BAIT4.COM')
    return image


def guard_on_a_folder(root: Path) -> FolderDrive:
    drive = FolderDrive(root / 'c')
    for directory in (guard_disk.HOME, guard_disk.SHELL_DIR, dosbox_pc.TOOLS_DIR):
        drive.make_directory(directory)
    for name, data in guard_disk.shipped_baits().items():
        drive.write_file(f'{guard_disk.HOME}\\{name}', data)
    drive.write_file(f'{guard_disk.HOME}\\FILELIST.INI',
                     (guard_disk.BUILD / 'guard' / 'FILELIST.INI').read_bytes())
    drive.write_file(f'{guard_disk.HOME}\\GETBAITS.EXE',
                     (guard_disk.BUILD / 'bin' / 'GETBAITS.EXE').read_bytes())
    drive.write_file(f'{dosbox_pc.TOOLS_DIR}\\SCREEN.COM',
                     (guard_disk.BUILD / 'bin' / 'SCREEN.COM').read_bytes())
    return drive


BAIT_CASES = (
    BaitCase('getbaits_on_the_guard_disk', lambda root: guard_disk.guard_image(root / 'hd.img'),
             0, b'written to DISKENT.SEC'),
    BaitCase('getbaits_bait_missing', guard_without_bait4, 0, b'written to DISKENT.SEC'),
    # A folder drive has no sectors: nothing may be captured.
    BaitCase('getbaits_home_on_a_folder', guard_on_a_folder, 1, b'cannot be read'),
)


class BaitCaptureOnDosboxTest(unittest.TestCase):
    """GETBAITS in the home directory: the baits' entries and bytes as the
    disk holds them, read through the BIOS from the partition."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-getbaits-')
        root = Path(cls.work.name)

        def run(case: BaitCase):
            (root / case.name).mkdir()
            drive = case.drive(root / case.name)
            # The list the checker writes before it runs the tool.
            drive.write_file(f'{guard_disk.HOME}\\DISKLIST.SEC', guard_disk.bait_list())
            result = dosbox_pc.run_session(drive, root / case.name / 'session',
                                           guard_disk.session_setup(), GETBAITS)
            return case.name, (drive, result)

        with concurrent.futures.ThreadPoolExecutor(
                dosbox_pc.parallel_sessions(len(BAIT_CASES))) as pool:
            cls.results = dict(pool.map(run, BAIT_CASES))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_entries_and_bytes_as_on_the_disk(self):
        for case in BAIT_CASES:
            with self.subTest(case=case.name):
                drive, result = self.results[case.name]
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, case.status)
                self.assertIn(case.output, drive.read_file('C:\\OUT\\STDOUT.TXT') or b'')
                if case.status != 0:
                    self.assertFalse(drive.exists(f'{guard_disk.HOME}\\DISKENT.SEC'))
                    continue
                bait_capture.check_capture(self, drive, BAIT_NAMES)


if __name__ == '__main__':
    unittest.main()
