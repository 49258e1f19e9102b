#!/usr/bin/env python3
"""Draws the snake game's pictures into this folder as indexed PNGs: the name
on the title in block letters, and the food. Run again after a change; the
output is kept in the tree, and the build makes it into data
(add_console_assets)."""
import math
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "..", "tools", "art"))
import pngfile  # noqa: E402

TRANSPARENT = (0, 0, 0, 0)
# The field's colours (snake/board.hpp): body green, head yellow, food red.
GREEN, YELLOW, RED = (0, 255, 0), (255, 255, 0), (255, 0, 0)

# The name: five letters of five by five blocks of 6 pixels (5 lit, 1 gap),
# the S's top-right block yellow like the head, and the food above the E.
LETTERS = [
    ["01111", "10000", "01110", "00001", "11110"],  # S
    ["10001", "11001", "10101", "10011", "10001"],  # N
    ["01110", "10001", "11111", "10001", "10001"],  # A
    ["10001", "10010", "11100", "10010", "10001"],  # K
    ["11111", "10000", "11110", "10000", "11111"],  # E
]
BLOCK, ADVANCE, FOOD_ROOM = 6, 36, 12
width, height = 4 * ADVANCE + 5 * BLOCK - 1 + 14, FOOD_ROOM + 5 * BLOCK - 1
name = [[0] * width for _ in range(height)]
for n, letter in enumerate(LETTERS):
    for row, bits in enumerate(letter):
        for column, bit in enumerate(bits):
            if bit == "0":
                continue
            colour = 2 if n == 0 and row == 0 and column == 4 else 1
            for y in range(BLOCK - 1):
                for x in range(BLOCK - 1):
                    name[FOOD_ROOM + row * BLOCK + y][n * ADVANCE + column * BLOCK + x] = colour
centre_x, centre_y = 5 * ADVANCE - BLOCK + 8, 4
for y in range(height):
    for x in range(width):
        if math.hypot(x - centre_x, y - centre_y) <= 4.2:
            name[y][x] = 3
pngfile.write_indexed(os.path.join(here, "name.png"), name, [TRANSPARENT, GREEN, YELLOW, RED], 2)

# The food: an apple with a leaf, 7 x 7 (a cell less its gap), red in its middle.
APPLE = [
    "....g..",
    ".rr.grr",
    "rrrrrrr",
    "rrrrrrr",
    "rrrrrrr",
    ".rrrrr.",
    "..r.r..",
]
key = {".": 0, "r": 1, "g": 2}
pngfile.write_indexed(os.path.join(here, "apple.png"), [[key[c] for c in row] for row in APPLE],
                      [TRANSPARENT, RED, (40, 160, 40)], 2)
