#pragma once
// The buttons as a game reads them: a snapshot taken once at the start of
// each frame of the paced loop (framework/frame_loop.hpp). Reading it has no
// side effect, so any number of reads in a frame agree. A press that begins
// and ends between two frames is not lost: the pin's rising edge is latched
// by a pin-interrupt channel, and the snapshot shows the button down for that
// one frame and released in the next. Channels 2 to 7 latch A, B and the
// arrows (0 and 1 serve Flash and Reset); C is seen at the frames' starts.
//
// uc_Button::justPressed is not involved and keeps its own record.
#include <cstdint>

namespace up_nivra::up_input {

enum class uc_Key : uint8_t { A, B, C, Up, Down, Left, Right };

inline constexpr int keyCount = 7;

class uc_Input {
public:
    // Down in this frame.
    bool down(uc_Key k) const { return (downKeys >> bit(k) & 1) != 0; }
    // Down in this frame and not in the one before, or pressed again since.
    bool pressed(uc_Key k) const { return (pressedKeys >> bit(k) & 1) != 0; }
    // Down in the frame before and not in this one.
    bool released(uc_Key k) const { return (releasedKeys >> bit(k) & 1) != 0; }
    // The frames the key has been down, this one included; 0 when up.
    long heldFrames(uc_Key k) const { return held[bit(k)]; }
    // Pressed in this frame, or held for more than the repeat delay and
    // another interval of frames has passed: 1 in `interval` frames after it.
    bool repeated(uc_Key k) const;

    // Auto-repeat: after `delayFrames` frames held, every `intervalFrames`
    // frames (0: never).
    void setRepeat(long delayFrames, long intervalFrames);

    // The loop's: the snapshot of the frame that starts now.
    void read();
    // The loop's, after the system menu: the buttons as they are now, with
    // nothing pressed or released. A key held through the menu is not down
    // for the game until it has been let go.
    void rebase();
    // The loop's, once: the pin-interrupt channels that latch the keys.
    static void latchEdges();

    uint8_t downKeys = 0;
    uint8_t pressedKeys = 0;
    uint8_t releasedKeys = 0;
    uint8_t ignoredKeys = 0; // held through the menu
    uint16_t held[keyCount] = {};
    long repeatDelay = 0;
    long repeatInterval = 0;

private:
    static int bit(uc_Key k) { return int(k); }
};

} // namespace up_nivra::up_input
