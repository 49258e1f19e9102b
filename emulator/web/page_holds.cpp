/*
 * Passes presses and releases on to the button holds, except a release at the same emulated
 * nanosecond as the button went down, which waits in taps_ until letGoOfTaps() carries it out.
 */
#include "web/page_holds.hpp"

#include <algorithm>

namespace emu {

void PageHolds::hold(Button button, ButtonHolds::Source source, uint64_t holder, bool down) {
    const Tap tap{button, source, holder};
    // A new event from a holder cancels its waiting release, so a renewed press outlasts
    // letGoOfTaps().
    std::erase(taps_, tap);
    const uint64_t now = board_->nanos();
    if (!down && holds_.held(button) && downAtNs_[unsigned(button)] == now) {
        taps_.push_back(tap);
        return;
    }
    if (down && !holds_.held(button)) downAtNs_[unsigned(button)] = now;
    holds_.hold(button, source, holder, down);
}

void PageHolds::releaseAll() {
    taps_.clear();
    for (ButtonHolds::Source source : {ButtonHolds::Source::PageKeys, ButtonHolds::Source::PagePointers,
                                       ButtonHolds::Source::PageControllers})
        holds_.release(source);
}

void PageHolds::letGoOfTaps() {
    for (const Tap& tap : taps_) holds_.hold(tap.button, tap.source, tap.holder, false);
    taps_.clear();
}

void PageHolds::applyTo(Board& board) {
    board_ = &board;
    holds_.applyTo(board);
    // Held buttons restart their press time on this board's clock.
    for (unsigned b = 0; b < kButtonCount; ++b)
        if (holds_.held(Button(b))) downAtNs_[b] = board.nanos();
}

} // namespace emu
