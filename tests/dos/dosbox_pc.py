"""A DOS PC in DOSBox for the tests: a hard-disk image with a real master
boot record and a FAT partition at sector 63 (or primary and logical FAT
partitions of any type, and the lines that mount a second disk), filled and
read back with mtools; DOSBox sessions run headless from a batch script
under an outer timeout, with the exit status caught through IF ERRORLEVEL,
the screen read from video memory after the run, and a sentinel file
proving that the script got to its end.
"""

from __future__ import annotations

import dataclasses
import os
import shutil
import struct
import subprocess
import tempfile
import time
from pathlib import Path

SECTOR = 512
HEADS = 16
SECTORS_PER_TRACK = 63
CYLINDER_BYTES = HEADS * SECTORS_PER_TRACK * SECTOR  # 516,096: DOSBox wants whole cylinders
PARTITION_START = 63
SCREEN_BYTES = 4000

# Where the harness keeps its own programs and what they leave, on drive C:.
TOOLS_DIR = 'C:\\TOOLS'
OUT_DIR = 'C:\\OUT'

# The exit statuses a session can tell apart; anything else reads as None.
KNOWN_STATUSES = (0, 1, 2, 3, 4, 5, 6, 7, 42, 255)


def parallel_sessions(wanted: int) -> int:
    """How many DOSBox sessions to run at once: all that are wanted, but no
    more than two a processor this process may run on, so that no emulated
    clock falls behind."""
    return max(1, min(wanted, 2 * len(os.sched_getaffinity(0))))


def master_boot_code() -> bytes:
    """Boot code of the test disk's MBR: sets up a stack, prints a message
    through the BIOS and halts (the disk is never booted)."""
    message = b'BaitWard test disk: not a system disk\r\n\0'
    code = bytes([
        0xFA,              # cli
        0x33, 0xC0,        # xor ax, ax
        0x8E, 0xD0,        # mov ss, ax
        0xBC, 0x00, 0x7C,  # mov sp, 7C00h
        0xFB,              # sti
        0x8E, 0xD8,        # mov ds, ax
        0xBE, 0x1C, 0x7C,  # mov si, 7C1Ch (the message)
        0xAC,              # lodsb
        0x0A, 0xC0,        # or al, al
        0x74, 0x06,        # jz halt
        0xB4, 0x0E,        # mov ah, 0Eh
        0xCD, 0x10,        # int 10h
        0xEB, 0xF5,        # jmp lodsb
        0xF4,              # halt: hlt
        0xEB, 0xFD,        # jmp halt
    ])
    assert len(code) == 0x1C
    return code + message


def mkfs_fat() -> str:
    """mkfs.fat of dosfstools, which lives in /usr/sbin, off many users' PATH."""
    for name in ('mkfs.fat', '/usr/sbin/mkfs.fat', '/sbin/mkfs.fat'):
        found = shutil.which(name)
        if found:
            return found
    raise FileNotFoundError('mkfs.fat (dosfstools) is not installed')


def chs(lba: int) -> bytes:
    cylinder = lba // (HEADS * SECTORS_PER_TRACK)
    head = (lba // SECTORS_PER_TRACK) % HEADS
    sector = lba % SECTORS_PER_TRACK + 1
    return bytes([head, sector | ((cylinder >> 2) & 0xC0), cylinder & 0xFF])


def master_boot_record(total_sectors: int, partition_type: int) -> bytes:
    mbr = bytearray(SECTOR)
    code = master_boot_code()
    mbr[:len(code)] = code
    count = total_sectors - PARTITION_START
    entry = (bytes([0x80]) + chs(PARTITION_START) + bytes([partition_type]) +
             chs(total_sectors - 1) + struct.pack('<II', PARTITION_START, count))
    mbr[0x1BE:0x1BE + 16] = entry
    mbr[510:512] = b'\x55\xAA'
    return bytes(mbr)


def mtools_environment() -> dict[str, str]:
    """mtools on images it did not make, with 8.3 names only, as DOS has them."""
    return dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1')


class FatVolume:
    """A FAT volume inside a disk image file, from sector start: its files
    through mtools, its own and its disk's sectors directly. Paths are DOS
    paths on its drive letter."""

    def __init__(self, path: Path, start: int, letter: str = 'C'):
        self.path = Path(path)
        self.start = start
        self.letter = letter

    def _name(self, dos_path: str) -> str:
        """C:\\GUARD\\X.COM -> ::/GUARD/X.COM"""
        assert dos_path[:2].upper() == f'{self.letter}:', (dos_path, self.letter)
        return '::' + dos_path[2:].replace('\\', '/')

    def _mtools(self, *arguments: str, **options) -> subprocess.CompletedProcess:
        return subprocess.run([arguments[0], '-i', f'{self.path}@@{self.start * SECTOR}',
                               *arguments[1:]], check=True, capture_output=True,
                              env=mtools_environment(), **options)

    def read_sectors(self, first: int, count: int = 1) -> bytes:
        """Sectors of the disk, from its master boot record."""
        with open(self.path, 'rb') as image:
            image.seek(first * SECTOR)
            return image.read(count * SECTOR)

    def write_sectors(self, first: int, data: bytes) -> None:
        with open(self.path, 'r+b') as image:
            image.seek(first * SECTOR)
            image.write(data)

    def boot_sector(self) -> bytes:
        return self.read_sectors(self.start)

    def make_directory(self, dos_path: str) -> None:
        self._mtools('mmd', '-D', 's', self._name(dos_path))

    def write_file(self, dos_path: str, data: bytes) -> None:
        with tempfile.NamedTemporaryFile() as source:
            source.write(data)
            source.flush()
            self._mtools('mcopy', '-o', source.name, self._name(dos_path))

    def read_file(self, dos_path: str) -> bytes | None:
        try:
            return self._mtools('mtype', self._name(dos_path)).stdout
        except subprocess.CalledProcessError:
            return None

    def exists(self, dos_path: str) -> bool:
        try:
            self._mtools('mdir', '-b', '-a', self._name(dos_path))
            return True
        except subprocess.CalledProcessError:
            return False

    def set_hidden(self, dos_path: str) -> None:
        self._mtools('mattrib', '+h', self._name(dos_path))

    def delete_file(self, dos_path: str) -> None:
        self._mtools('mdel', self._name(dos_path))


class DiskImage(FatVolume):
    """A hard-disk image file: MBR, one FAT partition from sector 63."""

    def __init__(self, path: Path, cylinders: int = 20):
        super().__init__(path, PARTITION_START)
        total = cylinders * CYLINDER_BYTES // SECTOR
        with open(self.path, 'wb') as image:
            image.truncate(cylinders * CYLINDER_BYTES)
        subprocess.run([mkfs_fat(), '-F', '16', f'--offset={PARTITION_START}', '-h', '63',
                        '-g', f'{HEADS}/{SECTORS_PER_TRACK}', '-n', 'BAITWARD',
                        str(self.path), str((total - PARTITION_START) // 2)],
                       check=True, capture_output=True)
        partition_type = 0x04 if total - PARTITION_START < 65536 else 0x06
        self.write_sectors(0, master_boot_record(total, partition_type))

    @classmethod
    def copy_of(cls, other: 'DiskImage', path: Path) -> 'DiskImage':
        image = cls.__new__(cls)
        FatVolume.__init__(image, path, PARTITION_START)
        shutil.copyfile(other.path, image.path)
        return image

    def mount_line(self) -> str:
        return f'imgmount c "{self.path}" -t hdd -fs fat'


@dataclasses.dataclass(frozen=True)
class Partition:
    """A FAT partition of a test disk: a primary one, or a logical drive in
    the disk's extended partition, whose extended boot record lies a track
    before it."""
    start: int  # its first sector, the boot sector
    sectors: int
    type: int  # 01h FAT12; 04h, 06h, 0Eh FAT16; 0Bh, 0Ch FAT32
    logical: bool = False

    def fat_bits(self) -> int:
        return {0x01: 12, 0x0B: 32, 0x0C: 32}.get(self.type, 16)


EXTENDED = 0x05


def table_entry(status: int, partition_type: int, first: int, count: int, base: int = 0) -> bytes:
    """A partition table entry for sectors first to first + count - 1, its
    start counted from base; CHS past cylinder 1023 as 1023/15/63, the way
    partitioning tools write it."""
    def clamped(lba: int) -> bytes:
        return chs(lba) if lba < 1024 * HEADS * SECTORS_PER_TRACK else bytes([15, 0xFF, 0xFF])
    return (bytes([status]) + clamped(first) + bytes([partition_type]) +
            clamped(first + count - 1) + struct.pack('<II', first - base, count))


def boot_record(entries: list[bytes], code: bytes = b'') -> bytes:
    record = bytearray(SECTOR)
    record[:len(code)] = code
    for index, entry in enumerate(entries):
        record[0x1BE + 16 * index:0x1BE + 16 * index + 16] = entry
    record[510:512] = b'\x55\xAA'
    return bytes(record)


def partitioned_disk(path: Path, cylinders: int, partitions: list[Partition]) -> DiskImage:
    """A hard-disk image of whole cylinders holding partitions, each made a
    FAT volume of its type: the primary ones in table order (the first
    active), the logical ones chained in one extended partition from the
    first one's record to the end of the disk. The image's file operations
    reach the first partition, which starts at sector 63."""
    assert partitions and partitions[0].start == PARTITION_START and not partitions[0].logical
    image = DiskImage.__new__(DiskImage)
    FatVolume.__init__(image, path, PARTITION_START)
    total = cylinders * HEADS * SECTORS_PER_TRACK
    with open(image.path, 'wb') as disk:
        disk.truncate(total * SECTOR)
    primaries = [p for p in partitions if not p.logical]
    entries = [table_entry(0x80 if index == 0 else 0x00, p.type, p.start, p.sectors)
               for index, p in enumerate(primaries)]
    logicals = [p for p in partitions if p.logical]
    if logicals:
        extended = logicals[0].start - SECTORS_PER_TRACK
        entries.append(table_entry(0x00, EXTENDED, extended, total - extended))
        for index, logical in enumerate(logicals):
            own = [table_entry(0x00, logical.type, logical.start, logical.sectors,
                               base=logical.start - SECTORS_PER_TRACK)]
            if index + 1 < len(logicals):
                following = logicals[index + 1]
                link = following.start - SECTORS_PER_TRACK
                own.append(table_entry(0x00, EXTENDED, link,
                                       following.start + following.sectors - link, base=extended))
            image.write_sectors(logical.start - SECTORS_PER_TRACK, boot_record(own))
    for partition in partitions:
        hidden = SECTORS_PER_TRACK if partition.logical else partition.start
        subprocess.run([mkfs_fat(), '-F', str(partition.fat_bits()), f'--offset={partition.start}',
                        '-h', str(hidden), '-g', f'{HEADS}/{SECTORS_PER_TRACK}',
                        *(['-s', '1'] if partition.fat_bits() == 32 else []),
                        str(image.path), str(partition.sectors // 2)],
                       check=True, capture_output=True)
    image.write_sectors(0, boot_record(entries, master_boot_code()))
    return image


def imgmount_line(image: DiskImage, letter: str) -> str:
    """Mounts image's first partition as drive letter (C: disk 80h, D: 81h)."""
    return f'imgmount {letter} "{image.path}" -t hdd -fs fat'


def bios_disk_line(image: DiskImage, number: int) -> str:
    """Mounts image as BIOS hard disk number (2 = 80h, 3 = 81h) without a
    DOS drive, as DOSBox mounts a disk whose file system it cannot read."""
    cylinders = image.path.stat().st_size // CYLINDER_BYTES
    return (f'imgmount {number} "{image.path}" -t hdd -fs none '
            f'-size {SECTOR},{SECTORS_PER_TRACK},{HEADS},{cylinders}')


class FolderDrive:
    """Drive C: as a host folder (DOSBox "mount"): a PC without a hard disk."""

    def __init__(self, path: Path):
        self.path = Path(path)
        self.path.mkdir(parents=True, exist_ok=True)

    def _host(self, dos_path: str) -> Path:
        assert dos_path[:2].upper() == 'C:', dos_path
        return self.path.joinpath(*[part for part in dos_path[3:].split('\\') if part])

    def mount_line(self) -> str:
        return f'mount c "{self.path}"'

    def make_directory(self, dos_path: str) -> None:
        self._host(dos_path).mkdir(parents=True, exist_ok=True)

    def write_file(self, dos_path: str, data: bytes) -> None:
        self._host(dos_path).write_bytes(data)

    def read_file(self, dos_path: str) -> bytes | None:
        host = self._host(dos_path)
        return host.read_bytes() if host.is_file() else None

    def exists(self, dos_path: str) -> bool:
        return self._host(dos_path).exists()

    def delete_file(self, dos_path: str) -> None:
        self._host(dos_path).unlink()


@dataclasses.dataclass
class SessionResult:
    finished: bool          # the sentinel was written: the script ran to its end
    status: int | None      # the exit status of the program under test
    screen: bytes | None    # 4,000 bytes of video memory after it ended
    cursor: tuple[int, int] | None  # row and column, from 1, where it left the cursor
    seconds: float          # wall time of the whole DOSBox session
    log: str                # DOSBox's own output, for failure messages

    def row_text(self, row: int) -> str:
        """Row 1..25 of the screen as text (code page 437)."""
        start = (row - 1) * 160
        return bytes(self.screen[start:start + 160:2]).decode('cp437')

    def cell(self, row: int, column: int) -> tuple[int, int]:
        """Character and attribute of row 1..25, column 1..80."""
        at = ((row - 1) * 80 + column - 1) * 2
        return self.screen[at], self.screen[at + 1]

    def screen_text(self) -> str:
        return '\n'.join(self.row_text(row) for row in range(1, 26))


def errorlevel_lines(target: str) -> list[str]:
    """Batch lines leaving the exit status of the last program in target.
    The shell opens a redirection before it evaluates the IF, so every line
    appends and only the matching one writes anything."""
    lines = []
    for status in KNOWN_STATUSES:
        if status == 255:
            lines.append(f'IF ERRORLEVEL 255 ECHO 255>>{target}')
        else:
            lines.append(f'IF ERRORLEVEL {status} IF NOT ERRORLEVEL {status + 1} '
                         f'ECHO {status}>>{target}')
    return lines


def run_session(image: DiskImage | FolderDrive, work: Path, setup: list[str], command: str,
                keys: str = '', timeout: float = 60, after: list[str] = (),
                window: bool = False, cycles: str = 'max', umb: bool = False) -> SessionResult:
    """Runs one DOSBox session on image: the setup lines, the keys typed
    ahead, command, its exit status and the screen it left, then the lines
    of after. The harness's programs must be in TOOLS_DIR of the image.
    With window, DOSBox shows its window and stays open at the prompt until
    it is closed. cycles is DOSBox's setting of the emulated processor's
    speed: 'fixed 3000' makes its ticks count instructions, as on a slow PC.
    umb gives DOSBox's DOS upper memory blocks."""
    work.mkdir(parents=True, exist_ok=True)
    status_file = f'{OUT_DIR}\\STATUS.TXT'
    screen_file = f'{OUT_DIR}\\SCREEN.BIN'
    sentinel = f'{OUT_DIR}\\SENTINEL.TXT'
    if not image.exists(OUT_DIR):
        image.make_directory(OUT_DIR)
    for name in ('STATUS.TXT', 'SCREEN.BIN', 'SENTINEL.TXT'):
        if image.exists(f'{OUT_DIR}\\{name}'):
            image.delete_file(f'{OUT_DIR}\\{name}')
    script = ['@echo off', image.mount_line(), 'c:', 'cls', *setup]
    if keys:
        script.append(f'{TOOLS_DIR}\\KEYSTUFF.COM {keys}')
    script += [command, *errorlevel_lines(status_file), f'{TOOLS_DIR}\\SCREEN.COM {screen_file}',
               *after, f'ECHO END>{sentinel}']
    if not window:
        script.append('exit')
    config = work / 'dosbox.conf'
    config.write_text('\n'.join([
        '[sdl]', 'fullscreen=false', 'output=surface',
        '[dosbox]', 'machine=svga_s3', 'memsize=16',
        '[cpu]', 'core=normal', 'cputype=auto', f'cycles={cycles}',
        '[mixer]', 'nosound=true',
        '[speaker]', 'pcspeaker=false',
        '[dos]', 'xms=true', 'ems=false', f'umb={"true" if umb else "false"}',
        '[autoexec]', *script, '']))
    environment = dict(os.environ, HOME=str(work))
    if not window:
        environment.update(SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    started = time.monotonic()
    try:
        completed = subprocess.run(['dosbox', '-conf', str(config), '-noconsole'],
                                   cwd=work, env=environment, capture_output=True,
                                   timeout=None if window else timeout)
        log = (completed.stdout + completed.stderr).decode('latin-1')
    except subprocess.TimeoutExpired as expired:
        log = f'timed out after {timeout} s\n' + ((expired.stdout or b'') +
                                                   (expired.stderr or b'')).decode('latin-1')
    seconds = time.monotonic() - started
    finished = image.read_file(sentinel) is not None
    status_text = (image.read_file(status_file) or b'').decode('latin-1').split()
    status = int(status_text[0]) if len(status_text) == 1 else None
    dump = image.read_file(screen_file)
    screen, cursor = None, None
    if dump is not None and len(dump) == SCREEN_BYTES + 2:
        screen, cursor = dump[:SCREEN_BYTES], (dump[SCREEN_BYTES] + 1, dump[SCREEN_BYTES + 1] + 1)
    return SessionResult(finished, status, screen, cursor, seconds, log)
