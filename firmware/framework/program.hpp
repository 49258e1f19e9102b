#pragma once
// What a program on the framework supplies besides its states. The framework
// calls nothing else of it.
//
// - `int main()`: start-up calls it once the static initialiser has run. It
//   runs the button class's initialiser, creates the program's first state,
//   constructs the one up_nivra::uc_Game around it and updates the Game for
//   ever.
// - `up_nivra::programScreen`: the static reference where the program's
//   screen lives. The static initialiser creates the Direct screen and stores
//   it there, last of all statics. The program defines it in one of its own
//   files and may name it as it likes through a constexpr reference.
#include "display/direct.hpp"
#include "runtime/ref.hpp"

namespace up_nivra {

extern up_core::up_lang::uc_StaticRef<up_mode::uc_Direct> programScreen;

} // namespace up_nivra
