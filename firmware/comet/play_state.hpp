#pragma once
// Comet's one state: the ship flies over a scrolling landscape, saucers come
// from the right and home in on its height, A fires and a hit saucer
// explodes for 10 points. A saucer
// that meets the ship costs one of its three lives; with none left the game
// is over until A starts the next. The title shows over the landscape first.
#include <cstdint>

#include "display/tiles.hpp"
#include "framework/frame_loop.hpp"
#include "hardware/voice.hpp"

class uc_PlayState : public up_nivra::uc_PacedState {
public:
    uc_PlayState(up_nivra::up_mode::uc_Tiles* screen, up_nivra::up_sound::uc_Voice* shots,
                 up_nivra::up_sound::uc_Voice* blasts);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    void init() override;
    void updateFrame(const up_nivra::uc_Frame& frame) override;

    static constexpr long enemySlots = 6;
    static constexpr long shotSlots = 4;
    static constexpr long startLives = 3;

    enum class Phase : uint8_t { title, playing, over };

    // A saucer, or its explosion once hit.
    struct Enemy {
        int16_t x, y;
        int16_t baseY; // the middle of its weaving
        uint8_t speed; // pixels a frame to the left; 0: the slot is free
        uint8_t age;   // frames since it came or since it was hit
        bool exploding;
    };
    struct Shot {
        int16_t x, y;
        bool flying;
    };

    up_nivra::up_mode::uc_Tiles* screen;
    up_nivra::up_sound::uc_Voice* shots;
    up_nivra::up_sound::uc_Voice* blasts;
    Phase phase;
    Enemy enemies[enemySlots];
    Shot shotsFlying[shotSlots];
    long shipX, shipY;
    long shipDown;     // frames since the ship was hit, 0 while it flies
    long shipShielded; // frames left in which nothing hits the new ship
    long reload;       // frames until the next shot may leave
    long spawnIn;      // frames until the next saucer comes
    long lives;
    long score;
    long frameCount;

private:
    void startGame();
    void step(const up_nivra::up_input::uc_Input& input);
    void moveShip(const up_nivra::up_input::uc_Input& input);
    void fire();
    void moveShots();
    void moveEnemies();
    void spawnEnemy();
    void collide();
    void hitShip();
    void placeSprites();
    void showScore();
    void showMessage(const char* big, const char* small);
};
