#include "framework/frame_loop.hpp"

#include "framework/menu_state.hpp"
#include "framework/program.hpp"
#include "hardware/registers.hpp"
#include "runtime/null_check.hpp"

namespace up_nivra {

using namespace up_hardware;
using up_core::up_lang::nullCheck;

uc_Frame uc_FrameLoop::frame = {0, 0, 0, false, {}};

namespace {

// CT32B1 counts core cycles from 0 and runs on; its match 0, set to the next
// frame's start, flags IR and asserts the timer's line, whose interrupt
// stays disabled but for the WFI.
void startTimer() {
    LPC_SYSAHBCLKCTRL.write(LPC_SYSAHBCLKCTRL.read() | SYSAHBCLKCTRL_CT32B1);
    LPC_CT32B1_TCR.write(CT32_TCR_RESET);
    LPC_CT32B1_MCR.write(CT32_MCR_MR0_INTERRUPT);
    LPC_CT32B1_TCR.write(CT32_TCR_ENABLE);
}

uint32_t now() { return LPC_CT32B1_TC.read(); }

bool frameDue() { return (LPC_CT32B1_IR.read() & CT32_IR_MR0) != 0; }

// True when the count has reached `cycle` (within half the counter's range).
bool reached(uint32_t cycle) { return int32_t(now() - cycle) >= 0; }

// Sleeps until the frame timer has matched, serving the other interrupts
// meanwhile. The timer's interrupt is enabled only while the core sleeps
// with interrupts held off, so WFI wakes on it and its handler never runs.
void sleepUntilFrame() {
    __asm__ volatile("cpsid i" ::: "memory");
    while (!frameDue()) {
        ARM_NVIC_ISER.write(NVIC_CT32B1);
        __asm__ volatile("wfi" ::: "memory");
        ARM_NVIC_ICER.write(NVIC_CT32B1);
        if (frameDue()) break;
        // Whatever woke the core runs here.
        __asm__ volatile("cpsie i\n\tcpsid i" ::: "memory");
    }
    LPC_CT32B1_IR.write(CT32_IR_MR0);
    ARM_NVIC_ICPR.write(NVIC_CT32B1);
    __asm__ volatile("cpsie i" ::: "memory");
}

} // namespace

void uc_FrameLoop::run(uc_Game* game, long framesPerSecond) {
    const uint32_t cyclesPerFrame = CORE_CLOCK_HZ / uint32_t(framesPerSecond);
    uc_Game& g = *nullCheck(game);
    up_input::uc_Input::latchEdges();
    frame.input.rebase();
    startTimer();
    uint32_t start = now(); // of the previous frame
    // Frames since the loop began, the menu's left out, and their time as
    // handed out so far: the microseconds of a frame need not be whole.
    uint64_t framesSoFar = 0, microsSoFar = 0;
    for (;;) {
        // The next frame's start, past those an update overran. Should the
        // count pass it before the match is set, the frame is missed too.
        uint32_t periods = 1;
        const uint32_t late = now() - start;
        if (late >= cyclesPerFrame) periods = late / cyclesPerFrame + 1;
        for (;;) {
            LPC_CT32B1_MR0.write(start + periods * cyclesPerFrame);
            LPC_CT32B1_IR.write(CT32_IR_MR0);
            if (!reached(start + periods * cyclesPerFrame)) break;
            ++periods;
        }
        start += periods * cyclesPerFrame;
        // Worked out before the sleep, so that every update starts the same
        // number of cycles after its frame's start.
        const unsigned long overruns = frame.overruns + periods - 1;
        framesSoFar += periods;
        const uint64_t micros = framesSoFar * 1000000u / uint64_t(framesPerSecond);
        const unsigned long elapsed = (unsigned long)(micros - microsSoFar);
        microsSoFar = micros;
        sleepUntilFrame();

        frame.overruns = overruns;
        frame.elapsedMicros = elapsed;
        frame.input.read();
        const bool menu = g.getState() == g.menu;
        g.update();
        frame.afterMenu = menu;
        if (menu) {
            // The frames go on from the menu's end; the buttons as they are.
            frame.input.rebase();
            start = now();
            continue;
        }
        ++frame.number;
        // The end of the frame: the screen counts it for the menu's
        // statistics.
        nullCheck(programScreen.get())->flush();
    }
}

void uc_PacedState::update() { updateFrame(uc_FrameLoop::frame); }

} // namespace up_nivra
