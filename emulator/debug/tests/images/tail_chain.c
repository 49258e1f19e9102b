// Two exceptions pending at once, PendSV and SysTick: with interrupts enabled
// again PendSV's handler runs, and SysTick's follows it by a tail chain,
// without returning to the thread in between. Built without a C library;
// the vector table at 0.
#include <stdint.h>

#define REGISTER(address) (*(volatile uint32_t*)(address))
#define ICSR REGISTER(0xE000ED04)
#define PENDSVSET (1u << 28)
#define PENDSTSET (1u << 26)

volatile uint32_t pended;
volatile uint32_t ticked;
volatile uint32_t rounds;

void start(void);
void pendsv(void) { pended = pended + 1; }
void tick(void) { ticked = ticked + 1; }
static void unexpected(void) {
    for (;;) {}
}

__attribute__((section(".vectors"), used)) void (*const vectors[48])(void) = {
    (void (*)(void))0x10008000, start, [2 ... 13] = unexpected, [14] = pendsv, [15] = tick,
    [16 ... 47] = unexpected};

void start(void) {
    __asm volatile("cpsid i");
    ICSR = PENDSVSET | PENDSTSET;
    __asm volatile("cpsie i");
    for (;;) rounds = rounds + 1;
}
