/*
 * Keeps a set of holders for each button and tells the board a level just when a set turns from
 * empty to non-empty or back, or when a board is taken on whole.
 */
#include "board/button_holds.hpp"

#include <iterator>

namespace emu {

void ButtonHolds::hold(Button button, Source source, uint64_t holder, bool down) {
    std::set<Holder>& holders = holders_[unsigned(button)];
    const bool before = !holders.empty();
    if (down)
        holders.insert({source, holder});
    else
        holders.erase({source, holder});
    // A repeated press by one holder, or a release by one that held nothing, leaves the emptiness
    // as it was and makes no call.
    if (before != !holders.empty()) board_->setButton(button, !holders.empty());
}

void ButtonHolds::release(Source source) {
    for (unsigned b = 0; b < kButtonCount; ++b) {
        std::set<Holder>& holders = holders_[b];
        const bool before = !holders.empty();
        std::erase_if(holders, [source](const Holder& holder) { return holder.first == source; });
        if (before && holders.empty()) board_->setButton(Button(b), false);
    }
}

void ButtonHolds::forget() {
    for (std::set<Holder>& holders : holders_) holders.clear();
}

void ButtonHolds::applyTo(Board& board) {
    board_ = &board;
    for (unsigned b = 0; b < kButtonCount; ++b) board.setButton(Button(b), !holders_[b].empty());
}

} // namespace emu
