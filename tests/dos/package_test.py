"""The DOS release as the dos-package target leaves it: BAITWARD.ZIP in the
FreeDOS layout and BAITWARD.IMG, a 1.44 MB FAT12 floppy listed and read with
mtools, each holding the release files and nothing else; their text files
DOS text, and the manual code page 437 within 78 columns. The package step
itself refuses a manual that a DOS screen cannot show."""

from __future__ import annotations

import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

import dosbox_pc
from guard_disk import BAIT_NAMES, BUILD

SOURCE = Path(__file__).resolve().parents[2]
PACKAGE = BUILD / 'package'
MAKE_PACKAGE = SOURCE / 'package' / 'dos' / 'make_package.py'
MANUAL_SOURCE = SOURCE / 'package' / 'dos' / 'BAITWARD.TXT'

PROGRAMS = ('BAITWARD.EXE', 'GETPART.EXE', 'GETBAITS.EXE', 'DEBUG.COM', 'BWSETUP.EXE')
BAITS = BAIT_NAMES
ZIP_FILES = ('APPINFO/BAITWARD.LSM',
             *(f'PROGS/BAITWARD/{name}' for name in (*PROGRAMS, 'INSTALL.BAT', *BAITS)),
             'DOC/BAITWARD/BAITWARD.TXT', 'DOC/BAITWARD/LICENSE.TXT')
TEXT_FILES = ('APPINFO/BAITWARD.LSM', 'PROGS/BAITWARD/INSTALL.BAT', 'DOC/BAITWARD/BAITWARD.TXT',
              'DOC/BAITWARD/LICENSE.TXT')
FLOPPY_BYTES = 1_474_560
# The fields of a FreeDOS package's LSM, in the template's order; only
# Alternate-site may be left empty.
LSM_FIELDS = ('Title', 'Version', 'Entered-date', 'Description', 'Summary', 'Keywords', 'Author',
              'Maintained-by', 'Primary-site', 'Alternate-site', 'Original-site', 'Platforms',
              'Copying-policy')
MAIL_ADDRESS = r'<[^<>@\s]+@[^<>@\s]+\.[^<>@\s]+>$'


def zip_files() -> dict[str, bytes]:
    with zipfile.ZipFile(PACKAGE / 'BAITWARD.ZIP') as archive:
        return {name: archive.read(name) for name in archive.namelist()}


def floppy_names(image: Path) -> list[str]:
    listing = subprocess.run(['mdir', '-b', '-i', str(image), '::'], check=True,
                             capture_output=True, text=True,
                             env=dosbox_pc.mtools_environment()).stdout
    return [line.removeprefix('::/') for line in listing.split()]


def floppy_file(image: Path, name: str) -> bytes:
    return subprocess.run(['mtype', '-i', str(image), f'::/{name}'], check=True,
                          capture_output=True, env=dosbox_pc.mtools_environment()).stdout


def dos_lines(data: bytes) -> list[bytes] | str:
    """The lines of a DOS text file, or what is wrong with its line ends."""
    if not data.endswith(b'\r\n'):
        return 'the last line has no CR LF'
    lines = data[:-2].split(b'\r\n')
    for number, line in enumerate(lines, 1):
        if b'\r' in line or b'\n' in line:
            return f'line {number} holds a CR or LF that is not a CR LF'
    return lines


def manual_problems(data: bytes) -> list[str]:
    """What in a packaged manual a DOS screen cannot show as written."""
    lines = dos_lines(data)
    if isinstance(lines, str):
        return [lines]
    problems = []
    for number, line in enumerate(lines, 1):
        if len(line) > 78:
            problems.append(f'line {number}: {len(line)} columns')
        if any(byte < 0x20 or byte == 0x7F for byte in line):
            problems.append(f'line {number}: control character')
    return problems


def cache_value(name: str) -> str:
    """A variable of the DOS build's CMake cache."""
    cache = (BUILD / 'CMakeCache.txt').read_text(encoding='utf-8')
    return re.search(rf'^{name}:[A-Z]+=(.*)$', cache, re.MULTILINE).group(1)


def source_version() -> str:
    header = (SOURCE / 'src' / 'driver' / 'version_text.h').read_text(encoding='latin-1')
    return re.search(r'kVersionText = "[^"]*Version ([0-9A-Za-z.]+)', header).group(1)


class PackageContentsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.files = zip_files()
        cls.floppy = PACKAGE / 'BAITWARD.IMG'

    def test_zip_holds_the_release_files_in_the_freedos_layout(self):
        self.assertEqual(sorted(self.files), sorted(ZIP_FILES))

    def test_programs_are_the_builds_release_programs(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertEqual(self.files[f'PROGS/BAITWARD/{name}'],
                                 (BUILD / 'bin' / name).read_bytes())
        for name in BAITS:
            with self.subTest(bait=name):
                self.assertEqual(self.files[f'PROGS/BAITWARD/{name}'],
                                 (BUILD / 'guard' / name).read_bytes())

    def test_one_bait_is_an_mz_program_whose_header_loads_all_of_it(self):
        """DOS loads what the header's page counts give, from after the
        header: counts that miss the file's end or run past it would load
        another program than the one fingerprinted, or refuse it."""
        exe = [name for name in BAITS if name.endswith('.EXE')]
        self.assertEqual(exe, ['BAIT5.EXE'])
        data = self.files[f'PROGS/BAITWARD/{exe[0]}']
        signature, last_page, pages, relocations, header = struct.unpack('<2s4H', data[:10])
        self.assertEqual(signature, b'MZ')
        self.assertEqual((pages - 1) * 512 + (last_page or 512), len(data))
        self.assertEqual(relocations, 0)
        # The load module starts with mov ax, 4C42h; int 21h: exit code 66.
        self.assertEqual(data[header * 16:header * 16 + 5], bytes([0xB8, 0x42, 0x4C, 0xCD, 0x21]))

    def test_floppy_is_a_144_mb_fat12_disk_with_the_same_files_in_its_root(self):
        self.assertEqual(self.floppy.stat().st_size, FLOPPY_BYTES)
        with open(self.floppy, 'rb') as image:
            boot = image.read(512)
        self.assertEqual(boot[54:62], b'FAT12   ')
        self.assertEqual(int.from_bytes(boot[19:21], 'little'), FLOPPY_BYTES // 512)
        flat = {name.rsplit('/', 1)[1]: data for name, data in self.files.items()}
        self.assertEqual(sorted(floppy_names(self.floppy)), sorted(flat))
        for name, data in flat.items():
            with self.subTest(file=name):
                self.assertEqual(floppy_file(self.floppy, name), data)

    def test_text_files_have_dos_line_ends(self):
        for name in TEXT_FILES:
            with self.subTest(file=name):
                self.assertIsInstance(dos_lines(self.files[name]), list)
                self.assertNotIn(b'\x1a', self.files[name])

    def test_manual_is_its_source_in_code_page_437_within_78_columns(self):
        text = MANUAL_SOURCE.read_text(encoding='utf-8')
        expected = text.rstrip('\n').replace('\n', '\r\n').encode('cp437') + b'\r\n'
        for where, data in (('zip', self.files['DOC/BAITWARD/BAITWARD.TXT']),
                            ('floppy', floppy_file(self.floppy, 'BAITWARD.TXT'))):
            with self.subTest(copy=where):
                self.assertEqual(manual_problems(data), [])
                self.assertEqual(data, expected)

    def test_lsm_names_the_release(self):
        lines = [line.decode('ascii') for line in dos_lines(self.files['APPINFO/BAITWARD.LSM'])]
        self.assertEqual((lines[0], lines[-1]), ('Begin3', 'End'))
        fields = dict(re.fullmatch(r'([A-Za-z-]+):(?: +(\S.*))?', line).groups(default='')
                      for line in lines[1:-1] if not line.startswith(' '))
        self.assertEqual(tuple(fields), LSM_FIELDS)
        for name in LSM_FIELDS:
            with self.subTest(field=name):
                if name != 'Alternate-site':
                    self.assertNotEqual(fields[name], '')
        site = cache_value('BAITWARD_DOS_PRIMARY_SITE')
        self.assertEqual((fields['Primary-site'], fields['Original-site']), (site, site))
        for name in ('Author', 'Maintained-by'):
            with self.subTest(contact=name):
                self.assertRegex(fields[name], MAIL_ADDRESS)
                self.assertIn(cache_value('BAITWARD_DOS_CONTACT'), fields[name])
        self.assertEqual(fields['Title'], 'BaitWard')
        self.assertEqual(fields['Version'], source_version())
        self.assertRegex(fields['Entered-date'], r'^\d{4}-\d\d-\d\d$')
        self.assertEqual(fields['Copying-policy'], 'MIT')


def run_package_step(manual: Path, output: Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(MAKE_PACKAGE), '--programs', str(BUILD / 'bin'),
                           '--baits', str(BUILD / 'guard'), '--manual', str(manual),
                           '--license', str(SOURCE / 'LICENSE'),
                           '--version-header', str(SOURCE / 'src' / 'driver' / 'version_text.h'),
                           '--primary-site', 'https://baitward.example.org/dos/ BAITWARD.ZIP',
                           '--contact', 'baitward@example.org', '--output', str(output)],
                          capture_output=True, text=True)


class PackageStepTest(unittest.TestCase):
    """The step run on manuals of one line each, over the package an earlier
    run left: a manual DOS cannot show fails it and leaves no package."""

    REFUSED = (
        ('line_of_79_columns', 'x' * 79, ':1: 79 columns'),
        ('character_outside_code_page_437', 'an em dash \u2014 here', 'U+2014'),
        ('tab', '\tindented', ':1:1: control character 0x09'),
        ('cr_lf_line_ends', 'a line\r', ':1:7: control character 0x0d'),
        ('missing', None, 'the manual is missing'),
    )

    def test_a_manual_dos_cannot_show_fails_the_step(self):
        for name, line, message in self.REFUSED:
            with self.subTest(manual=name), tempfile.TemporaryDirectory() as work:
                manual = Path(work) / 'BAITWARD.TXT'
                if line is not None:
                    manual.write_text(line + '\n', encoding='utf-8')
                output = Path(work) / 'package'
                output.mkdir()
                for stale in ('BAITWARD.ZIP', 'BAITWARD.IMG'):
                    (output / stale).write_bytes(b'an earlier package')
                result = run_package_step(manual, output)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertEqual(sorted(p.name for p in output.iterdir()), [])

    def test_78_columns_of_code_page_437_pass(self):
        line = '\u221a' + 'x' * 76 + '\u2502'
        with tempfile.TemporaryDirectory() as work:
            manual = Path(work) / 'BAITWARD.TXT'
            manual.write_text(line + '\n', encoding='utf-8')
            result = run_package_step(manual, Path(work))
            self.assertEqual(result.returncode, 0, result.stderr)
            with zipfile.ZipFile(Path(work) / 'BAITWARD.ZIP') as archive:
                self.assertEqual(archive.read('DOC/BAITWARD/BAITWARD.TXT'),
                                 b'\xfb' + b'x' * 76 + b'\xb3\r\n')


if __name__ == '__main__':
    unittest.main()
