#pragma once
// The program's one state, a small catching game: the pad moves a ball onto
// a target, each catch scores and plays a jingle, and the best score is kept
// in the console's save memory. A plays the jingle, B changes the ball's
// colour. Updated once a frame by the paced loop.
#include "framework/frame_loop.hpp"
#include "hardware/voice.hpp"

class uc_PlayState : public up_nivra::uc_PacedState {
public:
    explicit uc_PlayState(up_nivra::up_sound::uc_Voice* voice);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    void init() override;
    void updateFrame(const up_nivra::uc_Frame& frame) override;

    up_nivra::up_sound::uc_Voice* voice; // a managed reference: __mark__ shades it
    long x, y;                           // the ball's centre
    long colour;                         // the ball's, RGB565
    long target;                         // the target's place in the list of places
    long score, best;                    // catches in this run, and the most ever

private:
    void drawAll();
    void drawBall(long ballColour);
    void drawTarget(long fill);
    void drawScore();
    void caught();
};
