"""The guard installed on a DOSBox hard-disk image, as a user installs it:
C:\\GUARD with BAITWARD.EXE, GETPART.EXE, GETBAITS.EXE, FILELIST.INI and five bait
programs, C:\\DOS with DEBUG.COM and a COMMAND.COM to fingerprint (DOSBox's
own command processor, Z:\\COMMAND.COM, stays COMSPEC), and the harness's
programs in C:\\TOOLS."""

from __future__ import annotations

import os
from pathlib import Path

import dosbox_pc
from dosbox_pc import DiskImage

BUILD = Path(os.environ.get('BAITWARD_DOS_BUILD', Path(__file__).parents[2] / 'build-dos'))
HOME = 'C:\\GUARD'
SHELL_DIR = 'C:\\DOS'
EXIT_PROGRAM = bytes([0xB8, 0x00, 0x4C, 0xCD, 0x21])  # mov ax, 4C00h; int 21h
# The start of a bait program: it ends at once with exit code 66, as the
# package's bait programs do.
BAIT_PROGRAM = bytes([0xB8, 0x42, 0x4C, 0xCD, 0x21])  # mov ax, 4C42h; int 21h

# The shipped set: four .COM baits and one MZ .EXE.
BAIT_NAMES = ('BAIT1.COM', 'BAIT2.COM', 'BAIT3.COM', 'BAIT4.COM', 'BAIT5.EXE')


def shipped_baits() -> dict[str, bytes]:
    """The five bait programs the DOS build ships for C:\\GUARD."""
    return {name: (BUILD / 'guard' / name).read_bytes() for name in BAIT_NAMES}


def bait_list(home: str = HOME) -> bytes:
    """DISKLIST.SEC as the checker writes it before it runs GETBAITS: each
    shipped bait's full path, one a line."""
    return ''.join(f'{home}\\{name}\r\n' for name in BAIT_NAMES).encode('ascii')


def command_stand_in() -> bytes:
    return EXIT_PROGRAM + b' COMMAND.COM stand-in: fingerprinted, never run. ' * 4


def settings_text(baits: list[tuple[str, int]], memory_kb: int = 640, top_drive: int = 1) -> bytes:
    lines = [HOME, SHELL_DIR, str(top_drive), str(memory_kb)]
    lines += [f'{name},{size}' for name, size in baits]
    return ''.join(line + '\r\n' for line in lines).encode('ascii')


def guard_image(path: Path, baits: dict[str, bytes] | None = None) -> DiskImage:
    """A fresh image with the guard installed and no fingerprint yet: the
    shipped bait programs, or the given ones with settings naming them."""
    image = DiskImage(path)
    for directory in (HOME, SHELL_DIR, dosbox_pc.TOOLS_DIR):
        image.make_directory(directory)
    for program in ('BAITWARD.EXE', 'GETPART.EXE', 'GETBAITS.EXE'):
        image.write_file(f'{HOME}\\{program}', (BUILD / 'bin' / program).read_bytes())
    image.write_file(f'{SHELL_DIR}\\DEBUG.COM', (BUILD / 'bin' / 'DEBUG.COM').read_bytes())
    image.write_file(f'{SHELL_DIR}\\COMMAND.COM', command_stand_in())
    for program in ('KEYSTUFF.COM', 'KEYLATER.COM', 'SCREEN.COM', 'INFECTOR.COM', 'LOWMEM.COM',
                    'TICKS.COM'):
        image.write_file(f'{dosbox_pc.TOOLS_DIR}\\{program}', (BUILD / 'bin' / program).read_bytes())
    if baits is None:
        # The set the DOS build ships for C:\\GUARD, with its FILELIST.INI.
        baits = shipped_baits()
        settings = (BUILD / 'guard' / 'FILELIST.INI').read_bytes()
    else:
        settings = settings_text([(name, len(data)) for name, data in baits.items()])
    for name, data in baits.items():
        image.write_file(f'{HOME}\\{name}', data)
    image.write_file(f'{HOME}\\FILELIST.INI', settings)
    return image


def session_setup() -> list[str]:
    """The lines before the guard runs: the debugger on the PATH, the home
    directory current, as AUTOEXEC.BAT would have it."""
    return [f'SET PATH=Z:\\;{SHELL_DIR}', f'CD {HOME}']
