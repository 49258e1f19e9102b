// The standard exit, which the link points here: the same hand-over to the
// loader as the system menu's "Change Game". The exit code is ignored.
#include "hardware/loader_exit.hpp"

extern "C" [[noreturn]] void __wrap_exit(int) { up_nivra::up_hardware::exitToLoader(); }
