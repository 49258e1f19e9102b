// The plain sprites of a band over a row: on the target one routine in RAM
// that checks and copies every entry, elsewhere the same in C.
#include "display/tile_sprites.hpp"

#include <cstddef>

#include "display/ram_code.hpp"

RAM_CODE_SECTION("tile_sprites");

namespace up_nivra::up_mode {

using Entry = uc_SpriteList::Entry;

#if defined(__arm__)
// The entry's fields as the routine reads them: the stride and the kind in one
// halfword.
#define ENTRY_LEFT 4
#define ENTRY_TOP 6
#define ENTRY_HEIGHT 8
#define ENTRY_COUNT 9
#define ENTRY_STRIDE_KIND 10
static_assert(offsetof(Entry, source) == 0 && offsetof(Entry, left) == ENTRY_LEFT &&
              offsetof(Entry, top) == ENTRY_TOP && offsetof(Entry, height) == ENTRY_HEIGHT &&
              offsetof(Entry, count) == ENTRY_COUNT && offsetof(Entry, stride) == ENTRY_STRIDE_KIND &&
              offsetof(Entry, slotKind) == ENTRY_STRIDE_KIND + 1 && sizeof(Entry) == 12);
static_assert(uc_SpriteList::mirroredCopy == 1); // bit 6 of slotKind, bit 14 of the halfword
#define STRING(x) #x
#define AT(field) "#" STRING(field)

// One word of four pixels, each but index 0 stored at its offset from dst: the
// low and the high byte shifted into the scratch register, where the shift
// sets Z for index 0 (the low byte is stored straight from the word); then the
// word's halfwords byte-swapped bring the two middle pixels to those places.
// clang-format off
#define PIXEL_WORD(word, place0, place1, place2, place3) \
    "lsls t, " word ", #24\n\t"                          \
    "beq 8f\n\t"                                         \
    "strb " word ", [dst, #(" place0 ")]\n"              \
    "8:\n\t"                                             \
    "lsrs t, " word ", #24\n\t"                          \
    "beq 8f\n\t"                                         \
    "strb t, [dst, #(" place3 ")]\n"                     \
    "8:\n\t"                                             \
    "rev16 " word ", " word "\n\t"                       \
    "lsls t, " word ", #24\n\t"                          \
    "beq 8f\n\t"                                         \
    "strb " word ", [dst, #(" place1 ")]\n"              \
    "8:\n\t"                                             \
    "lsrs t, " word ", #24\n\t"                          \
    "beq 8f\n\t"                                         \
    "strb t, [dst, #(" place2 ")]\n"                     \
    "8:\n\t"
// A pixel alone: before and after step dst for the direction.
#define PIXEL_BYTE(before, after) \
    "ldrb t, [src]\n\t"           \
    "adds src, #1\n\t"            \
    before                        \
    "cmp t, #0\n\t"               \
    "beq 8f\n\t"                  \
    "strb t, [dst]\n"             \
    "8:\n\t"                      \
    after                         \
    "subs count, #1\n\t"
// The pixels eight a pass from two words loaded at once (from flash, a load
// with its wait states for four pixels instead of one), the rest one at a
// time; a source off a word boundary first takes its head (PIXEL_HEAD, out of
// the way of the common case) up to one. The labels are n followed by a digit.
#define PIXEL_RUN(n, done, before, after, before8, after8, place)  \
    "lsls t, src, #30\n\t"                                          \
    "bne " n "6f\n"                                                 \
    n "2:\n\t"                                                      \
    "subs count, #8\n\t"                                            \
    "blt " n "4f\n"                                                 \
    n "3:\n\t"                                                      \
    "ldm src!, {low, high}\n\t"                                     \
    before8                                                         \
    PIXEL_WORD("low", place(0), place(1), place(2), place(3))       \
    PIXEL_WORD("high", place(4), place(5), place(6), place(7))      \
    after8                                                          \
    "subs count, #8\n\t"                                            \
    "bge " n "3b\n"                                                 \
    n "4:\n\t"                                                      \
    "adds count, #8\n\t"                                            \
    "beq " done "\n"                                                \
    n "5:\n\t"                                                      \
    PIXEL_BYTE(before, after)                                       \
    "bne " n "5b\n\t"
#define PIXEL_HEAD(n, done, before, after) \
    n "6:\n\t"                             \
    PIXEL_BYTE(before, after)              \
    "beq " done "\n\t"                     \
    "lsls t, src, #30\n\t"                 \
    "bne " n "6b\n\t"                      \
    "b " n "2b\n"
// clang-format on

// Left to right, dst steps up after each pixel or pass; mirrored, it starts at
// the run's end and steps down before each.
#define FORWARD(i) #i
#define MIRRORED(i) "7 - " #i

// The entries' pointer and the end of the members stay in ip and lr, out on
// the stack as the caller passed it; r6 and r7 hold the constants of the
// entry check between the copies.
RAM_CODE("tile_sprites")
[[gnu::naked]] void copyRows(const Entry*, const uint8_t*, const uint8_t*, long, uint8_t*) {
    // clang-format off
    asm volatile(
        ".syntax unified\n\t"
        "member .req r1\n\t"
        "y .req r3\n\t"
        "entry .req r0\n\t"
        "src .req r0\n\t"
        "count .req r2\n\t"
        "t .req r4\n\t"
        "dst .req r5\n\t"
        "low .req r6\n\t"
        "high .req r7\n\t"
        "push {r4, r5, r6, r7, lr}\n\t"
        "mov ip, r0\n\t"
        "mov lr, r2\n\t"
        "movs r6, " AT(ENTRY_TOP) "\n\t"
        "movs r7, #12\n"
        // Whether row y is one of the entry's.
        "10:\n\t"
        "ldrb entry, [member]\n\t"
        "adds member, #1\n\t"
        "muls entry, r7\n\t"
        "add entry, ip\n\t"
        "ldrsh t, [entry, r6]\n\t"
        "subs t, y, t\n\t"
        "ldrb r5, [entry, " AT(ENTRY_HEIGHT) "]\n\t"
        "cmp t, r5\n\t"
        "bhs 12f\n\t"
        // Its row's first pixel and its run on the screen.
        "ldrh r7, [entry, " AT(ENTRY_STRIDE_KIND) "]\n\t"
        "sxtb r6, r7\n\t"
        "muls t, r6\n\t"
        "ldrh dst, [entry, " AT(ENTRY_LEFT) "]\n\t"
        "ldr r6, [sp, #20]\n\t"
        "adds dst, r6\n\t"
        "ldrb count, [entry, " AT(ENTRY_COUNT) "]\n\t"
        "ldr src, [entry]\n\t"
        "adds src, t\n\t"
        "lsls r7, r7, #18\n\t"
        "bcs 20f\n\t"
        PIXEL_RUN("3", "11f", "", "adds dst, #1\n\t", "", "adds dst, #8\n\t", FORWARD)
        "11:\n\t"
        "movs r6, " AT(ENTRY_TOP) "\n\t"
        "movs r7, #12\n"
        "12:\n\t"
        "cmp member, lr\n\t"
        "bne 10b\n\t"
        "pop {r4, r5, r6, r7, pc}\n"
        PIXEL_HEAD("3", "11b", "", "adds dst, #1\n\t")
        // Mirrored.
        "20:\n\t"
        "adds dst, count\n\t"
        PIXEL_RUN("4", "11b", "subs dst, #1\n\t", "", "subs dst, #8\n\t", "", MIRRORED)
        "b 11b\n"
        PIXEL_HEAD("4", "11b", "subs dst, #1\n\t", "")
        ".unreq member\n\t"
        ".unreq y\n\t"
        ".unreq entry\n\t"
        ".unreq src\n\t"
        ".unreq count\n\t"
        ".unreq t\n\t"
        ".unreq dst\n\t"
        ".unreq low\n\t"
        ".unreq high\n\t"
        ".syntax divided");
    // clang-format on
}
#else
namespace {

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

} // namespace

void copyRows(const Entry* entries, const uint8_t* first, const uint8_t* end, long y, uint8_t* out) {
    for (const uint8_t* member = first; member != end; ++member) {
        const Entry& e = entries[*member];
        const unsigned long row = static_cast<unsigned long>(y - e.top);
        if (row >= e.height) continue;
        const uint8_t* source = e.source + static_cast<long>(row) * e.stride;
        if (e.kind() == uc_SpriteList::copy) {
            copyNonZero(source, out + e.left, e.count);
        } else {
            copyNonZeroMirrored(source, out + e.left, e.count);
        }
    }
}
#endif

} // namespace up_nivra::up_mode
