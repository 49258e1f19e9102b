#pragma once
#include "board/board.hpp"
#include "board/button_holds.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace emu {

// The web page's holders of the buttons (its keys, pointers and
// controllers), through the buttons' holds, kept from one machine to the
// next. Key events come between the page's runs, so a tap that goes down and
// up before the machine ran on from it would never reach the program: its
// holder lets go only once the machine has run.
class PageHolds {
public:
    explicit PageHolds(Board& board) : board_(&board), holds_(board) {}

    void hold(Button button, ButtonHolds::Source source, uint64_t holder, bool down);
    bool held(Button button) const { return holds_.held(button); }
    // Every holder of the page lets go: the page lost the keyboard, so no
    // key comes up.
    void releaseAll();
    // The taps' holders let go: after a run, and before the machine changes
    // under the page.
    void letGoOfTaps();
    // The holders hold on into `board`: the machine back in a snapshot,
    // power-cycled or replaced.
    void applyTo(Board& board);

private:
    struct Tap {
        Button button;
        ButtonHolds::Source source;
        uint64_t holder;
        bool operator==(const Tap&) const = default;
    };
    Board* board_;
    ButtonHolds holds_;
    std::array<uint64_t, kButtonCount> downAtNs_{}; // when each button last went down
    std::vector<Tap> taps_;
};

} // namespace emu
