#pragma once
// The timer class of the hardware package. It has no fields of its own (the
// bare 8-byte header) and no references, so it keeps the root class's hooks:
// size 8, colour-only marking. Nothing in the framework creates one.
#include "runtime/object.hpp"

namespace up_nivra::up_hardware {

class uc_TMR : public up_core::up_lang::uc_Object {};

static_assert(sizeof(uc_TMR) == 8, "uc_TMR is the bare header");

} // namespace up_nivra::up_hardware
