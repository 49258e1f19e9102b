/*
 * Links each new object at the head of the all-objects list and does the colour changes of
 * marking.
 */
#include "runtime/object.hpp"

#include "runtime/allocation.hpp"
#include "runtime/type_ids.hpp"

namespace up_core::up_lang {

uint16_t uc_Object::__first__ = 0;

// The old head's short reference has bits 1..0 clear, so copying it also makes the object white.
uc_Object::uc_Object() noexcept : link(__first__), handles(0) { __first__ = shortRef(this); }

static_assert(sizeof(void*) != 4 || sizeof(uc_Object) == 8, "the size the object model gives a uc_Object");

long uc_Object::__sizeof__() { return sizeof(uc_Object); }

bool uc_Object::__instanceof__(unsigned long id) { return id == type_id::Object; }

void uc_Object::__mark__(int mode) { markSelf(mode); }

void* uc_Object::operator new(std::size_t size) { return allocate(size); }

bool uc_Object::markSelf(int mode) {
    uint16_t c = colour();
    if (mode == SHADE) {
        if (c == WHITE) setColour(GRAY);
        return false;
    }
    // An object already scanned answers false, so references that form a cycle are not followed
    // again.
    if (c == BLACK) return false;
    setColour(BLACK);
    return true;
}

} // namespace up_core::up_lang
