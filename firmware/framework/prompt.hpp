#pragma once
// The system menu's modal option list: a framed box in the middle of the
// screen, one option highlighted, moved with Up and Down and chosen with A.
#include <cstdint>

#include "runtime/array.hpp"
#include "runtime/object.hpp"
#include "runtime/string.hpp"

namespace up_nivra {

class uc_Prompt : public up_core::up_lang::uc_Object {
public:
    using OptionList = uc_Array<up_core::up_lang::uc_String, true>;

    uc_Prompt(const uint8_t* font, long background, long textColor, long highlight, bool animate);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    // Runs the list on a screen of its own until A is released; returns the
    // index of the option highlighted then. `options` holds at least one
    // string.
    virtual long show();

    const uint8_t* font; // of the option text
    long background;     // fill of the box
    long textColor;      // text and frame, unless animate is set
    long highlight;      // the selection bar
    bool animate;        // text and frame in a slowly drifting colour
    OptionList* options; // top to bottom
};

static_assert(sizeof(uc_Prompt) == 32, "header and six fields");

} // namespace up_nivra
