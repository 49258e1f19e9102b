#pragma once
// Holders of managed references that count in the referent's `handles`, which
// makes the referent a root of the collector while it is held.
#include "runtime/null_check.hpp"
#include "runtime/object.hpp"

namespace up_core::up_lang {

// Local handle: one word holding a T*. A function that keeps a reference in a
// local across an allocation holds it in one; managed exceptions are thrown
// wrapped in one.
template <class T>
class __ref__ {
public:
    __ref__() : object(nullptr) {}
    __ref__(T* referent) : object(referent) { hold(object); }
    __ref__(const __ref__& other) : object(other.object) { hold(object); }
    ~__ref__() { drop(object); }

    __ref__& operator=(const __ref__& other) { return *this = other.object; }
    __ref__& operator=(T* referent) {
        hold(referent);
        drop(object);
        object = referent;
        return *this;
    }

    T* get() const { return object; }
    operator T*() const { return object; }
    T* operator->() const { return nullCheck(object); }

private:
    static void hold(T* referent) {
        if (referent != nullptr) ++referent->handles;
    }
    static void drop(T* referent) {
        if (referent != nullptr) --referent->handles;
    }

    T* object;
};

// Static reference field: a class static holding a T*. Storing a reference
// counts the new referent and uncounts the previous one. It starts null
// without any code at start-up and has nothing to do at the end, so a static
// of this type adds no initialiser or destructor to the image.
template <class T>
class uc_StaticRef {
public:
    constexpr uc_StaticRef() : object(nullptr) {}
    uc_StaticRef(const uc_StaticRef&) = delete;

    uc_StaticRef& operator=(T* referent) {
        if (referent != nullptr) ++referent->handles;
        T* previous = object;
        object = referent;
        if (previous != nullptr) --previous->handles;
        return *this;
    }
    uc_StaticRef& operator=(const uc_StaticRef&) = delete;

    T* get() const { return object; }
    operator T*() const { return object; }
    T* operator->() const { return nullCheck(object); }

private:
    T* object;
};

} // namespace up_core::up_lang
