#pragma once
// The type ids of the game's managed classes.
namespace snake_type_id {

inline constexpr unsigned long TitleState = 300;
inline constexpr unsigned long PlayState = 301;

} // namespace snake_type_id
