/*
 * Reads buttons by polling their GPIO pins and lets each hold one listener, with the Flash
 * button's listener resetting the chip.
 */
#include "hardware/buttons.hpp"

#include "hardware/registers.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra::up_input {

using namespace up_hardware;
using up_core::up_lang::nullCheck;
using up_core::up_lang::uc_StaticRef;

uc_StaticRef<uc_Button> uc_Button::A;
uc_StaticRef<uc_Button> uc_Button::B;
uc_StaticRef<uc_Button> uc_Button::C;
uc_StaticRef<uc_Button> uc_Button::Up;
uc_StaticRef<uc_Button> uc_Button::Down;
uc_StaticRef<uc_Button> uc_Button::Left;
uc_StaticRef<uc_Button> uc_Button::Right;
uc_StaticRef<uc_Button> uc_Button::Flash;
uc_StaticRef<uc_Button> uc_Button::Reset;

bool uc_ButtonListener::__instanceof__(unsigned long id) { return id == type_id::ButtonListener; }

void uc___anon__263::change(uc_Button*) { ARM_SCB_AIRCR.write(AIRCR_SYSTEM_RESET); }

uc_Button::uc_Button(signed char port, signed char pin)
    : port(port), pin(pin), lastPressed(false), listener(nullptr) {}

long uc_Button::__sizeof__() { return 16; }

bool uc_Button::__instanceof__(unsigned long id) { return id == type_id::Button; }

void uc_Button::__mark__(int mode) {
    if (!markSelf(mode)) return;
    shade(listener);
}

// Replaces the former listener: attaching another to Flash after the class initialiser has run
// takes away its chip reset.
void uc_Button::attach(uc_ButtonListener* l) { listener = l; }

void uc_Button::detach() { listener = nullptr; }

// Port 0 is sources 0-23, port 1 sources 24-55, port 2 sources 56-79.
int uc_Button::intpin() {
    switch (port) {
    case 1:
        // Port 1 pin 3 is source 3 + 24 = 27; port 2 pin 3 is 3 + 56 = 59.
        return pin + 24;
    case 2:
        return pin + 56;
    default:
        return pin;
    }
}

bool uc_Button::justPressed() {
    // The pin is read once, so the result and the remembered level agree even if the button
    // changes meanwhile.
    const bool pressed = isPressed();
    const bool result = pressed && !lastPressed;
    // A press counts as new relative to the previous call, not to a frame: of two calls during one
    // press, the second gets false, and a press that starts and ends between calls goes unnoticed.
    lastPressed = pressed;
    return result;
}

bool uc_Button::isPressed() { return gpioBytePin(uint32_t(port), uint32_t(pin)).read() != 0; }

// Flash must already refer to a button when this runs.
void uc_Button::__class_initializer__() { nullCheck(Flash.get())->attach(new uc___anon__263()); }

} // namespace up_nivra::up_input
