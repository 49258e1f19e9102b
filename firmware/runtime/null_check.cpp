/*
 * Ends a failed null check through the fault report, which never returns.
 */
#include "runtime/null_check.hpp"

#include "runtime/fault.hpp"

namespace up_core::up_lang {

void reportNullPointer() { stopWithReport("Null pointer exception\n"); }

} // namespace up_core::up_lang
