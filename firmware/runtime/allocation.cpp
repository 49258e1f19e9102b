/*
 * Managed objects, operator new and wrapped malloc calls all obtain memory through one loop, which
 * runs a collection when the heap is full. Heap growth stops at a fixed limit, and that refusal is
 * what makes malloc fail and a collection start. Blocks are counted by their usable size, not the
 * size requested.
 */
#include "runtime/allocation.hpp"

#include <malloc.h>
#include <reent.h>

#include <cstdint>
#include <new>

#include "runtime/fault.hpp"
#include "runtime/object.hpp"
#include "runtime/release.hpp"

extern "C" void* __real_malloc(std::size_t size);

// Ends of the heap, from the linker script: the end of the zero-initialised
// data, and the start of the stack's 2 KiB.
extern "C" char _pvHeapStart[];
extern "C" char _pvHeapLimit[];

namespace up_core::up_lang {

long __allocated_memory__ = 0;

void* allocate(std::size_t size) {
    bool collectionFreedNothing = false;
    for (;;) {
        void* block = __real_malloc(size);
        // A failed malloc yields null, which lies below RAM_BASE.
        if (reinterpret_cast<uintptr_t>(block) >= RAM_BASE) {
            __allocated_memory__ += long(_malloc_usable_size_r(_REENT, block));
            return block;
        }
        // Reached when malloc fails again after a collection that freed nothing; a collection that
        // freed something earns another round.
        if (collectionFreedNothing) stopWithReport("Out of memory\n");
        long before = __allocated_memory__;
        uc_Object::__gc__();
        collectionFreedNothing = __allocated_memory__ >= before;
    }
}

void release(void* block) { releaseInPlace(block); }

} // namespace up_core::up_lang

extern "C" void* __wrap_malloc(std::size_t size) { return up_core::up_lang::allocate(size); }

extern "C" void* __wrap__sbrk(std::ptrdiff_t increment) {
    static char* heap_end = nullptr;
    if (heap_end == nullptr) heap_end = _pvHeapStart;
    uintptr_t end = reinterpret_cast<uintptr_t>(heap_end) + uintptr_t(increment);
    // Ending exactly at the limit is refused too, and heap_end stays put, so a smaller request can
    // still succeed.
    if (end >= reinterpret_cast<uintptr_t>(_pvHeapLimit)) return reinterpret_cast<void*>(-1);
    char* previous = heap_end;
    heap_end = reinterpret_cast<char*>(end);
    return previous;
}

void* operator new(std::size_t size) { return up_core::up_lang::allocate(size); }

void operator delete(void* block) noexcept { up_core::up_lang::release(block); }

void operator delete(void* block, std::size_t) noexcept { up_core::up_lang::release(block); }
