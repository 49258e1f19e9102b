#!/usr/bin/env python3
"""Writes the asset step's test pictures, maps and sounds into fixtures/.
Run again after a change; its output is kept in the tree."""
import base64
import json
import math
import os
import struct
import sys
import wave
import zlib

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tools", "art"))
import pngfile  # noqa: E402

out = os.path.join(here, "fixtures")


def path(name):
    return os.path.join(out, name)


# Pictures the converter takes.
# An indexed file of 4 entries, entry 2 transparent, 13 pixels wide (rows end mid-byte).
pngfile.write_indexed(path("indexed2.png"), [[(x * 3 + y) % 4 for x in range(13)] for y in range(5)],
                      [(10, 20, 30), (250, 0, 0), (0, 0, 0, 0), (0, 0, 255)], 2)
# A sheet of 3 x 2 frames of 6 x 4, five colours and transparency: 4 bits chosen.
colours = [(255, 255, 255, 255), (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (128, 64, 32, 255)]
pngfile.write_rgba(path("sheet.png"), [[(0, 0, 0, 0) if (x + y) % 7 == 0 else colours[(x * y + x // 6) % 5]
                                        for x in range(18)] for y in range(8)])
# The same frame size, two frames.
pngfile.write_rgba(path("sheet_two.png"), [[colours[(x + y) % 5] for x in range(12)] for y in range(4)])
# Two colours, no alpha: 1 bit chosen.
pngfile.write_rgb(path("two_colours.png"), [[(255, 255, 0) if (x ^ y) & 1 else (0, 0, 64) for x in range(11)]
                                            for y in range(3)])
# 100 colours: 8 bits chosen.
pngfile.write_rgb(path("hundred.png"), [[(x * 25, y * 25, 7) for x in range(10)] for y in range(10)])
# Over 256 colours with transparency: RGB565 with a colour key, which must
# not be the magenta that one opaque pixel has.
many = [[(x * 8, y * 8, (x * y) % 256, 0 if x == y else 255) for x in range(32)] for y in range(20)]
many[0][1] = (255, 0, 255, 255)
pngfile.write_rgba(path("many.png"), many)
# A tile set of 2 x 2 tiles.
pngfile.write_indexed(path("tiles.png"), [[(x // 8 + 2 * (y // 8) + (x + y) % 2) % 4 for x in range(16)]
                                          for y in range(16)],
                      [(0, 0, 0), (85, 85, 85), (170, 170, 170), (255, 255, 255)], 2)
# 40 shades of a gradient and transparency, for reduction to 16 colours.
pngfile.write_rgba(path("gradient.png"), [[(x * 6, 255 - x * 6, 128, 0 if y == 0 else 255) for x in range(40)]
                                          for y in range(4)])

# Pictures it refuses.
with open(path("empty.png"), "wb"):
    pass
with open(path("not_png.png"), "w") as text:
    text.write("a text file, not a picture\n")
with open(path("truncated.png"), "wb") as cut, open(path("hundred.png"), "rb") as whole:
    cut.write(whole.read()[:60])
pngfile.write_rgb(path("tiles_10x8.png"), [[(x * 20, 0, 0) for x in range(10)] for y in range(8)])
pngfile.write_indexed(path("uses_index_5.png"), [[5, 0], [1, 2]], [(i * 30, 0, 0) for i in range(8)], 8)
pngfile.write_indexed(path("two_transparent.png"), [[0, 1], [2, 2]], [(0, 0, 0, 0), (0, 0, 0, 0), (9, 9, 9)], 8)


# Tiled maps.
def tile_set(**extra):
    base = {"name": "tiles", "tilewidth": 8, "tileheight": 8, "tilecount": 4, "columns": 2,
            "image": "tiles.png", "imagewidth": 16, "imageheight": 16, "margin": 0, "spacing": 0}
    base.update(extra)
    return base


def tiled_map(data, tilesets, width=4, height=3, **layer_extra):
    layer = {"type": "tilelayer", "name": "ground", "width": width, "height": height, "data": data,
             "x": 0, "y": 0, "opacity": 1, "visible": True}
    layer.update(layer_extra)
    return {"type": "map", "orientation": "orthogonal", "renderorder": "right-down", "infinite": False,
            "width": width, "height": height, "tilewidth": 8, "tileheight": 8,
            "layers": [layer], "tilesets": tilesets}


def save(name, content):
    with open(path(name), "w") as f:
        json.dump(content, f, indent=1)


H, V, D = 0x80000000, 0x40000000, 0x20000000
# firstgid 1: gid 1..4 are tiles 0..3; 0 is empty.
gids = [1, 2, 3, 4,
        0, 2 | H, 3 | V, 4 | H | V,
        4, 0, 1 | H, 0]
save("inline.json", tiled_map(gids, [dict(tile_set(), firstgid=1)]))


def packed(values):
    return struct.pack("<%dI" % len(values), *values)


shifted = [g + 4 if g & 0x1FFFFFFF else g for g in gids]  # firstgid 5
save("tileset.tsj", dict(tile_set(), type="tileset"))
save("external_zlib.json", tiled_map(base64.b64encode(zlib.compress(packed(shifted))).decode(),
                                     [{"firstgid": 5, "source": "tileset.tsj"}],
                                     encoding="base64", compression="zlib"))
save("base64_plain.json", tiled_map(base64.b64encode(packed(gids)).decode(), [dict(tile_set(), firstgid=1)],
                                    encoding="base64"))
gzip_packer = zlib.compressobj(9, zlib.DEFLATED, 31)
gzipped = gzip_packer.compress(packed(gids)) + gzip_packer.flush()
save("base64_gzip.json", tiled_map(base64.b64encode(gzipped).decode(), [dict(tile_set(), firstgid=1)],
                                   encoding="base64", compression="gzip"))

# Maps it refuses.
save("outside_set.json", tiled_map([1, 2, 3, 4, 5, 0, 0, 0, 0, 0, 0, 0], [dict(tile_set(), firstgid=1)]))
save("below_firstgid.json", tiled_map([0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0], [dict(tile_set(), firstgid=5)]))
save("rotated.json", tiled_map([1, 2, 3, 4, 1, 2 | D, 0, 0, 0, 0, 0, 0], [dict(tile_set(), firstgid=1)]))
save("tiles_16.json", tiled_map([1] * 12, [dict(tile_set(tilewidth=16, tileheight=16), firstgid=1)]))
save("short_data.json", tiled_map([1] * 11, [dict(tile_set(), firstgid=1)]))
save("missing_tileset.json", tiled_map([1] * 12, [{"firstgid": 1, "source": "no_such.tsj"}]))
save("zstd.json", tiled_map("KLUv/QBYAQAA", [dict(tile_set(), firstgid=1)], encoding="base64",
                            compression="zstd"))
two_layers = tiled_map([1] * 12, [dict(tile_set(), firstgid=1)])
two_layers["layers"].append(dict(two_layers["layers"][0], name="sky"))
save("two_layers.json", two_layers)
with open(path("broken.json"), "w") as f:
    f.write('{"width": 4, "layers": [')
with open(path("empty.json"), "w"):
    pass


# Sounds: a 441 Hz tone at half amplitude on the left channel, silence on the
# right, 22050 frames a second for 0.1 s.
def write_wav(name, frames, rate, channels=2):
    with wave.open(path(name), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<" + "h" * channels, *frame) for frame in frames))


write_wav("tone.wav", [(round(16383 * math.sin(2 * math.pi * 441 * i / 22050)), 0) for i in range(2205)], 22050)
write_wav("no_samples.wav", [], 8000, 1)
with open(path("empty.wav"), "wb"):
    pass
with open(path("not_sound.wav"), "w") as text:
    text.write("RIFF but not really a sound file at all\n")
