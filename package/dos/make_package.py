#!/usr/bin/env python3
"""Makes the DOS release: BAITWARD.ZIP in the FreeDOS package layout and
BAITWARD.IMG, a 1.44 MB FAT12 floppy with the same files in its root.

Text files go out in code page 437 with CR LF line ends. The manual must
keep to what a DOS screen shows: at most 78 columns, only characters of code
page 437, no control characters; anything else fails the build. Every date
in both files is the release's, so that one build of one tree gives the same
bytes each time.
"""

from __future__ import annotations

import argparse
import datetime
import os
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

MANUAL_COLUMNS = 78
FLOPPY_SERIAL = '42570105'
FLOPPY_LABEL = 'BAITWARD'
PROGRAM_DIR = 'PROGS/BAITWARD'
DOC_DIR = 'DOC/BAITWARD'
# The bait programs INSTALL copies: four .COM and one MZ .EXE.
BAIT_NAMES = ('BAIT1.COM', 'BAIT2.COM', 'BAIT3.COM', 'BAIT4.COM', 'BAIT5.EXE')


class PackageError(Exception):
    pass


def release_version(header: Path) -> tuple[str, datetime.date]:
    """The version and its date from the checker's version texts:
    " BaitWard ... Version 1.05a " and " (14/12/94)"."""
    text = header.read_text(encoding='latin-1')
    version = re.search(r'kVersionText = "[^"]*Version ([0-9A-Za-z.]+) *"', text)
    date = re.search(r'kDateText = " *\((\d\d)/(\d\d)/(\d\d)\)"', text)
    if not version or not date:
        raise PackageError(f'{header}: no version or date text found')
    day, month, year = (int(part) for part in date.groups())
    return version.group(1), datetime.date(1900 + year if year >= 80 else 2000 + year, month, day)


def dos_text(text: str) -> bytes:
    """LF text as a DOS text file: CR LF after every line, code page 437."""
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    return ''.join(line + '\r\n' for line in lines).encode('cp437')


def manual_text(path: Path) -> bytes:
    if not path.is_file():
        raise PackageError(f'{path}: the manual is missing; the package cannot be made without it')
    try:
        text = path.read_bytes().decode('utf-8')
    except UnicodeDecodeError as error:
        raise PackageError(f'{path}: not UTF-8 ({error})') from error
    problems = []
    for number, line in enumerate(text.split('\n'), 1):
        if len(line) > MANUAL_COLUMNS:
            problems.append(f'{path}:{number}: {len(line)} columns, more than {MANUAL_COLUMNS}')
        for column, character in enumerate(line, 1):
            if character < ' ' or character == '\x7f':
                problems.append(f'{path}:{number}:{column}: control character {ord(character):#04x}'
                                f' (line ends are LF; no tabs)')
            else:
                try:
                    character.encode('cp437')
                except UnicodeEncodeError:
                    problems.append(f'{path}:{number}:{column}: {character!r} '
                                    f'(U+{ord(character):04X}) is not in code page 437')
    if problems:
        raise PackageError('\n'.join(problems))
    return dos_text(text)


def ascii_text(path: Path) -> bytes:
    text = path.read_bytes().decode('ascii')
    if '\r' in text:
        raise PackageError(f'{path}: has CR characters; keep LF line ends in the tree')
    return dos_text(text)


def package_files(args: argparse.Namespace) -> dict[str, bytes]:
    """The package's files by their path in the ZIP."""
    source = Path(__file__).resolve().parent
    version, date = release_version(Path(args.version_header))
    lsm = (source / 'BAITWARD.LSM.in').read_text(encoding='ascii')
    for field, value in (('@VERSION@', version), ('@DATE@', date.isoformat()),
                         ('@PRIMARY_SITE@', args.primary_site), ('@CONTACT@', args.contact)):
        lsm = lsm.replace(field, value)
    # An empty field keeps its colon alone, without the blanks after it.
    lsm = re.sub(r':[ ]+$', ':', lsm, flags=re.MULTILINE)
    files = {'APPINFO/BAITWARD.LSM': dos_text(lsm)}
    programs = Path(args.programs)
    for name in ('BAITWARD.EXE', 'BWSETUP.EXE', 'DEBUG.COM', 'GETPART.EXE', 'GETBAITS.EXE'):
        files[f'{PROGRAM_DIR}/{name}'] = (programs / name).read_bytes()
    for name in BAIT_NAMES:
        files[f'{PROGRAM_DIR}/{name}'] = (Path(args.baits) / name).read_bytes()
    files[f'{PROGRAM_DIR}/INSTALL.BAT'] = ascii_text(source / 'INSTALL.BAT')
    files[f'{DOC_DIR}/BAITWARD.TXT'] = manual_text(Path(args.manual))
    files[f'{DOC_DIR}/LICENSE.TXT'] = ascii_text(Path(args.license))
    return files


def write_zip(path: Path, files: dict[str, bytes], date: datetime.date) -> None:
    stamp = (date.year, date.month, date.day, 0, 0, 0)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in sorted(files):
            entry = zipfile.ZipInfo(name, stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 0  # MS-DOS: the attributes are DOS's
            entry.external_attr = 0x20  # archive
            archive.writestr(entry, files[name])


def write_floppy(path: Path, files: dict[str, bytes], date: datetime.date) -> None:
    epoch = int(datetime.datetime(date.year, date.month, date.day,
                                  tzinfo=datetime.timezone.utc).timestamp())
    environment = dict(os.environ, SOURCE_DATE_EPOCH=str(epoch), MTOOLS_NO_VFAT='1',
                       MTOOLS_SKIP_CHECK='1', TZ='UTC')
    path.unlink(missing_ok=True)
    subprocess.run(['mformat', '-i', str(path), '-C', '-f', '1440', '-v', FLOPPY_LABEL,
                    '-N', FLOPPY_SERIAL, '::'], check=True, env=environment)
    flat = {name.rsplit('/', 1)[-1]: data for name, data in files.items()}
    if len(flat) != len(files):
        raise PackageError('two files of the package have one name')
    with tempfile.TemporaryDirectory() as staging:
        sources = []
        for name in sorted(flat):
            source = Path(staging) / name
            source.write_bytes(flat[name])
            os.utime(source, (epoch, epoch))
            sources.append(str(source))
        subprocess.run(['mcopy', '-m', '-i', str(path), *sources, '::/'], check=True,
                       env=environment)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--programs', required=True, help='the DOS build\'s bin directory')
    parser.add_argument('--baits', required=True, help='the directory of the bait programs')
    parser.add_argument('--manual', default=str(Path(__file__).resolve().parent / 'BAITWARD.TXT'),
                        help='the manual: UTF-8, LF line ends (package/dos/BAITWARD.TXT)')
    parser.add_argument('--license', required=True)
    parser.add_argument('--version-header', required=True, help='src/driver/version_text.h')
    parser.add_argument('--primary-site', required=True,
                        help="the LSM's Primary-site and Original-site: where the release is got")
    parser.add_argument('--contact', required=True,
                        help="the mail address of the LSM's Author and Maintained-by")
    parser.add_argument('--output', required=True, help='the directory to write into')
    args = parser.parse_args()
    output = Path(args.output)
    output.mkdir(parents=True, exist_ok=True)
    try:
        files = package_files(args)
        _, date = release_version(Path(args.version_header))
        write_zip(output / 'BAITWARD.ZIP', files, date)
        write_floppy(output / 'BAITWARD.IMG', files, date)
    except (PackageError, OSError, ValueError, subprocess.CalledProcessError) as error:
        # No package of an earlier build stays behind to be taken for this one.
        for name in ('BAITWARD.ZIP', 'BAITWARD.IMG'):
            (output / name).unlink(missing_ok=True)
        print(f'dos-package: {error}', file=sys.stderr)
        return 1
    for name in ('BAITWARD.ZIP', 'BAITWARD.IMG'):
        print(f'{output / name}: {(output / name).stat().st_size} bytes')
    return 0


if __name__ == '__main__':
    sys.exit(main())
