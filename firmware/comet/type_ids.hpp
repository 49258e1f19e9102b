#pragma once
// The type ids of the game's managed classes.
#include "runtime/type_ids.hpp"

namespace comet_type_id {

inline constexpr unsigned long PlayState = 320;

static_assert(up_core::up_lang::type_id::areFree({PlayState}), "a type id of the game is taken");

} // namespace comet_type_id
