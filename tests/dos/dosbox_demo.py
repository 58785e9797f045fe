#!/usr/bin/env python3
"""The DOSBox demo: a hard-disk image with the guard installed, the
fingerprints made with /CREATE, then a normal run in DOSBox; its final
screen is shown in this terminal in colour, with the exit status.

usage: dosbox_demo.py [--build DIR] [--window] [--keep DIR]
  --build DIR   the DOS build (default build-dos)
  --window      also run the normal run in a DOSBox window (needs a display)
  --keep DIR    leave the image (hd.img) and DOSBox's files in DIR
"""

from __future__ import annotations

import argparse
import os
import sys
import tempfile
from pathlib import Path

# The colours of the PC text attribute, as ANSI colour numbers.
ANSI = (0, 4, 2, 6, 1, 5, 3, 7)


def show(screen: bytes) -> str:
    """The screen in ANSI colours, a colour change only where the attribute
    changes."""
    lines = []
    for row in range(25):
        line, current = [], None
        for column in range(80):
            character, attribute = screen[(row * 80 + column) * 2:(row * 80 + column) * 2 + 2]
            if attribute != current:
                foreground = ANSI[attribute & 7] + (90 if attribute & 8 else 30)
                background = ANSI[(attribute >> 4) & 7] + 40
                blink = ';5' if attribute & 0x80 else ''
                line.append(f'\x1b[0;{foreground};{background}{blink}m')
                current = attribute
            line.append(bytes([character]).decode('cp437'))
        lines.append(''.join(line) + '\x1b[0m')
    return '\n'.join(lines)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default=str(Path(__file__).parents[2] / 'build-dos'))
    parser.add_argument('--window', action='store_true')
    parser.add_argument('--keep')
    args = parser.parse_args()
    os.environ['BAITWARD_DOS_BUILD'] = str(Path(args.build).resolve())
    sys.path.insert(0, str(Path(__file__).parent))
    import dosbox_pc
    import guard_disk

    with tempfile.TemporaryDirectory(prefix='baitward-demo-') as scratch:
        work = Path(args.keep or scratch)
        work.mkdir(parents=True, exist_ok=True)
        image = guard_disk.guard_image(work / 'hd.img')
        created = dosbox_pc.run_session(image, work / 'create', guard_disk.session_setup(),
                                        'BAITWARD /CREATE')
        if created.status != 0:
            print(f'BAITWARD /CREATE ended with {created.status}\n{created.log}', file=sys.stderr)
            return 1
        result = dosbox_pc.run_session(image, work / 'run', guard_disk.session_setup(),
                                       'BAITWARD')
        print(show(result.screen) if result.screen else '(no screen)')
        print(f'BAITWARD ended with exit status {result.status} after {result.seconds:.1f} s '
              'of DOSBox')
        if args.window:
            dosbox_pc.run_session(image, work / 'window', guard_disk.session_setup(), 'BAITWARD',
                                  window=True)
    return 0 if result.status == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
