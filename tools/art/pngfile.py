"""Writes PNG files with the standard library alone, for the scripts that draw
the programs' pictures and the asset step's test pictures."""
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _write(path, width, height, bit_depth, colour_type, rows, extra=b""):
    raw = b"".join(b"\0" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + extra +
                  _chunk(b"IDAT", zlib.compress(raw, 9)) + _chunk(b"IEND", b""))


def write_indexed(path, indices, palette, bit_depth=8):
    """indices: rows of palette indices; palette: (r, g, b) or (r, g, b, a)."""
    height, width = len(indices), len(indices[0])
    rows = []
    for line in indices:
        bits, held, row = 0, 0, bytearray()
        for index in line:
            bits = bits << bit_depth | index
            held += bit_depth
            if held == 8:
                row.append(bits)
                bits, held = 0, 0
        if held:
            row.append(bits << (8 - held))
        rows.append(bytes(row))
    plte = b"".join(bytes(entry[:3]) for entry in palette)
    extra = _chunk(b"PLTE", plte)
    alphas = [entry[3] if len(entry) > 3 else 255 for entry in palette]
    if any(a != 255 for a in alphas):
        last = max(i for i, a in enumerate(alphas) if a != 255)
        extra += _chunk(b"tRNS", bytes(alphas[:last + 1]))
    _write(path, width, height, bit_depth, 3, rows, extra)


def write_rgba(path, pixels):
    """pixels: rows of (r, g, b, a)."""
    rows = [b"".join(bytes(p) for p in line) for line in pixels]
    _write(path, len(pixels[0]), len(pixels), 8, 6, rows)


def write_rgb(path, pixels):
    """pixels: rows of (r, g, b)."""
    rows = [b"".join(bytes(p) for p in line) for line in pixels]
    _write(path, len(pixels[0]), len(pixels), 8, 2, rows)
