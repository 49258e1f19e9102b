/*
 * Runs miniitoa and miniftoa on a marked buffer and checks the text together with the number of
 * bytes written. Each case goes through writeInto, whose two results must agree: the bytes touched
 * are the text plus its NUL.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/number_text.hpp"

namespace {

// Writing into a buffer filled with a marker shows both the text and that
// nothing past its NUL was touched.
constexpr char Marker = '#';
constexpr std::size_t BufferSize = 15;

struct Written {
    std::string text;
    std::size_t bytesTouched;
};

template <typename Write>
Written writeInto(Write write) {
    char buffer[BufferSize];
    std::memset(buffer, Marker, sizeof buffer);
    write(buffer);
    std::size_t touched = sizeof buffer;
    // Scans back from the end, so the count reaches the last byte that differs from the marker,
    // even if untouched bytes lie before it.
    while (touched > 0 && buffer[touched - 1] == Marker) {
        --touched;
    }
    // The bounded length keeps the read inside the buffer if no NUL was written.
    return {std::string(buffer, strnlen(buffer, sizeof buffer)), touched};
}

TEST(NumberText, WholeNumbers) {
    struct Case {
        uint32_t value;
        unsigned char radix;
        const char* text;
    };
    const Case cases[] = {
        {0, 10, "0"},
        {7, 10, "7"},
        {10, 10, "10"},
        {1000000, 10, "1000000"},
        {2147483648u, 10, "2147483648"},
        {4294967295u, 10, "4294967295"},
        {5, 2, "101"},
        {255, 16, "ff"},
    };
    for (const Case& c : cases) {
        const Written written = writeInto([&](char* out) { miniitoa(c.value, out, c.radix); });
        EXPECT_EQ(written.text, c.text) << c.value << " in radix " << int(c.radix);
        EXPECT_EQ(written.bytesTouched, written.text.size() + 1) << c.value;
    }
}

TEST(NumberText, FixedPointNumbers) {
    struct Case {
        int32_t raw;
        const char* text;
    };
    // The text is cut at ten characters, sign and point included, without rounding: raw -1 is
    // -0.00390625 and loses its final 5. A whole number keeps its point, as in "2.".
    const Case cases[] = {
        {0, "0."},
        {512, "2."},
        {1280, "5."},
        {384, "1.5"},
        {-384, "-1.5"},
        {1, "0.00390625"},
        {-1, "-0.0039062"},
        {31489, "123.003906"},
        {2147483647, "8388607.99"},
        {-2147483647 - 1, "-8388608."},
        {-8388607 * 256 - 255, "-8388607.9"},
    };
    for (const Case& c : cases) {
        const Written written = writeInto([&](char* out) { miniftoa(SFixed::fromRaw(c.raw), out); });
        EXPECT_EQ(written.text, c.text) << "raw " << c.raw;
        EXPECT_EQ(written.bytesTouched, written.text.size() + 1) << "raw " << c.raw;
        EXPECT_LE(written.text.size(), 10u) << "raw " << c.raw;
    }
}

} // namespace
