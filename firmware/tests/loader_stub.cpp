// A stand-in for the loader at the top of flash, built apart from the image:
// its vector table and code go to 0x3E000, its header is one small binary the
// emulator places at one of the header places. On entry it checks that it has
// the machine as the hand-over promises, and ends the run through
// semihosting with the number of failed checks. A second, decoy vector table
// with its own header ends the run as failed: a header that must lose to
// another is pointed at it.
#include <cstdint>

#include "hardware/registers.hpp"
#include "tests/support/semihosting.hpp"

using namespace up_nivra::up_hardware;

namespace {

constexpr uint32_t LOADER_STACK = 0x10004000;

struct Vectors {
    uint32_t stack;
    void (*reset)();
};

struct Header {
    uint32_t magic;
    uint32_t unused;
    const Vectors* vectors;
};

// Counts on the stack: the loader has no data of its own in RAM.
struct Checks {
    int failures = 0;

    void operator()(bool ok, const char* what) {
        if (ok) return;
        ++failures;
        test_support::print("FAIL loader: ");
        test_support::print(what);
        test_support::print("\n");
    }
};

uint32_t primask() {
    uint32_t value;
    __asm__ volatile("mrs %0, primask" : "=r"(value));
    return value;
}

} // namespace

extern "C" {

void loaderEntry();
[[noreturn]] void decoyEntry();

__attribute__((section(".loader_vectors"), used, aligned(128)))
const Vectors loaderVectors = {LOADER_STACK, loaderEntry};
__attribute__((section(".loader_vectors"), used, aligned(128)))
const Vectors decoyVectors = {LOADER_STACK, decoyEntry};
__attribute__((section(".loader_header"), used)) const Header loaderHeader = {0xB007AB1E, 0, &loaderVectors};
__attribute__((section(".decoy_header"), used)) const Header decoyHeader = {0xB007AB1E, 0, &decoyVectors};

[[noreturn]] void checkHandOver(uint32_t stackOnEntry) {
    Checks check;
    check(stackOnEntry == LOADER_STACK, "runs on its own stack");
    check(ARM_SCB_VTOR.read() == reinterpret_cast<uintptr_t>(&loaderVectors), "VTOR holds its vector table");
    check(primask() == 1, "interrupts masked");
    check(LPC_CT32B0_MCR.read() == 0 && LPC_CT32B1_MCR.read() == 0, "timer match actions off");
    check(ARM_NVIC_ISER.read() == 0, "every interrupt disabled");
    check(LPC_PINT_IENR.read() == 0 && LPC_PINT_IENF.read() == 0, "pin interrupt edges off");
    check((ARM_SYST_CTRL.read() & 7) == 6, "SysTick stopped, its other settings kept");
    check((LPC_PDRUNCFG.read() & ~0x207Fu) == 0xCD80, "PLLs and USB powered down");
    check(LPC_MAINCLKSEL.read() == 0 && (LPC_MAINCLKUEN.read() & 1) == 0,
          "main clock from the RC oscillator");
    check(LPC_SYSPLLCTRL.read() == 0 && LPC_SYSPLLCLKUEN.read() == 0, "system PLL settings cleared");
    check(LPC_PRESETCTRL.read() == 0, "peripheral resets asserted");
    check((LPC_GPIO_PORT_PIN0.read() & LPC_GPIO_PORT_DIR0.read()) == 0 &&
              (LPC_GPIO_PORT_PIN1.read() & LPC_GPIO_PORT_DIR1.read()) == 0 &&
              (LPC_GPIO_PORT_PIN2.read() & LPC_GPIO_PORT_DIR2.read()) == 0,
          "every GPIO output low");
    test_support::print(check.failures == 0 ? "all checks passed\n" : "checks failed\n");
    test_support::exitWith(check.failures);
}

// The stack pointer as the hand-over left it, before anything is pushed.
__attribute__((naked)) void loaderEntry() {
    __asm__ volatile("mov r0, sp\n"
                     "bl checkHandOver\n");
}

[[noreturn]] void decoyEntry() {
    test_support::print("FAIL the decoy loader took over\n");
    test_support::exitWith(1);
}

} // extern "C"
