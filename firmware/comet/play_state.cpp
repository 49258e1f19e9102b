/*
 * Plays the game one frame at a time over fixed arrays of saucers and shots. init loads the
 * pictures and palettes once and must run before the first frame; after it, each updateFrame runs
 * step and then draws. Step takes the input, moves everything, spawns and tests for hits while a
 * game is on, and last copies the state into the sprites. A slot is freed by clearing its speed or
 * flying mark, so nothing is allocated for saucers or shots. Score and message texts are set just
 * when they change.
 */
#include "comet/play_state.hpp"

#include "comet/type_ids.hpp"
#include "comet_assets.hpp"
#include "runtime/math.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_Math;
using up_core::up_lang::uc_String;
using up_nivra::up_image::uc_Image;
using up_nivra::up_input::uc_Input;
using up_nivra::up_input::uc_Key;
using up_nivra::up_mode::uc_Sprite;
using up_nivra::up_mode::uc_Tiles;
using up_nivra::up_sound::uc_Voice;

namespace {

constexpr long screenWidth = 220;
constexpr long screenHeight = 176;

// The screen's palette: each picture's palette at an entry of its own, the
// text's colours at the top.
constexpr long tilePalette = 0;
constexpr long shipPalette = 16;
constexpr long enemyPalette = 32;
constexpr long shotPalette = 48;
constexpr long explosionPalette = 64;
constexpr long white = 250;
constexpr long yellow = 251;

// Sprite slots: a higher slot is drawn over a lower one.
constexpr long enemySlot = 0; // enemySlots of them
// Saucers take slots 0 to 5 and shots 8 to 11, so either group can grow to 8 before it runs into
// the next.
constexpr long shotSlot = 8;  // shotSlots of them
constexpr long shipSlot = 16;

// The level's rows above this pixel are the far sky and mountains, which
// pass at half the speed of the ground.
constexpr long farRowsEnd = 14 * 8;
// Kept outside the class because the row hook receives just the screen and a row. A new game does
// not reset it, so the landscape scrolls on without a jump.
long cameraX;

void parallax(uc_Tiles& screen, long y) { screen.setScroll(y < farRowsEnd ? cameraX / 2 : cameraX, 0); }

constexpr long shipSpeed = 2;
constexpr long shipTop = 12, shipBottom = screenHeight - 16;
constexpr long shotSpeed = 6;
constexpr long reloadFrames = 8;
constexpr long explosionFramesEach = 3; // frames of the game per frame of the explosion
constexpr long shipRespawnFrames = 70;
constexpr long shieldFrames = 100;
constexpr long pointsPerSaucer = 10;
constexpr long fullVolume = 128; // a sound as recorded
constexpr long homingFrames = 3; // frames a saucer takes to close a pixel on the ship's height

// Boxes that count for a hit, within each sprite's frame.
struct Box {
    // Right and bottom are exclusive: shipBox covers columns 2 to 13 of the frame.
    long left, top, right, bottom;
};
constexpr Box shipBox{2, 4, 14, 12};
constexpr Box enemyBox{1, 3, 15, 12};
constexpr Box shotBox{0, 0, 8, 4};

// Strict comparisons, so boxes that merely touch do not count. A shot at x 100 ends at 108: a
// saucer at x 107 starts its box at 108 and is missed, one at 106 is hit if the heights overlap
// too.
bool overlap(long ax, long ay, const Box& a, long bx, long by, const Box& b) {
    return ax + a.left < bx + b.right && bx + b.left < ax + a.right && ay + a.top < by + b.bottom &&
           by + b.top < ay + a.bottom;
}

// The sprite keeps the image's address, so the image must outlive it. Assigning the flags also
// shows a sprite that was hidden.
void setSprite(uc_Sprite& sprite, const uc_Image& image, long x, long y, long frame, long palette) {
    sprite.image = &image;
    sprite.x = static_cast<int16_t>(x);
    sprite.y = static_cast<int16_t>(y);
    sprite.frame = static_cast<uint16_t>(frame);
    sprite.paletteOffset = static_cast<uint8_t>(palette);
    sprite.flags = uc_Sprite::visible;
}

// A saucer weaves up and down round its middle, 8 pixels each way.
long weave(long age) {
    // A triangle wave over 64 frames: phase 0 gives -8, 16 gives 0, 31 and 32 both give 7, and 63
    // gives -8 again, so the turns are smooth.
    const long phase = age & 63;
    return ((phase < 32 ? phase : 63 - phase) - 16) / 2;
}

} // namespace

uc_PlayState::uc_PlayState(uc_Tiles* screen, uc_Voice* shots, uc_Voice* blasts)
    : screen(screen), shots(shots), blasts(blasts), phase(Phase::title), enemies{}, shotsFlying{}, shipX(0),
      shipY(0), shipDown(0), shipShielded(0), reload(0), spawnIn(0), lives(0), score(0), frameCount(0) {}

long uc_PlayState::__sizeof__() { return sizeof(uc_PlayState); }

bool uc_PlayState::__instanceof__(unsigned long id) {
    return id == comet_type_id::PlayState || id == type_id::State;
}

void uc_PlayState::__mark__(int mode) {
    // A managed reference added to the class needs its own shade call below; saucers and shots
    // hold none.
    if (!markSelf(mode)) return;
    shade(screen);
    shade(shots);
    shade(blasts);
}

// The title over the landscape; the palette and the level are set once.
void uc_PlayState::init() {
    uc_Tiles& s = *nullCheck(screen);
    s.setTiles(&up_assets::tiles, &up_assets::level);
    s.loadPalette(up_assets::tiles, tilePalette);
    s.loadPalette(up_assets::ship, shipPalette);
    s.loadPalette(up_assets::enemy, enemyPalette);
    s.loadPalette(up_assets::shot, shotPalette);
    s.loadPalette(up_assets::explosion, explosionPalette);
    s.setColour(white, 0xFFFF);
    s.setColour(yellow, 0xFFE0);
    s.setRowHook(parallax);
    phase = Phase::title;
    // The ship is drawn on the title too, so it needs a place before the first game.
    shipX = 30;
    shipY = 80;
    showMessage("COMET", "PRESS A TO FLY");
}

// Every frame is drawn whole, so the system menu's leavings go with the next.
void uc_PlayState::updateFrame(const up_nivra::uc_Frame& frame) {
    step(frame.input);
    nullCheck(screen)->drawFrame();
}

void uc_PlayState::startGame() {
    // Clears what the last game left in flight, since shots and saucers keep moving after it ends.
    for (Enemy& e : enemies) e = {};
    for (Shot& s : shotsFlying) s = {};
    shipX = 30;
    shipY = 80;
    shipDown = 0;
    shipShielded = shieldFrames;
    reload = 0;
    spawnIn = 50;
    lives = startLives;
    score = 0;
    phase = Phase::playing;
    showMessage(nullptr, nullptr);
    showScore();
}

void uc_PlayState::step(const uc_Input& input) {
    ++frameCount;
    ++cameraX;
    if (phase != Phase::playing) {
        // The press that starts a game fires nothing in this frame, but A still held in the next
        // one does.
        if (input.pressed(uc_Key::A)) startGame();
    } else {
        moveShip(input);
        if (input.down(uc_Key::A)) fire();
    }
    moveShots();
    moveEnemies();
    // The phase is read again because startGame may have just changed it; the first countdown of
    // spawnIn, from 50 to 49, then falls in the starting frame.
    if (phase == Phase::playing) {
        if (--spawnIn <= 0) spawnEnemy();
        collide();
    }
    placeSprites();
}

void uc_PlayState::moveShip(const uc_Input& input) {
    // Counted down before fire is called, so holding A gives a shot every 8 frames while a slot is
    // free.
    if (reload > 0) --reload;
    if (shipShielded > 0) --shipShielded;
    if (shipDown > 0) {
        // A hit sets shipDown to 1, so the ship returns on the 69th call after it. Until then the
        // keys do nothing.
        if (++shipDown < shipRespawnFrames) return;
        shipDown = 0;
        shipX = 30;
        shipY = 80;
        shipShielded = shieldFrames;
    }
    if (input.down(uc_Key::Left)) shipX -= shipSpeed;
    if (input.down(uc_Key::Right)) shipX += shipSpeed;
    if (input.down(uc_Key::Up)) shipY -= shipSpeed;
    if (input.down(uc_Key::Down)) shipY += shipSpeed;
    if (shipX < 0) shipX = 0;
    if (shipX > screenWidth - 16) shipX = screenWidth - 16;
    if (shipY < shipTop) shipY = shipTop;
    if (shipY > shipBottom) shipY = shipBottom;
}

void uc_PlayState::fire() {
    // With all slots in flight nothing is fired and reload stays 0, so a held A fires as soon as a
    // slot frees.
    if (reload > 0 || shipDown > 0) return;
    for (Shot& s : shotsFlying) {
        if (s.flying) continue;
        s = {static_cast<int16_t>(shipX + 14), static_cast<int16_t>(shipY + 6), true};
        reload = reloadFrames;
        nullCheck(shots)->playSample(&up_assets::laser, fullVolume);
        return;
    }
}

void uc_PlayState::moveShots() {
    for (Shot& s : shotsFlying) {
        if (!s.flying) continue;
        s.x = static_cast<int16_t>(s.x + shotSpeed);
        if (s.x >= screenWidth) s.flying = false;
    }
}

void uc_PlayState::moveEnemies() {
    for (Enemy& e : enemies) {
        if (e.speed == 0) continue;
        ++e.age;
        if (e.exploding) {
            // Freeing at this age keeps the picture index age / 3 below the number of frames. That
            // number times 3 must fit in the 8 bits of age.
            if (e.age >= up_assets::explosion.frames * explosionFramesEach) e = {};
            continue;
        }
        e.x = static_cast<int16_t>(e.x - e.speed);
        // Saucers home in on a flying ship, slowly.
        if (phase == Phase::playing && shipDown == 0 && e.age % homingFrames == 0)
            e.baseY = static_cast<int16_t>(e.baseY + (shipY > e.baseY) - (shipY < e.baseY));
        // Weaving is added to baseY afresh each frame, so homing shifts the middle by at most one
        // pixel without disturbing the wave.
        e.y = static_cast<int16_t>(e.baseY + weave(e.age));
        // A saucer of speed 1 needs 236 frames from x 220 to here, so its 8-bit age does not wrap
        // in flight.
        if (e.x <= -16) e = {};
    }
}

// A saucer at the right edge, at a height of chance; they come faster as the
// score grows.
void uc_PlayState::spawnEnemy() {
    // Score 200 gives a gap of 40 frames; from 640 on it stays at 18.
    const long gap = 50 - score / 20;
    // Set before the search for a slot, so when all six are taken this saucer is dropped and the
    // next try waits a full gap.
    spawnIn = gap > 18 ? gap : 18;
    for (Enemy& e : enemies) {
        if (e.speed != 0) continue;
        const long middle = uc_Math::random(shipTop + 8, shipBottom - 8);
        const long speed = uc_Math::random(1, score >= 200 ? 4 : 3);
        // Column 220 is just off the screen, which hides the jump from the middle to the weaving
        // height on the first move.
        e = {static_cast<int16_t>(screenWidth),
             static_cast<int16_t>(middle),
             static_cast<int16_t>(middle),
             static_cast<uint8_t>(speed),
             0,
             false};
        return;
    }
}

void uc_PlayState::collide() {
    for (Enemy& e : enemies) {
        if (e.speed == 0 || e.exploding) continue;
        for (Shot& s : shotsFlying) {
            if (!s.flying || !overlap(s.x, s.y, shotBox, e.x, e.y, enemyBox)) continue;
            s.flying = false;
            e.exploding = true;
            // Age now counts the explosion. The speed is left alone, because 0 would free the slot
            // at once.
            e.age = 0;
            score += pointsPerSaucer;
            showScore();
            nullCheck(blasts)->playSample(&up_assets::boom, fullVolume);
            break;
        }
        // Shots are tested first, so a saucer shot in this frame cannot hit the ship. After a hit
        // shipDown is 1, so a second saucer in the same frame costs no further life.
        if (e.exploding || shipDown > 0 || shipShielded > 0) continue;
        if (overlap(shipX, shipY, shipBox, e.x, e.y, enemyBox)) {
            e.exploding = true;
            e.age = 0;
            hitShip();
        }
    }
}

void uc_PlayState::hitShip() {
    shipDown = 1;
    --lives;
    showScore();
    nullCheck(blasts)->playSample(&up_assets::crash, fullVolume);
    if (lives == 0) {
        phase = Phase::over;
        showMessage("GAME OVER", "PRESS A TO FLY AGAIN");
    }
}

void uc_PlayState::placeSprites() {
    uc_Tiles& s = *nullCheck(screen);
    for (long i = 0; i < enemySlots; ++i) {
        const Enemy& e = enemies[i];
        uc_Sprite& sprite = *s.sprite(enemySlot + i);
        if (e.speed == 0) {
            sprite.flags = 0;
        } else if (e.exploding) {
            setSprite(sprite, up_assets::explosion, e.x, e.y, e.age / explosionFramesEach, explosionPalette);
        } else {
            setSprite(sprite, up_assets::enemy, e.x, e.y, e.age / 6 % up_assets::enemy.frames, enemyPalette);
        }
    }
    for (long i = 0; i < shotSlots; ++i) {
        const Shot& shot = shotsFlying[i];
        uc_Sprite& sprite = *s.sprite(shotSlot + i);
        if (shot.flying)
            setSprite(sprite, up_assets::shot, shot.x, shot.y, 0, shotPalette);
        else
            sprite.flags = 0;
    }
    uc_Sprite& ship = *s.sprite(shipSlot);
    if (phase == Phase::over && shipDown == 0) {
        ship.flags = 0;
    } else if (shipDown > 0) {
        const long frame = shipDown / explosionFramesEach;
        if (frame < up_assets::explosion.frames)
            setSprite(ship, up_assets::explosion, shipX, shipY, frame, explosionPalette);
        else
            ship.flags = 0;
    } else {
        // Drawn first, then hidden again for the blink: while shielded the ship is off for 4
        // frames and on for 4.
        setSprite(ship, up_assets::ship, shipX, shipY, frameCount / 4 % up_assets::ship.frames, shipPalette);
        // A new ship blinks while nothing can hit it.
        if (shipShielded > 0 && frameCount / 4 % 2 == 0) ship.flags = 0;
    }
}

void uc_PlayState::showScore() {
    uc_Tiles& s = *nullCheck(screen);
    s.setText(0, *new uc_String("SCORE ") + score, 4, 2, white);
    uc_String* left = *new uc_String("LIVES ") + lives;
    // The width is measured each time to keep the text's right end 4 pixels from the edge.
    s.setText(1, left, screenWidth - 4 - s.textWidth(left), 2, white);
}

// The two lines of a message in the middle of the screen; null clears one.
void uc_PlayState::showMessage(const char* big, const char* small) {
    uc_Tiles& s = *nullCheck(screen);
    uc_String* lines[] = {big ? new uc_String(big) : nullptr, small ? new uc_String(small) : nullptr};
    for (long i = 0; i < 2; ++i) {
        // A text 60 pixels wide starts at (220 - 60) / 2 = 80. Message lines use text slots 2 and
        // 3, clear of the score and lives in 0 and 1.
        const long x = lines[i] ? (screenWidth - s.textWidth(lines[i])) / 2 : 0;
        s.setText(2 + i, lines[i], x, 70 + 14 * i, i == 0 ? yellow : white);
    }
}
