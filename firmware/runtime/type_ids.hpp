#pragma once
// The type ids of the framework's managed classes and of their bases: what
// each class's __instanceof__ answers true for. A program numbers its own
// classes in a table of its own, clear of these.
namespace up_core::up_lang::type_id {

inline constexpr unsigned long String = 250;
inline constexpr unsigned long State = 252;
inline constexpr unsigned long Direct = 253;
inline constexpr unsigned long MenuState = 255;
inline constexpr unsigned long Game = 256;
inline constexpr unsigned long StateMachine = 258;
inline constexpr unsigned long ScreenMode = 259;
inline constexpr unsigned long Button = 261;
inline constexpr unsigned long Object = 268;
inline constexpr unsigned long Prompt = 269;
inline constexpr unsigned long Runtime = 270;
inline constexpr unsigned long Exception = 272;
inline constexpr unsigned long ButtonListener = 275;
inline constexpr unsigned long Random = 276;
inline constexpr unsigned long Voice = 277;

} // namespace up_core::up_lang::type_id
