/*
 * Each request goes to the debugger as an operation number in r0 and an argument in r1, followed
 * by the breakpoint that marks a semihosting call.
 */
#include "tests/support/semihosting.hpp"

#include <cstdint>

namespace test_support {

namespace {

constexpr uint32_t SYS_WRITE0 = 0x04;
constexpr uint32_t SYS_EXIT_EXTENDED = 0x20;
constexpr uint32_t ADP_STOPPED_APPLICATION_EXIT = 0x20026;

uint32_t call(uint32_t operation, const void* argument) {
    register uint32_t r0 __asm__("r0") = operation;
    register const void* r1 __asm__("r1") = argument;
    __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
    return r0;
}

} // namespace

void print(const char* text) { call(SYS_WRITE0, text); }

void printNumber(long value) {
    char text[12];
    char* p = text + sizeof text;
    *--p = '\0';
    // Negating as unsigned also works for the lowest 32-bit long: -2147483648 gives 2147483648,
    // whose ten digits, sign and NUL fill the 12 bytes exactly.
    unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : (unsigned long)value;
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    print(p);
}

void exitWith(int status) {
    const uint32_t block[2] = {ADP_STOPPED_APPLICATION_EXIT, uint32_t(status)};
    call(SYS_EXIT_EXTENDED, block);
    for (;;) __asm__ volatile("");
}

} // namespace test_support
