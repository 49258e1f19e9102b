// The field renderer: each row of the screen is computed into `line` from the field
// table and one palette, then streamed to the LCD before the next row is computed. This
// file settles what the scene draws and checks the references; field_rows.cpp draws
// the rows.

#include "demo/field_rows.hpp"
#include "demo/main_state.hpp"

void uc_Main::drawField() {
    using up_core::up_lang::nullCheck;
    const long drawn = drawnCount();
    const bool firstPair = scene < 3;
    uc_Array<short, false>* palette =
        drawn == 3 ? (firstPair ? palette384A : palette384B) : (firstPair ? palette512A : palette512B);
    uc_Array<uc_Vimble, true>* sources = nullCheck(vimbles);
    for (long i = 0; i < vimbleCount; ++i) nullCheck(sources->get(i));
    const uc_FieldFrame frame{
        uc_vimble::bin(), nullCheck(palette)->data, nullCheck(line)->data, sources, vimbleCount, drawn};
    drawFieldRows(frame);
}
