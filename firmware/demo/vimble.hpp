#pragma once

#include "runtime/fixed_point.hpp"
#include "runtime/object.hpp"

// One blob source: its position and velocity in pixels, its position rounded to whole
// pixels, and the renderer's table offset for the row being drawn. Created and moved by
// the demo state, which changes the fields directly.
class uc_Vimble : public up_core::up_lang::uc_Object {
public:
    uc_Vimble();

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    SFixed x;
    SFixed y;
    SFixed vx;
    SFixed vy;
    long px;
    long py;
    long rowOffset;
};

static_assert(sizeof(uc_Vimble) == 36, "a source is the header and seven words");
