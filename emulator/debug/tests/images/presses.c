// A program that counts the presses of the Flash button (PIO0_1, low while
// pressed) by polling its pin, for going back and forward over presses.
// Built without a C library; the vector table at 0.
#include <stdint.h>

#define FLASH_PIN (*(volatile uint8_t*)0xA0000001) // GPIO byte pin B0_1

volatile uint32_t polls;     // rounds of the loop
volatile uint32_t presses;   // the pin seen going low
volatile uint32_t heldPolls; // rounds that saw it low

void start(void);
static void unexpected(void) {
    for (;;) {}
}

__attribute__((section(".vectors"), used)) void (*const vectors[48])(void) = {
    (void (*)(void))0x10008000, start, [2 ... 47] = unexpected};

void pressed(void) { presses = presses + 1; }

void start(void) {
    uint32_t was = 0;
    for (;;) {
        const uint32_t down = FLASH_PIN == 0;
        if (down && !was) pressed();
        if (down) heldPolls = heldPolls + 1;
        was = down;
        polls = polls + 1;
    }
}
