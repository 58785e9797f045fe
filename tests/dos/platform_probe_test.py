"""The DOS platform services on DOSBox, through PROBE.EXE: each check the
probe makes must be in its log as passed, and what it read from the disk
and the standard handles must be what the harness put there."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import os
import tempfile
import unittest
from pathlib import Path

import dosbox_pc
from dosbox_pc import DiskImage

BUILD = Path(os.environ.get('BAITWARD_DOS_BUILD', Path(__file__).parents[2] / 'build-dos'))

SERVICE_CHECKS = (
    'file_create_write_read', 'file_write_keeps_length', 'file_open_missing',
    'file_open_missing_directory', 'file_delete', 'find_first_next', 'find_skips_directories',
    'find_skips_hidden', 'attributes_get_set', 'date_time_of_handle', 'fcb_find_first_next',
    'extended_open', 'rename', 'set_current_directory', 'current_drive', 'drive_exists',
    'environment', 'command_tail', 'execute_keeps_caller', 'execute_missing',
    'execute_tail_and_environment', 'execute_gives_memory_back', 'free_store_reuses',
    'free_store_fills_and_empties', 'control_c_and_critical_error_handlers', 'screen_cell',
    'cursor', 'conventional_memory', 'take_key', 'wait_ticks', 'wait_ticks_ignores_waiting_key',
    'wait_ticks_ends_on_new_key', 'wait_ticks_over_midnight')
SECTOR_CHECKS = ('read_logical_boot_sector', 'read_logical_two_sectors',
                 'read_disk_master_boot_record', 'read_disk_partition_start',
                 'read_disk_missing_disk')

# (name, command, checks that must pass, bytes standard output must hold)
SESSIONS = (
    ('services', 'PROBE.EXE services alpha  beta', SERVICE_CHECKS, None),
    ('sectors', 'PROBE.EXE sectors', SECTOR_CHECKS, None),
    ('console', 'PROBE.EXE handles 1 1',
     ('standard_input_console', 'standard_output_console'), None),
    ('output_redirected', 'PROBE.EXE handles 1 0 >C:\\OUT\\STDOUT.BIN',
     ('standard_input_console', 'standard_output_console'), b'A\x07B'),
    ('input_redirected', 'PROBE.EXE handles 0 0 <IN.TXT >C:\\OUT\\STDOUT.BIN',
     ('standard_input_console', 'standard_output_console', 'read_standard_input'), b'A\x07B'),
)


def probe_image(path: Path) -> DiskImage:
    image = DiskImage(path)
    install_probe(image)
    image.make_directory('C:\\PROBE\\SUBDIR')
    image.write_file('C:\\PROBE\\HIDDEN.TMP', b'hidden')
    image.set_hidden('C:\\PROBE\\HIDDEN.TMP')
    image.write_file('C:\\PROBE\\IN.TXT', b'xy\r\n')
    return image


def install_probe(image: DiskImage) -> None:
    """The probe, its helper programs and the harness's in C:\\PROBE and
    C:\\TOOLS."""
    for directory in (dosbox_pc.TOOLS_DIR, 'C:\\PROBE'):
        image.make_directory(directory)
    for program in ('KEYSTUFF.COM', 'SCREEN.COM'):
        image.write_file(f'{dosbox_pc.TOOLS_DIR}\\{program}', (BUILD / 'bin' / program).read_bytes())
    for program in ('PROBE.EXE', 'TRASHER.COM', 'MEMBAIT.COM'):
        image.write_file(f'C:\\PROBE\\{program}', (BUILD / 'bin' / program).read_bytes())


class PlatformProbeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix='baitward-probe-')
        root = Path(cls.work.name)
        base = probe_image(root / 'base.img')

        def run(session):
            name, command = session[0], session[1]
            image = DiskImage.copy_of(base, root / f'{name}.img')
            result = dosbox_pc.run_session(image, root / name,
                                           ['SET PROBEVAR=one two', 'CD \\PROBE'], command)
            return name, image, result

        with concurrent.futures.ThreadPoolExecutor(dosbox_pc.parallel_sessions(len(SESSIONS))) as pool:
            cls.results = {name: (image, result) for name, image, result in pool.map(run, SESSIONS)}

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def test_every_check_passes(self):
        for name, _, checks, _ in SESSIONS:
            with self.subTest(session=name):
                image, result = self.results[name]
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, 0)
                log = (image.read_file('C:\\PROBE\\PROBE.LOG') or b'').decode('latin-1')
                passed = {line[5:] for line in log.splitlines() if line.startswith('PASS ')}
                failed = [line for line in log.splitlines() if not line.startswith('PASS ')]
                self.assertEqual(failed, [])
                for check in checks:
                    self.assertIn(check, passed, log)

    def test_standard_output_follows_redirection(self):
        for name, _, _, output in SESSIONS:
            if output is None:
                continue
            with self.subTest(session=name):
                image, _ = self.results[name]
                self.assertEqual(image.read_file('C:\\OUT\\STDOUT.BIN'), output)

    def test_sectors_read_are_the_disks(self):
        image, _ = self.results['sectors']
        self.assertEqual(image.read_file('C:\\PROBE\\BOOT.BIN'), image.boot_sector())
        self.assertEqual(image.read_file('C:\\PROBE\\NEXT.BIN'),
                         image.read_sectors(dosbox_pc.PARTITION_START + 1, 2))
        self.assertEqual(image.read_file('C:\\PROBE\\MBR.BIN'), image.read_sectors(0))


@dataclasses.dataclass(frozen=True)
class MemoryBlock:
    segment: int
    marker: str
    owner: int
    paragraphs: int
    name: str

    def end(self) -> int:
        return self.segment + self.paragraphs + 1


@dataclasses.dataclass(frozen=True)
class MemoryChain:
    """What PROBE memory wrote to MEMCHAIN.TXT: the interrupt 12h size, the
    chain's blocks and the vectors the memory check looks at."""
    kb: int
    blocks: tuple[MemoryBlock, ...]
    vectors: dict[int, tuple[int, int]]

    @classmethod
    def read(cls, image, path: str = 'C:\\PROBE\\MEMCHAIN.TXT') -> MemoryChain | None:
        lines = (image.read_file(path) or b'').decode('latin-1').splitlines()
        if not lines:
            return None
        kb = int(lines[0].split()[1])
        blocks = tuple(MemoryBlock(int(line[0:4], 16), line[5], int(line[7:11], 16),
                                   int(line[12:16], 16), line[17:].rstrip('. '))
                       for line in lines[1:] if not line.startswith('vector'))
        vectors = {int(number, 16): (int(place[:4], 16), int(place[5:], 16))
                   for _, number, place in (line.split() for line in lines
                                            if line.startswith('vector'))}
        return cls(kb, blocks, vectors)

    def top(self) -> int:
        return self.kb * 64

    def holder(self, paragraph: int) -> MemoryBlock | None:
        """The block whose header or memory holds paragraph."""
        return next((block for block in self.blocks
                     if block.segment <= paragraph < block.end()), None)

    def vector_paragraph(self, number: int) -> int:
        segment, offset = self.vectors[number]
        return segment + offset // 16

    def conventional_end(self) -> int:
        """Where the first block that reaches the top's last paragraph, or
        the last block, ends."""
        return next(block.end() for block in self.blocks
                    if block.end() >= self.top() - 1 or block.marker == 'Z')

    def __str__(self) -> str:
        return '\n'.join([f'{self.kb} KB'] + [f'{b.segment:04X} {b.marker} {b.owner:04X} '
                                               f'{b.paragraphs:04X} {b.name}' for b in self.blocks])


def check_memory_chain(test: unittest.TestCase, image, result, end: int,
                       linked: bool) -> MemoryChain:
    """The probe's checks of the chain passed, and the chain's conventional
    part ends end paragraphs below the top (0 or 1), with upper memory
    linked at the top's last paragraph (a block of DOS's own, "SC") or not."""
    test.assertTrue(result.finished, result.log)
    log = (image.read_file('C:\\PROBE\\PROBE.LOG') or b'').decode('latin-1')
    for check in ('memory_chain_written', 'memory_chain_whole', 'memory_chain_hides_nothing'):
        test.assertIn(f'PASS {check}\r\n', log)
    chain = MemoryChain.read(image)
    test.assertIsNotNone(chain, log)
    test.assertEqual(chain.conventional_end(), chain.top() - end, str(chain))
    test.assertEqual(chain.blocks[-1].marker, 'Z', str(chain))
    above = [block for block in chain.blocks if block.segment >= chain.top() - 1]
    if linked:
        test.assertEqual((above[0].segment, above[0].marker, above[0].owner, above[0].name),
                         (chain.top() - 1, 'M', 8, 'SC'), str(chain))
        test.assertGreater(chain.blocks[-1].segment, 0xA000, str(chain))
    else:
        test.assertEqual(above, [], str(chain))
    return chain


class MemoryChainOnDosboxTest(unittest.TestCase):
    """DOS's memory chain as the checker's memory check meets it on DOSBox
    0.74, without upper memory, with it, and with it linked into the chain:
    the conventional part ends one paragraph below the interrupt 12h top
    (kept for the header that links upper memory), and the vectors point
    into DOSBox's ROM."""

    # (name, umb, command, paragraphs below the top, upper memory linked)
    ROWS = (('without_upper_memory', False, 'PROBE.EXE memory', 1, False),
            ('upper_memory_unlinked', True, 'PROBE.EXE memory', 1, False),
            ('upper_memory_linked', True, 'PROBE.EXE memory link', 1, True))

    def test_the_layouts_hide_nothing(self):
        with tempfile.TemporaryDirectory(prefix='baitward-chain-') as work:
            base = probe_image(Path(work) / 'base.img')

            def run(row):
                name, umb, command = row[0], row[1], row[2]
                image = DiskImage.copy_of(base, Path(work) / f'{name}.img')
                return image, dosbox_pc.run_session(image, Path(work) / name, ['CD \\PROBE'],
                                                    command, umb=umb)

            with concurrent.futures.ThreadPoolExecutor(len(self.ROWS)) as pool:
                runs = list(pool.map(run, self.ROWS))
            for (name, _, _, end, linked), (image, result) in zip(self.ROWS, runs):
                with self.subTest(row=name):
                    chain = check_memory_chain(self, image, result, end, linked)
                    self.assertEqual(chain.kb, 640)
                    for number, (segment, _) in chain.vectors.items():
                        self.assertEqual(segment, 0xF000, f'interrupt {number:02X}h')


class PackedCallsTest(unittest.TestCase):
    """The unpacking stub gives back the calls the packer rewrote: programs
    whose images start with a call and end in call opcodes that overlap or
    meet the end end with exit code 42 only when every byte is as assembled."""

    PASSED = 42

    # (program, where its image ends)
    PROGRAMS = (
        ('CALLEND.EXE', 'a call whose four bytes end with the image'),
        ('CALLCUT.EXE', 'a call the end of the image cuts off'),
    )

    def test_every_byte_comes_back(self):
        with tempfile.TemporaryDirectory(prefix='baitward-calls-') as work:
            root = Path(work)

            def run(program: str):
                image = DiskImage(root / f'{program}.img')
                image.write_file(f'C:\\{program}', (BUILD / 'bin' / program).read_bytes())
                return dosbox_pc.run_session(image, root / program, [], program)

            programs = [program for program, _ in self.PROGRAMS]
            with concurrent.futures.ThreadPoolExecutor(len(programs)) as pool:
                results = dict(zip(programs, pool.map(run, programs)))
            for program, ending in self.PROGRAMS:
                with self.subTest(program=program, ending=ending):
                    self.assertTrue(results[program].finished, results[program].log)
                    self.assertEqual(results[program].status, self.PASSED)


class CylinderLimitTest(unittest.TestCase):
    """BIOS disk sectors on DOSBox, whose interrupt 13h has no extensions:
    by cylinder, head and sector, the last sector of cylinder 1023 is read
    and the first of cylinder 1024 is refused as not found."""

    CYLINDER = dosbox_pc.HEADS * dosbox_pc.SECTORS_PER_TRACK
    # (name, sector, what the probe logs)
    ROWS = (('last_sector_of_cylinder_1023', 1024 * CYLINDER - 1, 'PASS read_disk_sector'),
            ('first_sector_of_cylinder_1024', 1024 * CYLINDER, 'FAIL read_disk_sector: 27'))

    def test_reads_end_at_cylinder_1023(self):
        def run(row, root: Path):
            name, sector, _ = row
            image = dosbox_pc.partitioned_disk(
                root / f'{name}.img', 1100,
                [dosbox_pc.Partition(dosbox_pc.PARTITION_START, 20 * self.CYLINDER - 63, 0x04)])
            install_probe(image)
            # A sector that names itself, where cylinder 1023 or 1024 ends or begins.
            image.write_sectors(sector, f'sector {sector}'.encode().ljust(dosbox_pc.SECTOR, b'*'))
            result = dosbox_pc.run_session(image, root / name, ['CD \\PROBE'],
                                           f'PROBE.EXE disk 80 {sector:X}')
            return image, result

        with tempfile.TemporaryDirectory(prefix='baitward-cylinders-') as work:
            with concurrent.futures.ThreadPoolExecutor(len(self.ROWS)) as pool:
                runs = list(pool.map(lambda row: run(row, Path(work)), self.ROWS))
            for (name, sector, logged), (image, result) in zip(self.ROWS, runs):
                with self.subTest(row=name):
                    self.assertTrue(result.finished, result.log)
                    log = (image.read_file('C:\\PROBE\\PROBE.LOG') or b'').decode('latin-1')
                    self.assertEqual(log, logged + '\r\n')
                    read = image.read_file('C:\\PROBE\\DISK.BIN')
                    self.assertEqual(read, image.read_sectors(sector) if logged.startswith('PASS')
                                     else None)


class ExhaustedFreeStoreTest(unittest.TestCase):
    """A string that outgrows the free store ends the run with the error
    report for memory exhaustion and exit status 255."""

    def test_out_of_string_space(self):
        # One string that outgrows the rest of the store, and small strings
        # until not one more fits.
        for how in ('large', 'small'):
            with self.subTest(how=how), tempfile.TemporaryDirectory(prefix='baitward-') as work:
                image = probe_image(Path(work) / 'exhaust.img')
                result = dosbox_pc.run_session(image, Path(work), ['CD \\PROBE'],
                                               f'PROBE.EXE exhaust {how} >C:\\OUT\\REPORT.TXT')
                self.assertTrue(result.finished, result.log)
                self.assertEqual(result.status, 255)
                report = image.read_file('C:\\OUT\\REPORT.TXT') or b''
                self.assertRegex(report, rb'^\r\nOut of string space in module BAITWARD at '
                                         rb'address [0-9A-F]{4}:[0-9A-F]{4}\r\n$')


if __name__ == '__main__':
    unittest.main()
