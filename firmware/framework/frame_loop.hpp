#pragma once
// The paced main loop: a program that asks for a frame rate gets one update
// of its Game per frame, the buttons read once at each frame's start, and
// the core asleep (WFI) between frames. The frames are counted by the timer
// CT32B1, which matches once a frame without its interrupt: the loop wakes on
// its pending line with interrupts held off, so a frame starts the same
// number of cycles after its match every time, unless another interrupt's
// handler is running at the match. A frame whose update takes longer than a
// frame's time makes the frames it covered overruns: they are counted, and
// the next update comes at the next frame's start, not as a catch-up.
//
// The system menu's time is not the game's: its pass counts no frame and no
// overrun, and the frames restart when it closes; the first frame after it
// says so, for a game that draws only what changes and must draw everything
// again. Each frame ends with the program screen's flush, so the menu's
// statistics show the frame rate.
#include "framework/game.hpp"
#include "framework/input.hpp"
#include "framework/state.hpp"

namespace up_nivra {

// What an update of the paced loop is given.
struct uc_Frame {
    unsigned long number;        // 0 for the first frame
    unsigned long elapsedMicros; // since the previous frame's start, the menu's time left out
    unsigned long overruns;      // frames missed by long updates so far
    bool afterMenu;              // the system menu closed just before: it drew over the screen
    up_input::uc_Input input;    // the buttons at this frame's start
};

class uc_FrameLoop {
public:
    // Updates `game` at `framesPerSecond` (a divisor of 48,000,000 gives the
    // exact rate) for ever. The first frame starts one frame's time after
    // the call.
    [[noreturn]] static void run(uc_Game* game, long framesPerSecond);

    // The frame being updated; its input's repeat is the program's to set.
    static uc_Frame frame;
};

// A state of the paced loop: its update is given the frame.
class uc_PacedState : public uc_State {
public:
    void update() final;
    virtual void updateFrame(const uc_Frame& frame) = 0;

protected:
    uc_PacedState() = default;
};

} // namespace up_nivra
