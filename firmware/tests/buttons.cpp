// The nine buttons: where they are wired, polling with isPressed and
// justPressed, and the pin interrupts of Flash and Reset calling their
// listeners. The test drives button pins itself by making them outputs.
#include <cstdint>

#include "framework/game.hpp"
#include "framework/menu_state.hpp"
#include "framework/program.hpp"
#include "hardware/buttons.hpp"
#include "hardware/registers.hpp"
#include "runtime/runtime.hpp"
#include "runtime/type_ids.hpp"
#include "tests/support/check.hpp"

namespace type_id = up_core::up_lang::type_id;

using namespace up_nivra::up_hardware;
using up_core::up_lang::uc_Object;
using up_core::up_lang::uc_StaticRef;
using up_nivra::up_input::uc_Button;
using up_nivra::up_input::uc_ButtonListener;

namespace {

// Makes a button pin an output at `level`, which the pin then reads.
void drive(uint32_t port, uint32_t pin, bool level) {
    gpioBytePin(port, pin).write(level ? 1 : 0);
    const Register32 directions[] = {LPC_GPIO_PORT_DIR0, LPC_GPIO_PORT_DIR1, LPC_GPIO_PORT_DIR2};
    directions[port].write(directions[port].read() | (1u << pin));
}

void risingEdge(uint32_t port, uint32_t pin) {
    drive(port, pin, false);
    drive(port, pin, true);
}

class CountingListener : public uc_ButtonListener {
public:
    void change(uc_Button* b) override {
        ++calls;
        last = b;
        if (whileCalled != nullptr) whileCalled();
    }

    long calls = 0;
    uc_Button* last = nullptr;
    void (*whileCalled)() = nullptr;
};

// A button whose level is set by the test.
class ScriptedButton : public uc_Button {
public:
    ScriptedButton() : uc_Button(1, 10) {}
    bool isPressed() override { return level; }
    bool level = false;
};

class IdleState : public up_nivra::uc_State {
public:
    void update() override {}
};

struct Wiring {
    const char* name;
    uc_StaticRef<uc_Button>& button;
    long port, pin, intpin;
};

const Wiring wiring[] = {
    {"A", uc_Button::A, 1, 9, 33},         {"B", uc_Button::B, 1, 4, 28},
    {"C", uc_Button::C, 1, 10, 34},        {"Up", uc_Button::Up, 1, 13, 37},
    {"Down", uc_Button::Down, 1, 3, 27},   {"Left", uc_Button::Left, 1, 25, 49},
    {"Right", uc_Button::Right, 1, 7, 31}, {"Flash", uc_Button::Flash, 0, 1, 1},
    {"Reset", uc_Button::Reset, 0, 0, 0},
};

void staticsAreWiredAndHeld() {
    for (const Wiring& w : wiring) {
        uc_Button* b = w.button;
        test_support::check(b != nullptr, w.name);
        if (b == nullptr) continue;
        const bool ok = b->port == w.port && b->pin == w.pin && b->intpin() == w.intpin && b->handles == 1 &&
                        !b->lastPressed && b->__sizeof__() == 16 && b->__instanceof__(type_id::Button) &&
                        !b->__instanceof__(type_id::Object);
        test_support::check(ok, w.name);
    }
    // The static initialiser made them after the runtime and before the
    // screen, in the order A, B, C, Flash, Reset, Up, Down, Left, Right; the
    // all-objects list runs newest first.
    uc_Object* listed = up_nivra::programScreen->next();
    for (uc_Button* b : {uc_Button::Right.get(), uc_Button::Left.get(), uc_Button::Down.get(),
                         uc_Button::Up.get(), uc_Button::Reset.get(), uc_Button::Flash.get(),
                         uc_Button::C.get(), uc_Button::B.get(), uc_Button::A.get()}) {
        CHECK(listed == b);
        listed = listed != nullptr ? listed->next() : nullptr;
    }
    CHECK(listed == up_core::up_lang::uc_Runtime::_instance);

    // Other ports than 0 and 1.
    CHECK_EQUAL((new uc_Button(2, 5))->intpin(), 61);
    CHECK_EQUAL((new uc_Button(3, 7))->intpin(), 7);
}

void classInitialiserGivesFlashItsListener() {
    CHECK(uc_Button::Flash->listener == nullptr);
    uc_Button::__class_initializer__();
    uc_ButtonListener* l = uc_Button::Flash->listener;
    CHECK(l != nullptr && l->__instanceof__(type_id::ButtonListener) && l->__sizeof__() == 8);
    for (const Wiring& w : wiring)
        if (w.button.get() != uc_Button::Flash) test_support::check(w.button->listener == nullptr, w.name);
}

// isPressed reads the pin; justPressed reports a press once, until it has
// seen the button released.
void justPressedReportsEachPressOnce() {
    uc_Button* a = uc_Button::A;
    struct Step {
        bool level;
        bool reported;
    };
    const Step steps[] = {{true, true},   {true, false}, {true, false},  {false, false},
                          {false, false}, {true, true},  {false, false}, {true, true}};
    long index = 0;
    for (const Step& s : steps) {
        drive(1, 9, s.level);
        const bool pressed = a->isPressed();
        const bool reported = a->justPressed();
        if (pressed != s.level || reported != s.reported) {
            test_support::print("  step ");
            test_support::printNumber(index);
            test_support::print("\n");
            test_support::check(false, "justPressed step");
        }
        ++index;
    }

    // A press that only isPressed saw is still reported by the next justPressed.
    drive(1, 9, false);
    a->justPressed();
    drive(1, 9, true);
    CHECK(a->isPressed() && a->isPressed() && a->isPressed());
    CHECK(a->justPressed());
    CHECK(!a->justPressed());
    drive(1, 9, false);
    CHECK(!a->isPressed());

    // justPressed asks the button's own isPressed.
    ScriptedButton* scripted = new ScriptedButton();
    scripted->level = true;
    CHECK(scripted->justPressed());
    scripted->level = false;
    CHECK(!scripted->justPressed());
}

void anotherEdgeWhileCalled() { risingEdge(0, 0); }

void pinInterruptsCallTheirListeners() {
    // Channel 5 enabled beforehand stays enabled.
    LPC_PINT_IENR.write(1u << 5);
    up_nivra::uc_Game* game = new up_nivra::uc_Game(nullptr, new IdleState());
    CHECK_EQUAL(LPC_PINT_IENR.read(), 0x23);
    LPC_PINT_IENR.write(3);
    CHECK_EQUAL(LPC_PINTSEL0.read(), 1);
    CHECK_EQUAL(LPC_PINTSEL1.read(), 0);
    CHECK_EQUAL(LPC_IOCON_PIO0_0.read(), 0x81);
    CHECK(uc_Button::Reset->listener != nullptr && uc_Button::Reset->listener != uc_Button::Flash->listener);
    CHECK(game->menu != nullptr && game->menu->resumeState == nullptr);

    CountingListener* flash = new CountingListener();
    CountingListener* reset = new CountingListener();
    CountingListener* a = new CountingListener();
    uc_Button::Flash->attach(flash);
    uc_Button::Reset->attach(reset);
    uc_Button::A->attach(a);

    risingEdge(0, 0);
    CHECK_EQUAL(reset->calls, 1);
    CHECK(reset->last == uc_Button::Reset);
    CHECK_EQUAL(LPC_PINT_IST.read(), 0);

    risingEdge(0, 1);
    CHECK_EQUAL(flash->calls, 1);
    CHECK(flash->last == uc_Button::Flash);
    CHECK_EQUAL(LPC_PINT_IST.read(), 0);

    // Falling edges raise nothing.
    drive(0, 0, false);
    drive(0, 1, false);
    CHECK_EQUAL(reset->calls, 1);
    CHECK_EQUAL(flash->calls, 1);

    // An edge during the listener merges into the one being served.
    reset->whileCalled = anotherEdgeWhileCalled;
    risingEdge(0, 0);
    CHECK_EQUAL(reset->calls, 2);
    CHECK_EQUAL(LPC_PINT_IST.read(), 0);
    reset->whileCalled = nullptr;

    // No listener: the edge is still acknowledged.
    uc_Button::Reset->detach();
    CHECK(uc_Button::Reset->listener == nullptr);
    risingEdge(0, 0);
    CHECK_EQUAL(reset->calls, 2);
    CHECK_EQUAL(LPC_PINT_IST.read(), 0);

    // A listener on a button without a pin interrupt is never called.
    for (int i = 0; i < 3; ++i) risingEdge(1, 9);
    CHECK_EQUAL(a->calls, 0);
}

} // namespace

int main() {
    staticsAreWiredAndHeld();
    classInitialiserGivesFlashItsListener();
    justPressedReportsEachPressOnce();
    pinInterruptsCallTheirListeners();
    test_support::finish();
}
