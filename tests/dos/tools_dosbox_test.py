"""DEBUG.COM and GETPART.EXE of the DOS build on DOSBox, with a hard disk
(an image: DOSBox's interrupt 25h reads nothing, so the boot sector comes
through interrupt 13h and the partition table) and without one (a folder
mounted as C:): the capture files hold the disk's bytes, or are not made."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import tempfile
import unittest
from pathlib import Path

import dosbox_pc
import guard_disk
from dosbox_pc import DiskImage, FolderDrive

CAPTURE_SCRIPT = b'n CBOOT.SEC\r\nl100 2 0 1\r\nrcx\r\n200\r\nw\r\nq\r\n'


@dataclasses.dataclass(frozen=True)
class Case:
    name: str
    hard_disk: bool
    command: str
    status: int
    output: bytes  # what standard output must show
    capture: str  # the file the program writes, or must not write


CASES = (
    Case('debug_with_disk', True, 'DEBUG <GETBOOT.SCR >C:\\OUT\\STDOUT.TXT', 0,
         b'-w\r\nWriting 0200 bytes\r\n-q\r\n', 'CBOOT.SEC'),
    Case('debug_without_disk', False, 'DEBUG <GETBOOT.SCR >C:\\OUT\\STDOUT.TXT', 0,
         b'-l100 2 0 1\r\nDisk error reading drive C\r\n', 'CBOOT.SEC'),
    Case('getpart_with_disk', True, 'GETPART >C:\\OUT\\STDOUT.TXT', 0,
         b'written to PART.SEC', 'PART.SEC'),
    Case('getpart_without_disk', False, 'GETPART >C:\\OUT\\STDOUT.TXT', 1,
         b'PART.SEC not written', 'PART.SEC'),
)


def install(drive: DiskImage | FolderDrive) -> None:
    for directory in (guard_disk.HOME, guard_disk.SHELL_DIR, dosbox_pc.TOOLS_DIR):
        drive.make_directory(directory)
    drive.write_file(f'{guard_disk.HOME}\\GETPART.EXE',
                     (guard_disk.BUILD / 'bin' / 'GETPART.EXE').read_bytes())
    drive.write_file(f'{guard_disk.SHELL_DIR}\\DEBUG.COM',
                     (guard_disk.BUILD / 'bin' / 'DEBUG.COM').read_bytes())
    drive.write_file(f'{dosbox_pc.TOOLS_DIR}\\SCREEN.COM',
                     (guard_disk.BUILD / 'bin' / 'SCREEN.COM').read_bytes())
    drive.write_file(f'{guard_disk.HOME}\\GETBOOT.SCR', CAPTURE_SCRIPT)


class CaptureToolsOnDosboxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-tools-')
        root = Path(cls.work.name)

        def run(case: Case):
            drive = (DiskImage(root / f'{case.name}.img') if case.hard_disk
                     else FolderDrive(root / f'{case.name}-c'))
            install(drive)
            result = dosbox_pc.run_session(drive, root / case.name, guard_disk.session_setup(),
                                           case.command)
            return case.name, (drive, result)

        with concurrent.futures.ThreadPoolExecutor(dosbox_pc.parallel_sessions(len(CASES))) as pool:
            cls.results = dict(pool.map(run, CASES))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_output_status_and_capture(self):
        for case in CASES:
            with self.subTest(case=case.name):
                drive, result = self.results[case.name]
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, case.status)
                self.assertIn(case.output, drive.read_file('C:\\OUT\\STDOUT.TXT') or b'')
                capture = drive.read_file(f'{guard_disk.HOME}\\{case.capture}')
                if not case.hard_disk:
                    self.assertIsNone(capture)
                elif case.capture == 'CBOOT.SEC':
                    self.assertEqual(capture, drive.boot_sector())
                else:
                    self.assertEqual(capture, drive.read_sectors(0))


if __name__ == '__main__':
    unittest.main()
