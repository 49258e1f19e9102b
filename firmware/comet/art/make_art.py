#!/usr/bin/env python3
"""Draws Comet's pictures, its level and its sounds into this folder: the
sprite sheets and the tile set as indexed PNGs, the level as a Tiled map, the
effects as WAV files. Run again after a change; the output is kept in the
tree, and the build makes it into data (add_console_assets)."""
import json
import math
import os
import random
import struct
import sys
import wave

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tools", "art"))
import pngfile  # noqa: E402

TRANSPARENT = (0, 0, 0, 0)


def path(name):
    return os.path.join(here, name)


def blank(width, height):
    return [[0] * width for _ in range(height)]


def stamp(canvas, left, top, rows, key):
    """Characters of `rows` through `key` (a dict of char to index) onto the canvas; '.' is left alone."""
    for y, row in enumerate(rows):
        for x, char in enumerate(row):
            if char != ".":
                canvas[top + y][left + x] = key[char]


def sheet(frames):
    """Frames of equal size side by side."""
    return [sum((frame[y] for frame in frames), []) for y in range(len(frames[0]))]


# The ship, facing right, its flame flickering between two lengths.
SHIP_PALETTE = [TRANSPARENT, (220, 225, 235), (60, 150, 255), (90, 95, 110), (255, 150, 30), (255, 240, 120)]
SHIP_HULL = [
    "...3333.......",
    "....31113.....",
    ".....311113...",
    "..33311111133.",
    ".3111112221111",
    "31111122221113",
    "31111122221113",
    ".3111111111111",
    "..33311111133.",
    ".....311113...",
    "....31113.....",
    "...3333.......",
]
SHIP_KEY = {"1": 1, "2": 2, "3": 3, "4": 4, "5": 5}


def ship_frame(flame):
    frame = blank(16, 16)
    stamp(frame, 2, 2, SHIP_HULL, SHIP_KEY)
    stamp(frame, 2 - len(flame[0]) + 1, 7, flame, SHIP_KEY)
    return frame


ship = sheet([ship_frame(["45", "45"]), ship_frame(["445", "445"])])
pngfile.write_indexed(path("ship.png"), ship, SHIP_PALETTE, 4)

# The enemy: a saucer whose row of lights runs round.
ENEMY_PALETTE = [TRANSPARENT, (170, 60, 200), (255, 80, 200), (120, 255, 120), (70, 20, 90), (255, 255, 255)]
ENEMY = [
    "......4444......",
    "....44333344....",
    "...4333553334...",
    "..433333333334..",
    ".41111111111114.",
    "4111111111111114",
    "4LLLLLLLLLLLLLL4",
    ".41111111111114.",
    "..444444444444..",
]


def enemy_frame(phase):
    frame = blank(16, 16)
    rows = ["".join(("2" if (i + phase) % 3 == 0 else "4") if c == "L" else c for i, c in enumerate(row))
            for row in ENEMY]
    stamp(frame, 0, 3, rows, {"1": 1, "2": 2, "3": 3, "4": 4, "5": 5})
    return frame


enemy = sheet([enemy_frame(p) for p in range(3)])
pngfile.write_indexed(path("enemy.png"), enemy, ENEMY_PALETTE, 4)

# The shot: a bolt of light.
pngfile.write_indexed(path("shot.png"), [[0, 1, 1, 2, 2, 2, 1, 0], [1, 2, 2, 3, 3, 3, 2, 1],
                                         [1, 2, 2, 3, 3, 3, 2, 1], [0, 1, 1, 2, 2, 2, 1, 0]],
                      [TRANSPARENT, (255, 120, 0), (255, 220, 60), (255, 255, 255)], 2)

# The explosion: a ball of fire that grows and breaks up, in six frames.
EXPLOSION_PALETTE = [TRANSPARENT, (255, 255, 200), (255, 230, 60), (255, 140, 20), (220, 40, 10),
                     (110, 30, 20)]


def explosion_frame(k):
    frame = blank(16, 16)
    radius = 2.5 + k * 1.2
    rng = random.Random(k)
    for y in range(16):
        for x in range(16):
            d = math.hypot(x - 7.5, y - 7.5)
            if d > radius:
                continue
            # Colder towards the rim and with age; holes as it breaks up.
            heat = d / radius + k * 0.18
            if k >= 3 and rng.random() < (k - 2) * 0.22:
                continue
            frame[y][x] = min(5, 1 + int(heat * 3))
    return frame


pngfile.write_indexed(path("explosion.png"), sheet([explosion_frame(k) for k in range(6)]),
                      EXPLOSION_PALETTE, 4)

# The tile set: 8 columns of 8 x 8 tiles. Index 0 is the sky, which the
# screen's backdrop shows through.
TILE_PALETTE = [(8, 10, 40), (255, 255, 255), (120, 130, 190), (50, 30, 80), (80, 50, 110),
                (20, 90, 40), (40, 150, 60), (120, 220, 90), (130, 80, 40), (90, 50, 25), (150, 150, 160),
                (240, 220, 120)]
TILES = {
    "sky": ["........"] * 8,
    "star": ["........", "........", "....2...", "...212..", "....2...", "........", "........", "........"],
    "dim": ["........", "........", "........", "......2.", "........", "........", "........", "........"],
    "slope": [".......3", "......33", ".....334", "....3344", "...33444", "..334444", ".3344444", "33444444"],
    "peak": ["........", "........", "...33...", "..3343..", ".334443.", ".3444443", "33444443", "34444444"],
    "rock": ["44444444", "44434444", "44444444", "44444434", "43444444", "44444444", "44444344", "44444444"],
    "hill": ["......77", "....7776", "...77666", "..776666", ".7766665", ".7666656", "77666666", "76665666"],
    "grass": ["77777777", "76777767", "66666666", "66566666", "66666656", "65666666", "66666566", "66666666"],
    "ground": ["66566666", "66666656", "56666666", "66665666", "66666666", "65666665", "66666666", "66566666"],
    "dirt": ["88988888", "88888898", "98888888", "88889888", "88888888", "89888898", "88888888", "88988889"],
    "moon": ["..bbbb..", ".bbbbbb.", "bbbbbbaa", "bbbbbaab", "bbbbbbbb", "bbbabbbb", ".bbbbbb.", "..bbbb.."],
}
TILE_ORDER = list(TILES)
tile_key = {str(i): i for i in range(10)}
tile_key.update({"a": 10, "b": 11})
tiles = blank(8 * 8, 8 * ((len(TILE_ORDER) + 7) // 8))
for n, name in enumerate(TILE_ORDER):
    stamp(tiles, n % 8 * 8, n // 8 * 8, TILES[name], tile_key)
pngfile.write_indexed(path("tiles.png"), tiles, TILE_PALETTE, 4)

# The level: 64 x 22 tiles, the view wrapping round it. Rows 0 to 13 are the
# far sky and mountains (which the game scrolls at half speed), rows 14 on
# the hills and ground.
WIDTH, HEIGHT = 64, 22
FLIP_X = 0x80000000
gid = {name: i + 1 for i, name in enumerate(TILE_ORDER)}
rng = random.Random(7)
cells = [[0] * WIDTH for _ in range(HEIGHT)]
for y in range(2, 10):
    for x in range(WIDTH):
        roll = rng.random()
        cells[y][x] = gid["star"] if roll < 0.04 else gid["dim"] if roll < 0.12 else 0
cells[3][20] = gid["moon"]
# Mountains: a ridge whose height walks up and down, slopes mirrored by the flip bit.
height = 2
for x in range(WIDTH):
    top = 14 - height
    for y in range(top, 14):
        cells[y][x] = gid["rock"]
    next_height = max(1, min(4, height + rng.choice((-1, 0, 1))))
    if x % 8 == 4:
        cells[top - 1][x] = gid["peak"]
    if next_height > height:
        cells[top - 1][x] = gid["slope"]
    elif next_height < height and top - 1 >= 0:
        cells[top - 1][x] = gid["slope"] | FLIP_X
    height = next_height
# Hills and ground.
for x in range(WIDTH):
    surface = 16 + (1 if (x // 6) % 3 == 1 else 0)
    for y in range(14, HEIGHT):
        if y < surface:
            continue
        cells[y][x] = gid["grass"] if y == surface else gid["dirt"] if y >= 20 else gid["ground"]
    left_high = 16 + (1 if ((x - 1) // 6) % 3 == 1 else 0) < surface
    right_high = 16 + (1 if ((x + 1) // 6) % 3 == 1 else 0) < surface
    if left_high:
        cells[surface - 1][x] = gid["hill"] | FLIP_X
    elif right_high:
        cells[surface - 1][x] = gid["hill"]

tiled = {
    "type": "map", "version": "1.10", "orientation": "orthogonal", "renderorder": "right-down",
    "infinite": False, "width": WIDTH, "height": HEIGHT, "tilewidth": 8, "tileheight": 8,
    "nextlayerid": 2, "nextobjectid": 1,
    "layers": [{"type": "tilelayer", "id": 1, "name": "level", "width": WIDTH, "height": HEIGHT,
                "x": 0, "y": 0, "opacity": 1, "visible": True, "data": sum(cells, [])}],
    "tilesets": [{"firstgid": 1, "name": "tiles", "image": "tiles.png", "imagewidth": 64,
                  "imageheight": len(tiles), "tilewidth": 8, "tileheight": 8, "tilecount": len(TILE_ORDER),
                  "columns": 8, "margin": 0, "spacing": 0}],
}
with open(path("level.json"), "w") as f:
    json.dump(tiled, f, indent=1)


# The sounds, at 22050 frames a second: the build resamples them to the mixer's rate.
RATE = 22050


def write_wav(name, samples):
    with wave.open(path(name), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", round(max(-1, min(1, s)) * 32767)) for s in samples))


def laser_sound():
    out, phase = [], 0.0
    n = int(RATE * 0.12)
    for i in range(n):
        t = i / n
        phase += (1400 - 1100 * t) / RATE
        out.append(0.45 * (1 - t) * (1 if phase % 1 < 0.5 else -1))
    return out


def noise_burst(seconds, low, loudness, pitch_from=0, pitch_to=0):
    rng = random.Random(int(seconds * 1000))
    out, level, phase = [], 0.0, 0.0
    n = int(RATE * seconds)
    for i in range(n):
        t = i / n
        level += (rng.uniform(-1, 1) - level) * low  # a one-pole low pass
        phase += (pitch_from + (pitch_to - pitch_from) * t) / RATE
        tone = math.sin(2 * math.pi * phase) * 0.4 if pitch_from else 0
        out.append(loudness * (1 - t) ** 2 * (level * 2.2 + tone))
    return out


write_wav("laser.wav", laser_sound())
write_wav("boom.wav", noise_burst(0.45, 0.25, 0.5))
write_wav("crash.wav", noise_burst(0.9, 0.12, 0.55, 300, 60))
