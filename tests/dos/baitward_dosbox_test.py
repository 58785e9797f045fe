"""BAITWARD.EXE on DOSBox: one table of scenarios, each a DOSBox session on
its own copy of a hard-disk image with the guard installed. The exit status
comes through IF ERRORLEVEL, the last screen from video memory, and the
fingerprints from the image itself."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import os
import re
import struct
import tempfile
import unittest
from pathlib import Path
from typing import Callable

import dosbox_pc
import guard_disk
from dosbox_pc import DiskImage, SessionResult
from guard_disk import HOME

CHECK = '\u221a'  # the check mark, character 251 of code page 437
WHITE_ON_BLACK = 0x0F
WHITE_ON_RED = 0x4F
WHITE_ON_GREEN = 0x2F
BLINKING_WHITE_ON_RED = 0xCF
INFECTION_MARKER = b'<TEST  INFECTED>'


def change_byte(image: DiskImage, sector: int, offset: int) -> None:
    data = bytearray(image.read_sectors(sector))
    data[offset] ^= 0xFF
    image.write_sectors(sector, bytes(data))


def change_file(path: str, offset: int) -> Callable[[DiskImage], None]:
    def change(image: DiskImage) -> None:
        data = bytearray(image.read_file(path))
        data[offset] ^= 0xFF
        image.write_file(path, bytes(data))
    return change


def break_settings(image: DiskImage) -> None:
    """The last record lacks its last bait size."""
    text = image.read_file(f'{HOME}\\FILELIST.INI')
    image.write_file(f'{HOME}\\FILELIST.INI', text[:text.rindex(b',')] + b'\r\n')


def protect_drive_d(image: DiskImage) -> None:
    """topDrive 2 on a PC without a D: drive, whose fingerprint is the empty
    file a capture that read nothing leaves: nothing can be compared there."""
    text = image.read_file(f'{HOME}\\FILELIST.INI')
    lines = text.split(b'\r\n')
    lines[2] = b'2'
    image.write_file(f'{HOME}\\FILELIST.INI', b'\r\n'.join(lines))
    image.write_file(f'{HOME}\\DBOOT.CHK', b'')


def remove_head_slots_and_give_no_input(image: DiskImage) -> None:
    image.delete_file(f'{HOME}\\FILECHK1.CHK')
    image.write_file('C:\\EMPTY.TXT', b'')


def grow_bait_past_64_kb(image: DiskImage) -> None:
    """BAIT2.COM grown by 65,536 bytes: through a 16-bit length it would read
    as the bait it was, head, tail and size."""
    bait = f'{HOME}\\BAIT2.COM'
    image.write_file(bait, image.read_file(bait) + bytes(65536))


def bait_that_cannot_start(image: DiskImage) -> None:
    """Bait 4 under a name that is no program's, BAIT4.DAT, with its bytes:
    the bait check passes it, and the command processor cannot start it."""
    # Renamed in place: the directory entry keeps the date and time recorded.
    image._mtools('mren', image._name(f'{HOME}\\BAIT4.COM'), 'BAIT4.DAT')
    text = image.read_file(f'{HOME}\\FILELIST.INI')
    image.write_file(f'{HOME}\\FILELIST.INI', text.replace(b'BAIT4.COM', b'BAIT4.DAT'))


def change_in_place(path: str, offset: int) -> Callable[[DiskImage], None]:
    """Flips a byte of a file in its cluster on the disk, as a write of the
    sector would: its directory entry, date and time, stays as it was."""
    def change(image: DiskImage) -> None:
        boot = image.boot_sector()
        sector_bytes, per_cluster, reserved = struct.unpack_from('<HBH', boot, 11)
        fats, root_entries = struct.unpack_from('<BH', boot, 16)
        per_fat = struct.unpack_from('<H', boot, 22)[0]
        listing = image._mtools('mshowfat', image._name(path)).stdout.decode()
        first_cluster = int(re.search(r'<(\d+)', listing).group(1))
        data = image.start + reserved + fats * per_fat + root_entries * 32 // sector_bytes
        cluster_bytes = per_cluster * sector_bytes
        assert offset < cluster_bytes, 'the byte lies in the first cluster'
        sector = data + (first_cluster - 2) * per_cluster + offset // sector_bytes
        change_byte(image, sector, offset % sector_bytes)
    return change


def redate(path: str) -> Callable[[DiskImage], None]:
    """The same bytes written anew, dated 1 January 2001 12:00."""
    def change(image: DiskImage) -> None:
        data = image.read_file(path)
        with tempfile.NamedTemporaryFile() as source:
            source.write(data)
            source.flush()
            stamp = 978350400  # mtools dates it in the local time of this machine
            os.utime(source.name, (stamp, stamp))
            image._mtools('mcopy', '-o', '-m', source.name, image._name(path))
    return change


def grow_own_executable(image: DiskImage) -> None:
    """A byte after BAITWARD.EXE's load module, which DOS does not load: it
    still runs as it did."""
    path = f'{HOME}\\BAITWARD.EXE'
    image.write_file(path, image.read_file(path) + b'\x90')


def install_tool(program: str) -> Callable[[DiskImage], None]:
    """Copies one of the harness's programs from the build into TOOLS_DIR,
    for a setup line to run."""
    def install(image: DiskImage) -> None:
        image.write_file(f'{dosbox_pc.TOOLS_DIR}\\{program}',
                         (guard_disk.BUILD / 'bin' / program).read_bytes())
    return install


# A home directory of 100 characters, which DOSBox takes only through
# PATHFOLD.COM; the setup installs it, the infector, and a key that comes
# ten seconds into the run, for the error report's key wait.
LONG_HOME = HOME + '\\.' * 46
LONG_HOME_SETUP = (f'{dosbox_pc.TOOLS_DIR}\\PATHFOLD.COM', f'{dosbox_pc.TOOLS_DIR}\\INFECTOR.COM',
                   f'{dosbox_pc.TOOLS_DIR}\\KEYLATER.COM 182 x')


def long_exposure_line(bait5: str) -> Callable[[DiskImage], None]:
    """PATHFOLD.COM in TOOLS_DIR, and settings with the home directory
    LONG_HOME and bait 5 named bait5, a longer path to the same file: its
    exposure line is LONG_HOME + '\\' + bait5 + '>Nul'."""
    def change(image: DiskImage) -> None:
        install_tool('PATHFOLD.COM')(image)
        text = image.read_file(f'{HOME}\\FILELIST.INI')
        text = text.replace(HOME.encode(), LONG_HOME.encode(), 1)
        text = text.replace(b'BAIT5.EXE', bait5.encode())
        image.write_file(f'{HOME}\\FILELIST.INI', text)
    return change


@dataclasses.dataclass(frozen=True)
class Scenario:
    name: str
    status: int
    # (row, text centred on it, attribute of its cells or None for any) on
    # the last screen; row 0: on any row
    rows: tuple[tuple[int, str, int | None], ...]
    # where the run leaves it (below an alert box), or None for anywhere
    cursor: tuple[int, int] | None = (13, 1)
    fingerprinted: bool = True  # starts from the image that /CREATE left
    change: Callable[[DiskImage], None] | None = None
    setup: tuple[str, ...] = ()  # DOS lines run before the guard
    command: str = 'BAITWARD'
    keys: str = ''

    def __repr__(self) -> str:
        return self.name


SCENARIOS = (
    Scenario('create', 0, ((11, '! Created Fingerprint Files !', 0x1F),), cursor=(12, 1),
             fingerprinted=False, command='BAITWARD /CREATE'),
    Scenario('all_clear', 0, ((2, 'AFTER EXPOSURE', 0x1F),
                              (12, f'ALL APPEARS TO BE OK {CHECK}', WHITE_ON_GREEN)),
             cursor=(16, 1)),
    Scenario('boot_sector_changed', 3,
             ((5, '! ERROR BOOT SECTOR  C:  CHANGED !', WHITE_ON_BLACK),
              (6, f'PARTITION TABLE             OK {CHECK}', WHITE_ON_BLACK),
              (12, '! WARNING THE BOOT SECTOR HAS BEEN CHANGED !', WHITE_ON_RED)),
             change=lambda image: change_byte(image, dosbox_pc.PARTITION_START, 0x100)),
    Scenario('master_boot_record_changed', 4,
             ((5, f'BOOT SECTOR C:              OK {CHECK}', WHITE_ON_BLACK),
              (6, '! ERROR PARTITION TABLE CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING THE PARTITION TABLE HAS BEEN CHANGED !', WHITE_ON_RED)),
             change=lambda image: change_byte(image, 0, 0x100)),
    Scenario('command_processor_changed', 1,
             ((5, '! ERROR COMMAND.COM CHANGED !', WHITE_ON_BLACK),
              (6, f'BAITWARD.EXE                 OK {CHECK}', WHITE_ON_BLACK),
              (12, '! WARNING COMMAND.COM HAS BEEN CHANGED !', WHITE_ON_RED)),
             change=change_file(f'{guard_disk.SHELL_DIR}\\COMMAND.COM', 0)),
    Scenario('bait_file_changed', 5,
             ((2, 'BEFORE EXPOSURE', 0x1F),
              (7, '! ERROR BAIT3.COM CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
             change=change_file(f'{HOME}\\BAIT3.COM', -1)),
    # Changes past the heads, where only the whole images show them.
    Scenario('command_processor_changed_after_its_head', 1,
             ((5, '! ERROR COMMAND.COM CHANGED !', WHITE_ON_BLACK),
              (6, f'BAITWARD.EXE                 OK {CHECK}', WHITE_ON_BLACK),
              (12, '! WARNING COMMAND.COM HAS BEEN CHANGED !', WHITE_ON_RED)),
             change=change_file(f'{guard_disk.SHELL_DIR}\\COMMAND.COM', 150)),
    Scenario('own_executable_grown', 2,
             ((5, f'COMMAND.COM                 OK {CHECK}', WHITE_ON_BLACK),
              (6, '! ERROR BAITWARD.EXE CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING BaitWard.EXE HAS BEEN CHANGED !', WHITE_ON_RED)),
             change=grow_own_executable),
    Scenario('bait_middle_changed_in_place', 5,
             ((2, 'BEFORE EXPOSURE', 0x1F),
              (6, '! ERROR BAIT2.COM CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
             change=change_in_place(f'{HOME}\\BAIT2.COM', 40)),
    Scenario('bait_redated', 5,
             ((2, 'BEFORE EXPOSURE', 0x1F),
              (8, '! ERROR BAIT4.COM CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
             change=redate(f'{HOME}\\BAIT4.COM')),
    Scenario('bait_hidden', 5,
             ((2, 'BEFORE EXPOSURE', 0x1F),
              (9, '! ERROR BAIT5.EXE CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
             change=lambda image: image.set_hidden(f'{HOME}\\BAIT5.EXE')),
    # The label AFTER EXPOSURE on the last screen means the check before the
    # exposure came through all clear: only then does the run go on.
    Scenario('resident_infector', 5,
             ((2, 'AFTER EXPOSURE', 0x1F),
              (5, '! ERROR BAIT1.COM CHANGED !', WHITE_ON_BLACK),
              (9, '! ERROR BAIT5.EXE CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
             setup=(f'{dosbox_pc.TOOLS_DIR}\\INFECTOR.COM',)),
    Scenario('memory_lowered', 6,
             ((12, '! WARNING MEMORY SIZE APPEARS TO HAVE BEEN CHANGED !', BLINKING_WHITE_ON_RED),),
             setup=(f'{dosbox_pc.TOOLS_DIR}\\LOWMEM.COM',)),
    # Standard input from NUL: the report does not wait for a key.
    Scenario('broken_settings', 255,
             ((2, 'Input past end of file in module BAITWARD at address', 0x07),),
             cursor=(3, 1), fingerprinted=False, change=break_settings, command='BAITWARD <NUL'),
    # On the console the report waits for a key after throwing away the keys
    # typed ahead: this one comes two seconds into the run.
    Scenario('broken_settings_on_console', 255,
             ((2, 'Input past end of file in module BAITWARD at address', 0x07),
              (4, 'Hit any key to return to system', 0x07)),
             cursor=(5, 1), fingerprinted=False, change=break_settings,
             setup=(f'{dosbox_pc.TOOLS_DIR}\\KEYLATER.COM 36 x',)),
    # A debugger the command processor would not find never ran: that is no
    # drive that cannot be read, and the run ends in the report before it
    # writes the script. The key comes two seconds into the run.
    Scenario('no_debugger', 255,
             ((2, 'Checking BOOT Sector and PARTITION Table ...', 0x1F),
              (4, 'File not found in module BAITWARD at address', WHITE_ON_BLACK),
              (6, 'Hit any key to return to system', WHITE_ON_BLACK)),
             cursor=(7, 1),
             change=lambda image: image.delete_file(f'{guard_disk.SHELL_DIR}\\DEBUG.COM'),
             setup=(f'{dosbox_pc.TOOLS_DIR}\\KEYLATER.COM 36 x',)),
    # A drive the debugger cannot read never passes, not even against an
    # empty fingerprint; C:, compared after it, is written over its line.
    Scenario('unreadable_drive', 3,
             ((5, f'BOOT SECTOR C:              OK {CHECK}', WHITE_ON_BLACK),
              (6, f'PARTITION TABLE             OK {CHECK}', WHITE_ON_BLACK),
              (12, '! WARNING THE BOOT SECTOR HAS BEEN CHANGED !', WHITE_ON_RED)),
             change=protect_drive_d),
    # Input that ends while the guard waits for its key is no answer. (An
    # empty file: DOSBox's NUL device never reports the end of its input.)
    Scenario('input_ended_at_the_guard', 255,
             # DOS writes the report into the cells the warning left, in their colours.
             ((14, 'Input past end of file in module BAITWARD at address', None),),
             cursor=(15, 1), change=remove_head_slots_and_give_no_input,
             command='BAITWARD <C:\\EMPTY.TXT'),
    # Exposure lines against the 127 bytes of a command tail ("/C ", the line
    # and its carriage return), with the infector resident, on the console
    # (FreeCOM given a tail without its carriage return waits at its own
    # prompt for ever). 123 characters: every bait runs, so the infector
    # changes all five.
    Scenario('exposure_line_of_123', 5,
             ((2, 'AFTER EXPOSURE', 0x1F),
              (5, '! ERROR BAIT1.COM CHANGED !', WHITE_ON_BLACK),
              (9, '! ERROR ..\\GUARD\\BAIT5.EXE CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
             change=long_exposure_line('..\\GUARD\\BAIT5.EXE'), setup=LONG_HOME_SETUP),
    # 124 and 125 characters: the report under the exposure's banner, before
    # any bait runs, and its key wait, answered.
    Scenario('exposure_line_of_124', 255,
             ((2, 'Exposing BAIT Files to Any Viruses in Memory ...', 0x1F),
              (4, 'Illegal function call in module BAITWARD at address', WHITE_ON_BLACK),
              (6, 'Hit any key to return to system', WHITE_ON_BLACK)),
             cursor=(7, 1), change=long_exposure_line('.\\.\\.\\.\\.\\BAIT5.EXE'),
             setup=LONG_HOME_SETUP),
    Scenario('exposure_line_of_125', 255,
             ((2, 'Exposing BAIT Files to Any Viruses in Memory ...', 0x1F),
              (4, 'Illegal function call in module BAITWARD at address', WHITE_ON_BLACK),
              (6, 'Hit any key to return to system', WHITE_ON_BLACK)),
             cursor=(7, 1), change=long_exposure_line('..\\GUARD\\.\\BAIT5.EXE'),
             setup=LONG_HOME_SETUP),
    # A DOS before 3.30 (FAKEVER.COM makes it answer 3.20): one line and
    # status 255 before anything else runs. The text is padded to 78
    # characters, so that it stands from column 1 with blanks after it.
    Scenario('dos_3_20', 255, ((1, 'BaitWard needs DOS 3.3 or later'.ljust(78), 0x07),),
             cursor=(2, 1), fingerprinted=False, change=install_tool('FAKEVER.COM'),
             setup=(f'{dosbox_pc.TOOLS_DIR}\\FAKEVER.COM 3.20',)),
    # DOS 3.30 itself runs as usual.
    Scenario('dos_3_30', 0, ((2, 'AFTER EXPOSURE', 0x1F),
                             (12, f'ALL APPEARS TO BE OK {CHECK}', WHITE_ON_GREEN)),
             cursor=(16, 1), change=install_tool('FAKEVER.COM'),
             setup=(f'{dosbox_pc.TOOLS_DIR}\\FAKEVER.COM 3.30',)),
    # A bait grown past 64 KB is caught by its whole length before the
    # exposure.
    Scenario('bait_grown_past_64_kb', 5,
             ((2, 'BEFORE EXPOSURE', 0x1F),
              (5, f'BAIT1.COM                 OK {CHECK}', WHITE_ON_BLACK),
              (6, '! ERROR BAIT2.COM CHANGED !', WHITE_ON_BLACK),
              (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
             change=grow_bait_past_64_kb),
    # A bait that cannot start cannot be seen here: DOSBox's COMMAND.COM and
    # FreeCOM 0.82 end every COMMAND /C with exit code 0, whatever the
    # program ended with and whether it started at all, so the exposure
    # gets no code to check and the run ends all clear.
    Scenario('bait_that_cannot_start', 0,
             ((2, 'AFTER EXPOSURE', 0x1F),
              (8, f'BAIT4.DAT                 OK {CHECK}', WHITE_ON_BLACK),
              (12, f'ALL APPEARS TO BE OK {CHECK}', WHITE_ON_GREEN)),
             cursor=(16, 1), change=bait_that_cannot_start),
    # Without the partition tool /CREATE cannot tell a disk without a
    # partition table: it ends with the report, wherever the steps before
    # left the cursor.
    Scenario('no_partition_tool_at_create', 255,
             ((0, 'File not found in module BAITWARD at address', None),), cursor=None,
             fingerprinted=False,
             change=lambda image: image.delete_file(f'{HOME}\\GETPART.EXE'),
             command='BAITWARD /CREATE<NUL'),
    # No fingerprint at all: two warnings, each answered by a key typed ahead.
    Scenario('first_run', 0, ((2, 'AFTER EXPOSURE', 0x1F),
                              (12, f'ALL APPEARS TO BE OK {CHECK}', WHITE_ON_GREEN)),
             cursor=(16, 1), fingerprinted=False, keys='xy'),
)


def row_holds(result: SessionResult, row: int, text: str, attribute: int | None) -> str | None:
    """None when text stands centred on row (any row, for 0) in attribute (any,
    for None), else what is there.
    The error report is not centred: it starts in column 1."""
    if row == 0:
        found = [row_holds(result, any_row, text, attribute) for any_row in range(1, 26)]
        return None if None in found else f'on no row: {text!r}'
    encoded = text.encode('cp437')
    report = 'in module' in text or text.startswith('Hit any key')
    column = 1 if report else (80 - len(encoded)) // 2
    start = ((row - 1) * 80 + column - 1) * 2
    cells = result.screen[start:start + 2 * len(encoded)]
    if cells[0::2] == encoded and (attribute is None or set(cells[1::2]) == {attribute}):
        return None
    return f'row {row}: {result.row_text(row)!r}, attributes {sorted(set(cells[1::2]))}'


def assert_ended_as(test: unittest.TestCase, scenario: Scenario, result: SessionResult) -> None:
    test.assertTrue(result.finished, result.log)
    test.assertIsNotNone(result.screen)
    test.assertEqual(result.status, scenario.status, result.screen_text())
    if scenario.cursor is not None:
        test.assertEqual(result.cursor, scenario.cursor)
    for row, text, attribute in scenario.rows:
        test.assertIsNone(row_holds(result, row, text, attribute), result.screen_text())


class GuardOnDosboxTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-dosbox-')
        root = Path(cls.work.name)
        cls.fresh = guard_disk.guard_image(root / 'fresh.img')
        cls.results: dict[str, tuple[DiskImage, SessionResult]] = {}

        def run(scenario: Scenario, base: DiskImage):
            image = DiskImage.copy_of(base, root / f'{scenario.name}.img')
            if scenario.change:
                scenario.change(image)
            result = dosbox_pc.run_session(image, root / scenario.name,
                                           [*guard_disk.session_setup(), *scenario.setup],
                                           scenario.command, keys=scenario.keys)
            cls.results[scenario.name] = (image, result)

        first = [s for s in SCENARIOS if not s.fingerprinted]
        later = [s for s in SCENARIOS if s.fingerprinted]
        with concurrent.futures.ThreadPoolExecutor(dosbox_pc.parallel_sessions(len(SCENARIOS))) as pool:
            list(pool.map(lambda s: run(s, cls.fresh), first))
            created = cls.results['create'][0]
            list(pool.map(lambda s: run(s, created), later))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_status_and_last_screen(self):
        for scenario in SCENARIOS:
            with self.subTest(scenario=scenario.name):
                assert_ended_as(self, scenario, self.results[scenario.name][1])

    def test_create_writes_the_bytes_of_the_disk(self):
        for name in ('create', 'first_run'):
            with self.subTest(scenario=name):
                image, _ = self.results[name]
                baits = [image.read_file(f'{HOME}\\{bait}') for bait in guard_disk.BAIT_NAMES]
                mbr = image.read_sectors(0)
                expected = {
                    'CBOOT.CHK': image.boot_sector(),
                    'PART.CHK': mbr,
                    'COMMAND.CHK': image.read_file(f'{guard_disk.SHELL_DIR}\\COMMAND.COM')[:128],
                    'BAITWARD.CHK': image.read_file(f'{HOME}\\BAITWARD.EXE')[:128],
                    'FILECHK1.CHK': b''.join(bait[:32] for bait in baits),
                    'FILECHK2.CHK': b''.join(bait[-32:] for bait in baits),
                    'COMMAND.CPY': image.read_file(f'{guard_disk.SHELL_DIR}\\COMMAND.COM'),
                    'BAITWARD.CPY': image.read_file(f'{HOME}\\BAITWARD.EXE'),
                }
                for entry, bait in enumerate(baits, start=1):
                    expected[f'FILEIMG{entry}.CHK'] = bait
                # Five entries: the archive bit, then a time and a date.
                entries = image.read_file(f'{HOME}\\FILECHK3.CHK')
                self.assertEqual(len(entries), 25)
                self.assertEqual(entries[0::5], b'\x20' * 5)
                for file, data in expected.items():
                    self.assertEqual(image.read_file(f'{HOME}\\{file}'), data, file)
                # No capture or debugger script outlives the run.
                for file in ('CBOOT.SEC', 'PART.SEC', 'GETBOOT.SCR', 'DISKENT.SEC',
                             'DISKIMG1.SEC', 'DISKIMG5.SEC'):
                    self.assertFalse(image.exists(f'{HOME}\\{file}'), file)

    def test_infector_changed_every_bait_file_it_saw_run(self):
        image, _ = self.results['resident_infector']
        fresh = [self.fresh.read_file(f'{HOME}\\{bait}') for bait in guard_disk.BAIT_NAMES]
        for bait, before in zip(guard_disk.BAIT_NAMES, fresh):
            with self.subTest(bait=bait):
                self.assertEqual(image.read_file(f'{HOME}\\{bait}'), before + INFECTION_MARKER)
        self.assertEqual(image.read_file(f'{HOME}\\GETPART.EXE'),
                         self.fresh.read_file(f'{HOME}\\GETPART.EXE'))


def large_bait(size: int, number: int) -> bytes:
    """A bait program of size bytes: it ends at once; the rest is a pattern
    that differs from byte to byte, so that head and tail are its own."""
    body = bytes((number * 7 + i * 31) & 0xFF for i in range(size - len(guard_disk.BAIT_PROGRAM)))
    return guard_disk.BAIT_PROGRAM + body


class LargeBaitFilesOnDosboxTest(unittest.TestCase):
    """Bait files as large as a whole-file read goes, 32,000 and 32,767
    bytes, each read whole into one string: fingerprinted by /CREATE, all
    clear when unchanged, caught when the last byte changes. The first bait
    is the measuring one: the programs run still get their memory while the
    checker holds large files."""

    BAITS = {'BAIT2.COM': 2048, 'BAIT3.COM': 3500, 'BAIT4.COM': 32767, 'BAIT5.COM': 32000}
    RUNS = (
        Scenario('unchanged', 0, ((2, 'AFTER EXPOSURE', 0x1F),
                                  (8, f'BAIT4.COM                 OK {CHECK}', WHITE_ON_BLACK),
                                  (9, f'BAIT5.COM                 OK {CHECK}', WHITE_ON_BLACK),
                                  (12, f'ALL APPEARS TO BE OK {CHECK}', WHITE_ON_GREEN)),
                 cursor=(16, 1)),
        Scenario('last_byte_changed', 5,
                 ((2, 'BEFORE EXPOSURE', 0x1F),
                  (8, f'BAIT4.COM                 OK {CHECK}', WHITE_ON_BLACK),
                  (9, '! ERROR BAIT5.COM CHANGED !', WHITE_ON_BLACK),
                  (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
                 change=change_file(f'{HOME}\\BAIT5.COM', -1)),
    )

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-large-')
        root = Path(cls.work.name)
        baits = {'BAIT1.COM': (guard_disk.BUILD / 'bin' / 'MEMBAIT.COM').read_bytes()}
        baits.update({name: large_bait(size, int(name[4])) for name, size in cls.BAITS.items()})
        cls.baits = baits
        cls.created = guard_disk.guard_image(root / 'create.img', baits)
        cls.create = dosbox_pc.run_session(cls.created, root / 'create', guard_disk.session_setup(),
                                           'BAITWARD /CREATE')
        cls.results: dict[str, tuple[DiskImage, SessionResult]] = {}

        def run(scenario: Scenario):
            image = DiskImage.copy_of(cls.created, root / f'{scenario.name}.img')
            if scenario.change:
                scenario.change(image)
            cls.results[scenario.name] = (image, dosbox_pc.run_session(
                image, root / scenario.name, guard_disk.session_setup(), scenario.command))

        with concurrent.futures.ThreadPoolExecutor(len(cls.RUNS)) as pool:
            list(pool.map(run, cls.RUNS))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_create_fingerprints_the_large_files(self):
        create = next(scenario for scenario in SCENARIOS if scenario.name == 'create')
        assert_ended_as(self, create, self.create)
        files = list(self.baits.values())
        self.assertEqual(self.created.read_file(f'{HOME}\\FILECHK1.CHK'),
                         b''.join(bait[:32] for bait in files))
        self.assertEqual(self.created.read_file(f'{HOME}\\FILECHK2.CHK'),
                         b''.join(bait[-32:] for bait in files))

    def test_runs_after_create(self):
        for scenario in self.RUNS:
            with self.subTest(scenario=scenario.name):
                assert_ended_as(self, scenario, self.results[scenario.name][1])

    def test_programs_run_get_at_least_560_kb(self):
        image, _ = self.results['unchanged']
        free = image.read_file('C:\\FREEMEM.BIN')
        self.assertIsNotNone(free, 'the measuring bait program did not run')
        given, _ = struct.unpack('<HH', free)
        self.assertGreaterEqual(given * 16, 560 * 1024)


class MeasurementsOnDosboxTest(unittest.TestCase):
    """The memory a bait program is given while it runs, and the time of a
    normal run against its pauses, printed for the record."""

    PAUSE_TICKS = 6 * 18  # the one-second pauses of a normal run with no change
    # BAITWARD.EXE as shipped, packed, may take at most 24 KB.
    PACKED_BYTES_AT_MOST = 24 * 1024
    # GETBAITS.EXE as shipped, packed: the sector reads, the file part of the
    # DOS services and the FAT reader.
    GETBAITS_PACKED_BYTES_AT_MOST = 10 * 1024

    # On a PC of 3,000 instructions a millisecond, a normal run may take at
    # most a tenth more than its pauses.
    SLOW_PC_CYCLES = 'fixed 3000'
    WORK_TICKS_AT_MOST = PAUSE_TICKS // 10

    def measure(self, work: Path, cycles: str) -> tuple[int, int, int]:
        """A normal run with the measuring program as the fifth bait: the
        paragraphs it was given, the largest free block it left, and the
        ticks from before the checker started to after it ended."""
        baits = guard_disk.shipped_baits()
        # The measuring program in place of the fifth bait.
        del baits['BAIT5.EXE']
        baits['BAIT5.COM'] = (guard_disk.BUILD / 'bin' / 'MEMBAIT.COM').read_bytes()
        image = guard_disk.guard_image(work / 'measure.img', baits)
        stamp = f'{dosbox_pc.TOOLS_DIR}\\TICKS.COM'
        result = dosbox_pc.run_session(
            image, work, [*guard_disk.session_setup(), 'BAITWARD /CREATE', stamp],
            'BAITWARD', after=[stamp], cycles=cycles, timeout=120)
        self.assertTrue(result.finished, result.log)
        self.assertEqual(result.status, 0, result.screen_text())
        given, largest = struct.unpack('<HH', image.read_file('C:\\FREEMEM.BIN'))
        ticks = struct.unpack('<II', image.read_file('C:\\OUT\\TICKS.BIN'))
        return given, largest, ticks[1] - ticks[0]

    def test_bait_programs_get_at_least_560_kb_and_the_run_is_its_pauses(self):
        with tempfile.TemporaryDirectory(prefix='baitward-measure-') as work:
            given, largest, elapsed = self.measure(Path(work), 'max')
            size = (guard_disk.BUILD / 'bin' / 'BAITWARD.EXE').stat().st_size
            print(f'\nbait program given {given * 16 // 1024} KB '
                  f'(largest free block after it kept 512 bytes: {largest * 16 // 1024} KB); '
                  f'normal run {elapsed} ticks ({elapsed / 18.2:.2f} s) against '
                  f'{self.PAUSE_TICKS} ticks of pauses; '
                  f'BAITWARD.EXE {size} bytes (at most {self.PACKED_BYTES_AT_MOST})')
            self.assertGreaterEqual(given * 16, 560 * 1024)
            self.assertLessEqual(size, self.PACKED_BYTES_AT_MOST)
            self.assertGreaterEqual(elapsed, self.PAUSE_TICKS)

    def test_getbaits_packed_takes_at_most_14_kb(self):
        size = (guard_disk.BUILD / 'bin' / 'GETBAITS.EXE').stat().st_size
        print(f'\nGETBAITS.EXE {size} bytes (at most {self.GETBAITS_PACKED_BYTES_AT_MOST})')
        self.assertLessEqual(size, self.GETBAITS_PACKED_BYTES_AT_MOST)

    def test_on_a_slow_pc_the_run_takes_at_most_a_tenth_beyond_its_pauses(self):
        with tempfile.TemporaryDirectory(prefix='baitward-measure-slow-') as work:
            _, _, elapsed = self.measure(Path(work), self.SLOW_PC_CYCLES)
            print(f'\nat {self.SLOW_PC_CYCLES} cycles a normal run took {elapsed} ticks, '
                  f'{elapsed - self.PAUSE_TICKS} beyond its {self.PAUSE_TICKS} of pauses '
                  f'(at most {self.WORK_TICKS_AT_MOST})')
            self.assertGreaterEqual(elapsed, self.PAUSE_TICKS)
            self.assertLessEqual(elapsed - self.PAUSE_TICKS, self.WORK_TICKS_AT_MOST)


if __name__ == '__main__':
    unittest.main()
