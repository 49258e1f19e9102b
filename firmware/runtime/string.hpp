#pragma once
// Immutable NUL-terminated byte text. A string either borrows a literal in
// read-only memory (an address below the RAM base) or owns a heap buffer that
// goes with it when it is collected. There is no length field.
#include "runtime/fixed_point.hpp"
#include "runtime/object.hpp"

namespace up_core::up_lang {

class uc_String : public uc_Object {
public:
    // Over a literal, or over a heap buffer that the string then owns.
    explicit uc_String(const char* text) : data(text) {}
    // Frees an owned buffer; a literal is left alone.
    ~uc_String() override;
    // Release of the object, inline in the deleting destructor; its own
    // allocation is the object's, declared here to pair with it.
    static void* operator new(std::size_t size) { return uc_Object::operator new(size); }
    static void operator delete(void* block, std::size_t);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;

    const char* data;
};

// A new string: the characters of a, then those of b.
uc_String* operator+(uc_String& a, uc_String& b);

// A new string: s, then the decimal text of v. Defined for long and for
// FixedPoints::SFixed<23,8> only.
template <typename T>
uc_String* operator+(uc_String& s, T v) {
    static_assert(sizeof(T) == 0, "a string takes a long or an SFixed number");
    return &s;
}
template <>
uc_String* operator+<long>(uc_String& s, long v);
template <>
uc_String* operator+<SFixed>(uc_String& s, SFixed v);

} // namespace up_core::up_lang
