"""A PNG file's pixels as an H x W x 4 uint8 array, read with zlib alone: 8-bit RGBA, RGB or
indexed colour (with its tRNS alpha), not interlaced, as the tool writes them. For checking what the tool and the module draw."""

import struct
import zlib

import numpy as np


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def read_png(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG signature"
    at, idat, header, palette, alpha = 8, b"", None, b"", b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 3, 6) and interlace == 0, header
    channels = {2: 3, 3: 1, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    out = np.zeros((height, stride), dtype=np.uint8)
    previous = [0] * stride
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = list(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            add = (0, a, b, (a + b) // 2, _paeth(a, b, c))[kind]
            line[x] = (line[x] + add) & 255
        out[y] = line
        previous = line
    pixels = out.reshape(height, width, channels)
    if colour == 3:
        entries = len(palette) // 3
        table = np.full((256, 4), 255, dtype=np.uint8)
        table[:entries, :3] = np.frombuffer(palette, dtype=np.uint8).reshape(entries, 3)
        table[:len(alpha), 3] = np.frombuffer(alpha, dtype=np.uint8)
        return table[pixels[:, :, 0]]
    if channels == 3:
        pixels = np.dstack([pixels, np.full((height, width), 255, dtype=np.uint8)])
    return pixels
