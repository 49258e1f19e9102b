#pragma once
// The title screen: the game's name in block letters, the best and the last
// score, and "Press A to play" blinking until A starts a game. The best
// score is saved, so it survives power-off.
#include <cstdint>

#include "framework/state.hpp"

class uc_PlayState;

class uc_TitleState : public up_nivra::uc_State {
public:
    uc_TitleState();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    void init() override;
    void update() override;

    // Called by the play state when a game ends; a new best score is saved.
    virtual void gameOver(long score);

    uc_PlayState* play; // the state A switches to
    long best;
    long last;
    int64_t shownAt;  // the clock when the title was drawn, which the blinking counts from
    int64_t lastPass; // the clock at the last update
    bool blinkOn;

private:
    void draw();
    void drawPrompt();
};
