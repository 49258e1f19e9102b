/*
 * Answers memory questions from the linker's RAM top and the allocator's running count.
 */
#include "runtime/runtime.hpp"

#include <cstdint>

#include "runtime/allocation.hpp"
#include "runtime/type_ids.hpp"

extern "C" char _vRamTop[];

namespace up_core::up_lang {

uc_StaticRef<uc_Runtime> uc_Runtime::_instance;

bool uc_Runtime::__instanceof__(unsigned long id) { return id == type_id::Runtime; }

long uc_Runtime::availableProcessors() { return 1; }

// The symbol's address is the figure wanted; nothing is read from it.
long uc_Runtime::totalMemory() { return long(reinterpret_cast<uintptr_t>(_vRamTop) - RAM_BASE); }

long uc_Runtime::freeMemory() { return totalMemory() - __allocated_memory__; }

} // namespace up_core::up_lang
