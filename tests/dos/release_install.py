"""INSTALL from the release floppy onto an empty hard disk, as a user does it,
for the DOSBox and FreeDOS layers: the cases, the session's lines, and what
INSTALL must leave behind (FILELIST.INI for the PC, the lines for
AUTOEXEC.BAT in the home directory's AUTOEXEC.BW, with /A appended to
AUTOEXEC.BAT after its backup) and show."""

from __future__ import annotations

import dataclasses
import shutil
import zipfile
from pathlib import Path

import dosbox_pc
from dosbox_pc import DiskImage, SessionResult
from guard_disk import BAIT_NAMES, BUILD

FLOPPY = BUILD / 'package' / 'BAITWARD.IMG'
ZIP = BUILD / 'package' / 'BAITWARD.ZIP'
# Where a user unpacked the ZIP on drive C:, and where INSTALL is then run.
UNZIPPED = 'C:\\DOWNLOAD'
UNZIPPED_PROGRAMS = f'{UNZIPPED}\\PROGS\\BAITWARD'
INSTALL_SCREEN = f'{dosbox_pc.OUT_DIR}\\INSTALL.BIN'
TOOLS = ('SCREEN.COM', 'KEYSTUFF.COM', 'INFECTOR.COM')
INFECTOR = f'{dosbox_pc.TOOLS_DIR}\\INFECTOR.COM'
CHECK = '\u221a'

# What a user's C:\AUTOEXEC.BAT held before INSTALL /A appended to it, and
# the same as an editor may leave it: the last line without its CR LF, and
# a Ctrl-Z after the text, which the command processor reads as its end.
OWN_AUTOEXEC = b'@ECHO OFF\r\nREM The lines this PC had before.\r\n'
OWN_AUTOEXEC_UNENDED = b'@ECHO OFF\r\nREM The lines this PC had before.'
OWN_AUTOEXEC_CTRL_Z = OWN_AUTOEXEC + b'\x1a'
# The backup INSTALL /A leaves of it: the first free of .BW0 to .BW9.
BACKUP = 'C:\\AUTOEXEC.BW0'


def autoexec_lines(drive: str, home: str) -> list[str]:
    """The lines INSTALL shows for AUTOEXEC.BAT, a screen at a time (the
    first SHOWN_FIRST, then a key, then the rest), and /A appends."""
    return [
        'REM BaitWard checks this PC for resident viruses at every start',
        drive,
        f'CD {home}',
        'IF NOT EXIST BAITWARD.EXE GOTO BWFAILED',
        'IF NOT EXIST FILELIST.INI GOTO BWFAILED',
        'BAITWARD',
        'IF ERRORLEVEL 255 GOTO BWFAILED',
        'IF ERRORLEVEL 6 GOTO BWMEMORY',
        'IF ERRORLEVEL 5 GOTO BWBAIT',
        'IF ERRORLEVEL 4 GOTO BWPART',
        'IF ERRORLEVEL 3 GOTO BWBOOT',
        'IF ERRORLEVEL 2 GOTO BWSELF',
        'IF ERRORLEVEL 1 GOTO BWSHELL',
        'GOTO BWDONE',
        ':BWFAILED',
        'ECHO BaitWard could not run its checks.',
        'GOTO BWSTOP',
        ':BWMEMORY',
        'ECHO Conventional memory has shrunk or grown:',
        'ECHO a resident program may be hiding.',
        'GOTO BWSTOP',
        ':BWBAIT',
        'ECHO A bait program was changed: a virus is active in memory.',
        'GOTO BWSTOP',
        ':BWPART',
        'ECHO The partition table was changed.',
        'GOTO BWSTOP',
        ':BWBOOT',
        'ECHO A boot sector was changed.',
        'GOTO BWSTOP',
        ':BWSELF',
        'ECHO BAITWARD.EXE was changed.',
        'GOTO BWSTOP',
        ':BWSHELL',
        'ECHO COMMAND.COM was changed or is missing.',
        ':BWSTOP',
        'ECHO Boot from a clean diskette before you go on.',
        'PAUSE',
        ':BWDONE',
        'CD \\',
        'C:',
    ]


SHOWN_FIRST = 21
# INSTALL's pauses: after each screen of the lines.
PAUSES = 2


def settings_lines(home: str, shell_dir: str, memory_kb: int, top_drive: int = 1) -> list[str]:
    """FILELIST.INI as BWSETUP must write it with the shipped bait programs."""
    sizes = [(BUILD / 'guard' / name).stat().st_size for name in BAIT_NAMES]
    return [home, shell_dir, str(top_drive), str(memory_kb),
            *(f'{name},{size}' for name, size in zip(BAIT_NAMES, sizes))]


def dos_text(lines: list[str]) -> bytes:
    return ''.join(line + '\r\n' for line in lines).encode('cp437')


@dataclasses.dataclass(frozen=True)
class InstallCase:
    name: str
    drive: str  # the floppy's drive letter, or C for the ZIP unpacked on drive C:
    arguments: str  # INSTALL's command line after its name
    home: str
    status: int  # of the checker's run after the installation
    rows: tuple[tuple[int, str, int], ...]  # (row, centred text, attribute) of its last screen
    before_run: tuple[str, ...] = ()
    top_drive: int = 1  # what BWSETUP must find: the PC's hard-disk drives, at most 4
    again: bool = False  # INSTALL runs twice: the second keeps the first one's FILELIST.INI
    # The run itself: the checker from its home directory, or the lines that
    # INSTALL /A appended to C:\AUTOEXEC.BAT.
    through_autoexec: bool = False
    own_autoexec: bytes = OWN_AUTOEXEC  # C:\AUTOEXEC.BAT before INSTALL

    def __repr__(self) -> str:
        return self.name


ALL_CLEAR = ((2, 'AFTER EXPOSURE', 0x1F), (12, f'ALL APPEARS TO BE OK {CHECK}', 0x2F))
INFECTED = ((2, 'AFTER EXPOSURE', 0x1F), (5, '! ERROR BAIT1.COM CHANGED !', 0x0F),
            (9, '! ERROR BAIT5.EXE CHANGED !', 0x0F),
            (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', 0x4F))

# The default home from drive A:, a normal run; the same with the test
# infector resident; a home of the user's choice from drive B: with /A, run
# through the lines appended to the user's own AUTOEXEC.BAT.
DEFAULT = InstallCase('default_home', 'A', '', 'C:\\GUARD', 0, ALL_CLEAR)
INFECTOR_RESIDENT = InstallCase('resident_infector', 'A', '', 'C:\\GUARD', 5, INFECTED,
                                before_run=(INFECTOR,))
APPENDED = InstallCase('home_given_and_appended', 'B', 'C:\\BW /A', 'C:\\BW', 0, ALL_CLEAR,
                       through_autoexec=True)
# /A onto an AUTOEXEC.BAT whose last line has no CR LF: the line stays whole
# and the appended lines still run.
APPENDED_UNENDED = InstallCase('appended_to_a_last_line_without_cr_lf', 'A', '/A', 'C:\\GUARD', 0,
                               ALL_CLEAR, through_autoexec=True,
                               own_autoexec=OWN_AUTOEXEC_UNENDED)
# /A onto one that ends in Ctrl-Z: the lines go in front of it, or they
# would never run.
APPENDED_CTRL_Z = InstallCase('appended_before_a_ctrl_z', 'A', '/A', 'C:\\GUARD', 0, ALL_CLEAR,
                              through_autoexec=True, own_autoexec=OWN_AUTOEXEC_CTRL_Z)
INSTALLED_AGAIN = InstallCase('installed_again', 'A', '', 'C:\\GUARD', 0, ALL_CLEAR, again=True)
# From the unpacked ZIP on the drive it installs onto, which INSTALL leaves
# for the home directory while it still reads its own lines.
FROM_ZIP = InstallCase('from_the_unpacked_zip', 'C', '', 'C:\\GUARD', 0, ALL_CLEAR)


def prepare_drive_c(drive_c, own_autoexec: bytes = OWN_AUTOEXEC) -> None:
    """Puts the harness's programs and the user's own AUTOEXEC.BAT on an
    empty drive C: (a DiskImage, or a layout's volume)."""
    drive_c.make_directory(dosbox_pc.TOOLS_DIR)
    for program in TOOLS:
        drive_c.write_file(f'{dosbox_pc.TOOLS_DIR}\\{program}', (BUILD / 'bin' / program).read_bytes())
    drive_c.write_file('C:\\AUTOEXEC.BAT', own_autoexec)


def empty_disk(path: Path, own_autoexec: bytes = OWN_AUTOEXEC) -> DiskImage:
    """A fresh hard disk with one FAT partition, empty but for what
    prepare_drive_c puts there."""
    image = DiskImage(path)
    prepare_drive_c(image, own_autoexec)
    return image


def unzip_onto(drive_c) -> None:
    """The ZIP's directories and files under UNZIPPED, as a user unpacks it."""
    drive_c.make_directory(UNZIPPED)
    with zipfile.ZipFile(ZIP) as archive:
        for name in sorted(archive.namelist()):
            parts = name.split('/')
            for depth in range(1, len(parts)):
                directory = '\\'.join([UNZIPPED, *parts[:depth]])
                if not drive_c.exists(directory):
                    drive_c.make_directory(directory)
            drive_c.write_file('\\'.join([UNZIPPED, *parts]), archive.read(name))


def floppy_copy(work: Path) -> Path:
    """A copy of the release floppy for one session, which may write to it."""
    work.mkdir(parents=True, exist_ok=True)
    copy = work / 'BAITWARD.IMG'
    shutil.copyfile(FLOPPY, copy)
    return copy


def session_lines(case: InstallCase) -> tuple[list[str], str]:
    """The lines from drive C: being current to the run, and the run's
    command: INSTALL from the floppy's root or the unpacked ZIP (CALLed, as
    a batch file run from a batch file must be), the screen it left, then
    the run."""
    install = f'CALL INSTALL {case.arguments}'.rstrip()
    source = [f'{case.drive}:'] if case.drive != 'C' else ['C:', f'CD {UNZIPPED_PROGRAMS}']
    # A key typed ahead for each of INSTALL's pauses.
    typed = [f'{dosbox_pc.TOOLS_DIR}\\KEYSTUFF.COM {"x" * PAUSES}', install]
    installs = [*typed, *source, *typed] if case.again else typed
    setup = [*source, *installs, f'{dosbox_pc.TOOLS_DIR}\\SCREEN.COM {INSTALL_SCREEN}',
             *case.before_run]
    if case.through_autoexec:
        return setup, 'CALL C:\\AUTOEXEC.BAT'
    return [*setup, 'C:', f'CD {case.home}'], 'BAITWARD'


def screen_rows(dump: bytes | None) -> list[str]:
    if dump is None or len(dump) < dosbox_pc.SCREEN_BYTES:
        return []
    return [bytes(dump[row * 160:row * 160 + 160:2]).decode('cp437').rstrip()
            for row in range(25)]


def setup_summary(case: InstallCase, settings: list[str]) -> list[str]:
    """What BWSETUP says on INSTALL's last screen: the settings it wrote, or,
    when INSTALL ran before, that it kept the file."""
    if case.again:
        return [f'BWSETUP: {case.home}\\FILELIST.INI exists and is left as it is;',
                f'BWSETUP {case.home} /Y writes it again.']
    return [f'BWSETUP wrote {case.home}\\FILELIST.INI for this PC:',
            *(f'  {line}' for line in settings)]


def check_installation(test, case: InstallCase, image: DiskImage, result: SessionResult,
                       shell_dir: str, memory_kb: int) -> None:
    """FILELIST.INI for this PC, the lines INSTALL left in AUTOEXEC.BW and
    appended, its last screen, and the run's status and last screen."""
    test.assertTrue(result.finished, result.log)
    settings = settings_lines(case.home, shell_dir, memory_kb, case.top_drive)
    test.assertEqual(image.read_file(f'{case.home}\\FILELIST.INI'), dos_text(settings))
    for scratch in ('INSTALL.$$$', 'SETUP.$$$', 'AUTOEXEC.$$1', 'AUTOEXEC.$$2'):
        test.assertFalse(image.exists(f'{case.home}\\{scratch}'), scratch)
    test.assertEqual(image.read_file(f'{case.home}\\BWSETUP.EXE'),
                     (BUILD / 'bin' / 'BWSETUP.EXE').read_bytes())
    lines = autoexec_lines('C:', case.home)
    test.assertEqual(image.read_file(f'{case.home}\\AUTOEXEC.BW'), dos_text(lines))

    # With /A: the file as it was in its backup, and the lines right after
    # its last line, no blank line between, and none hidden behind a Ctrl-Z.
    own = case.own_autoexec
    if case.through_autoexec:
        text = own.split(b'\x1a', 1)[0]
        ended = text if text.endswith(b'\r\n') else text + b'\r\n'
        test.assertEqual(image.read_file('C:\\AUTOEXEC.BAT'), ended + dos_text(lines))
        test.assertEqual(image.read_file(BACKUP), own)
    else:
        test.assertEqual(image.read_file('C:\\AUTOEXEC.BAT'), own)
        test.assertFalse(image.exists(BACKUP))

    # The last screen: BWSETUP's summary, kept past the fingerprint screen,
    # then what became of the lines.
    shown = screen_rows(image.read_file(INSTALL_SCREEN))
    installed = f'BaitWard is installed in {case.home} and has fingerprinted this PC.'
    test.assertIn(installed, shown, '\n'.join(shown))
    end = shown.index(installed)
    if case.through_autoexec:
        tail = [f'BWSETUP appended AUTOEXEC.BW to C:\\AUTOEXEC.BAT;',
                f'{BACKUP} holds the file as it was before.', installed]
    else:
        tail = [installed,
                f'The lines shown are in {case.home}\\AUTOEXEC.BW: add them to C:\\AUTOEXEC.BAT,',
                f'or append them with {case.home}\\BWSETUP /A {case.home}\\AUTOEXEC.BW'
                f' C:\\AUTOEXEC.BAT']
    expected = [*setup_summary(case, settings), *tail]
    start = end - expected.index(installed)
    test.assertEqual(shown[start:start + len(expected)], expected, '\n'.join(shown))

    test.assertIsNotNone(result.screen, result.log)
    test.assertEqual(result.status, case.status, result.screen_text())
    for row, text, attribute in case.rows:
        encoded = text.encode('cp437')
        start = ((row - 1) * 80 + (80 - len(encoded)) // 2 - 1) * 2
        cells = result.screen[start:start + 2 * len(encoded)]
        test.assertEqual((cells[0::2], set(cells[1::2])), (encoded, {attribute}),
                         result.screen_text())
