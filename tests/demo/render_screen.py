#!/usr/bin/env python3
"""Renders a PC text screen into a PNG picture, as a VGA would show it.

The screen is video memory as screen_capture writes it: for each of the
80x25 cells, row by row, a code page 437 character and an attribute byte
(foreground in bits 0-3, background in bits 4-6, blink in bit 7). Each cell
becomes an 8x16 glyph of a PSF console font in the 16 standard VGA colours;
blinking text is shown as it is while lit. The PNG is written here, with
zlib, so that any python3 will do.

    render_screen.py --font FONT.psf[.gz] [--font FONT...] SCREEN PICTURE.png
"""

import argparse
import gzip
import struct
import sys
import zlib

COLUMNS = 80
ROWS = 25
CELL_WIDTH = 8
CELL_HEIGHT = 16

# The 16 colours of the VGA's default text palette, by PC colour number.
VGA_COLOURS = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

# What code page 437 shows for the control codes and 7Fh, which Python's
# codec leaves as controls.
LOW_CHARACTERS = ("\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")
DELETE_CHARACTER = "⌂"


def cp437_character(byte):
    if byte < 0x20:
        return LOW_CHARACTERS[byte]
    if byte == 0x7F:
        return DELETE_CHARACTER
    return bytes([byte]).decode("cp437")


def shade(density):
    """A 16-row glyph of a shade: every fourth, second or three of four dots set."""
    patterns = {1: (0x88, 0x22), 2: (0xAA, 0x55), 3: (0xEE, 0xBB)}[density]
    return bytes(patterns[row % 2] for row in range(CELL_HEIGHT))


# Glyphs drawn here where the fonts lack them: the block elements and the
# two pointers.
DRAWN_GLYPHS = {
    "░": shade(1),
    "▒": shade(2),
    "▓": shade(3),
    "█": bytes([0xFF] * CELL_HEIGHT),
    "▄": bytes([0x00] * (CELL_HEIGHT // 2) + [0xFF] * (CELL_HEIGHT // 2)),
    "▀": bytes([0xFF] * (CELL_HEIGHT // 2) + [0x00] * (CELL_HEIGHT // 2)),
    "▌": bytes([0xF0] * CELL_HEIGHT),
    "▐": bytes([0x0F] * CELL_HEIGHT),
    "►": bytes([0, 0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0, 0, 0]),
    "◄": bytes([0, 0, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0, 0, 0]),
}


class PsfFont:
    """An 8x16 console font, PSF 1 or 2, with its Unicode table."""

    def __init__(self, path):
        opener = gzip.open if path.endswith(".gz") else open
        with opener(path, "rb") as file:
            data = file.read()
        if data[:2] == b"\x36\x04":
            mode, height = data[2], data[3]
            count = 512 if mode & 0x01 else 256
            width, size, start = 8, height, 4
            has_table = bool(mode & 0x06)
            self._read_table = self._psf1_table
        elif data[:4] == b"\x72\xb5\x4a\x86":
            _, start, flags, count, size, height, width = struct.unpack_from("<7I", data, 4)
            has_table = bool(flags & 0x01)
            self._read_table = self._psf2_table
        else:
            sys.exit(f"{path}: not a PSF font")
        if (width, height) != (CELL_WIDTH, CELL_HEIGHT):
            sys.exit(f"{path}: glyphs of {width}x{height}, not 8x16")
        self.glyphs = [data[start + i * size:start + (i + 1) * size] for i in range(count)]
        self.index = {}
        if has_table:
            self._read_table(data[start + count * size:], count)

    def _psf1_table(self, table, count):
        glyph = 0
        for (value,) in struct.iter_unpack("<H", table[:len(table) // 2 * 2]):
            if glyph >= count:
                break
            if value == 0xFFFF:
                glyph += 1
            elif value != 0xFFFE:
                self.index.setdefault(chr(value), glyph)

    def _psf2_table(self, table, count):
        for glyph, entry in enumerate(table.split(b"\xff")[:count]):
            for text in entry.split(b"\xfe")[0].decode("utf-8", "replace"):
                self.index.setdefault(text, glyph)

    def glyph(self, character):
        """The character's glyph, or None when the font lacks it."""
        if character in self.index:
            return self.glyphs[self.index[character]]
        return None


def glyph_of(character, fonts):
    """The glyph of the first font that has the character."""
    for font in fonts:
        glyph = font.glyph(character)
        if glyph is not None:
            return glyph
    if character in DRAWN_GLYPHS:
        return DRAWN_GLYPHS[character]
    if character == "\u0000":
        return bytes(CELL_HEIGHT)
    return fonts[0].glyph("?") or bytes(CELL_HEIGHT)


def render(screen, fonts):
    """The picture's rows of PC colour numbers, one per dot."""
    rows = []
    for row in range(ROWS):
        cells = []
        for column in range(COLUMNS):
            at = (row * COLUMNS + column) * 2
            character, attribute = screen[at], screen[at + 1]
            cells.append((glyph_of(cp437_character(character), fonts), attribute & 0x0F,
                          (attribute >> 4) & 0x07))
        for line in range(CELL_HEIGHT):
            dots = []
            for glyph, foreground, background in cells:
                bits = glyph[line]
                dots.extend(foreground if bits & (0x80 >> x) else background
                            for x in range(CELL_WIDTH))
            rows.append(dots)
    return rows


def png_chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def write_png(path, rows):
    """An indexed PNG of 4 bits a dot in the VGA palette."""
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for dots in rows:
        raw.append(0)
        raw.extend((dots[x] << 4) | dots[x + 1] for x in range(0, width, 2))
    header = struct.pack(">IIBBBBB", width, height, 4, 3, 0, 0, 0)
    palette = b"".join(bytes(colour) for colour in VGA_COLOURS)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n")
        file.write(png_chunk(b"IHDR", header))
        file.write(png_chunk(b"PLTE", palette))
        file.write(png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        file.write(png_chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--font", required=True, action="append",
                        help="an 8x16 PSF console font; more than one: a glyph comes "
                        "from the first that has the character")
    parser.add_argument("screen", help="4,000 bytes of video memory")
    parser.add_argument("picture", help="the PNG file to write")
    args = parser.parse_args()
    with open(args.screen, "rb") as file:
        screen = file.read()
    if len(screen) != COLUMNS * ROWS * 2:
        sys.exit(f"{args.screen}: {len(screen)} bytes, not {COLUMNS * ROWS * 2}")
    write_png(args.picture, render(screen, [PsfFont(path) for path in args.font]))


if __name__ == "__main__":
    main()
