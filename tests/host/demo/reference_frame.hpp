#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The demo's picture worked out from its rules on the host, independently of the image:
// for checking what the image draws in the emulator.
namespace reference {

constexpr int width = 220;
constexpr int height = 176;

// The readout over the field's bottom rows: from this row, the scene text from column 0
// and the frame time from timeColumn.
constexpr int textRow = 170;
constexpr int timeColumn = 188;

// The readout's scene text of scene `scene`.
std::string sceneText(int scene);

struct Source {
    int32_t x, y, vx, vy; // raw fixed point, 8 fraction bits
};

// The four sources as created with a generator whose state is `seed`, then moved
// `frames` times.
std::vector<Source> sources(uint32_t seed, int frames);

// The generator states that the clock readings `fromClock` … `toClock` at the demo's
// start give (a state is its reading XOR 0x5deece66) whose sources, moved `moves`
// times, make scene 0's field as `panel` shows it from row `fromRow` down to the
// readout. Different readings whose first draws differ little may all fit.
std::vector<uint32_t> statesShowing(const std::vector<uint16_t>& panel, int moves, uint32_t fromClock,
                                    uint32_t toClock, int fromRow);

// One of the demo's palettes: stop list A or B, 512 or 384 entries.
std::vector<uint16_t> palette(bool listB, int entries);

// The field of one scene for sources at the given places, RGB565, row by row.
std::vector<uint16_t> field(const std::vector<Source>& sources, int scene);

// Draws `text` with the built-in font from the cell at (x, y) the way the screen's
// println does, into a frame of width × height.
void drawText(std::vector<uint16_t>& frame, int x, int y, const char* text, uint16_t colour);

} // namespace reference
