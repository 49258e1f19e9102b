// Where a test image's screen lives: the static initialiser stores the Direct
// screen here, as it does in every program.
#include "framework/program.hpp"

up_core::up_lang::uc_StaticRef<up_nivra::up_mode::uc_Direct> up_nivra::programScreen;
