// The scene bench/sprite_time measures: a full screen of the tile layer at 8 bits
// per pixel, wrapping and scrolling both ways every frame (the scroll kept
// within the map, as a game keeps its view), under 32 sprites of
// 16 x 16, half of them flipped and a third of them overlapping another, all on
// the screen and moving. It draws frames for ever. With A, B or C held at
// power-on the tiles are the same set at 4, 2 or 1 bits per pixel.
#include "display/tiles.hpp"
#include "hardware/buttons.hpp"
#include "tests/tile_scenes.hpp"

using up_nivra::up_mode::uc_Sprite;
using up_nivra::up_mode::uc_Tiles;

namespace {

constexpr long spriteCount = 32;
constexpr long overlapping = spriteCount / 3; // sprites 0 ... 9 each lie half over the next one

void place(uc_Tiles& screen, long frame) {
    for (long i = 0; i < spriteCount; ++i) {
        uc_Sprite& s = *screen.sprite(i);
        const long column = i % 8, row = i / 8;
        long x = 4 + 26 * column + (frame + 3 * i) % 10;
        const long y = 8 + 40 * row + (frame + i) % 12;
        if (i < overlapping && i % 2 == 1) x -= 18; // over sprite i - 1
        const uint8_t flips = i % 2 == 0 ? 0 : static_cast<uint8_t>((i / 2 % 3 + 1) * uc_Sprite::flipX);
        s = uc_Sprite{&tile_scenes::sheets[0],
                      static_cast<int16_t>(x),
                      static_cast<int16_t>(y),
                      static_cast<uint16_t>((frame / 8 + i) % 4),
                      0,
                      static_cast<uint8_t>(uc_Sprite::visible | flips)};
    }
}

} // namespace

int main() {
    using up_nivra::up_input::uc_Button;
    uc_Button::__class_initializer__();
    const long depth = uc_Button::A->isPressed() ? 1 : uc_Button::B->isPressed() ? 2 : uc_Button::C->isPressed() ? 3 : 0;
    uc_Tiles* screen = new uc_Tiles();
    for (long i = 0; i < 256; ++i) screen->setColour(i, tile_scenes::paletteColour(i));
    screen->setTiles(&tile_scenes::tileSets[depth], &tile_scenes::map);
    for (long frame = 0;; ++frame) {
        screen->setScroll(3 * frame % (tile_scenes::mapWidth * 8), frame % (tile_scenes::mapHeight * 8));
        place(*screen, frame);
        screen->drawFrame();
    }
}
