// The collector: stop-the-world mark and sweep over the all-objects list. It
// runs when the heap is exhausted, so it allocates nothing: the colours live in
// the object headers and gray objects are found again by walking the list.
// Roots are the objects with handles and the objects that a word of the stack
// or a saved register points into.
#include <cstdint>

#include "runtime/object.hpp"

// The top of the stack, from the linker script.
extern "C" char _vStackTop[];

namespace up_core::up_lang {

namespace {

uc_Object* newest() { return uc_Object::fromShortRef(uc_Object::__first__); }

// True when a word of [scanStart, _vStackTop) points into the object: from
// its first byte up to and including the address just past its __sizeof__.
bool scanFinds(const uint32_t* scanStart, uc_Object* object) {
    const uint32_t address = reinterpret_cast<uint32_t>(object);
    const auto* const end = reinterpret_cast<const volatile uint32_t*>(_vStackTop);
    for (const volatile uint32_t* word = scanStart; word < end; ++word) {
        const uint32_t value = *word;
        if (value >= address && value <= address + uint32_t(object->__sizeof__())) return true;
    }
    return false;
}

// One walk from the newest object: every root and every object an earlier one
// shaded is scanned.
void rootPass(const uint32_t* scanStart) {
    for (uc_Object* object = newest(); object != nullptr; object = object->next()) {
        switch (object->colour()) {
        case uc_Object::WHITE:
            if (object->handles != 0 || scanFinds(scanStart, object)) object->__mark__(uc_Object::SCAN);
            break;
        case uc_Object::GRAY:
            object->__mark__(uc_Object::SCAN);
            break;
        default:
            break;
        }
    }
}

// Walks of the whole list scanning every gray object, until a walk meets none.
// Objects shaded by a newer one are gray when the walk has passed them.
void propagationPasses() {
    bool metGray;
    do {
        metGray = false;
        for (uc_Object* object = newest(); object != nullptr; object = object->next()) {
            if (object->colour() == uc_Object::GRAY) {
                object->__mark__(uc_Object::SCAN);
                metGray = true;
            }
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

// The collection proper, called by __gc__ with the address of the register
// block. Its frame lies below the block, so nothing the collection itself keeps
// on the stack lies in the scan range [scanStart, _vStackTop).
extern "C" __attribute__((used)) void __collect_above__(const uint32_t* scanStart) {
    if (uc_Object::__first__ < 4) return;
    rootPass(scanStart);
    propagationPasses();
    sweep();
}

// Stores the thirteen general registers r0-r12 into a block at the low end of
// its own frame, right below the return address, so that the scan range starts
// with them and covers the frames of all callers: references a caller holds
// only in a register are seen. r8-r12 pass through r0-r4 once r0-r7 are
// stored; r4 is restored on the way out.
__attribute__((naked)) void uc_Object::__gc__() {
    __asm__ volatile("push {r0-r7, lr}\n\t"
                     "mov r0, r8\n\t"
                     "mov r1, r9\n\t"
                     "mov r2, r10\n\t"
                     "mov r3, r11\n\t"
                     "mov r4, r12\n\t"
                     "push {r0-r4}\n\t"
                     "mov r0, sp\n\t"
                     "bl __collect_above__\n\t"
                     "add sp, #36\n\t"
                     "pop {r4-r7, pc}");
}

} // namespace up_core::up_lang
