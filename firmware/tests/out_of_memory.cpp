// When the heap is full of objects that are all still held, a collection frees
// nothing: the allocation reports "Out of memory\n" on USART0 (compared by the
// test that runs this image) and the main flow stops instead of collecting for
// ever.
#include <cstdint>

#include "runtime/allocation.hpp"
#include "runtime/object.hpp"
#include "tests/support/check.hpp"
#include "tests/support/stop_watch.hpp"

using namespace up_core::up_lang;

namespace {

volatile long held;

void verdict() {
    // The heap grew up to the stack's 2 KiB; some 30 KiB of it hold well over
    // a thousand header-only objects.
    CHECK(reinterpret_cast<uintptr_t>(__wrap__sbrk(0)) > 0x10007800 - 64);
    CHECK(held > 1000);
}

} // namespace

int main() {
    test_support::exitWhenMainFlowStops(verdict);
    for (;;) {
        uc_Object* o = new uc_Object();
        o->handles = 1;
        held = held + 1;
    }
}
