// Checks the boot ROM's IAP entry as the chip's manual describes it, with
// nothing but the entry's address, the command codes and the status codes:
// the part ID and serial number; an EEPROM write that crosses pages, read
// back, with its neighbours untouched; the last usable byte; every refused
// case with its status code, leaving the EEPROM as it was. The first run on
// an erased EEPROM writes the bytes; a second run over the same EEPROM file
// finds them. Reports through semihosting and exits with the failed checks.
// Linked with its zero-initialised data in RAM and no initialised data.
#include <stdint.h>

typedef void (*Iap)(uint32_t command[5], uint32_t result[4]);
#define IAP ((Iap)0x1FFF1FF1)

enum { WRITE_EEPROM = 61, READ_EEPROM = 62, READ_PART_ID = 54, READ_UID = 58 };
enum { CMD_SUCCESS = 0, INVALID_COMMAND = 1, SRC_ADDR_NOT_MAPPED = 4, DST_ADDR_NOT_MAPPED = 5 };
enum { CLOCK_KHZ = 12000, USABLE = 4032 };

#define SYST_CSR (*(volatile uint32_t*)0xE000E010)
#define SYST_RVR (*(volatile uint32_t*)0xE000E014)
#define SYST_CVR (*(volatile uint32_t*)0xE000E018)
#define WORK_AREA ((volatile uint32_t*)0x10007FE0)

static int failures;

// What the compiler calls for array initialisers, without a C library.
void* memset(void* to, int value, unsigned count) {
    uint8_t* p = to;
    while (count--) *p++ = (uint8_t)value;
    return to;
}

void* memcpy(void* to, const void* from, unsigned count) {
    uint8_t* p = to;
    const uint8_t* q = from;
    while (count--) *p++ = *q++;
    return to;
}

static void semihost(uint32_t op, const void* arg) {
    register uint32_t r0 __asm__("r0") = op;
    register const void* r1 __asm__("r1") = arg;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
}

static void print(const char* text) { semihost(0x04, text); }

static void printHex(uint32_t value) {
    char text[11] = "0x";
    for (int i = 0; i < 8; ++i) text[2 + i] = "0123456789abcdef"[(value >> (28 - 4 * i)) & 15];
    text[10] = 0;
    print(text);
}

static void check(int ok, const char* what, uint32_t found) {
    if (ok) return;
    ++failures;
    print("FAIL ");
    print(what);
    print(": ");
    printHex(found);
    print("\n");
}

static uint32_t call(uint32_t code, uint32_t a, uint32_t b, uint32_t c, uint32_t result[4]) {
    uint32_t command[5] = {code, a, b, c, CLOCK_KHZ};
    IAP(command, result);
    return result[0];
}

static uint32_t eepromWrite(uint32_t eeprom, const void* ram, uint32_t count) {
    uint32_t result[4];
    return call(WRITE_EEPROM, eeprom, (uint32_t)ram, count, result);
}

static uint32_t eepromRead(uint32_t eeprom, void* ram, uint32_t count) {
    uint32_t result[4];
    return call(READ_EEPROM, eeprom, (uint32_t)ram, count, result);
}

static uint8_t pattern(uint32_t i) { return (uint8_t)(i * 7 + 3); }

// SysTick's cycles for one call; SysTick counts down from 0xFFFFFF.
static uint32_t cyclesOfWrite(uint32_t eeprom, const void* ram, uint32_t count, uint32_t* status) {
    SYST_RVR = 0xFFFFFF;
    SYST_CVR = 0;
    SYST_CSR = 5; // the core clock, no interrupt
    const uint32_t start = SYST_CVR;
    *status = eepromWrite(eeprom, ram, count);
    return start - SYST_CVR;
}

static void checkIdentity(void) {
    uint32_t result[4] = {99, 0, 0, 0};
    check(call(READ_PART_ID, 0, 0, 0, result) == CMD_SUCCESS, "part ID status", result[0]);
    check(result[1] == 0x00007C00, "part ID of an LPC11U68", result[1]);
    uint32_t uid[4] = {99, 0, 0, 0};
    check(call(READ_UID, 0, 0, 0, uid) == CMD_SUCCESS, "UID status", uid[0]);
    check((uid[1] | uid[2] | uid[3]) != 0, "a UID", uid[1]);
    check(call(99, 0, 0, 0, result) == INVALID_COMMAND, "unknown command refused", result[0]);
    check(WORK_AREA[0] == 99, "the ROM's work area holds the command", WORK_AREA[0]);
}

// Every refused call leaves the EEPROM as it was: each aims at bytes whose
// contents are known (the reserved neighbourhood and byte 200). Kept a
// function of its own, where a debugger can stop after the writes.
__attribute__((noinline)) static void checkRefusals(void) {
    static uint8_t ram[64];
    uint8_t before[40], after[40];
    check(eepromRead(USABLE - 40, before, 40) == CMD_SUCCESS, "read below the reserved bytes", 1);
    static const struct {
        uint32_t code, eeprom, ram, count, status;
        const char* what;
    } refused[] = {
        {WRITE_EEPROM, USABLE, (uint32_t)ram, 1, DST_ADDR_NOT_MAPPED, "write into the reserved bytes"},
        {WRITE_EEPROM, USABLE - 8, (uint32_t)ram, 9, DST_ADDR_NOT_MAPPED, "write running into them"},
        {WRITE_EEPROM, 4096, (uint32_t)ram, 1, DST_ADDR_NOT_MAPPED, "write past the end"},
        {WRITE_EEPROM, 0xFFFFFFF0u, (uint32_t)ram, 0x20, DST_ADDR_NOT_MAPPED, "write whose range wraps"},
        {WRITE_EEPROM, 200, 0x50000000, 4, SRC_ADDR_NOT_MAPPED, "write from an unmapped address"},
        {WRITE_EEPROM, 200, 0x00000100, 4, SRC_ADDR_NOT_MAPPED, "write from flash"},
        {WRITE_EEPROM, 200, 0x200007F0, 32, SRC_ADDR_NOT_MAPPED, "write from past RAM1's end"},
        {READ_EEPROM, USABLE, (uint32_t)ram, 1, SRC_ADDR_NOT_MAPPED, "read of the reserved bytes"},
        {READ_EEPROM, USABLE - 4, (uint32_t)ram, 8, SRC_ADDR_NOT_MAPPED, "read running into them"},
        {READ_EEPROM, 200, 0x50000000, 4, DST_ADDR_NOT_MAPPED, "read to an unmapped address"},
        {READ_EEPROM, 200, 0x00000100, 4, DST_ADDR_NOT_MAPPED, "read into flash"},
        {READ_EEPROM, 200, 0x200007F0, 32, DST_ADDR_NOT_MAPPED, "read to past RAM1's end"},
    };
    for (unsigned i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
        uint32_t result[4];
        const uint32_t status = call(refused[i].code, refused[i].eeprom, refused[i].ram, refused[i].count, result);
        check(status == refused[i].status, refused[i].what, status);
    }
    check(eepromRead(USABLE - 40, after, 40) == CMD_SUCCESS, "read below the reserved bytes again", 1);
    for (int i = 0; i < 40; ++i) check(after[i] == before[i], "refusals left the EEPROM alone", i);
    uint8_t byte200 = 0;
    eepromRead(200, &byte200, 1);
    check(byte200 == 0xFF, "byte 200 never written", byte200);
    check(eepromWrite(5, ram, 0) == CMD_SUCCESS, "an empty write", 1);
}

// The first run: an erased EEPROM; a write of bytes 10..109 (two pages)
// takes two pages' programming time; a read is quick.
static void firstRun(void) {
    print("erased EEPROM: writing\n");
    static uint8_t data[100], back[128];
    for (uint32_t i = 0; i < sizeof data; ++i) data[i] = pattern(i);
    uint32_t status;
    const uint32_t cycles = cyclesOfWrite(10, data, sizeof data, &status);
    check(status == CMD_SUCCESS, "write of bytes 10..109", status);
    // 3 ms a page at 12 MHz: 36000 cycles each.
    check(cycles > 2 * 36000 - 100 && cycles < 2 * 36000 + 400, "two pages' programming time", cycles);
    // A byte of its own beside them, in the same page.
    const uint8_t nine = 0x11, last = 0x5A;
    check(eepromWrite(9, &nine, 1) == CMD_SUCCESS, "write of byte 9", 1);
    check(eepromWrite(USABLE - 1, &last, 1) == CMD_SUCCESS, "write of the last usable byte", 1);
    check(eepromRead(0, back, sizeof back) == CMD_SUCCESS, "read of bytes 0..127", 1);
    for (uint32_t i = 0; i < 128; ++i) {
        const uint8_t expected = i == 9 ? nine : i >= 10 && i < 110 ? pattern(i - 10) : 0xFF;
        check(back[i] == expected, "bytes 0..127 after the write", i);
    }
}

// The second run: what the first wrote is there.
static void secondRun(void) {
    print("saved EEPROM: reading\n");
    static uint8_t back[100];
    check(eepromRead(10, back, sizeof back) == CMD_SUCCESS, "read of bytes 10..109", 1);
    for (uint32_t i = 0; i < sizeof back; ++i) check(back[i] == pattern(i), "bytes the first run wrote", i);
    uint8_t last = 0;
    check(eepromRead(USABLE - 1, &last, 1) == CMD_SUCCESS, "read of the last usable byte", 1);
    check(last == 0x5A, "the last usable byte", last);
}

void run(void) {
    failures = 0;
    checkIdentity();
    uint8_t first = 0;
    check(eepromRead(10, &first, 1) == CMD_SUCCESS, "read of byte 10", 1);
    if (first == 0xFF)
        firstRun();
    else
        secondRun();
    checkRefusals();
    const uint32_t exitBlock[2] = {0x20026, (uint32_t)failures};
    semihost(0x20, exitBlock);
}
