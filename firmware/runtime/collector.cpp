// The collector: stop-the-world mark and sweep over the all-objects list. It
// runs when the heap is exhausted, so it allocates nothing: the colours live in
// the object headers and gray objects are found again by walking the list.
// Roots are the objects with handles and the objects that a word of the stack
// or a saved register points into.
#include "runtime/collector.hpp"

#include <cstring>

#include "runtime/object.hpp"
#include "runtime/scan_range.hpp"

namespace up_core::up_lang {

namespace {

uc_Object* newest() { return uc_Object::fromShortRef(uc_Object::__first__); }

// A white object without handles, told by one load: link and handles make up
// the header's second word, link in its low half.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "link is the low half of the header's second word");
bool whiteWithoutHandles(const uc_Object* object) {
    uint32_t linkAndHandles;
    std::memcpy(&linkAndHandles, __builtin_assume_aligned(&object->link, 4), sizeof linkAndHandles);
    return (linkAndHandles & (0xFFFF0000u | uc_Object::COLOUR_BITS)) == 0;
}

// One walk from the newest object: every root and every object an earlier one
// shaded is scanned. A white object without handles is a root when a word of
// the scan range points into it: from its first byte up to and including the
// address just past its __sizeof__. Not inlined, so that the range's bitmap
// is off the stack again before the sweep.
__attribute__((noinline)) void rootPass(const uint32_t* scanStart, const uint32_t* scanEnd, uint32_t arenaLow,
                                        uint32_t arenaHigh) {
    const ScanRange range(scanStart, scanEnd, arenaLow, arenaHigh);
    for (uc_Object* object = newest(); object != nullptr; object = object->next()) {
        if (whiteWithoutHandles(object)) {
            if (!range.pointsInto(uint32_t(reinterpret_cast<uintptr_t>(object)),
                                  uint32_t(object->__sizeof__())))
                continue;
        } else if (object->colour() == uc_Object::BLACK) {
            continue;
        }
        object->__mark__(uc_Object::SCAN);
    }
}

// The RAM base in a register for the walks below, each step of which adds it
// to a short reference; left a constant, it is built anew at every step.
uint32_t ramBase() {
    uint32_t base = RAM_BASE;
    __asm__("" : "+r"(base));
    return base;
}

// Walks of the whole list scanning every gray object, until a walk meets none.
// Objects shaded by a newer one are gray when the walk has passed them. Gray
// objects are few, so a walk's step is eight instructions, one flash line.
void propagationPasses() {
    const uint32_t base = ramBase();
    bool metGray;
    do {
        metGray = false;
        for (uint32_t ref = uc_Object::__first__ & ~uint32_t(uc_Object::COLOUR_BITS); ref != 0;) {
            uc_Object* const object = reinterpret_cast<uc_Object*>(uintptr_t(base + ref));
            const uint32_t link = object->link;
            if (__builtin_expect((link & uc_Object::COLOUR_BITS) == uc_Object::GRAY, 0)) {
                object->__mark__(uc_Object::SCAN);
                metGray = true;
            }
            ref = link & ~uint32_t(uc_Object::COLOUR_BITS);
        }
    } while (metGray);
}

// Black objects turn white again and stay; every other object is unlinked and
// deleted, newest first.
void sweep() {
    uint16_t* place = &uc_Object::__first__;
    uc_Object* object = newest();
    while (object != nullptr) {
        const uint16_t next = uint16_t(object->link & ~uc_Object::COLOUR_BITS);
        if (object->colour() == uc_Object::BLACK) {
            object->setColour(uc_Object::WHITE);
            place = &object->link;
        } else {
            *place = next;
            delete object;
        }
        object = uc_Object::fromShortRef(next);
    }
}

} // namespace

void collect(const uint32_t* scanStart, const uint32_t* scanEnd, uint32_t arenaLow, uint32_t arenaHigh) {
    if (uc_Object::__first__ < 4) return;
    rootPass(scanStart, scanEnd, arenaLow, arenaHigh);
    propagationPasses();
    sweep();
}

} // namespace up_core::up_lang
