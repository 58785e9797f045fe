"""The detection table (detection_table.py) on DOSBox: every row a DOSBox
session on its own copy of the image that /CREATE left, with the row's
stand-in made resident (or run) before a normal run of the guard; the exit
status and the lines of the last screen asserted, then what the stand-in
did on the disk, and that it touched nothing else: no program of the
guard, no sector but its own."""

from __future__ import annotations

import concurrent.futures
import tempfile
import unittest
from pathlib import Path

import dosbox_pc
import guard_disk
from baitward_dosbox_test import SCENARIOS, Scenario, assert_ended_as
import release_install
from detection_table import AUTOEXEC_LINES, CHECKER, DETECTIONS, Detection, Evidence, Outcome
from dosbox_pc import DiskImage, SessionResult
from guard_disk import HOME, SHELL_DIR

CREATE = next(scenario for scenario in SCENARIOS if scenario.name == 'create')
# The files of the guard that no stand-in may touch.
GUARD_PROGRAMS = (f'{HOME}\\BAITWARD.EXE', f'{HOME}\\GETPART.EXE', f'{HOME}\\GETBAITS.EXE',
                  f'{SHELL_DIR}\\COMMAND.COM', f'{SHELL_DIR}\\DEBUG.COM')


def prepared(created: DiskImage, root: Path, detection: Detection) -> DiskImage:
    """A copy of the image /CREATE left, with the row's programs in TOOLS."""
    image = DiskImage.copy_of(created, root / f'{detection.name}.img')
    for program in detection.programs():
        image.write_file(f'{dosbox_pc.TOOLS_DIR}\\{program}',
                         (guard_disk.BUILD / 'bin' / program).read_bytes())
    if detection.through_autoexec:
        image.write_file(AUTOEXEC_LINES, release_install.dos_text(
            release_install.autoexec_lines('C:', HOME)))
    return image


def untouched(before: DiskImage, after: DiskImage, detection: Detection) -> list[str]:
    """What the stand-in changed outside its reach: the guard's programs,
    and the two sectors the guard fingerprints unless they are its own."""
    kept = [path for path in GUARD_PROGRAMS
            if not (detection.through_autoexec and path == CHECKER)]
    problems = [f'{path} changed' for path in kept
                if after.read_file(path) != before.read_file(path)]
    for sector in (0, dosbox_pc.PARTITION_START):
        if sector in detection.sectors:
            continue
        if after.read_sectors(sector) != before.read_sectors(sector):
            problems.append(f'sector {sector} changed')
    return problems


class DetectionOnDosboxTest(unittest.TestCase):
    ROWS: tuple[Detection, ...] = DETECTIONS
    DATES_SET = False  # DOSBox 0.74 answers AX=5701h and keeps the entry's date

    @classmethod
    def outcome(cls, detection: Detection) -> Outcome:
        return detection.outcome

    @classmethod
    def guard_image(cls, path: Path) -> DiskImage:
        return guard_disk.guard_image(path)

    @classmethod
    def run_session(cls, image: DiskImage, work: Path, setup: list[str], command: str,
                    keys: str, after: list[str]) -> SessionResult:
        return dosbox_pc.run_session(image, work, [*guard_disk.session_setup(), *setup], command,
                                     keys=keys, after=after)

    @classmethod
    def parallel_sessions(cls, wanted: int) -> int:
        return dosbox_pc.parallel_sessions(wanted)

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-detection-')
        root = Path(cls.work.name)
        cls.created = cls.guard_image(root / 'created.img')
        cls.create = cls.run_session(cls.created, root / 'create', [], CREATE.command, '', [])
        cls.results: dict[str, tuple[DiskImage, SessionResult]] = {}

        def run(detection: Detection) -> None:
            image = prepared(cls.created, root, detection)
            cls.results[detection.name] = (image, cls.run_session(
                image, root / detection.name, list(detection.setup_lines()), detection.command(),
                detection.keys(), list(detection.after)))

        with concurrent.futures.ThreadPoolExecutor(cls.parallel_sessions(len(cls.ROWS))) as pool:
            list(pool.map(run, cls.ROWS))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_create_before_the_rows(self):
        assert_ended_as(self, CREATE, self.create)

    def test_status_and_screen_of_each_row(self):
        for detection in self.ROWS:
            with self.subTest(row=detection.name):
                outcome = self.outcome(detection)
                scenario = Scenario(detection.name, outcome.status, outcome.rows,
                                    cursor=outcome.cursor)
                result = self.results[detection.name][1]
                assert_ended_as(self, scenario, result)
                rows = [result.row_text(row) for row in range(1, 26)]
                for text in outcome.lines:
                    self.assertTrue(any(row.startswith(text) for row in rows),
                                    f'no row starts with {text!r}:\n{result.screen_text()}')
                for text in outcome.absent:
                    self.assertFalse(any(text in row for row in rows),
                                     f'a row holds {text!r}:\n{result.screen_text()}')

    def test_what_each_stand_in_did_on_the_disk(self):
        for detection in self.ROWS:
            with self.subTest(row=detection.name):
                image, _ = self.results[detection.name]
                evidence = Evidence(self.created, image, self.DATES_SET)
                self.assertEqual(detection.effect(evidence), [])
                self.assertEqual(untouched(self.created, image, detection), [])


class DetectionTableTest(unittest.TestCase):
    """The table itself, without DOS: a run of the checker is caught exactly
    when it ends with a status other than 0, a run of the lines for
    AUTOEXEC.BAT exactly when they show their failure message, and each
    row says why in one line."""

    def test_caught_rows_end_with_an_alert_and_missed_rows_all_clear(self):
        for detection in DETECTIONS:
            for outcome in filter(None, (detection.outcome, detection.freedos)):
                with self.subTest(row=detection.name, status=outcome.status):
                    texts = [text for _, text, _ in outcome.rows]
                    if detection.through_autoexec:
                        failure = outcome.lines if outcome.caught else outcome.absent
                        self.assertIn('BaitWard could not run its checks.', failure)
                        self.assertEqual(texts, [])
                    else:
                        self.assertEqual(outcome.caught, outcome.status != 0)
                        self.assertEqual(any('ALL APPEARS TO BE OK' in text for text in texts),
                                         not outcome.caught)
                    self.assertNotIn('\n', outcome.reason)
                    self.assertLessEqual(len(outcome.reason), 90)

    def test_row_names_are_unique(self):
        names = [detection.name for detection in DETECTIONS]
        self.assertEqual(len(names), len(set(names)))


if __name__ == '__main__':
    unittest.main()
