"""INSTALL on DOSBox: the release floppy BAITWARD.IMG as drive A: or B:, an
empty hard disk as C:, each case a DOSBox session of its own that installs
and then runs the checker. DOSBox's shell is COMSPEC Z:\\COMMAND.COM, so
BWSETUP must write shellDir Z:, and interrupt 12h reports 640 KB."""

from __future__ import annotations

import concurrent.futures
import tempfile
import unittest
from pathlib import Path

import dosbox_pc
import release_install
from dosbox_pc import DiskImage, SessionResult
from release_install import InstallCase

CASES = (release_install.DEFAULT, release_install.INFECTOR_RESIDENT, release_install.APPENDED)
SHELL_DIR = 'Z:'
MEMORY_KB = 640


def run_case(case: InstallCase, root: Path) -> tuple[DiskImage, SessionResult]:
    work = root / case.name
    image = release_install.empty_disk(root / f'{case.name}.img')
    floppy = release_install.floppy_copy(work)
    setup, command = release_install.session_lines(case)
    mount = f'imgmount {case.drive.lower()} "{floppy}" -t floppy'
    return image, dosbox_pc.run_session(image, work, [mount, *setup], command)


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


if __name__ == '__main__':
    unittest.main()
