"""The guard installed on drive C: of a FreeDOS PC, as a user installs it:
C:\\GUARD with BAITWARD.EXE, GETPART.EXE, GETBAITS.EXE, FILELIST.INI and five bait
programs, C:\\DOS with the DOS build's DEBUG.COM and a copy of FreeCOM's
COMMAND.COM, which the guard fingerprints (COMSPEC stays A:\\COMMAND.COM,
the floppy's shell, so that a changed copy never stops a session), and the
harness's programs in C:\\TOOLS."""

from __future__ import annotations

from pathlib import Path

import freedos_pc
import guard_disk
from dosbox_pc import DiskImage
from guard_disk import BUILD, HOME, SHELL_DIR

# What interrupt 12h reports under QEMU with 1 MB: SeaBIOS keeps the top
# kilobyte of conventional memory for its own data area.
MEMORY_KB = 639

TOOLS = ('KEYSTUFF.COM', 'KEYLATER.COM', 'SCREEN.COM', 'INFECTOR.COM', 'LOWMEM.COM', 'TICKS.COM')


def install(drive_c, baits: dict[str, bytes] | None = None, top_drive: int = 1,
            memory_kb: int = MEMORY_KB) -> None:
    """Puts the guard on drive_c (a DiskImage or a layout's C: volume): the
    shipped bait programs, or the given ones, and settings naming them with
    top_drive and the machine's memory size."""
    for directory in (HOME, SHELL_DIR, freedos_pc.TOOLS_DIR):
        drive_c.make_directory(directory)
    for program in ('BAITWARD.EXE', 'GETPART.EXE', 'GETBAITS.EXE'):
        drive_c.write_file(f'{HOME}\\{program}', (BUILD / 'bin' / program).read_bytes())
    drive_c.write_file(f'{SHELL_DIR}\\DEBUG.COM', (BUILD / 'bin' / 'DEBUG.COM').read_bytes())
    drive_c.write_file(f'{SHELL_DIR}\\COMMAND.COM', freedos_pc.floppy_file('COMMAND.COM'))
    for program in TOOLS:
        drive_c.write_file(f'{freedos_pc.TOOLS_DIR}\\{program}',
                           (BUILD / 'bin' / program).read_bytes())
    baits = guard_disk.shipped_baits() if baits is None else baits
    for name, data in baits.items():
        drive_c.write_file(f'{HOME}\\{name}', data)
    drive_c.write_file(f'{HOME}\\FILELIST.INI', guard_disk.settings_text(
        [(name, len(data)) for name, data in baits.items()], memory_kb, top_drive))


def guard_image(path: Path, baits: dict[str, bytes] | None = None) -> DiskImage:
    """The DOSBox layer's hard disk (one FAT16 partition from sector 63) with
    the guard installed for FreeDOS and no fingerprint yet."""
    image = DiskImage(path)
    install(image, baits)
    return image


def session_setup() -> list[str]:
    """The lines before the guard runs: the debugger on the PATH, the home
    directory current, as AUTOEXEC.BAT would have it."""
    return [f'SET PATH={SHELL_DIR};A:\\', f'CD {HOME}']
