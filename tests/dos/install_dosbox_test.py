"""INSTALL on DOSBox: the release floppy BAITWARD.IMG as drive A: or B:, or
the ZIP unpacked on drive C:, onto an empty hard disk as C:, each case a
DOSBox session of its own that installs and then runs the checker. DOSBox's
shell is COMSPEC Z:\\COMMAND.COM, so BWSETUP must write shellDir Z:, and
interrupt 12h reports 640 KB. Then BWSETUP alone on PCs with other drives:
topDrive counts the drives from C: whose boot sector the DOS build's reads
reach, up to F:."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import tempfile
import unittest
from pathlib import Path

import dosbox_pc
import release_install
from dosbox_pc import CYLINDER_BYTES, SECTOR, DiskImage, FolderDrive, Partition, SessionResult
from guard_disk import BAIT_NAMES, BUILD
from release_install import InstallCase

CASES = (release_install.DEFAULT, release_install.INFECTOR_RESIDENT, release_install.APPENDED,
         release_install.APPENDED_UNENDED, release_install.APPENDED_CTRL_Z,
         release_install.FROM_ZIP, release_install.INSTALLED_AGAIN)
SHELL_DIR = 'Z:'
MEMORY_KB = 640


def run_case(case: InstallCase, root: Path) -> tuple[DiskImage, SessionResult]:
    work = root / case.name
    image = release_install.empty_disk(root / f'{case.name}.img', case.own_autoexec)
    setup, command = release_install.session_lines(case)
    if case.drive == 'C':
        release_install.unzip_onto(image)
    else:
        floppy = release_install.floppy_copy(work)
        setup.insert(0, f'imgmount {case.drive.lower()} "{floppy}" -t floppy')
    return image, dosbox_pc.run_session(image, work, setup, command)


class InstallOnDosboxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-install-')
        root = Path(cls.work.name)
        with concurrent.futures.ThreadPoolExecutor(dosbox_pc.parallel_sessions(len(CASES))) as pool:
            cls.results = dict(zip((case.name for case in CASES),
                                   pool.map(lambda case: run_case(case, root), CASES)))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_installs_for_this_pc_and_the_checker_runs(self):
        for case in CASES:
            with self.subTest(case=case.name):
                image, result = self.results[case.name]
                release_install.check_installation(self, case, image, result, SHELL_DIR,
                                                   MEMORY_KB)



# Command lines INSTALL refuses before it copies anything, and the line it
# ends with.
REFUSED = (
    ('home_in_a_missing_directory', 'C:\\NEW\\GUARD',
     'INSTALL: C:\\NEW\\GUARD cannot be made; the directory it goes in must exist.'),
    ('two_home_directories', 'C:\\ONE C:\\TWO', 'Usage: INSTALL [homeDir] [/A]'),
    ('unknown_switch', 'C:\\GUARD /X', 'Usage: INSTALL [homeDir] [/A]'),
)


class InstallRefusalsOnDosboxTest(unittest.TestCase):
    def test_refused_command_lines_install_nothing(self):
        with tempfile.TemporaryDirectory(prefix='baitward-install-refused-') as work:
            root = Path(work)

            def run(row):
                name, arguments, _ = row
                image = release_install.empty_disk(root / f'{name}.img')
                floppy = release_install.floppy_copy(root / name)
                return image, dosbox_pc.run_session(
                    image, root / name, [f'imgmount a "{floppy}" -t floppy', 'A:'],
                    f'CALL INSTALL {arguments}')

            with concurrent.futures.ThreadPoolExecutor(len(REFUSED)) as pool:
                results = list(pool.map(run, REFUSED))
            for (name, _, line), (image, result) in zip(REFUSED, results):
                with self.subTest(case=name):
                    self.assertTrue(result.finished, result.log)
                    rows = [result.row_text(row).rstrip() for row in range(1, 26)]
                    self.assertIn(line, rows, result.screen_text())
                    for directory in ('C:\\NEW', 'C:\\ONE', 'C:\\GUARD'):
                        self.assertFalse(image.exists(directory), directory)


CYLINDER = CYLINDER_BYTES // SECTOR
FAT16 = 0x04
TRACK = dosbox_pc.SECTORS_PER_TRACK
HOME = 'C:\\GUARD'


def folders(root: Path, letters: str) -> list[str]:
    """Mount lines for drives that DOSBox has as folders only."""
    lines = []
    for letter in letters:
        (root / letter).mkdir(parents=True, exist_ok=True)
        lines.append(f'mount {letter.lower()} "{root / letter}"')
    return lines


def no_hard_disk(root: Path) -> tuple[FolderDrive, list[str]]:
    return FolderDrive(root / 'c'), []


def drive_d_without_partition(root: Path) -> tuple[DiskImage, list[str]]:
    return DiskImage(root / 'hd.img'), folders(root, 'D')


def logical_drives_to_g(root: Path) -> tuple[DiskImage, list[str]]:
    """C: and the logical drives D: to G: on one disk, which DOSBox mounts
    as folders and the DOS build reads where DOS would letter them."""
    disk = dosbox_pc.partitioned_disk(root / 'hd.img', 100, [
        Partition(TRACK, 20 * CYLINDER - TRACK, FAT16),
        *(Partition(start * CYLINDER + TRACK, 20 * CYLINDER - TRACK, FAT16, logical=True)
          for start in (20, 40, 60, 80))])
    return disk, folders(root, 'DEFG')


@dataclasses.dataclass(frozen=True)
class DriveCase:
    name: str
    pc: object  # (root) -> (drive C:, DOSBox lines mounting the other drives)
    top_drive: int

    def __repr__(self) -> str:
        return self.name


DRIVE_CASES = (
    DriveCase('no_hard_disk', no_hard_disk, 0),
    DriveCase('drive_d_without_partition', drive_d_without_partition, 1),
    DriveCase('logical_drives_to_g', logical_drives_to_g, 4),
)


class SetupDrivesOnDosboxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-bwsetup-')
        root = Path(cls.work.name)

        def run(case: DriveCase):
            (root / case.name).mkdir()
            drive_c, mounts = case.pc(root / case.name)
            for directory in (HOME, dosbox_pc.TOOLS_DIR):
                drive_c.make_directory(directory)
            drive_c.write_file(f'{dosbox_pc.TOOLS_DIR}\\SCREEN.COM',
                               (BUILD / 'bin' / 'SCREEN.COM').read_bytes())
            for name in (*BAIT_NAMES, 'BWSETUP.EXE'):
                source = BUILD / ('bin' if name == 'BWSETUP.EXE' else 'guard') / name
                drive_c.write_file(f'{HOME}\\{name}', source.read_bytes())
            result = dosbox_pc.run_session(drive_c, root / case.name / 'session', mounts,
                                           f'{HOME}\\BWSETUP.EXE {HOME}')
            return drive_c, result

        with concurrent.futures.ThreadPoolExecutor(len(DRIVE_CASES)) as pool:
            cls.results = dict(zip((case.name for case in DRIVE_CASES),
                                   pool.map(run, DRIVE_CASES)))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_top_drive_is_the_last_readable_drive_from_c_up_to_f(self):
        for case in DRIVE_CASES:
            with self.subTest(case=case.name):
                drive_c, result = self.results[case.name]
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, 0, result.screen_text() if result.screen else '')
                settings = release_install.settings_lines(HOME, SHELL_DIR, MEMORY_KB,
                                                          case.top_drive)
                self.assertEqual(drive_c.read_file(f'{HOME}\\FILELIST.INI'),
                                 release_install.dos_text(settings))


if __name__ == '__main__':
    unittest.main()
