"""The same scenarios leave the same 80x25 cells, characters and attributes,
and the same exit status, on the DOS build in DOSBox as on the POSIX host,
with the cursor where each host leaves it (DOS where the program put it, the
POSIX host on the line below the screen): the POSIX side runs in a
copy of the demo PC under screen_capture, the DOS side on a DOSBox image
with the guard installed under the same names and settings. Rows that the
hosts' own programs write (none in these scenarios) would be left out."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path
from typing import Callable

import dosbox_pc
import guard_disk
from dosbox_pc import DiskImage

HOST_BUILD = Path(os.environ.get('BAITWARD_HOST_BUILD', Path(__file__).parents[2] / 'build'))
SCREEN_CAPTURE = HOST_BUILD / 'bin' / 'screen_capture'
DEMO_PC = HOST_BUILD / 'demo-pc'


def flip_byte(path: Path, offset: int) -> None:
    data = bytearray(path.read_bytes())
    data[offset] ^= 0xFF
    path.write_bytes(bytes(data))


def flip_image_byte(image: DiskImage, sector: int, offset: int) -> None:
    data = bytearray(image.read_sectors(sector))
    data[offset] ^= 0xFF
    image.write_sectors(sector, bytes(data))


def flip_dos_file(image: DiskImage, path: str, offset: int) -> None:
    data = bytearray(image.read_file(path))
    data[offset] ^= 0xFF
    image.write_file(path, bytes(data))


def lower_posix_memory(pc: Path) -> None:
    settings = (pc / 'PC.INI').read_text()
    assert 'memory = 640' in settings
    (pc / 'PC.INI').write_text(settings.replace('memory = 640', 'memory = 639'))


@dataclasses.dataclass(frozen=True)
class Pair:
    name: str
    switch: str
    status: int
    created: bool = True  # /CREATE runs first on both hosts
    posix_change: Callable[[Path], None] | None = None  # on the PC folder
    dos_change: Callable[[DiskImage], None] | None = None
    dos_setup: tuple[str, ...] = ()


PAIRS = (
    Pair('create', '/CREATE', 0, created=False),
    Pair('help', '/H', 0, created=False),
    Pair('all_clear', '', 0),
    Pair('bait_changed', '', 5,
         posix_change=lambda pc: flip_byte(pc / 'C' / 'GUARD' / 'BAIT3.COM', -1),
         dos_change=lambda image: flip_dos_file(image, f'{guard_disk.HOME}\\BAIT3.COM', -1)),
    Pair('partition_table_changed', '', 4,
         posix_change=lambda pc: flip_byte(pc / 'hd0.disk', 0x100),
         dos_change=lambda image: flip_image_byte(image, 0, 0x100)),
    Pair('memory_lowered', '', 6, posix_change=lower_posix_memory,
         dos_setup=(f'{dosbox_pc.TOOLS_DIR}\\LOWMEM.COM',)),
)


def below_screen(screen: bytes) -> tuple[int, int]:
    """Where the POSIX host leaves the cursor at the exit, counted from 1:
    column 1 of the row below the lowest one that shows something (a
    character other than a blank, or a blank on a background other than
    black)."""
    lowest = 0
    for row in range(25):
        cells = screen[row * 160:(row + 1) * 160]
        if any(cells[i] not in (0x00, 0x20, 0xFF) or cells[i + 1] & 0x70
               for i in range(0, 160, 2)):
            lowest = row + 1
    return (lowest + 1, 1)


def capture_posix(pc: Path, switch: str, work: Path) -> tuple[bytes, int, tuple[int, int]]:
    screen = work / 'screen.bin'
    status = work / 'status.txt'
    command = [str(SCREEN_CAPTURE), '--cwd', str(pc / 'C' / 'GUARD'), '--env', f'DOSPC={pc}',
               '--screen', str(screen), '--status', str(status), '--timeout', '60000', '--',
               './BAITWARD.EXE']
    subprocess.run(command + ([switch] if switch else []), check=True, capture_output=True)
    lines = status.read_text().splitlines()
    assert lines[0].startswith('exit ') and lines[1].startswith('cursor '), lines
    row, column = lines[1].split()[1:3]
    return screen.read_bytes(), int(lines[0].split()[1]), (int(row), int(column))


def run_posix(pair: Pair, root: Path) -> tuple[bytes, int, tuple[int, int]]:
    work = root / f'posix-{pair.name}'
    work.mkdir()
    pc = work / 'demo-pc'
    shutil.copytree(DEMO_PC, pc, symlinks=True)
    if pair.created:
        capture_posix(pc, '/CREATE', work)
    if pair.posix_change:
        pair.posix_change(pc)
    return capture_posix(pc, pair.switch, work)


def run_dos(pair: Pair, root: Path) -> tuple[bytes | None, int | None, tuple[int, int] | None]:
    image = guard_disk.guard_image(root / f'dos-{pair.name}.img')
    setup = guard_disk.session_setup()
    if pair.created:
        setup.append('BAITWARD /CREATE')
    if pair.dos_change:
        # Changes to the disk itself come between two sessions.
        first = dosbox_pc.run_session(image, root / f'dos-{pair.name}-create', setup, 'REM')
        assert first.finished, first.log
        setup = guard_disk.session_setup()
        pair.dos_change(image)
    result = dosbox_pc.run_session(image, root / f'dos-{pair.name}',
                                   [*setup, *pair.dos_setup],
                                   f'BAITWARD {pair.switch}'.strip())
    assert result.finished, result.log
    return result.screen, result.status, result.cursor


class SameScreensOnBothHostsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        missing = [str(p) for p in (SCREEN_CAPTURE, DEMO_PC) if not p.exists()]
        if missing:
            raise AssertionError(f'build the POSIX host first (BAITWARD_HOST_BUILD): {missing}')
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-cross-')
        root = Path(cls.work.name)
        with concurrent.futures.ThreadPoolExecutor(dosbox_pc.parallel_sessions(2 * len(PAIRS))) as pool:
            posix = {p.name: pool.submit(run_posix, p, root) for p in PAIRS}
            dos = {p.name: pool.submit(run_dos, p, root) for p in PAIRS}
            cls.screens = {p.name: (posix[p.name].result(), dos[p.name].result()) for p in PAIRS}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_every_cell_is_the_same(self):
        for pair in PAIRS:
            with self.subTest(scenario=pair.name):
                posix, dos = self.screens[pair.name]
                (posix_screen, posix_status, posix_cursor) = posix
                (dos_screen, dos_status, dos_cursor) = dos
                self.assertEqual((posix_status, dos_status), (pair.status, pair.status))
                self.assertIsNotNone(dos_screen)
                self.assertEqual(posix_cursor, below_screen(dos_screen), dos_cursor)
                self.assertNotEqual(posix_screen, b' \x07' * 2000, 'the POSIX screen is empty')
                different = [row for row in range(25)
                             if posix_screen[row * 160:(row + 1) * 160] !=
                             dos_screen[row * 160:(row + 1) * 160]]
                report = '\n'.join(
                    f'row {row + 1}\n  posix {posix_screen[row * 160:(row + 1) * 160:2]!r}\n'
                    f'  dos   {dos_screen[row * 160:(row + 1) * 160:2]!r}\n'
                    f'  posix attributes {posix_screen[row * 160 + 1:(row + 1) * 160:2].hex()}\n'
                    f'  dos   attributes {dos_screen[row * 160 + 1:(row + 1) * 160:2].hex()}'
                    for row in different)
                self.assertEqual(different, [], report)


if __name__ == '__main__':
    unittest.main()
