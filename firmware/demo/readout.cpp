// The line of text over the bottom rows: the scene on the left, the frame time on the
// right. It also takes the time stamp from which the next frame is measured.

#include "demo/main_state.hpp"
#include "hardware/timekeeping.hpp"
#include "runtime/allocation.hpp"
#include "runtime/number_text.hpp"

using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_String;

void uc_Main::drawReadout(uc_String* name) {
    up_nivra::up_mode::uc_Direct& s = *nullCheck(screen.get());
    const long y = s.height() - 6;
    s.setTextPosition(SFixed(0), SFixed(y));
    s.textColor += 1;
    uc_String* sceneText = *new uc_String("Scene ") + scene;
    sceneText = *sceneText + *new uc_String(": ");
    s.println(*sceneText + *nullCheck(name));

    s.setTextPosition(SFixed(s.width() - 32), SFixed(y));
    const int64_t frameTime = up_core::up_lang::uc_System::millis() - lastTime;
    uc_String* unit = new uc_String(" ms ");
    char* digits = static_cast<char*>(up_core::up_lang::allocate(11));
    miniitoa(static_cast<uint32_t>(frameTime), digits, 10);
    uc_String* number = new uc_String(digits);
    s.println(*number + *unit);
    lastTime = up_core::up_lang::uc_System::millis();
}
