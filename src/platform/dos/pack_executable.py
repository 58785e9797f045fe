#!/usr/bin/env python3
"""Packs a flat program image (origin 100h) into a DOS .EXE: a 32-byte MZ
header, the image compressed, and the unpacking stub that DOS enters.

usage: pack_executable.py STUB.bin IMAGE.bin OUTPUT.EXE
"""

import struct
import sys

WINDOW = 4096
SHORTEST = 3
LONGEST = 18
SEGMENT_TOP = 0xFFE0  # where the stub moves itself and the packed image to


CALL = b'\x66\xE8'  # call with a 32-bit displacement, as the 16-bit build's code has it


def calls_with_targets(image: bytes, to_targets: bool = True) -> bytes:
    """Each call (66h E8h rel32) with its displacement made the target's
    address (origin 100h), or back with to_targets False: calls of one
    function then repeat, and pack better. Positions are scanned from the
    start, on after the four bytes of each call found, as the stub scans the
    unpacked image; the opcodes themselves never change, so both find the
    same calls."""
    data = bytearray(image)
    position = 0
    while position + 6 <= len(data):
        if data[position:position + 2] != CALL:
            position += 1
            continue
        (value,) = struct.unpack_from('<I', data, position + 2)
        after = 0x100 + position + 6
        value = value + after if to_targets else value - after
        struct.pack_into('<I', data, position + 2, value & 0xFFFFFFFF)
        position += 6
    return bytes(data)


def compress(data: bytes) -> bytes:
    """Flag bytes read from bit 0, each for the eight items after it: a set
    bit is a literal byte, a clear bit a match word (distance - 1 in bits
    0-11, length - 3 in bits 12-15). Greedy longest matches over hash chains
    of three-byte prefixes."""
    out = bytearray()
    chains: dict[bytes, list[int]] = {}
    position = 0
    flags_at = -1
    bit = 8
    while position < len(data):
        if bit == 8:
            flags_at = len(out)
            out.append(0)
            bit = 0
        best_length, best_distance = 0, 0
        key = data[position:position + SHORTEST]
        if len(key) == SHORTEST:
            limit = min(LONGEST, len(data) - position)
            for start in reversed(chains.get(key, [])[-64:]):
                distance = position - start
                if distance > WINDOW:
                    break
                length = SHORTEST
                while length < limit and data[start + length] == data[position + length]:
                    length += 1
                if length > best_length:
                    best_length, best_distance = length, distance
                    if length == limit:
                        break
        step = best_length if best_length >= SHORTEST else 1
        if step == 1:
            out[flags_at] |= 1 << bit
            out.append(data[position])
        else:
            out += struct.pack('<H', (best_distance - 1) | ((best_length - SHORTEST) << 12))
        for p in range(position, position + step):
            chains.setdefault(data[p:p + SHORTEST], []).append(p)
        position += step
        bit += 1
    return bytes(out)


def decompress(packed: bytes) -> bytes:
    """What the stub does, for checking the packer's output before it ships."""
    out = bytearray()
    at = 0
    while at < len(packed):
        flags = packed[at]
        at += 1
        for bit in range(8):
            if at >= len(packed):
                break
            if flags & (1 << bit):
                out.append(packed[at])
                at += 1
            else:
                (word,) = struct.unpack_from('<H', packed, at)
                at += 2
                distance = (word & 0x0FFF) + 1
                for _ in range((word >> 12) + SHORTEST):
                    out.append(out[-distance])
    return bytes(out)


def mz_header(load_bytes: int, image_bytes: int, entry: int) -> bytes:
    """No relocations; CS = SS = the PSP (FFF0h paragraphs before the load
    module), SP FFFEh. The minimum allocation, counted from the PSP, holds
    the unpacked image and a whole 64 KB data segment above it (the data
    segment starts inside the image, so this is a little more than the
    program keeps), and never less than the 64 KB the stub unpacks in."""
    file_bytes = 32 + load_bytes
    load_paragraphs = (load_bytes + 15) // 16
    needed = max(0x1000, (0x100 + image_bytes + 15) // 16 + 0x1000)
    return struct.pack('<2sHHHHHHHHHHHHHI', b'MZ', file_bytes % 512, (file_bytes + 511) // 512,
                       0, 2, needed - 0x10 - load_paragraphs, 0xFFFF, 0xFFF0, 0xFFFE, 0,
                       entry, 0xFFF0, 0x1C, 0, 0)


def main() -> int:
    stub_path, image_path, output_path = sys.argv[1:4]
    stub = bytearray(open(stub_path, 'rb').read())
    image = open(image_path, 'rb').read()
    packed = compress(calls_with_targets(image))
    if calls_with_targets(decompress(packed), to_targets=False) != image:
        sys.exit('pack_executable: packed image does not unpack to the original')
    # The packed copy must lie wholly above the unpacked image.
    if 0x100 + len(image) > SEGMENT_TOP - len(packed) - len(stub):
        sys.exit('pack_executable: the packed and the unpacked image do not fit 64 KB together')
    stub[-2:] = struct.pack('<H', len(packed))
    body = packed + bytes(stub)
    with open(output_path, 'wb') as out:
        out.write(mz_header(len(body), len(image), 0x100 + len(packed)))
        out.write(body)
    print(f'{output_path}: {len(image)} bytes unpacked, {32 + len(body)} bytes packed')
    return 0


if __name__ == '__main__':
    sys.exit(main())
