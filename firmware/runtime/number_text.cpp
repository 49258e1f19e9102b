/*
 * Integer digits come from repeated division, least significant first, and are then reversed in
 * place. The fixed-point routine uses the integer one for its whole part and gets fraction digits
 * by repeated multiplication by ten.
 */
#include "runtime/number_text.hpp"

#include "hardware/rom_division.hpp"

namespace {

constexpr unsigned MaxFixedTextLength = 10;

char digitCharacter(uint32_t digit) {
    return static_cast<char>(digit < 10 ? '0' + digit : 'a' + (digit - 10));
}

} // namespace

void miniitoa(uint32_t value, char* out, unsigned char radix) {
    unsigned length = 0;
    // The test comes last, so 0 still yields one digit.
    do {
        const auto division = up_nivra::up_hardware::romDivide(value, radix);
        out[length++] = digitCharacter(division.remainder);
        value = division.quotient;
    } while (value != 0);
    out[length] = '\0';
    for (unsigned front = 0, back = length - 1; front < back; ++front, --back) {
        const char swapped = out[front];
        out[front] = out[back];
        out[back] = swapped;
    }
}

void miniftoa(SFixed value, char* out) {
    uint32_t magnitude = static_cast<uint32_t>(value.raw());
    unsigned length = 0;
    if (value.raw() < 0) {
        out[length++] = '-';
        // Unsigned negation also handles the most negative raw value.
        magnitude = 0u - magnitude;
    }
    miniitoa(magnitude >> SFixed::FractionBits, out + length, 10);
    while (out[length] != '\0') {
        ++length;
    }
    out[length++] = '.';
    uint32_t fraction = magnitude & ((1u << SFixed::FractionBits) - 1);
    // Raw 384 is 1.5: its fraction 128 times 10 is 1280, whose upper part gives digit 5 and whose
    // low 8 bits are 0, ending the loop.
    while (fraction != 0 && length < MaxFixedTextLength) {
        const uint32_t product = fraction * 10;
        out[length++] = digitCharacter(product >> SFixed::FractionBits);
        fraction = product & ((1u << SFixed::FractionBits) - 1);
    }
    out[length] = '\0';
}
