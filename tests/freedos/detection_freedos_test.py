"""The detection table (tests/dos/detection_table.py) on FreeDOS: each row a
boot of its own on a copy of the hard disk that /CREATE left, the stand-in
made resident from AUTOEXEC.BAT before a normal run, with the DOSBox
module's checks of status, screen and disk. Where real DOS differs:

- find_first_next is caught: FreeCOM finds each bait program with
  find-first before it runs it (the row's FreeDOS outcome);
- date_and_time shows the new date on the disk too: FreeDOS sets it;
- memory_last_block and memory_hidden_hook are left out: under FreeCOM the
  last memory block is FreeCOM's own 32 paragraphs, which TAKEMCB.COM and
  HIDEHOOK.COM leave alone, so the rows would show nothing.
"""

from __future__ import annotations

import unittest
from pathlib import Path

import freedos_pc  # first: it puts the DOSBox layer's modules on the path
import detection_dosbox_test  # noqa: E402
import freedos_guard  # noqa: E402
from detection_table import DETECTIONS, Detection, Outcome  # noqa: E402
from dosbox_pc import DiskImage, SessionResult  # noqa: E402

LEFT_OUT = ('memory_last_block', 'memory_hidden_hook')


class DetectionOnFreedosTest(detection_dosbox_test.DetectionOnDosboxTest):
    ROWS = tuple(detection for detection in DETECTIONS if detection.name not in LEFT_OUT)
    DATES_SET = True

    @classmethod
    def outcome(cls, detection: Detection) -> Outcome:
        return detection.freedos or detection.outcome

    @classmethod
    def guard_image(cls, path: Path) -> DiskImage:
        return freedos_guard.guard_image(path)

    @classmethod
    def run_session(cls, image: DiskImage, work: Path, setup: list[str], command: str,
                    keys: str, after: list[str]) -> SessionResult:
        return freedos_pc.run_session(image, [image.path], work,
                                      [*freedos_guard.session_setup(), *setup], command,
                                      keys=keys, after=after)

    @classmethod
    def parallel_sessions(cls, wanted: int) -> int:
        return freedos_pc.parallel_sessions(wanted)


if __name__ == '__main__':
    unittest.main()
