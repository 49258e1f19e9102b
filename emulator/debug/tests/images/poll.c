// A program that polls a counter the SysTick handler steps, for stepping
// over a wait loop. Built without a C library; the vector table at 0.
#include <stdint.h>

#define REGISTER(address) (*(volatile uint32_t*)(address))

volatile uint32_t ticks;
volatile uint32_t rounds;

void start(void);
void tick(void) { ticks = ticks + 1; }
static void unexpected(void) {
    for (;;) {}
}

__attribute__((section(".vectors"), used)) void (*const vectors[48])(void) = {
    (void (*)(void))0x10008000, start, [2 ... 14] = unexpected, [15] = tick, [16 ... 47] = unexpected};

void start(void) {
    REGISTER(0xE000E014) = 999; // SysTick: a wrap every 1000 cycles
    REGISTER(0xE000E018) = 0;
    REGISTER(0xE000E010) = 7;
    for (;;) {
        const uint32_t seen = ticks;
        while (ticks < seen + 3) {}
        rounds = rounds + 1;
    }
}
