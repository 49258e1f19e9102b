// An array of references with an impossible length stops the program through
// abort before any element block is requested; the main flow ends in _exit
// while SysTick goes on.
#include <malloc.h>

#include <cstdint>

#include "runtime/allocation.hpp"
#include "runtime/array.hpp"
#include "runtime/string.hpp"
#include "tests/support/check.hpp"
#include "tests/support/stop_watch.hpp"

using namespace up_core::up_lang;

namespace {

using StringArray = uc_Array<uc_String, true>;

long allocatedBefore;
uint16_t newestBefore;

void verdict() {
    // The array object was made and entered in the list; nothing came after it.
    uc_Object* newest = uc_Object::fromShortRef(uc_Object::__first__);
    CHECK_EQUAL(newest->link, newestBefore);
    CHECK_EQUAL(static_cast<StringArray*>(newest)->length, 0x3ffffffd);
    CHECK(static_cast<StringArray*>(newest)->data == nullptr);
    CHECK_EQUAL(__allocated_memory__ - allocatedBefore, long(malloc_usable_size(newest)));
}

} // namespace

int main() {
    test_support::exitWhenMainFlowStops(verdict);
    newestBefore = uc_Object::__first__;
    allocatedBefore = __allocated_memory__;
    new StringArray(0x3ffffffd);
    test_support::check(false, "the impossible array returns");
    test_support::finish();
}
