// A block freed twice, then a pointer the allocator never handed out freed:
// the emulator's memory checker stops at the second free of the block, or,
// with Up held from the start, skips it and stops at the foreign one.
#include <cstdlib>

#include "hardware/buttons.hpp"
#include "tests/support/check.hpp"

namespace {

char notFromTheHeap[32];

} // namespace

int main() {
    using up_nivra::up_input::uc_Button;
    uc_Button::__class_initializer__();
    const bool foreign = uc_Button::Up->isPressed();
    void* volatile block = std::malloc(24);
    std::free(block);
    if (!foreign) std::free(block);
    char* volatile elsewhere = notFromTheHeap + 8;
    std::free(elsewhere);
    test_support::finish();
}
