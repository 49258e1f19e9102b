#include "runtime/string.hpp"

#include <cstdint>
#include <cstring>

#include "runtime/allocation.hpp"
#include "runtime/number_text.hpp"
#include "runtime/ref.hpp"
#include "runtime/release.hpp"
#include "runtime/type_ids.hpp"

namespace up_core::up_lang {

namespace {

// Sign, up to ten digits and the NUL.
constexpr std::size_t WholeNumberTextBytes = 12;
// What miniftoa's callers provide.
constexpr std::size_t FixedNumberTextBytes = 15;

char* newTextBuffer(std::size_t bytes) { return static_cast<char*>(allocate(bytes)); }

} // namespace

// Most strings the sweep frees own their text: that path runs straight.
uc_String::~uc_String() {
    if (__builtin_expect(reinterpret_cast<uintptr_t>(data) >= RAM_BASE, 1))
        releaseInPlace(const_cast<char*>(data));
}

void uc_String::operator delete(void* block, std::size_t) { releaseInPlace(block); }

static_assert(sizeof(void*) != 4 || sizeof(uc_String) == 12, "the size the object model gives a uc_String");

long uc_String::__sizeof__() { return sizeof(uc_String); }

bool uc_String::__instanceof__(unsigned long id) { return id == type_id::String || id == type_id::Object; }

// The handles keep both operands through a collection started by either
// allocation; b's is dropped first.
uc_String* operator+(uc_String& a, uc_String& b) {
    __ref__<uc_String> heldA(&a);
    __ref__<uc_String> heldB(&b);
    const std::size_t lengthA = std::strlen(a.data);
    const std::size_t lengthB = std::strlen(b.data);
    char* text = newTextBuffer(lengthA + lengthB + 1);
    std::memcpy(text, a.data, lengthA);
    std::memcpy(text + lengthA, b.data, lengthB);
    text[lengthA + lengthB] = '\0';
    return new uc_String(text);
}

template <>
uc_String* operator+<long>(uc_String& s, long v) {
    __ref__<uc_String> held(&s);
    char* text = newTextBuffer(WholeNumberTextBytes);
    char* digits = text;
    unsigned long magnitude = static_cast<unsigned long>(v);
    if (v < 0) {
        *digits++ = '-';
        magnitude = 0ul - magnitude;
    }
    miniitoa(magnitude, digits, 10);
    uc_String* number = new uc_String(text);
    return s + *number;
}

template <>
uc_String* operator+<SFixed>(uc_String& s, SFixed v) {
    __ref__<uc_String> held(&s);
    char* text = newTextBuffer(FixedNumberTextBytes);
    miniftoa(v, text);
    uc_String* number = new uc_String(text);
    return s + *number;
}

} // namespace up_core::up_lang
