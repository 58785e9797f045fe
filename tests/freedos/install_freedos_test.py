"""INSTALL on FreeDOS with FreeCOM onto an empty hard disk as C:, from the
release floppy BAITWARD.IMG as drive B: (A: is the boot floppy) or from the
ZIP unpacked on C:, each case one boot that installs and then runs the
checker. COMSPEC is the boot floppy's A:\\COMMAND.COM, so BWSETUP must
write shellDir A:, and interrupt 12h reports 639 KB under QEMU. One case
goes onto a PC with drives C: to G: on two disks, read through interrupt
25h: BWSETUP protects C: to F:, and the run checks all four."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import tempfile
import unittest
from pathlib import Path

import freedos_pc  # first: it puts the DOSBox layer's modules on the path
import disk_layouts  # noqa: E402
import freedos_guard  # noqa: E402
import release_install  # noqa: E402
from disk_layouts import Layout, Partition  # noqa: E402
from dosbox_pc import SessionResult  # noqa: E402
from release_install import InstallCase  # noqa: E402

# C: and the logical E:, F: and G: on the first disk, D: on the second.
DRIVES_C_TO_G = Layout('drives_c_to_g', (
    (Partition(16, 10), Partition(16, 8, logical=True), Partition(16, 8, logical=True),
     Partition(16, 8, logical=True)),
    (Partition(16, 8),)))
# One boot a case, so fewer cases than on DOSBox: the default home goes
# onto the PC of drives C: to G:, the home given with /A is installed
# from the ZIP unpacked on drive C:, and /A meets AUTOEXEC.BAT files that
# end without CR LF and in Ctrl-Z, as FreeCOM reads them.
CASES = (
    dataclasses.replace(release_install.INFECTOR_RESIDENT, drive='B'),
    dataclasses.replace(release_install.DEFAULT, name=DRIVES_C_TO_G.name, drive='B', top_drive=4),
    dataclasses.replace(release_install.APPENDED, name='appended_from_the_unpacked_zip',
                        drive='C'),
    dataclasses.replace(release_install.APPENDED_UNENDED, drive='B'),
    dataclasses.replace(release_install.APPENDED_CTRL_Z, drive='B'),
)
SHELL_DIR = 'A:'


def run_case(case: InstallCase, root: Path) -> tuple[object, SessionResult]:
    """One boot: INSTALL onto drive C: (the one partition of an empty disk,
    or the layout's C:), then the run."""
    work = root / case.name
    if case.name == DRIVES_C_TO_G.name:
        built = disk_layouts.build_layout(DRIVES_C_TO_G, work / 'disks')
        drive_c, disks = built.drives['C'], built.disks
        release_install.prepare_drive_c(drive_c, case.own_autoexec)
    else:
        drive_c = release_install.empty_disk(root / f'{case.name}.img', case.own_autoexec)
        disks = [drive_c.path]
    floppy = None
    if case.drive == 'C':
        release_install.unzip_onto(drive_c)
    else:
        floppy = release_install.floppy_copy(work)
    setup, command = release_install.session_lines(case)
    return drive_c, freedos_pc.run_session(drive_c, disks, work, setup, command,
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
