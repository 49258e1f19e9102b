#pragma once
// The type ids of the game's managed classes.
namespace snake_type_id {

inline constexpr unsigned long TitleState = 300;
inline constexpr unsigned long PlayState = 301;
inline constexpr unsigned long Beeper = 302;

} // namespace snake_type_id
