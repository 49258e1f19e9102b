#include "runtime/exception.hpp"

#include <cstdlib>

#include "runtime/ref.hpp"
#include "runtime/type_ids.hpp"

namespace up_core::up_lang {

static_assert(sizeof(void*) != 4 || sizeof(uc_Exception) == 8, "the size the object model gives a uc_Exception");

long uc_Exception::__sizeof__() { return sizeof(uc_Exception); }

bool uc_Exception::__instanceof__(unsigned long id) { return id == type_id::Exception; }

// The thrown value's storage is obtained first (through __wrap_malloc), then
// the exception object, whose handles the handle being built raises to 1.
void throwNewException() { throw __ref__<uc_Exception>(new uc_Exception()); }

} // namespace up_core::up_lang

// The end of the program, as the C library's abort reaches it. There is no
// process to signal, so the abort signal has no effect; _exit then loops on
// itself for ever.
extern "C" int _getpid() { return 1; }

extern "C" int _kill(int, int) { return -1; }

extern "C" [[noreturn]] void _exit(int) {
    for (;;) __asm__ volatile("");
}

// A call of a pure virtual operation ends the main flow the same way.
extern "C" [[noreturn]] void __cxa_pure_virtual() { std::abort(); }
