#include "board/button_holds.hpp"

namespace emu {

void ButtonHolds::hold(Button button, Source source, uint64_t holder, bool down) {
    std::set<Holder>& holders = holders_[unsigned(button)];
    const bool before = !holders.empty();
    if (down)
        holders.insert({source, holder});
    else
        holders.erase({source, holder});
    if (before != !holders.empty()) board_.setButton(button, !holders.empty());
}

void ButtonHolds::forget() {
    for (std::set<Holder>& holders : holders_) holders.clear();
}

} // namespace emu
