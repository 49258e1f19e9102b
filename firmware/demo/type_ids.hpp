#pragma once
// The type ids of the demo's managed classes.
namespace vimbles_type_id {

inline constexpr unsigned long Vimble = 237;
inline constexpr unsigned long Main = 238;

} // namespace vimbles_type_id
