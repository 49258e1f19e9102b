#pragma once
// The null check made before a reference that may be null is used.
namespace up_core::up_lang {

// Writes "Null pointer exception\n" to USART0 and stops the main flow;
// nothing is read or written through the null reference.
[[noreturn]] void reportNullPointer();

template <class T>
inline T* nullCheck(T* reference) {
    if (__builtin_expect(reference == nullptr, 0)) reportNullPointer();
    return reference;
}

} // namespace up_core::up_lang
