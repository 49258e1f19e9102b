#pragma once
// The type ids of the demo's managed classes.
#include "runtime/type_ids.hpp"

namespace vimbles_type_id {

inline constexpr unsigned long Vimble = 237;
inline constexpr unsigned long Main = 238;

static_assert(up_core::up_lang::type_id::areFree({Vimble, Main}), "a type id of the demo is taken");

} // namespace vimbles_type_id
