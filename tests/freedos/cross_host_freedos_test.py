"""The same scenarios leave the same 80x25 cells, characters and attributes,
the cursor in the same place and the same exit status on FreeDOS as on
DOSBox and on the POSIX host: the DOSBox layer's pairs, each run on all
three. A case may leave out the rows where a command processor's own output
lands, and must then name each host's text there. (A run without a debugger
no longer reaches a command processor: it ends in the error report, whose
failing address is each build's own, so it is checked on each layer alone.)"""

from __future__ import annotations

import concurrent.futures
import dataclasses
import tempfile
import unittest
from pathlib import Path

import freedos_pc  # first: it puts the DOSBox layer's modules on the path
import cross_host_test  # noqa: E402
import freedos_guard  # noqa: E402
from cross_host_test import DEMO_PC, SCREEN_CAPTURE, Pair  # noqa: E402


@dataclasses.dataclass(frozen=True)
class ThreeHosts:
    pair: Pair
    # Where a command processor's own output lands: host, row (from 1) and the
    # text that row starts with.
    processor_rows: tuple[tuple[str, int, str], ...] = ()


CASES = tuple(ThreeHosts(pair) for pair in cross_host_test.PAIRS)


def run_freedos(pair: Pair, root: Path) -> tuple[bytes | None, int | None, tuple[int, int] | None]:
    image = freedos_guard.guard_image(root / f'freedos-{pair.name}.img')
    setup = freedos_guard.session_setup()
    if pair.created:
        setup.append('BAITWARD /CREATE')
    if pair.dos_change:
        # Changes to the disk itself come between two sessions.
        first = freedos_pc.run_session(image, [image.path], root / f'freedos-{pair.name}-create',
                                       setup, 'REM')
        assert first.finished, first.log
        setup = freedos_guard.session_setup()
        pair.dos_change(image)
    result = freedos_pc.run_session(image, [image.path], root / f'freedos-{pair.name}',
                                    [*setup, *pair.dos_setup], f'BAITWARD {pair.switch}'.strip())
    assert result.finished, result.log
    return result.screen, result.status, result.cursor


def screen_row(screen: bytes, row: int) -> bytes:
    return screen[(row - 1) * 160:row * 160]


def row_report(row: int, screens: dict[str, bytes]) -> str:
    lines = [f'row {row}']
    lines += [f'  {host:8} {screen_row(screen, row)[0::2]!r}' for host, screen in screens.items()]
    lines += [f'  {host:8} attributes {screen_row(screen, row)[1::2].hex()}'
              for host, screen in screens.items()]
    return '\n'.join(lines)


class SameScreensOnThreeHostsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = [str(p) for p in (SCREEN_CAPTURE, DEMO_PC) if not p.exists()]
        if missing:
            raise AssertionError(f'build the POSIX host first (BAITWARD_HOST_BUILD): {missing}')
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-three-hosts-')
        root = Path(cls.work.name)
        runs = {'posix': cross_host_test.run_posix, 'dosbox': cross_host_test.run_dos,
                'freedos': run_freedos}
        with concurrent.futures.ThreadPoolExecutor(
                freedos_pc.parallel_sessions(len(runs) * len(CASES))) as pool:
            futures = {(case.pair.name, host): pool.submit(run, case.pair, root)
                       for case in CASES for host, run in runs.items()}
            cls.results = {key: future.result() for key, future in futures.items()}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_every_cell_is_the_same(self):
        for case in CASES:
            with self.subTest(scenario=case.pair.name):
                results = {host: self.results[case.pair.name, host]
                           for host in ('posix', 'dosbox', 'freedos')}
                for host, (screen, status, _) in results.items():
                    self.assertIsNotNone(screen, host)
                    self.assertEqual(status, case.pair.status, host)
                self.assertNotEqual(results['posix'][0], b' \x07' * 2000,
                                    'the POSIX screen is empty')
                cursors = {host: cursor for host, (_, _, cursor) in results.items()}
                self.assertEqual(len(set(cursors.values())), 1, cursors)
                screens = {host: screen for host, (screen, _, _) in results.items()}
                for host, row, text in case.processor_rows:
                    self.assertTrue(screen_row(screens[host], row)[0::2].startswith(
                        text.encode('cp437')), row_report(row, screens))
                left_out = {row for _, row, _ in case.processor_rows}
                different = [row for row in range(1, 26)
                             if len({screen_row(screen, row) for screen in screens.values()}) > 1
                             and row not in left_out]
                self.assertEqual(different, [],
                                 '\n'.join(row_report(row, screens) for row in different))


if __name__ == '__main__':
    unittest.main()
