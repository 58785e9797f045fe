"""INSTALL on FreeDOS with FreeCOM: the release floppy BAITWARD.IMG as drive
B: (A: is the boot floppy), an empty hard disk as C:, each case one boot that
installs and then runs the checker. COMSPEC is the boot floppy's
A:\\COMMAND.COM, so BWSETUP must write shellDir A:, and interrupt 12h
reports 639 KB under QEMU. The cases are the DOSBox layer's, all from B:."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import tempfile
import unittest
from pathlib import Path

import freedos_pc  # first: it puts the DOSBox layer's modules on the path
import freedos_guard  # noqa: E402
import release_install  # noqa: E402
from dosbox_pc import DiskImage, SessionResult  # noqa: E402
from release_install import InstallCase  # noqa: E402

CASES = tuple(dataclasses.replace(case, drive='B') for case in (
    release_install.DEFAULT, release_install.INFECTOR_RESIDENT, release_install.APPENDED))
SHELL_DIR = 'A:'


def run_case(case: InstallCase, root: Path) -> tuple[DiskImage, SessionResult]:
    work = root / case.name
    image = release_install.empty_disk(root / f'{case.name}.img')
    floppy = release_install.floppy_copy(work)
    setup, command = release_install.session_lines(case)
    return image, freedos_pc.run_session(image, [image.path], work, setup, command,
                                         floppy_b=floppy)


class InstallOnFreedosTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-freedos-install-')
        root = Path(cls.work.name)
        sessions = freedos_pc.parallel_sessions(len(CASES))
        with concurrent.futures.ThreadPoolExecutor(sessions) as pool:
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
                                                   freedos_guard.MEMORY_KB)


if __name__ == '__main__':
    unittest.main()
