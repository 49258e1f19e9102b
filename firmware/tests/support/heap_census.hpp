#pragma once
// The collector's bookkeeping as a test sees it from the object list: the
// byte count the heap should show (__allocated_memory__), the list's length
// and the objects' colours.
#include <malloc.h>

#include <cstddef>

#include "runtime/object.hpp"

namespace test_support {

// The block the exception support takes from the heap at start-up and
// keeps, counted as allocated.
constexpr std::size_t kExceptionReserveBytes = 2528;

// The allocator's usable size of a heap block.
inline long usable(const void* block) { return long(malloc_usable_size(const_cast<void*>(block))); }

// Counts what the listed objects account for: each object's block, the
// buffer a string owns, and the element block of every array whose class
// has been registered.
class HeapCensus {
public:
    // Bytes held outside the objects, counted as allocated all along (the
    // exception support's reserve).
    explicit HeapCensus(long reserved) : reserved_(reserved) {}

    // Registers the class of `sample`, an array, by its operation table.
    template <class Array>
    void countElementsOf(const Array* sample) {
        if (classes_ == kMaxClasses) return;
        tables_[classes_] = operationTable(sample);
        elementBlock_[classes_] = [](const up_core::up_lang::uc_Object* o) -> const void* {
            return static_cast<const Array*>(o)->data;
        };
        ++classes_;
    }

    long expectedAllocated() const;

    static long listLength();
    static bool allWhite();
    static bool inList(const void* object);

private:
    static constexpr int kMaxClasses = 8;
    static const void* operationTable(const up_core::up_lang::uc_Object* o) {
        return *reinterpret_cast<const void* const*>(o);
    }

    long reserved_;
    int classes_ = 0;
    const void* tables_[kMaxClasses] = {};
    const void* (*elementBlock_[kMaxClasses])(const up_core::up_lang::uc_Object*) = {};
};

} // namespace test_support
