#pragma once
// The nine push buttons. Each is polled through its GPIO byte pin; Flash and
// Reset also feed pin-interrupt channels 0 and 1, whose handlers call the
// listener attached to the button.
#include "runtime/object.hpp"
#include "runtime/ref.hpp"

namespace up_nivra::up_input {

class uc_Button;

// Told of a rising edge on the pin of the button it is attached to. Runs in
// interrupt context.
class uc_ButtonListener : public up_core::up_lang::uc_Object {
public:
    bool __instanceof__(unsigned long id) override;

    virtual void change(uc_Button* b) = 0;
};

// Flash's listener: asks the chip for a system reset.
class uc___anon__263 : public uc_ButtonListener {
public:
    void change(uc_Button* b) override;
};

class uc_Button : public up_core::up_lang::uc_Object {
public:
    uc_Button(signed char port, signed char pin);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;
    void __mark__(int mode) override;

    // Replaces the attached listener; one word store.
    virtual void attach(uc_ButtonListener* l);
    virtual void detach();
    // The pin's number in the pin-interrupt source selection.
    virtual int intpin();
    // True on the first call that sees the button down after a call that saw
    // it up; every call remembers the level it saw.
    virtual bool justPressed();
    // True while the pin reads high.
    virtual bool isPressed();

    // The class's one-time set-up, run first thing in the program entry:
    // Flash gets the chip-reset listener.
    static void __class_initializer__();

    static up_core::up_lang::uc_StaticRef<uc_Button> A, B, C, Up, Down, Left, Right, Flash, Reset;

    signed char port;
    signed char pin;
    bool lastPressed;
    // Read by the pin-interrupt handlers.
    uc_ButtonListener* volatile listener;
};

static_assert(sizeof(uc_Button) == 16, "header, port, pin, lastPressed and listener");

} // namespace up_nivra::up_input
