#pragma once
// The type ids of the game's managed classes.
namespace comet_type_id {

inline constexpr unsigned long PlayState = 320;

} // namespace comet_type_id
