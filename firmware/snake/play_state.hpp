#pragma once
// A game: the snake moves one cell a step and turns with the arrow buttons; it
// grows by eating the food and speeds up with the score. Running into the
// frame or into itself ends the game, and the title comes back.
#include <cstdint>

#include "framework/frame_loop.hpp"
#include "hardware/voice.hpp"
#include "runtime/array.hpp"

class uc_TitleState;

class uc_PlayState : public up_nivra::uc_PacedState {
public:
    explicit uc_PlayState(uc_TitleState* title, up_nivra::up_sound::uc_Voice* effects);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    void init() override;
    void updateFrame(const up_nivra::uc_Frame& frame) override;

    uc_TitleState* title;
    up_nivra::up_sound::uc_Voice* effects;
    // The snake's cells, a ring: the head at `head`, the tail `length` - 1
    // entries before it.
    uc_Array<short, false>* body;
    // 1 for every cell the snake covers.
    uc_Array<signed char, false>* covered;
    long head;
    long length;
    long growth;       // cells still to add at the tail's end
    long dx, dy;       // the direction of the last step
    long turnX, turnY; // the direction the next step takes
    long foodCell;
    long score;
    // The game's time in microseconds, from the game's start.
    int64_t clock;
    int64_t nextStep; // the clock at which the snake moves next
    int64_t endTime;  // the clock at which the game ended, 0 while it runs

private:
    void readTurn(const up_nivra::up_input::uc_Input& input);
    void step();
    void placeFood();
    void redraw(); // the field, the snake, the food, the score and, once it has ended, the end box
    void drawScore();
    void end();
    void drawGameOver();
    long stepMillis() const;
};
