// A program whose SysTick handler calls the functions the main loop is
// interrupted in, for the profiler's call stacks across an exception: the
// handler's call of inner returns to the same address as the interrupted
// one, and so does the jump table of outer's second way. Built without a C
// library; the vector table at 0.
#include <stdint.h>

#define REGISTER(address) (*(volatile uint32_t*)(address))

volatile uint32_t spins;
volatile uint32_t steps;

void start(void);
void tick(void);
static void unexpected(void) {
    for (;;) {}
}

__attribute__((section(".vectors"), used)) void (*const vectors[48])(void) = {
    (void (*)(void))0x10008000, start, [2 ... 14] = unexpected, [15] = tick, [16 ... 47] = unexpected};

void inner(void) {
    for (uint32_t i = 0; i < 60; ++i) spins = spins + 1;
}

// Way 0 calls inner and goes on after the call; way 1 starts there. Five
// ways, so that GCC dispatches through a jump table (MOV PC), which the
// profiler takes for a return: way 1 lands on inner's return address.
void outer(uint32_t way) {
    switch (way) {
    case 0:
        inner();
    case 1:
        steps = steps + 1;
        break;
    case 2:
        steps = steps + 2;
        break;
    case 3:
        steps = steps + 3;
        break;
    case 4:
        steps = steps + 4;
        break;
    }
}

void tick(void) {
    outer(0);
    outer(1);
}

void start(void) {
    REGISTER(0xE000E014) = 9999; // SysTick: a wrap every 10000 cycles
    REGISTER(0xE000E018) = 0;
    REGISTER(0xE000E010) = 7;
    for (;;) outer(0);
}
