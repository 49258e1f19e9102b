// The allocation loop's list order and accounting, and the heap's limit.
#include <malloc.h>

#include <cstdint>
#include <initializer_list>

#include "runtime/allocation.hpp"
#include "runtime/object.hpp"
#include "runtime/ref.hpp"
#include "runtime/runtime.hpp"
#include "tests/support/check.hpp"

using namespace up_core::up_lang;

namespace {

constexpr uintptr_t HEAP_LIMIT = 0x10007800;

// The runtime singleton, the static initialiser's first object, ends the list.
void theFirstObjectEndsTheList() {
    uc_Object* oldest = uc_Object::fromShortRef(uc_Object::__first__);
    while (oldest->next() != nullptr) oldest = oldest->next();
    CHECK(oldest == uc_Runtime::_instance);
    CHECK_EQUAL(oldest->link, 0);
}

void newObjectsJoinTheListNewestFirst() {
    // Saved before the allocations, because a must link to whatever was newest until then.
    uint16_t head = uc_Object::__first__;
    uc_Object* a = new uc_Object();
    uc_Object* b = new uc_Object();
    uc_Object* c = new uc_Object();
    CHECK_EQUAL(uc_Object::__first__, uc_Object::shortRef(c));
    CHECK(c->next() == b);
    CHECK(b->next() == a);
    CHECK_EQUAL(a->link, head);
    // A fresh object is white and has no handles: the raw pointers a, b and c are not counted.
    for (uc_Object* o : {a, b, c}) {
        CHECK_EQUAL(o->colour(), uc_Object::WHITE);
        CHECK_EQUAL(o->handles, 0);
    }
}

// The counter moves by the block's usable size, which may exceed the request, and release, given
// just the pointer, must take back the same amount. The size is read before the release, while the
// block is still valid.
void blocksAreCountedByTheirUsableSize() {
    for (std::size_t size : {1u, 8u, 13u, 100u, 1000u}) {
        long before = __allocated_memory__;
        void* block = allocate(size);
        long usable = long(malloc_usable_size(block));
        CHECK(usable >= long(size));
        CHECK_EQUAL(__allocated_memory__ - before, usable);
        release(block);
        CHECK_EQUAL(__allocated_memory__, before);
    }
    long before = __allocated_memory__;
    uc_Object* o = new uc_Object();
    // An object made with new and delete is accounted for like a bare block.
    CHECK_EQUAL(__allocated_memory__ - before, long(malloc_usable_size(o)));
    delete o;
    CHECK_EQUAL(__allocated_memory__, before);
}

// Follows the handle count through assignment, copying and the end of a scope. With field, local
// and copy all on b its count is 3; copy = a then lowers it to 2 and raises a's to 1.
void staticAndLocalHandlesCount() {
    static uc_StaticRef<uc_Object> field;
    uc_Object* a = new uc_Object();
    uc_Object* b = new uc_Object();
    field = a;
    CHECK_EQUAL(a->handles, 1);
    field = b;
    CHECK_EQUAL(a->handles, 0);
    CHECK_EQUAL(b->handles, 1);
    {
        __ref__<uc_Object> local(b);
        CHECK_EQUAL(b->handles, 2);
        __ref__<uc_Object> copy(local);
        CHECK_EQUAL(b->handles, 3);
        copy = a;
        CHECK_EQUAL(a->handles, 1);
        CHECK_EQUAL(b->handles, 2);
    }
    CHECK_EQUAL(a->handles, 0);
    CHECK_EQUAL(b->handles, 1);
    // The static reference outlives this function, so it is cleared to give up b's last handle.
    field = nullptr;
    CHECK_EQUAL(b->handles, 0);
}

// Growth is refused at exactly the limit and granted just below it; a refusal
// leaves the heap's end where it was.
void heapGrowthStopsBelowTheStack() {
    char* end = static_cast<char*>(__wrap__sbrk(0));
    CHECK(uintptr_t(end) < HEAP_LIMIT);
    // Growing by room would put the end exactly on the limit. With the end at 0x10007000, room is
    // 2048: 2048 is refused, 2047 is granted and the end becomes 0x100077FF.
    std::ptrdiff_t room = std::ptrdiff_t(HEAP_LIMIT - uintptr_t(end));
    CHECK(__wrap__sbrk(room) == reinterpret_cast<void*>(-1));
    CHECK(__wrap__sbrk(room + 64) == reinterpret_cast<void*>(-1));
    CHECK(__wrap__sbrk(0) == end);
    // A granted call returns the old end, as sbrk does.
    CHECK(__wrap__sbrk(room - 1) == end);
    CHECK_EQUAL(uintptr_t(__wrap__sbrk(0)), HEAP_LIMIT - 1);
    // Hands the space back, since the heap could otherwise grow no further.
    __wrap__sbrk(-(room - 1));
    CHECK(__wrap__sbrk(0) == end);
}

} // namespace

extern "C" char _pvHeapStart[];

int main() {
    // The exception support's emergency reserve, taken by the start-up
    // through __wrap_malloc, is counted.
    CHECK(__allocated_memory__ >= 2528);
    CHECK(uintptr_t(_pvHeapStart) < HEAP_LIMIT);

    theFirstObjectEndsTheList();
    newObjectsJoinTheListNewestFirst();
    blocksAreCountedByTheirUsableSize();
    staticAndLocalHandlesCount();
    heapGrowthStopsBelowTheStack();
    test_support::finish();
}
