/*
 * Each figure is worked out by walking the object list from its first object through next(),
 * independently of the collector's own counters. The walks only read the list, so an empty one
 * gives the reserve, length 0, all white and no member.
 */
#include "tests/support/heap_census.hpp"

#include <cstdint>

#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"

namespace test_support {

using up_core::up_lang::RAM_BASE;
using up_core::up_lang::uc_Object;
using up_core::up_lang::uc_String;

namespace {
uc_Object* first() { return uc_Object::fromShortRef(uc_Object::__first__); }
} // namespace

long HeapCensus::expectedAllocated() const {
    long sum = reserved_;
    for (uc_Object* o = first(); o != nullptr; o = o->next()) {
        sum += usable(o);
        if (o->__instanceof__(up_core::up_lang::type_id::String)) {
            const char* text = static_cast<uc_String*>(o)->data;
            // Text below RAM_BASE lies outside RAM, as a literal in flash does, and adds nothing
            // to the sum.
            if (reinterpret_cast<uintptr_t>(text) >= RAM_BASE) sum += usable(text);
            continue;
        }
        for (int c = 0; c < classes_; ++c) {
            // Equal operation tables mean the same class, which makes the cast inside the
            // registered function valid. An array without an element block adds only its own
            // block.
            if (operationTable(o) != tables_[c]) continue;
            if (const void* block = elementBlock_[c](o)) sum += usable(block);
            break;
        }
    }
    return sum;
}

long HeapCensus::listLength() {
    long n = 0;
    for (uc_Object* o = first(); o != nullptr; o = o->next()) ++n;
    return n;
}

bool HeapCensus::allWhite() {
    for (uc_Object* o = first(); o != nullptr; o = o->next())
        if (o->colour() != uc_Object::WHITE) return false;
    return true;
}

bool HeapCensus::inList(const void* object) {
    for (uc_Object* o = first(); o != nullptr; o = o->next())
        if (o == object) return true;
    return false;
}

} // namespace test_support
