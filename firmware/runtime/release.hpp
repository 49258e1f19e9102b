#pragma once
// Release, written out where it is called: for the strings, whose objects and
// text buffers are most of what a sweep frees, so that freeing both is one
// call of the deleting destructor and no call of our own besides.
#include <malloc.h>
#include <reent.h>

#include "runtime/allocation.hpp"

namespace up_core::up_lang {

// What release does. It calls the allocator's reentrant entries itself: its
// plain malloc_usable_size and free only hand them _REENT.
inline void releaseInPlace(void* block) {
    if (block == nullptr) return;
    __allocated_memory__ -= long(_malloc_usable_size_r(_REENT, block));
    _free_r(_REENT, block);
}

} // namespace up_core::up_lang
