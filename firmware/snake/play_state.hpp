#pragma once
// A game: the snake moves one cell a step and turns with the arrow buttons; it
// grows by eating the food and speeds up with the score. Running into the
// frame or into itself ends the game, and the title comes back.
#include <cstdint>

#include "framework/state.hpp"
#include "runtime/array.hpp"

class uc_TitleState;
class uc_Beeper;

class uc_PlayState : public up_nivra::uc_State {
public:
    explicit uc_PlayState(uc_TitleState* title, uc_Beeper* beeper);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    void init() override;
    void update() override;

    uc_TitleState* title;
    uc_Beeper* beeper;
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
    int64_t nextStep; // the clock at which the snake moves next
    int64_t lastPass; // the clock at the last update
    int64_t endTime;  // the clock at which the game ended, 0 while it runs

private:
    void readTurn();
    void step();
    void placeFood();
    void redraw();
    void drawScore();
    void end();
    long stepMillis() const;
};
