#pragma once
// Managed exceptions. Nothing in the program catches one: a throw ends the
// main flow through std::terminate, abort and an endless _exit, while the
// interrupts go on.
#include "runtime/object.hpp"

namespace up_core::up_lang {

class uc_Exception : public uc_Object {
public:
    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
};

// Throws a new uc_Exception wrapped in a __ref__<uc_Exception>, which keeps it
// a root of the collector while it is in flight.
[[noreturn]] void throwNewException();

} // namespace up_core::up_lang
