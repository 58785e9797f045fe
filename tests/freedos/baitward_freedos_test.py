"""BAITWARD.EXE on FreeDOS: the DOSBox layer's table of scenarios, large
bait files and measurements, each scenario a boot of its own on a copy of
the same hard disk with the guard installed for this PC. Real DOS reads the
boot sector through interrupt 25h, where DOSBox's stub makes the DOS build
fall back to the BIOS; FreeCOM runs every command. Every row keeps its
DOSBox expectations: none of their screens holds a line that FreeCOM
writes.

What differs is the memory a bait program gets: FreeCOM (its XMS_Swap
build, with no XMS under 1 MB) stays resident whole, in the shell and again
in each COMMAND /C (78 KB more), and the kernel lies in conventional memory
too, so no program run through the command processor gets 560 KB here. The
tests hold the checker to the 80 KB that 560 KB leaves it on a 640 KB PC,
counted from what a program gets through the command processor without
the checker."""

from __future__ import annotations

import concurrent.futures
import struct
import tempfile
import unittest
from pathlib import Path

import freedos_pc  # first: it puts the DOSBox layer's modules on the path
import baitward_dosbox_test as dosbox_scenarios  # noqa: E402
import freedos_guard  # noqa: E402
import guard_disk  # noqa: E402
import platform_probe_test  # noqa: E402
from baitward_dosbox_test import SCENARIOS, Scenario  # noqa: E402
from dosbox_pc import DiskImage, SessionResult  # noqa: E402


# What the checker may keep while a bait program runs: the 640 KB less the
# 560 KB that the DOSBox tests give the bait programs.
CHECKER_ALLOWANCE_KB = 640 - 560
# What the checker may hold while a bait program runs, counted against the
# same program run through COMMAND /C without it: its own memory block and
# environment.
CHECKER_HOLDS_AT_MOST_KB = 41


def membait() -> bytes:
    return (guard_disk.BUILD / 'bin' / 'MEMBAIT.COM').read_bytes()


def given_kb(image: DiskImage) -> int:
    """The memory the measuring bait program was given in its last run."""
    given, _ = struct.unpack('<HH', image.read_file('C:\\FREEMEM.BIN'))
    return given * 16 // 1024


def without_checker(image: DiskImage, work: Path) -> tuple[int, SessionResult]:
    """The memory the measuring bait program gets when the shell's
    COMMAND /C runs it from the prompt, on a copy of image: the most that any
    program run through the command processor gets on this PC."""
    copy = DiskImage.copy_of(image, work / 'without-checker.img')
    copy.write_file(f'{freedos_pc.TOOLS_DIR}\\MEMBAIT.COM', membait())
    result = freedos_pc.run_session(copy, [copy.path], work / 'without-checker', [],
                                    f'{freedos_pc.FREECOM} /C {freedos_pc.TOOLS_DIR}\\MEMBAIT.COM')
    assert result.finished, result.log
    return given_kb(copy), result


def run_scenario(scenario: Scenario, base: DiskImage,
                 root: Path) -> tuple[DiskImage, SessionResult]:
    image = DiskImage.copy_of(base, root / f'{scenario.name}.img')
    if scenario.change:
        scenario.change(image)
    return image, freedos_pc.run_session(
        image, [image.path], root / scenario.name,
        [*freedos_guard.session_setup(), *scenario.setup], scenario.command, keys=scenario.keys)


class GuardOnFreedosTest(dosbox_scenarios.GuardOnDosboxTest):
    """Every row of the DOSBox table, with its checks of status, last screen,
    cursor, fingerprint bytes and infected baits."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-freedos-')
        root = Path(cls.work.name)
        cls.fresh = freedos_guard.guard_image(root / 'fresh.img')
        cls.results: dict[str, tuple[DiskImage, SessionResult]] = {}

        def run(scenario: Scenario, base: DiskImage):
            cls.results[scenario.name] = run_scenario(scenario, base, root)

        first = [s for s in SCENARIOS if not s.fingerprinted]
        later = [s for s in SCENARIOS if s.fingerprinted]
        sessions = freedos_pc.parallel_sessions(len(SCENARIOS))
        with concurrent.futures.ThreadPoolExecutor(sessions) as pool:
            list(pool.map(lambda s: run(s, cls.fresh), first))
            created = cls.results['create'][0]
            list(pool.map(lambda s: run(s, created), later))


class LargeBaitFilesOnFreedosTest(dosbox_scenarios.LargeBaitFilesOnDosboxTest):
    """Bait files of 32,000 and 32,767 bytes, and the memory a bait program
    still gets beside them, under FreeCOM."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-freedos-large-')
        root = Path(cls.work.name)
        baits = {'BAIT1.COM': membait()}
        baits.update({name: dosbox_scenarios.large_bait(size, int(name[4]))
                      for name, size in cls.BAITS.items()})
        cls.baits = baits
        cls.created = freedos_guard.guard_image(root / 'create.img', baits)
        cls.create = freedos_pc.run_session(cls.created, [cls.created.path], root / 'create',
                                            freedos_guard.session_setup(), 'BAITWARD /CREATE')
        cls.results: dict[str, tuple[DiskImage, SessionResult]] = {}

        def run(scenario: Scenario):
            cls.results[scenario.name] = run_scenario(scenario, cls.created, root)

        with concurrent.futures.ThreadPoolExecutor(len(cls.RUNS)) as pool:
            list(pool.map(run, cls.RUNS))
        cls.withoutChecker, _ = without_checker(cls.created, root)

    # FreeCOM leaves no program 560 KB (see above): the checker's share is
    # held to what that leaves it on DOSBox.
    test_programs_run_get_at_least_560_kb = None

    def test_programs_run_lose_at_most_80_kb_to_the_checker(self):
        image, _ = self.results['unchanged']
        self.assertIsNotNone(image.read_file('C:\\FREEMEM.BIN'),
                             'the measuring bait program did not run')
        self.assertGreaterEqual(given_kb(image), self.withoutChecker - CHECKER_ALLOWANCE_KB)


class MemoryChainOnFreedosTest(unittest.TestCase):
    """DOS's memory chain as the checker's memory check meets it on FreeDOS
    in QEMU, whose BIOS keeps the last KB for itself (interrupt 12h: 639 KB):
    the chain ends at that top, FreeCOM's resident part in its last block,
    and the vectors point into ROM or the kernel below the chain. The boot
    floppy loads no upper memory provider, so linking upper memory is
    refused and the chain is the same."""

    def test_the_layout_hides_nothing(self):
        with tempfile.TemporaryDirectory(prefix='baitward-freedos-chain-') as work:
            base = platform_probe_test.probe_image(Path(work) / 'base.img')
            rows = (('plain', 'PROBE.EXE memory'), ('link', 'PROBE.EXE memory link'))

            def run(row):
                image = DiskImage.copy_of(base, Path(work) / f'{row[0]}.img')
                return image, freedos_pc.run_session(image, [image.path], Path(work) / row[0],
                                                     ['CD \\PROBE'], row[1])

            with concurrent.futures.ThreadPoolExecutor(len(rows)) as pool:
                runs = list(pool.map(run, rows))
            for (name, _), (image, result) in zip(rows, runs):
                with self.subTest(row=name):
                    chain = platform_probe_test.check_memory_chain(self, image, result, 0, False)
                    self.assertEqual(chain.kb, 639)
                    first = chain.blocks[0].segment
                    for number, (segment, offset) in chain.vectors.items():
                        paragraph = segment + offset // 16
                        self.assertTrue(paragraph < first or paragraph >= chain.top(),
                                        f'interrupt {number:02X}h at {segment:04X}:{offset:04X}')
            log = (runs[1][0].read_file('C:\\PROBE\\PROBE.LOG') or b'').decode('latin-1')
            self.assertIn('FAIL memory_upper_linked', log)


class MeasurementsOnFreedosTest(unittest.TestCase):
    """The memory a bait program is given under FreeCOM, with and without the
    checker, the time of a normal run against its pauses, and the time of a
    session that runs one small program, printed for the record."""

    PAUSE_TICKS = dosbox_scenarios.MeasurementsOnDosboxTest.PAUSE_TICKS
    PACKED_BYTES_AT_MOST = dosbox_scenarios.MeasurementsOnDosboxTest.PACKED_BYTES_AT_MOST

    # GETBAITS, which a normal run on a protected home drive runs once, may
    # make the run at most 1.5 s slower.
    GETBAITS_TICKS_AT_MOST = 27

    def test_getbaits_takes_at_most_one_and_a_half_seconds(self):
        with tempfile.TemporaryDirectory(prefix='baitward-freedos-getbaits-') as work:
            image = freedos_guard.guard_image(Path(work) / 'getbaits.img')
            # The list the checker writes before it runs the tool.
            image.write_file(f'{guard_disk.HOME}\\DISKLIST.SEC', guard_disk.bait_list())
            stamp = f'{freedos_pc.TOOLS_DIR}\\TICKS.COM'
            result = freedos_pc.run_session(image, [image.path], Path(work) / 'run',
                                            [f'CD {guard_disk.HOME}', stamp], 'GETBAITS.EXE',
                                            after=[stamp])
            self.assertTrue(result.finished, result.log)
            self.assertEqual(result.status, 0, result.log)
            self.assertIsNotNone(image.read_file(f'{guard_disk.HOME}\\DISKENT.SEC'))
            ticks = struct.unpack('<II', image.read_file('C:\\OUT\\TICKS.BIN'))
            elapsed = ticks[1] - ticks[0]
            print(f'\nGETBAITS on FreeDOS: {elapsed} ticks ({elapsed / 18.2:.2f} s), '
                  f'at most {self.GETBAITS_TICKS_AT_MOST}')
            self.assertLessEqual(elapsed, self.GETBAITS_TICKS_AT_MOST)

    def test_the_checker_holds_at_most_41_kb_of_80_and_the_run_is_its_pauses(self):
        with tempfile.TemporaryDirectory(prefix='baitward-freedos-measure-') as work:
            baits = guard_disk.shipped_baits()
            del baits['BAIT5.EXE']
            baits['BAIT5.COM'] = membait()
            image = freedos_guard.guard_image(Path(work) / 'measure.img', baits)
            alone, bare = without_checker(image, Path(work))
            stamp = f'{freedos_pc.TOOLS_DIR}\\TICKS.COM'
            result = freedos_pc.run_session(
                image, [image.path], Path(work) / 'run',
                [*freedos_guard.session_setup(), 'BAITWARD /CREATE', stamp], 'BAITWARD',
                after=[stamp])
            self.assertTrue(result.finished, result.log)
            self.assertEqual(result.status, 0, result.screen_text())
            given, largest = struct.unpack('<HH', image.read_file('C:\\FREEMEM.BIN'))
            ticks = struct.unpack('<II', image.read_file('C:\\OUT\\TICKS.BIN'))
            elapsed = ticks[1] - ticks[0]
            size = (guard_disk.BUILD / 'bin' / 'BAITWARD.EXE').stat().st_size
            held = alone - given * 16 // 1024
            print(f'\nbait program given {given * 16 // 1024} KB '
                  f'(largest free block after it kept 512 bytes: {largest * 16 // 1024} KB; '
                  f'{alone} KB through COMMAND /C without the checker, which holds {held} KB, '
                  f'at most {CHECKER_HOLDS_AT_MOST_KB}); '
                  f'normal run {elapsed} ticks ({elapsed / 18.2:.2f} s) against '
                  f'{self.PAUSE_TICKS} ticks of pauses; FreeDOS session of one small program '
                  f'{bare.seconds:.2f} s, this one {result.seconds:.2f} s; '
                  f'BAITWARD.EXE {size} bytes (at most {self.PACKED_BYTES_AT_MOST})')
            self.assertGreaterEqual(given * 16 // 1024, alone - CHECKER_ALLOWANCE_KB)
            self.assertLessEqual(held, CHECKER_HOLDS_AT_MOST_KB)
            self.assertLessEqual(size, self.PACKED_BYTES_AT_MOST)
            self.assertGreaterEqual(elapsed, self.PAUSE_TICKS)


if __name__ == '__main__':
    unittest.main()
