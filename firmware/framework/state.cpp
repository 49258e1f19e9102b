/*
 * Gives states empty hooks, so a concrete state overrides just those it needs; update has no
 * default.
 */
#include "framework/state.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra {

bool uc_State::__instanceof__(unsigned long id) { return id == type_id::State; }

void uc_State::preinit() {}

void uc_State::init() {}

void uc_State::shutdown() {}

} // namespace up_nivra
