#include "framework/state.hpp"

namespace up_nivra {

bool uc_State::__instanceof__(unsigned long id) { return id == 252; }

void uc_State::preinit() {}

void uc_State::init() {}

void uc_State::shutdown() {}

} // namespace up_nivra
