#pragma once
// The type ids of the framework's managed classes and of their bases: what
// each class's __instanceof__ answers true for. A program numbers its own
// classes in a table of its own, clear of these, and has the build check it:
//
//   static_assert(up_core::up_lang::type_id::areFree({TitleState, PlayState}),
//                 "a type id of the game is taken");
#include <cstddef>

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
inline constexpr unsigned long Tiles = 285;

// Every id above.
inline constexpr unsigned long framework[] = {
    String, State,  Direct,  MenuState, Game,           StateMachine, ScreenMode, Button,
    Object, Prompt, Runtime, Exception, ButtonListener, Random,       Voice,      Tiles};

// True when no two of `ids` are equal.
template <size_t N>
constexpr bool distinct(const unsigned long (&ids)[N]) {
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            if (ids[i] == ids[j]) return false;
    return true;
}

// True when `ids` are distinct and none is one of the framework's.
template <size_t N>
constexpr bool areFree(const unsigned long (&ids)[N]) {
    for (unsigned long id : ids)
        for (unsigned long taken : framework)
            if (id == taken) return false;
    return distinct(ids);
}

static_assert(distinct(framework), "two of the framework's classes share a type id");

} // namespace up_core::up_lang::type_id
