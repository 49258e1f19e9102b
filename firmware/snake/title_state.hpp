#pragma once
// The title screen: the game's name in block letters, the best and the last
// score, and "Press A to play" blinking until A starts a game; its tune plays
// once as it comes up. The best score is saved, so it survives power-off.
#include <cstdint>

#include "framework/frame_loop.hpp"
#include "hardware/voice.hpp"

class uc_PlayState;

class uc_TitleState : public up_nivra::uc_PacedState {
public:
    uc_TitleState(up_nivra::up_sound::uc_Voice* melody, up_nivra::up_sound::uc_Voice* bass);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    void init() override;
    void updateFrame(const up_nivra::uc_Frame& frame) override;

    // Called by the play state when a game ends; a new best score is saved.
    virtual void gameOver(long score);

    uc_PlayState* play; // the state A switches to
    up_nivra::up_sound::uc_Voice* melody;
    up_nivra::up_sound::uc_Voice* bass;
    long best;
    long last;
    int64_t clock;   // the title's time in microseconds, from its init
    int64_t shownAt; // the clock when the title was drawn, which the blinking counts from
    bool blinkOn;

private:
    void draw();
    void drawPrompt();
};
