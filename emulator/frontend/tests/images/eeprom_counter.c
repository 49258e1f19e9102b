// Counts in the EEPROM for ever: page 0 holds sixteen copies of a counter,
// read, incremented and written back as one page about every 13 ms (3 ms of
// them programming the page, which reads erased meanwhile), so that any whole
// state of the EEPROM has sixteen equal words there.
#include <stdint.h>

typedef void (*Iap)(uint32_t command[5], uint32_t result[4]);
#define IAP ((Iap)0x1FFF1FF1)

enum { WRITE_EEPROM = 61, READ_EEPROM = 62, CLOCK_KHZ = 12000, WORDS = 16 };

static uint32_t page[WORDS];

static void transfer(uint32_t code) {
    uint32_t command[5];
    command[0] = code;
    command[1] = 0;
    command[2] = (uint32_t)page;
    command[3] = sizeof page;
    command[4] = CLOCK_KHZ;
    IAP(command, command);
}

void run(void) {
    for (;;) {
        transfer(READ_EEPROM);
        const uint32_t next = page[0] + 1;
        for (int i = 0; i < WORDS; ++i) page[i] = next;
        transfer(WRITE_EEPROM);
        for (volatile uint32_t pause = 0; pause < 15000; ++pause) {}
    }
}
