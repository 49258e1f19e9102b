#include "tests/support/stop_watch.hpp"

#include <cstdint>

#include "hardware/registers.hpp"
#include "hardware/timekeeping.hpp"
#include "tests/support/check.hpp"

extern "C" [[noreturn]] void _exit(int);
extern "C" void (*const g_pfnVectors[48])();

namespace test_support {

namespace {

constexpr unsigned VECTORS = 48;
constexpr unsigned SYSTICK_VECTOR = 15;

// VTOR needs the table aligned to its size rounded up to a power of two.
alignas(256) void (*ramVectors[VECTORS])();

void (*theVerdict)();
int limit;
int ticks;
int ticksInExit;

bool inExit(uint32_t pc) {
    uint32_t start = reinterpret_cast<uintptr_t>(&_exit) & ~1u;
    return pc >= start && pc < start + 8;
}

} // namespace

extern "C" void watchSysTick(const uint32_t* frame) {
    SysTick_Handler();
    ++ticks;
    ticksInExit = inExit(frame[6]) ? ticksInExit + 1 : 0;
    if (ticksInExit == 3) {
        theVerdict();
        finish();
    }
    if (ticks >= limit) {
        check(false, "the main flow stops in _exit");
        finish();
    }
}

// Passes the exception frame (r0-r3, r12, lr, pc, xpsr of the interrupted
// flow, at the stack pointer on entry) to watchSysTick, which returns from the
// exception through the untouched EXC_RETURN in lr.
extern "C" __attribute__((naked)) void watchingSysTickHandler() {
    __asm__ volatile("mov r0, sp\n"
                     "ldr r1, =watchSysTick\n"
                     "bx r1\n"
                     ".ltorg\n");
}

void exitWhenMainFlowStops(void (*verdict)(), int tickLimit) {
    using namespace up_nivra::up_hardware;
    theVerdict = verdict;
    limit = tickLimit;
    for (unsigned i = 0; i < VECTORS; ++i) ramVectors[i] = g_pfnVectors[i];
    ramVectors[SYSTICK_VECTOR] = watchingSysTickHandler;
    __asm__ volatile("dsb" ::: "memory");
    ARM_SCB_VTOR.write(reinterpret_cast<uintptr_t>(ramVectors));
    __asm__ volatile("dsb\n isb" ::: "memory");
}

} // namespace test_support
