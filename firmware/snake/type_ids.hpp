#pragma once
// The type ids of the game's managed classes.
#include "runtime/type_ids.hpp"

namespace snake_type_id {

inline constexpr unsigned long TitleState = 300;
inline constexpr unsigned long PlayState = 301;

static_assert(up_core::up_lang::type_id::areFree({TitleState, PlayState}), "a type id of the game is taken");

} // namespace snake_type_id
