/*
 * Starts a source at rest at the origin and answers the object model's size, type and marking
 * calls.
 */
#include "demo/type_ids.hpp"
#include "demo/vimble.hpp"

uc_Vimble::uc_Vimble() : x(0), y(0), vx(0), vy(0), px(0), py(0), rowOffset(0) {}

// With 4-byte pointers, 8 header bytes plus seven 4-byte fields make 36.
static_assert(sizeof(void*) != 4 || sizeof(uc_Vimble) == 36, "the size the object model gives a uc_Vimble");

long uc_Vimble::__sizeof__() { return sizeof(uc_Vimble); }

bool uc_Vimble::__instanceof__(unsigned long id) { return id == vimbles_type_id::Vimble; }

// A source holds no references: marking only colours it.
void uc_Vimble::__mark__(int mode) { markSelf(mode); }
