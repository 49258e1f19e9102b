#include "display/sprite_row.hpp"

#include "display/image_pixels.hpp"
#include "display/ram_code.hpp"

RAM_CODE_SECTION("sprite_row");

namespace up_nivra::up_mode {

#if defined(__arm__)
// The pixels up to the source's first word boundary one at a time, then eight
// a pass from two words loaded at once (from flash, a load with its wait states
// for four pixels instead of one), the rest one at a time. A pixel of a word is
// shifted alone into a scratch register, and the shift sets Z for index 0.
// clang-format off
#define SPRITE_BYTE(before, after)                 \
    "ldrb %[scratch], [%[source]]\n\t"             \
    "adds %[source], %[source], #1\n\t"            \
    before                                         \
    "cmp %[scratch], #0\n\t"                       \
    "beq 8f\n\t"                                   \
    "strb %[scratch], [%[out]]\n"                  \
    "8:\n\t"                                       \
    after                                          \
    "subs %[count], %[count], #1\n\t"
#define SPRITE_STORE(at)                    \
    "beq 8f\n\t"                            \
    "strb %[scratch], [%[out], #(" at ")]\n" \
    "8:\n\t"
#define SPRITE_WORD(word, place0, place1, place2, place3)  \
    "lsls %[scratch], %[" word "], #24\n\t"               \
    "beq 8f\n\t"                                          \
    "strb %[" word "], [%[out], #(" place0 ")]\n"         \
    "8:\n\t"                                              \
    "lsls %[scratch], %[" word "], #16\n\t"               \
    "lsrs %[scratch], %[scratch], #24\n\t"                \
    SPRITE_STORE(place1)                                  \
    "lsls %[scratch], %[" word "], #8\n\t"                \
    "lsrs %[scratch], %[scratch], #24\n\t"                \
    SPRITE_STORE(place2)                                  \
    "lsrs %[scratch], %[" word "], #24\n\t"               \
    SPRITE_STORE(place3)
#define SPRITE_PASS(before, after, before8, after8, place)                           \
    "1:\n\t"                                                                          \
    "lsls %[scratch], %[source], #30\n\t"                                             \
    "beq 2f\n\t"                                                                      \
    SPRITE_BYTE(before, after)                                                   \
    "bne 1b\n\t"                                                                      \
    "b 9f\n"                                                                          \
    "2:\n\t"                                                                          \
    "subs %[count], %[count], #8\n\t"                                                 \
    "blt 4f\n"                                                                        \
    "3:\n\t"                                                                          \
    "ldm %[source]!, {%[low], %[high]}\n\t"                                           \
    before8                                                                           \
    SPRITE_WORD("low", place(0), place(1), place(2), place(3))                        \
    SPRITE_WORD("high", place(4), place(5), place(6), place(7))                       \
    after8                                                                            \
    "subs %[count], %[count], #8\n\t"                                                 \
    "bge 3b\n"                                                                        \
    "4:\n\t"                                                                          \
    "adds %[count], %[count], #8\n\t"                                                 \
    "beq 9f\n"                                                                        \
    "5:\n\t"                                                                          \
    SPRITE_BYTE(before, after)                                                   \
    "bne 5b\n"                                                                        \
    "9:\n\t"
// clang-format on

// The pass in registers the compiler picks among r0 ... r7.
#define SPRITE_COPY(...)                                                                                     \
    uint32_t low, high, scratch;                                                                             \
    asm volatile(".syntax unified\n\t" SPRITE_PASS(__VA_ARGS__) ".syntax divided"                            \
                 : [source] "+l"(source), [out] "+l"(out), [count] "+l"(count), [low] "=&l"(low),            \
                   [high] "=&l"(high), [scratch] "=&l"(scratch)                                              \
                 :                                                                                           \
                 : "cc", "memory")

// Left to right, the target steps up after each pixel or pass; mirrored, it
// starts at the run's end and steps down before each.
#define FORWARD(i) #i
#define MIRRORED(i) "7 - " #i

RAM_CODE("sprite_row") void copyNonZero(const uint8_t* source, uint8_t* out, long count) {
    SPRITE_COPY("", "adds %[out], %[out], #1\n\t", "", "adds %[out], %[out], #8\n\t", FORWARD);
}

RAM_CODE("sprite_row") void copyNonZeroMirrored(const uint8_t* source, uint8_t* out, long count) {
    out += count;
    SPRITE_COPY("subs %[out], %[out], #1\n\t", "", "subs %[out], %[out], #8\n\t", "", MIRRORED);
}
#else
// Four pixels a pass, at immediate offsets from the two pointers.
void copyNonZero(const uint8_t* source, uint8_t* out, long count) {
    for (; count >= 4; count -= 4, source += 4, out += 4) {
        const uint8_t a = source[0], b = source[1], c = source[2], d = source[3];
        if (a) out[0] = a;
        if (b) out[1] = b;
        if (c) out[2] = c;
        if (d) out[3] = d;
    }
    for (; count > 0; --count, ++source, ++out) {
        if (*source) *out = *source;
    }
}

// Mirrored, the source walks up while the target walks down.
void copyNonZeroMirrored(const uint8_t* source, uint8_t* out, long count) {
    uint8_t* target = out + count;
    for (; count >= 4; count -= 4, source += 4) {
        target -= 4;
        const uint8_t a = source[0], b = source[1], c = source[2], d = source[3];
        if (a) target[3] = a;
        if (b) target[2] = b;
        if (c) target[1] = c;
        if (d) target[0] = d;
    }
    for (; count > 0; --count, ++source) {
        --target;
        if (*source) *target = *source;
    }
}
#endif

// Any depth, offset and priority, pixel by pixel.
void drawSpriteRow(const uc_SpriteRow& row, uint8_t* out) {
    for (long i = 0; i < row.count; ++i) {
        const long column = row.first + i;
        const unsigned v =
            up_image::indexAt(row.pixels, row.bits, row.mirrored ? row.width - 1 - column : column);
        if (v == row.key) continue;
        const uint8_t index = static_cast<uint8_t>(v + row.offset);
        if (index == 0 || (row.behind && out[i] != 0)) continue;
        out[i] = index;
    }
}

} // namespace up_nivra::up_mode
