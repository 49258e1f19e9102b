#pragma once
#include "board/board.hpp"

#include <array>
#include <cstdint>
#include <set>
#include <utility>

namespace emu {

// Who holds the board's buttons. Each source (the run's scripted presses,
// the window, the debugger, the web page's keys, pointers and controllers)
// has holders of its own, each known by a number the source gives it; a
// button is down while any holder of any source holds it, so one holder
// letting go never releases a button that another still holds.
class ButtonHolds {
public:
    enum class Source : uint8_t { Script, Window, Debugger, PageKeys, PagePointers, PageControllers };

    explicit ButtonHolds(Board& board) : board_(&board) {}

    // `holder` of `source` holds or lets go of `button`; the board sees the
    // button go down with its first holder and up with its last.
    void hold(Button button, Source source, uint64_t holder, bool down);
    bool held(Button button) const { return !holders_[unsigned(button)].empty(); }
    // Every holder of `source` lets go.
    void release(Source source);
    // Every holder let go without the board told: the machine went back to
    // a snapshot, which has the buttons' levels of its own.
    void forget();
    // The holders hold on into `board`, whose buttons are set as they hold
    // them: the same board back in a snapshot, or the board that takes its
    // place (a power cycle, another image).
    void applyTo(Board& board);

private:
    using Holder = std::pair<Source, uint64_t>;
    Board* board_;
    std::array<std::set<Holder>, kButtonCount> holders_;
};

} // namespace emu
