"""A real DOS PC for the tests: the FreeDOS kernel and FreeCOM booted from a
copy of a boot floppy in QEMU, with the hard-disk images a test makes. Each
session writes its own AUTOEXEC.BAT onto the floppy copy: the setup lines,
the command under test, its exit level (FreeCOM's %ERRORLEVEL%) and the
screen (video memory and cursor) saved to drive C:, then a sentinel file and
a program that ends QEMU through its debug-exit port."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / 'dos'))

import dosbox_pc  # noqa: E402  (the DOSBox layer's disk helpers and session result)
from dosbox_pc import SessionResult  # noqa: E402

FLOPPY = HERE / 'fixtures' / 'fd144.img'
FREECOM = 'A:\\COMMAND.COM'  # COMSPEC: the floppy's CONFIG.SYS names it in SHELL=
TOOLS_DIR = dosbox_pc.TOOLS_DIR
OUT_DIR = dosbox_pc.OUT_DIR
SCREEN_BYTES = dosbox_pc.SCREEN_BYTES

# Ends the session: flushes DOS's disk buffers, so that everything written
# is on the images, then writes 0 to the debug-exit port; without that
# device it returns to DOS.
POWER_OFF_PROGRAM = bytes([
    0xB4, 0x0D,  # mov ah, 0Dh (disk reset: write back every buffer)
    0xCD, 0x21,  # int 21h
    0xB0, 0x00,  # mov al, 0
    0xE6, 0xF4,  # out 0F4h, al
    0xC3,        # ret
])
POWER_OFF = 'A:\\POWEROFF.COM'
# QEMU's exit status after a 0 written to the debug-exit port (byte * 2 + 1).
POWERED_OFF = 1

DEBUG_EXIT_PORT = 'isa-debug-exit,iobase=0xf4,iosize=0x04'


# How many QEMU sessions to run at once: as many as DOSBox sessions.
parallel_sessions = dosbox_pc.parallel_sessions


def floppy_file(name: str) -> bytes:
    """A file of the boot floppy, FreeCOM's COMMAND.COM for one."""
    return subprocess.run(['mtype', '-i', str(FLOPPY), f'::/{name}'], check=True,
                          capture_output=True, env=dosbox_pc.mtools_environment()).stdout


class Floppy:
    """A copy of the FreeDOS boot floppy that one session boots from."""

    def __init__(self, path: Path):
        self.path = Path(path)
        shutil.copyfile(FLOPPY, self.path)
        os.chmod(self.path, 0o644)

    def write_file(self, name: str, data: bytes) -> None:
        with tempfile.NamedTemporaryFile() as source:
            source.write(data)
            source.flush()
            subprocess.run(['mcopy', '-o', '-i', str(self.path), source.name, f'::/{name}'],
                           check=True, capture_output=True, env=dosbox_pc.mtools_environment())



def qemu_command(floppy: Path, disks: list[Path], floppy_b: Path | None = None) -> list[str]:
    """QEMU with 1 MB, the floppy as A: (and another as B:, if given) and the
    hard disks as 80h, 81h, booted from A:, headless, no reboot after a
    crash, the debug-exit port at F4h."""
    command = ['qemu-system-i386', '-accel', 'tcg', '-m', '1',
               '-drive', f'file={floppy},format=raw,if=floppy']
    if floppy_b is not None:
        command += ['-drive', f'file={floppy_b},format=raw,if=floppy,index=1']
    for index, disk in enumerate(disks):
        command += ['-drive', f'file={disk},format=raw,if=ide,index={index}']
    return command + ['-boot', 'a', '-display', 'none', '-monitor', 'none', '-serial', 'none',
                      '-parallel', 'none', '-no-reboot', '-device', DEBUG_EXIT_PORT]


def boot(floppy: Path, disks: list[Path], timeout: float,
         floppy_b: Path | None = None) -> tuple[int | None, float, str]:
    """Boots the floppy once; QEMU's exit status (None when the outer timeout
    ended it), the wall time and QEMU's own output."""
    started = time.monotonic()
    try:
        completed = subprocess.run(qemu_command(floppy, disks, floppy_b), capture_output=True,
                                   stdin=subprocess.DEVNULL, timeout=timeout)
        status = completed.returncode
        log = (completed.stdout + completed.stderr).decode('latin-1')
    except subprocess.TimeoutExpired as expired:
        status = None
        log = f'timed out after {timeout} s\n' + ((expired.stdout or b'') +
                                                   (expired.stderr or b'')).decode('latin-1')
    return status, time.monotonic() - started, log


def autoexec(lines: list[str]) -> bytes:
    return ''.join(line + '\r\n' for line in lines).encode('ascii')


def run_session(drive_c, disks: list[Path], work: Path, setup: list[str], command: str,
                keys: str = '', timeout: float = 90, after: list[str] = (),
                floppy_b: Path | None = None) -> SessionResult:
    """Boots FreeDOS once with the hard disks (their images, 80h first) and
    floppy_b, if given, as drive B:, and runs on it, from AUTOEXEC.BAT: the
    setup lines, the keys typed ahead, command, its exit status and the
    screen it left, then the lines of after. drive_c gives file access to
    drive C:, where the harness's programs must be in TOOLS_DIR and its
    results go to OUT_DIR."""
    work.mkdir(parents=True, exist_ok=True)
    status_file = f'{OUT_DIR}\\STATUS.TXT'
    screen_file = f'{OUT_DIR}\\SCREEN.BIN'
    sentinel = f'{OUT_DIR}\\SENTINEL.TXT'
    if not drive_c.exists(OUT_DIR):
        drive_c.make_directory(OUT_DIR)
    for name in ('STATUS.TXT', 'SCREEN.BIN', 'SENTINEL.TXT'):
        if drive_c.exists(f'{OUT_DIR}\\{name}'):
            drive_c.delete_file(f'{OUT_DIR}\\{name}')
    script = ['@ECHO OFF', 'C:', 'CLS', *setup]
    if keys:
        script.append(f'{TOOLS_DIR}\\KEYSTUFF.COM {keys}')
    script += [command, f'ECHO %ERRORLEVEL% >{status_file}',
               f'{TOOLS_DIR}\\SCREEN.COM {screen_file}', *after, f'ECHO END>{sentinel}',
               POWER_OFF]
    floppy = Floppy(work / 'floppy.img')
    floppy.write_file('AUTOEXEC.BAT', autoexec(script))
    floppy.write_file('POWEROFF.COM', POWER_OFF_PROGRAM)
    status, seconds, log = boot(floppy.path, disks, timeout, floppy_b)
    log = f'QEMU exit status {status}\n{log}'
    finished = status == POWERED_OFF and drive_c.read_file(sentinel) is not None
    status_text = (drive_c.read_file(status_file) or b'').decode('latin-1').split()
    exit_status = None
    if len(status_text) == 1 and status_text[0].isdigit():
        exit_status = int(status_text[0])
    dump = drive_c.read_file(screen_file)
    screen, cursor = None, None
    if dump is not None and len(dump) == SCREEN_BYTES + 2:
        screen, cursor = dump[:SCREEN_BYTES], (dump[SCREEN_BYTES] + 1, dump[SCREEN_BYTES + 1] + 1)
    return SessionResult(finished, exit_status, screen, cursor, seconds, log)
