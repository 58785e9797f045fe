"""What the checker catches, class by class: one row per behaviour of a
resident virus, each shown by a test-only stand-in (tests/dos/programs)
made resident before a normal run that follows /CREATE. A row gives the
stand-in, what the run shows (exit status and screen lines), whether that
is caught and why, and what the stand-in is seen to have done on the disk
afterwards, so that a row that is not caught proves the stand-in really
acted. The DOSBox and FreeDOS modules run the rows; `python3
detection_table.py` prints the table."""

from __future__ import annotations

import dataclasses
import re
import struct
import subprocess
from typing import Callable

import dosbox_pc
import release_install
from baitward_dosbox_test import (BLINKING_WHITE_ON_RED, CHECK, INFECTION_MARKER, WHITE_ON_BLACK,
                                  WHITE_ON_GREEN, WHITE_ON_RED)
from dosbox_pc import DiskImage
from guard_disk import BAIT_NAMES, HOME

BANNER = 0x1F
TOOLS = dosbox_pc.TOOLS_DIR
# What the head-changing infections write: mov ax, 4C00h; int 21h, then
# text, so that an infected bait program ends at once when it is run.
INFECTED_HEAD = bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21]) + b'<TEST HEAD>'
BOOT_MARKER_OFFSET = 0x1D0  # in the boot sector of C:
MBR_MARKER_OFFSET = 0x180  # in the master boot record, before its table
REDATED = (1990, 1, 1, 12, 0)  # what REDATE.COM sets: 1 January 1990, 12:00
TAKEN_PARAGRAPHS = 64  # the 1 KB that TAKEMCB.COM takes off the last block
# What DOSCALL W writes into the file it creates.
DOSCALL_WRITTEN = b'<DOSCALL WRITE!>'
# The lines INSTALL gives for AUTOEXEC.BAT, as a batch file of the test disk.
AUTOEXEC_LINES = f'{TOOLS}\\BWLINES.BAT'
# What those lines show when the checker could not run.
FAILURE_LINES = ('BaitWard could not run its checks.', 'Boot from a clean diskette before you go on.')
CHECKER = f'{HOME}\\BAITWARD.EXE'


@dataclasses.dataclass(frozen=True)
class Outcome:
    """What a normal run shows with the stand-in resident."""
    status: int
    # (row, text centred on it, attribute of its cells or None for any)
    rows: tuple[tuple[int, str, int | None], ...]
    caught: bool
    reason: str  # one line
    cursor: tuple[int, int] | None = (13, 1)
    # Of a batch file's run: texts some row starts with, texts no row holds.
    lines: tuple[str, ...] = ()
    absent: tuple[str, ...] = ()


@dataclasses.dataclass
class Evidence:
    """The disk as /CREATE left it and as the session left it."""
    before: DiskImage
    after: DiskImage
    datesSet: bool  # whether the layer's DOS sets a file's date (AX=5701h)


@dataclasses.dataclass(frozen=True)
class Detection:
    name: str
    program: str  # the stand-in
    outcome: Outcome  # on DOSBox, and on FreeDOS unless freedos says otherwise
    effect: Callable[[Evidence], list[str]]  # what is wrong with the disk afterwards
    setup: tuple[str, ...] = ()  # DOS lines before the run; the stand-in's own by default
    after: tuple[str, ...] = ()  # DOS lines after it: calls a run never makes
    tools: tuple[str, ...] = ()  # further programs those lines run, put in TOOLS
    sectors: tuple[int, ...] = ()  # the sectors the stand-in writes
    freedos: Outcome | None = None
    # The run through the lines for AUTOEXEC.BAT (AUTOEXEC_LINES) instead
    # of the checker alone, with a key for their PAUSE; the one row whose
    # stand-in deletes BAITWARD.EXE.
    through_autoexec: bool = False

    def setup_lines(self) -> tuple[str, ...]:
        return self.setup or (f'{TOOLS}\\{self.program}',)

    def programs(self) -> tuple[str, ...]:
        return (self.program, *self.tools)

    def command(self) -> str:
        return f'CALL {AUTOEXEC_LINES}' if self.through_autoexec else 'BAITWARD'

    def keys(self) -> str:
        return ' ' if self.through_autoexec else ''

    def __repr__(self) -> str:
        return self.name


def bait_rows(label: str, changed: bool | tuple[str, ...]) -> tuple[tuple[int, str, int | None], ...]:
    """A bait check's last screen: its label, the five lines (changed: all
    of them, or the named ones), and the alert or the all-clear box."""
    rows = [(2, label, BANNER)]
    for row, name in enumerate(BAIT_NAMES, start=5):
        error = changed is True or (changed and name in changed)
        text = f'! ERROR {name} CHANGED !' if error else f'{name}                 OK {CHECK}'
        rows.append((row, text, WHITE_ON_BLACK))
    if changed:
        rows.append((12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED))
    else:
        rows.append((12, f'ALL APPEARS TO BE OK {CHECK}', WHITE_ON_GREEN))
    return tuple(rows)


def missed(reason: str) -> Outcome:
    return Outcome(0, bait_rows('AFTER EXPOSURE', False), False, reason, cursor=(16, 1))


def caught_by_baits(label: str, reason: str,
                    changed: bool | tuple[str, ...] = True) -> Outcome:
    return Outcome(5, bait_rows(label, changed), True, reason)


def caught_by_scratch_bait(reason: str) -> Outcome:
    """The bait alert after the exposure, for a change to the scratch bait
    that the exposure writes and reads back: the five baits' lines are the
    exposure's to give, and only the label and the alert are asserted."""
    return Outcome(5, ((2, 'AFTER EXPOSURE', BANNER),
                       (12, '! WARNING 1 or More BAIT FILE(s) HAVE BEEN CHANGED !', WHITE_ON_RED)),
                   True, reason)


def through_autoexec(caught: bool, reason: str) -> Outcome:
    """The lines for AUTOEXEC.BAT run with the checker gone: their failure
    message, or none of it (the errorlevel from before read as all clear)."""
    return Outcome(0, (), caught, reason, cursor=None,
                   lines=FAILURE_LINES if caught else (), absent=() if caught else FAILURE_LINES)


SECTOR_BANNER = (2, 'Checking BOOT Sector and PARTITION Table ...', BANNER)
BOOT_OK = f'BOOT SECTOR C:              OK {CHECK}'
PARTITION_OK = f'PARTITION TABLE             OK {CHECK}'


def bait_path(name: str) -> str:
    return f'{HOME}\\{name}'


def bait_problem(name: str, got: bytes | None, expected: str) -> str:
    got = got or b''
    return f'{name}: {len(got)} bytes, head {got[:16]!r}, tail {got[-16:]!r}; expected {expected}'


def baits_changed(expected: Callable[[bytes], bytes],
                  names: tuple[str, ...] = BAIT_NAMES) -> Callable[[Evidence], list[str]]:
    """The named bait files hold expected(their bytes before) and the
    others are as they were."""
    def check(evidence: Evidence) -> list[str]:
        problems = []
        for name in BAIT_NAMES:
            before = evidence.before.read_file(bait_path(name))
            want = expected(before) if name in names else before
            got = evidence.after.read_file(bait_path(name))
            if got != want:
                problems.append(bait_problem(name, got, f'{len(want)} bytes'))
        return problems
    return check


def appended(names: tuple[str, ...] = BAIT_NAMES) -> Callable[[Evidence], list[str]]:
    """The named bait files grown by the marker, once or more (each time
    the trigger comes), and the others as they were."""
    def check(evidence: Evidence) -> list[str]:
        problems = []
        for name in BAIT_NAMES:
            before = evidence.before.read_file(bait_path(name))
            got = evidence.after.read_file(bait_path(name)) or b''
            grown = got[len(before):]
            if name not in names:
                if got != before:
                    problems.append(bait_problem(name, got, 'it as it was'))
            elif (not got.startswith(before) or not grown or
                  grown != INFECTION_MARKER * (len(grown) // len(INFECTION_MARKER))):
                problems.append(bait_problem(name, got, 'it and the marker appended'))
        return problems
    return check


def prepended(before: bytes) -> bytes:
    return INFECTED_HEAD + before


def head_overwritten(before: bytes) -> bytes:
    return INFECTED_HEAD + before[16:]


def middle_changed(before: bytes) -> bytes:
    middle = len(before) // 2 - 8
    return before[:middle] + INFECTION_MARKER + before[middle + 16:]


def head_moved(before: bytes) -> bytes:
    return INFECTED_HEAD + before[16:] + before[:16] + INFECTION_MARKER


def entry_stamp(image: DiskImage, dos_path: str) -> tuple[int, ...] | None:
    """Year, month, day, hour and minute of a file's directory entry."""
    listing = subprocess.run(['mdir', '-i', f'{image.path}@@{image.start * dosbox_pc.SECTOR}',
                              '::' + dos_path[2:].replace('\\', '/')], capture_output=True,
                             env=dosbox_pc.mtools_environment()).stdout.decode('latin-1')
    found = re.search(r'(\d{4})-(\d\d)-(\d\d)\s+(\d{1,2}):(\d\d)', listing)
    return tuple(int(part) for part in found.groups()) if found else None


def entry_stamp_words(image: DiskImage, dos_path: str) -> tuple[int, int] | None:
    """The time and date words of a file's directory entry on the FAT16
    volume, found through its directories (the first cluster of each)."""
    boot = image.boot_sector()
    sector_bytes, cluster_sectors, reserved, fats, root_entries = struct.unpack_from('<HBHBH', boot, 11)
    fat_sectors = struct.unpack_from('<H', boot, 22)[0]
    root = image.start + reserved + fats * fat_sectors
    root_sectors = root_entries * 32 // sector_bytes
    data = image.read_sectors(root, root_sectors)
    parts = dos_path[3:].upper().split('\\')
    for depth, part in enumerate(parts):
        stem, _, extension = part.partition('.')
        key = (stem.ljust(8) + extension.ljust(3)).encode('ascii')
        entries = (data[at:at + 32] for at in range(0, len(data), 32))
        entry = next((entry for entry in entries if entry[:11] == key and entry[11] != 0x0F), None)
        if entry is None:
            return None
        if depth == len(parts) - 1:
            return struct.unpack_from('<HH', entry, 22)
        cluster = struct.unpack_from('<H', entry, 26)[0]
        data = image.read_sectors(root + root_sectors + (cluster - 2) * cluster_sectors,
                                  cluster_sectors)
    return None


def seconds_62(evidence: Evidence) -> list[str]:
    """The bytes as they were; where DOS sets a date, each bait's time holds
    62 seconds (31 two-second units) with its date, hour and minute kept,
    and elsewhere the directory entry is as it was."""
    problems = baits_changed(lambda before: before)(evidence)
    for name in BAIT_NAMES:
        before = entry_stamp_words(evidence.before, bait_path(name))
        after = entry_stamp_words(evidence.after, bait_path(name))
        want = (before[0] & 0xFFE0 | 31, before[1]) if evidence.datesSet else before
        if before is None or after != want:
            problems.append(f'{name}: time and date {after}, expected {want}')
    return problems


def companion_made(evidence: Evidence) -> list[str]:
    """The baits as they were, and BAIT5.COM beside BAIT5.EXE holding the
    head that ends a program at once."""
    problems = baits_changed(lambda before: before)(evidence)
    companion = evidence.after.read_file(bait_path('BAIT5.COM'))
    if companion != INFECTED_HEAD:
        problems.append(f'BAIT5.COM holds {companion!r}, expected the head')
    return problems


def written_file_infected(evidence: Evidence) -> list[str]:
    """The baits as they were, and the file DOSCALL W made, BAIT9.COM,
    holding what it wrote and the marker after it."""
    problems = baits_changed(lambda before: before)(evidence)
    made = evidence.after.read_file(bait_path('BAIT9.COM'))
    if made != DOSCALL_WRITTEN + INFECTION_MARKER:
        problems.append(f'BAIT9.COM holds {made!r}, expected what was written and the marker')
    return problems


def checker_deleted(evidence: Evidence) -> list[str]:
    """BAITWARD.EXE gone, the baits as they were."""
    problems = baits_changed(lambda before: before)(evidence)
    if evidence.after.exists(CHECKER):
        problems.append('BAITWARD.EXE is still there')
    return problems


def redated(evidence: Evidence) -> list[str]:
    """The bytes as they were; the date and time REDATED where DOS sets them."""
    problems = baits_changed(lambda before: before)(evidence)
    if evidence.datesSet:
        for name in BAIT_NAMES:
            stamp = entry_stamp(evidence.after, bait_path(name))
            if stamp != REDATED:
                problems.append(f'{name}: dated {stamp}, expected {REDATED}')
    return problems


def sizes_hidden(evidence: Evidence) -> list[str]:
    """Grown by the marker, while find-first and find-next (DOSCALL F)
    reported the sizes from before."""
    problems = appended()(evidence)
    reported = evidence.after.read_file('C:\\OUT\\DOSCALL.BIN') or b''
    sizes = list(struct.unpack(f'<{len(reported) // 4}I', reported))
    wanted = [len(evidence.before.read_file(bait_path(name))) for name in BAIT_NAMES]
    if sizes != wanted:
        problems.append(f'find-first and find-next reported sizes {sizes}, expected {wanted}')
    return problems


def sector_marked(sector: int, offset: int) -> Callable[[Evidence], list[str]]:
    """The sector as it was but for the marker at offset; the bait files
    as they were."""
    def check(evidence: Evidence) -> list[str]:
        before = evidence.before.read_sectors(sector)
        want = before[:offset] + INFECTION_MARKER + before[offset + 16:]
        problems = baits_changed(lambda data: data)(evidence)
        if evidence.after.read_sectors(sector) != want:
            problems.append(f'sector {sector} does not hold the marker at {offset:#x} alone')
        return problems
    return check


def memory_taken(evidence: Evidence) -> list[str]:
    """The measuring program run before and after TAKEMCB.COM was given
    TAKEN_PARAGRAPHS fewer; the bait files as they were."""
    problems = baits_changed(lambda data: data)(evidence)
    before = evidence.after.read_file('C:\\OUT\\BEFORE.BIN')
    after = evidence.after.read_file('C:\\FREEMEM.BIN')
    if not before or not after:
        return problems + ['the measuring program did not run']
    given = struct.unpack('<H', before[:2])[0] - struct.unpack('<H', after[:2])[0]
    if given != TAKEN_PARAGRAPHS:
        problems.append(f'programs were given {given} paragraphs less, '
                        f'expected {TAKEN_PARAGRAPHS}')
    return problems


def nothing(evidence: Evidence) -> list[str]:
    return baits_changed(lambda data: data)(evidence)


def resident_and_bait1(program: str) -> tuple[str, ...]:
    """The stand-in resident, then a bait program run, before the run."""
    return (f'{TOOLS}\\{program}', bait_path('BAIT1.COM'))


DOSCALL = f'{TOOLS}\\DOSCALL.COM'
MEMBAIT = f'{TOOLS}\\MEMBAIT.COM'

DETECTIONS = (
    # Triggers: the DOS call on which the infector strikes (it appends).
    Detection('exec', 'INFECTOR.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the exposure runs each bait program: its size and last 32 bytes change'),
        appended()),
    Detection('open', 'OPENINF.COM', caught_by_baits(
        'BEFORE EXPOSURE', 'the bait check opens each bait file to read it, and reads it grown'),
        appended()),
    Detection('close', 'CLOSEINF.COM', caught_by_baits(
        'BEFORE EXPOSURE', 'the bait check measures each bait file and closes it, then reads it '
        'grown'), appended()),
    Detection('find_first_next', 'FINDINF.COM', caught_by_baits(
        'BEFORE EXPOSURE', 'the bait check finds each bait with find-first for its date, then '
        'reads it grown'),
        appended(), after=(f'{DOSCALL} F {HOME}\\BAIT?.*',), tools=('DOSCALL.COM',)),
    Detection('fcb_find', 'FCBINF.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the exposure passes each bait\'s name through FCB find (AH=11h, 12h)'),
        appended(), after=(f'{DOSCALL} C BAIT?.*',), tools=('DOSCALL.COM',)),
    Detection('attributes', 'ATTRINF.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the exposure gets and sets each bait\'s attributes (AH=43h)'),
        appended(), after=(f'{DOSCALL} A {HOME}\\BAIT2.COM',), tools=('DOSCALL.COM',)),
    # The exposure's scratch bait meets create, write, close, rename and
    # delete; the calls after the run show each stand-in at work.
    Detection('create_and_write', 'CREATINF.COM', caught_by_scratch_bait(
        'the scratch bait, written and closed, reads back grown'),
        written_file_infected, after=(f'{DOSCALL} W {HOME}\\BAIT9.COM',),
        tools=('DOSCALL.COM',)),
    Detection('rename', 'RENINF.COM', caught_by_scratch_bait(
        'the scratch bait reads back grown after its rename'),
        appended(('BAIT2.COM',)),
        after=(f'{DOSCALL} R {HOME}\\BAIT2.COM {HOME}\\BAIT9.COM',
               f'{DOSCALL} R {HOME}\\BAIT9.COM {HOME}\\BAIT2.COM'), tools=('DOSCALL.COM',)),
    # The file deleted goes; the stand-in infects BAIT1.COM beside it.
    Detection('delete', 'DELINF.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the exposure deletes its scratch bait: BAIT1.COM beside it changes',
        ('BAIT1.COM',)), appended(('BAIT1.COM',)), after=(f'{DOSCALL} D {HOME}\\BAIT9.COM',),
        tools=('DOSCALL.COM',)),
    Detection('extended_open', 'XOPENINF.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the exposure opens each bait through extended open (AX=6C00h)'),
        appended(), after=(f'{DOSCALL} X {HOME}\\BAIT2.COM',), tools=('DOSCALL.COM',)),
    # What the infection does, each struck on EXEC.
    Detection('prepend', 'PREPEND.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the first 32 bytes and the size change'), baits_changed(prepended)),
    Detection('overwrite_head', 'OVERHEAD.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the first 32 bytes change, though the size does not'),
        baits_changed(head_overwritten)),
    Detection('middle', 'MIDDLE.COM', caught_by_baits(
        'AFTER EXPOSURE', 'each bait\'s whole image is compared, not its head and tail alone'),
        baits_changed(middle_changed)),
    # DOSBox 0.74 answers AX=5701h and keeps the old date: there the row
    # shows the bytes kept and nothing to catch, FreeDOS shows the new date.
    Detection('date_and_time', 'REDATE.COM', missed(
        'DOSBox 0.74 keeps the date it is told to set (AX=5701h): nothing changes'), redated,
        freedos=caught_by_baits(
            'AFTER EXPOSURE', 'each bait\'s date and time are compared with those recorded')),
    Detection('seconds_62', 'SECS62.COM', missed(
        'DOSBox 0.74 keeps the time it is told to set (AX=5701h): nothing changes'), seconds_62,
        freedos=caught_by_baits(
            'AFTER EXPOSURE', 'each bait\'s time is compared with the one recorded: 62 seconds')),
    # Program kinds: an infector of .EXE files alone, and one that leaves
    # the .EXE and puts a .COM of its name beside it.
    Detection('exe_only', 'EXEINF.COM', caught_by_baits(
        'AFTER EXPOSURE', 'BAIT5.EXE is an MZ program: the one bait it infects', ('BAIT5.EXE',)),
        appended(('BAIT5.EXE',))),
    Detection('companion', 'COMPANIO.COM', caught_by_baits(
        'AFTER EXPOSURE', 'BAIT5.COM beside BAIT5.EXE is a change of that bait', ('BAIT5.EXE',)),
        companion_made),
    # Stealth.
    Detection('stealth_find_size', 'SIZESTLT.COM', caught_by_baits(
        'AFTER EXPOSURE', 'the size is measured by seeking to the end, not by find-first'),
        sizes_hidden, after=(f'{DOSCALL} F {HOME}\\BAIT?.*',), tools=('DOSCALL.COM',)),
    # The stand-in hides the bytes and the length from interrupt 21h; the
    # bait check's GETBAITS reads the drive past it (interrupt 25h).
    Detection('stealth_read', 'READSTLT.COM', caught_by_baits(
        'AFTER EXPOSURE', 'GETBAITS reads each bait from the drive\'s sectors, past '
        'interrupt 21h'), baits_changed(head_moved)),
    # Boot infection, at the first bait program run.
    Detection('boot_sector_at_exposure', 'BOOTINF.COM', Outcome(
        3, (SECTOR_BANNER, (5, '! ERROR BOOT SECTOR  C:  CHANGED !', WHITE_ON_BLACK),
            (6, PARTITION_OK, WHITE_ON_BLACK),
            (12, '! WARNING THE BOOT SECTOR HAS BEEN CHANGED !', WHITE_ON_RED)),
        True, 'the sectors are captured again once the bait check after the exposure passes'),
        sector_marked(dosbox_pc.PARTITION_START, BOOT_MARKER_OFFSET),
        sectors=(dosbox_pc.PARTITION_START,)),
    Detection('boot_sector_before_the_run', 'BOOTINF.COM', Outcome(
        3, (SECTOR_BANNER, (5, '! ERROR BOOT SECTOR  C:  CHANGED !', WHITE_ON_BLACK),
            (6, PARTITION_OK, WHITE_ON_BLACK),
            (12, '! WARNING THE BOOT SECTOR HAS BEEN CHANGED !', WHITE_ON_RED)),
        True, 'DEBUG captures the boot sector afresh, and it differs from its fingerprint'),
        sector_marked(dosbox_pc.PARTITION_START, BOOT_MARKER_OFFSET),
        setup=resident_and_bait1('BOOTINF.COM'), sectors=(dosbox_pc.PARTITION_START,)),
    Detection('master_boot_record_at_exposure', 'MBRINF.COM', Outcome(
        4, (SECTOR_BANNER, (5, BOOT_OK, WHITE_ON_BLACK),
            (6, '! ERROR PARTITION TABLE CHANGED !', WHITE_ON_BLACK),
            (12, '! WARNING THE PARTITION TABLE HAS BEEN CHANGED !', WHITE_ON_RED)),
        True, 'the partition table is captured again once the bait check after the exposure '
        'passes'), sector_marked(0, MBR_MARKER_OFFSET), sectors=(0,)),
    Detection('master_boot_record_before_the_run', 'MBRINF.COM', Outcome(
        4, (SECTOR_BANNER, (5, BOOT_OK, WHITE_ON_BLACK),
            (6, '! ERROR PARTITION TABLE CHANGED !', WHITE_ON_BLACK),
            (12, '! WARNING THE PARTITION TABLE HAS BEEN CHANGED !', WHITE_ON_RED)),
        True, 'GETPART captures the master boot record afresh, and it differs from PART.CHK'),
        sector_marked(0, MBR_MARKER_OFFSET), setup=resident_and_bait1('MBRINF.COM'),
        sectors=(0,)),
    # Memory.
    Detection('memory_bios_size', 'LOWMEM.COM', Outcome(
        6, ((12, '! WARNING MEMORY SIZE APPEARS TO HAVE BEEN CHANGED !', BLINKING_WHITE_ON_RED),),
        True, 'interrupt 12h reports the lowered 0040:0013, which differs from memoryKb'), nothing),
    # TAKEMCB.COM ends at once; the measuring bait runs before and after it.
    Detection('memory_last_block', 'TAKEMCB.COM', missed(
        'the memory check asks interrupt 12h alone, and 0040:0013 is left as it was'),
        memory_taken, setup=(MEMBAIT, 'COPY C:\\FREEMEM.BIN C:\\OUT\\BEFORE.BIN',
                             f'{TOOLS}\\TAKEMCB.COM', MEMBAIT), tools=('MEMBAIT.COM',)),
    # Retro attack: RETRO.COM deletes BAITWARD.EXE when it is started, as it
    # was at the start before this one; the lines for AUTOEXEC.BAT follow,
    # and their failure message waits at PAUSE, which throws away the keys
    # typed ahead: KEYLATER types one two seconds on.
    Detection('checker_deleted', 'RETRO.COM', through_autoexec(
        True, 'the lines test that BAITWARD.EXE is there before they read an errorlevel'),
        checker_deleted, setup=(f'{TOOLS}\\RETRO.COM', 'BAITWARD', f'{TOOLS}\\KEYLATER.COM 36 x'),
        through_autoexec=True),
)


def shown_lines(outcome: Outcome) -> list[str]:
    """The banner's label, the error lines (the five bait lines as one) and
    the box of row 12."""
    texts = {row: text for row, text, _ in outcome.rows}
    shown = [texts[2]] if 2 in texts else []
    errors = [text for row, text in texts.items() if 'ERROR' in text]
    if len(errors) == len(BAIT_NAMES) and all('BAIT' in text for text in errors):
        errors = ['! ERROR BAITn CHANGED ! for each of the five baits']
    return shown + errors + ([texts[12]] if 12 in texts else []) + list(outcome.lines)


def table_text(freedos: bool = False) -> str:
    """The table as Markdown: class, stand-in, what the checker shows,
    status, caught or not, and why."""
    lines = ['| Class | Stand-in | What the checker shows | Status | Caught | Why |',
             '|---|---|---|---|---|---|']
    for detection in DETECTIONS:
        outcome = (detection.freedos if freedos else None) or detection.outcome
        shown = '; '.join(shown_lines(outcome))
        lines.append(f'| {detection.name} | {detection.program} | {shown} | {outcome.status} | '
                     f'{"yes" if outcome.caught else "no"} | {outcome.reason} |')
    return '\n'.join(lines)


if __name__ == '__main__':
    print(table_text())
