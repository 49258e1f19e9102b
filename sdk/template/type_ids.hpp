#pragma once
// The type ids of the program's managed classes: numbers of its own, which
// the build checks against each other and against the framework's.
#include "runtime/type_ids.hpp"

namespace program_type_id {

inline constexpr unsigned long PlayState = 300;

static_assert(up_core::up_lang::type_id::areFree({PlayState}), "a type id of the program is taken");

} // namespace program_type_id
