// The runtime's services on the target: strings and their accounting, number
// text through the ROM's division, arrays, the random generator, the shared
// generator of uc_Math, the table cosine and the memory figures.
#include <malloc.h>

#include <cstdint>
#include <cstring>

#include "runtime/allocation.hpp"
#include "runtime/array.hpp"
#include "runtime/math.hpp"
#include "runtime/number_text.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"
#include "runtime/string.hpp"
#include "runtime/type_ids.hpp"
#include "runtime/xorshift.hpp"
#include "tests/support/check.hpp"

namespace type_id = up_core::up_lang::type_id;

using namespace up_core::up_lang;
using up_core::up_util::uc_Random;
using up_core::up_util::xorshiftStep;

namespace {

// Memory accounting is checked against the size malloc really gave the block, which can exceed the
// size asked for, so expected figures are never worked out from sizeof.
long usable(const void* block) { return long(malloc_usable_size(const_cast<void*>(block))); }

// Compares contents, not addresses, and prints both texts only on a mismatch, so a passing run
// stays quiet.
void checkText(const char* actual, const char* expected, const char* what) {
    if (std::strcmp(actual, expected) == 0) return;
    test_support::check(false, what);
    test_support::print("  got \"");
    test_support::print(actual);
    test_support::print("\", expected \"");
    test_support::print(expected);
    test_support::print("\"\n");
}

// --- Strings and number text ------------------------------------------------

void aLiteralStringBorrowsItsText() {
    static const char literal[] = "Continue";
    // Read just before the allocation: the difference then holds the string object alone, and a
    // copied text would show up as extra bytes.
    const long before = __allocated_memory__;
    uc_String* s = new uc_String(literal);
    CHECK(s->data == literal);
    CHECK_EQUAL(__allocated_memory__ - before, usable(s));
    // The same literal gives a second object over the same characters: strings are not pooled,
    // their text is shared.
    uc_String* again = new uc_String(literal);
    CHECK(again != s);
    CHECK(again->data == literal);
    CHECK_EQUAL(s->__sizeof__(), 12);
    CHECK(s->__instanceof__(type_id::String));
    CHECK(s->__instanceof__(type_id::Object));
    CHECK(!s->__instanceof__(type_id::Random));
}

void concatenationMakesANewStringAndBuffer() {
    uc_String* a = new uc_String("Vimbles ");
    uc_String* b = new uc_String("points");
    // Taken after both operands exist, so that the difference covers just the joined object and
    // its own text buffer.
    const long before = __allocated_memory__;
    uc_String* joined = *a + *b;
    checkText(joined->data, "Vimbles points", "string + string");
    CHECK_EQUAL(__allocated_memory__ - before, usable(joined) + usable(joined->data));
    checkText(a->data, "Vimbles ", "left operand unchanged");
    // The operands had no handles before the concatenation, and it must leave none behind, or the
    // collector would take them for held.
    CHECK_EQUAL(a->handles, 0);
    CHECK_EQUAL(b->handles, 0);

    // Joining two empty texts must still yield a readable buffer holding the terminator, not a
    // null pointer.
    uc_String* empty = *new uc_String("") + *new uc_String("");
    CHECK_EQUAL(empty->data[0], '\0');
}

void numbersAppendTheirDecimalText() {
    struct WholeCase {
        const char* prefix;
        long value;
        const char* text;
    };
    // The lowest long is written as -2147483647 - 1 because 2147483648 does not fit a 32-bit long.
    // Its magnitude has no positive counterpart, which makes it the edge case for the sign
    // handling.
    for (const WholeCase c :
         {WholeCase{"Vimbles ", 7, "Vimbles 7"}, WholeCase{"", 0, "0"},
          WholeCase{"n=", 2147483647, "n=2147483647"}, WholeCase{"n=", -2147483647 - 1, "n=-2147483648"},
          WholeCase{"", -305, "-305"}}) {
        uc_String* s = new uc_String(c.prefix);
        checkText((*s + c.value)->data, c.text, "string + long");
        CHECK_EQUAL(s->handles, 0);
    }
    struct FixedCase {
        const char* prefix;
        int32_t raw;
        const char* text;
    };
    // Raw values count 256ths: 256 is 1 and prints with a bare point, -1 is -0.00390625, and 31489
    // is 123 * 256 + 1, so 123.00390625. The last two are expected with fewer digits than the
    // exact value.
    for (const FixedCase c : {FixedCase{"FPS: ", 256, "FPS: 1."}, FixedCase{"", 0, "0."},
                              FixedCase{"t ", -1, "t -0.0039062"}, FixedCase{"", 31489, "123.003906"}}) {
        checkText((*new uc_String(c.prefix) + SFixed::fromRaw(c.raw))->data, c.text, "string + SFixed");
    }
    // Ten digits and the terminator need 11 bytes. The value is the largest uint32_t, which a
    // signed division would treat as -1.
    char text[12];
    miniitoa(4294967295u, text, 10);
    checkText(text, "4294967295", "miniitoa through the ROM division");
}

// --- Arrays -----------------------------------------------------------------

void arraysAreMadeClearedOrFromTheirValues() {
    // A length of 0 allocates no element buffer: data stays null and only the array object is
    // accounted for.
    long before = __allocated_memory__;
    auto* none = new uc_Array<uc_String, true>(0);
    CHECK_EQUAL(none->length, 0);
    CHECK(none->data == nullptr);
    CHECK_EQUAL(__allocated_memory__ - before, usable(none));

    before = __allocated_memory__;
    auto* one = new uc_Array<short, false>(1);
    CHECK_EQUAL(one->length, 1);
    CHECK_EQUAL((*one)[0], 0);
    CHECK_EQUAL(__allocated_memory__ - before, usable(one) + usable(one->data));
    CHECK_EQUAL(one->__sizeof__(), 8);
    CHECK(one->__instanceof__(type_id::Object));
    CHECK(!one->__instanceof__(type_id::String));

    auto* strings = new uc_Array<uc_String, true>(4);
    bool allNull = true;
    for (long i = 0; i < strings->length; ++i) allNull = allNull && strings->get(i) == nullptr;
    CHECK(allNull);
    uc_String* s = new uc_String("Volume");
    strings->set(2, s);
    CHECK(strings->get(2) == s);
    // An element keeps only the low 16 bits of the address, for example 0x1234 for 0x10001234, and
    // get() has to restore the upper half.
    CHECK_EQUAL(strings->data[2], uint16_t(reinterpret_cast<uintptr_t>(s)));
    strings->set(2, nullptr);
    // A stored 0 must come back as null, not as the address made by adding the upper half to 0.
    CHECK(strings->get(2) == nullptr);
    CHECK_EQUAL(strings->data[2], 0);

    static const long stops[] = {255, 147, 0, -1};
    auto* longs = uc_Array<long, false>::fromTable(stops, 4);
    CHECK_EQUAL(longs->length, 4);
    CHECK(std::memcmp(longs->data, stops, sizeof stops) == 0);

    // initialise() gives an array made with length 0 its new length and buffer, and a null among
    // the values keeps its place.
    auto* options = new uc_Array<uc_String, true>(0);
    uc_String* first = new uc_String("Continue");
    uc_String* second = new uc_String("Change Game");
    options->initialise({first, nullptr, second});
    CHECK_EQUAL(options->length, 3);
    CHECK(options->get(0) == first);
    CHECK(options->get(1) == nullptr);
    CHECK(options->get(2) == second);
}

// --- Random, Math -----------------------------------------------------------

// The masked draw of nextInt(bound), worked out from the state.
long expectedBoundedDraw(uint32_t& state, uint32_t mask, long bound) {
    for (;;) {
        state = xorshiftStep(state);
        // Dropping the lowest bit keeps the draw non-negative. With mask 15 and bound 8, a draw of
        // 11 is rejected and the state steps again, while 5 is returned.
        const long draw = long(state >> 1) & long(mask);
        if (draw < bound) return draw;
    }
}

void theGeneratorFollowsItsSteps() {
    uc_Random* random = new uc_Random();
    CHECK_EQUAL(random->__sizeof__(), 12);
    CHECK(random->__instanceof__(type_id::Random));

    // Writing seed directly bypasses the mixing in setSeed(), so the first step starts from
    // exactly 1.
    random->seed = 1;
    CHECK_EQUAL(random->next(32), long(0x00420231));
    CHECK_EQUAL(random->seed, 0x00420231u);
    CHECK_EQUAL(random->next(32), long(0x80244511u));
    random->setSeed(0);
    CHECK_EQUAL(random->seed, 0x5deece66u);
    // This argument cancels the mixing constant and leaves state 0. Shifts and exclusive ors keep
    // 0 at 0, so every draw is 0, and nextInt(100) must accept it rather than loop.
    random->setSeed(0x5deece66);
    CHECK_EQUAL(random->next(32), 0);
    CHECK_EQUAL(random->nextInt(100), 0);

    random->setSeed(12345);
    bool onlyZero = true;
    for (int i = 0; i < 50; ++i) onlyZero = onlyZero && random->nextInt(1) == 0;
    CHECK(onlyZero);

    // 8 draws with the mask 15: half the draws are rejected.
    uint32_t state = random->seed;
    bool asExpected = true;
    for (int i = 0; i < 200; ++i)
        asExpected = asExpected && random->nextInt(8) == expectedBoundedDraw(state, 15, 8);
    CHECK(asExpected);
    // Matching states show that nextInt() stepped through the same rejected draws as the model and
    // stored the last state.
    CHECK_EQUAL(random->seed, state);

    state = random->seed;
    bool fractionsAsExpected = true;
    bool booleansAsExpected = true;
    for (int i = 0; i < 200; ++i) {
        state = xorshiftStep(state);
        const SFixed fraction = random->nextFloat();
        // The fraction is the top 8 bits of the state, so raw runs from 0 to 255 and the value
        // stays below 1.
        fractionsAsExpected = fractionsAsExpected && fraction.raw() == long(state >> 24) && fraction >= 0 &&
                              fraction <= SFixed::fromRaw(255);
        state = xorshiftStep(state);
        booleansAsExpected = booleansAsExpected && random->nextBoolean() == ((state >> 31) == 1);
    }
    CHECK(fractionsAsExpected);
    CHECK(booleansAsExpected);

    random->seed = 1;
    // Without a bound the lowest bit is shifted out: 0x00420231 becomes 0x00210118, and the result
    // is never negative.
    CHECK_EQUAL(random->nextInt(), long(0x00420231 >> 1));
}

void theSharedGeneratorIsMadeOnFirstUse() {
    CHECK(uc_Math::rng.get() == nullptr);
    const long first = uc_Math::random(-5, 5);
    uc_Random* shared = uc_Math::rng.get();
    CHECK(shared != nullptr);
    // The one handle belongs to uc_Math::rng, which keeps the generator alive across collections.
    CHECK_EQUAL(shared->handles, 1);
    bool inRange = first >= -5 && first <= 4;
    bool sawLow = false;
    bool sawHigh = false;
    // The upper bound is excluded, leaving ten values from -5 to 4. If they are equally likely,
    // 300 draws miss a given one with a chance of about 0.9^300, or 2 in 10^14.
    for (int i = 0; i < 300; ++i) {
        const long value = uc_Math::random(-5, 5);
        inRange = inRange && value >= -5 && value <= 4;
        sawLow = sawLow || value == -5;
        sawHigh = sawHigh || value == 4;
    }
    CHECK(inRange);
    CHECK(sawLow && sawHigh);
    CHECK(uc_Math::rng.get() == shared);
    CHECK(uc_Math::sharedRandom() == shared);
}

void theCosineReadsItsTable() {
    CHECK_EQUAL(uc_Math::cos(SFixed::fromRaw(0)).raw(), 255);
    // Raw 201 is about pi/4 in 256ths, and 0.7071 * 256 gives 181. Raw 804 is about pi. The peaks
    // are 255, not 256, and a negative angle must still find a table entry.
    CHECK_EQUAL(uc_Math::cos(SFixed::fromRaw(201)).raw(), 181);
    CHECK_EQUAL(uc_Math::cos(SFixed::fromRaw(804)).raw(), -255);
    CHECK_EQUAL(uc_Math::cos(SFixed::fromRaw(-1)).raw(), 255);
}

// --- Runtime ----------------------------------------------------------------

// A collection entered with the scratch registers cleared, so that no stale
// copy of a garbage address left in them keeps the garbage.
__attribute__((noinline)) void collect() {
    // The call uses the mangled name of uc_Object::__gc__(), so renaming that method means
    // changing this text too. r12 is cleared through r0 because the short movs form reaches only
    // the low registers, and lr is listed since bl overwrites it.
    __asm__ volatile("movs r0, #0\n\t"
                     "movs r1, #0\n\t"
                     "movs r2, #0\n\t"
                     "movs r3, #0\n\t"
                     "mov r12, r0\n\t"
                     "bl _ZN7up_core7up_lang9uc_Object6__gc__Ev"
                     :
                     :
                     : "r0", "r1", "r2", "r3", "r12", "lr", "cc", "memory");
}

// Kept out of line so that the array's pointer ends with this frame; only the byte count reaches
// the caller.
__attribute__((noinline)) void makeGarbageBlock(long& bytes) {
    auto* garbage = new uc_Array<long, false>(50);
    bytes = usable(garbage) + usable(garbage->data);
}

void theRuntimeReportsTheMemoryFigures() {
    uc_Runtime* runtime = uc_Runtime::_instance.get();
    CHECK(runtime != nullptr);
    if (runtime == nullptr) return;
    CHECK_EQUAL(runtime->handles, 1);
    CHECK(runtime->__instanceof__(type_id::Runtime));
    CHECK_EQUAL(runtime->__sizeof__(), 8);
    CHECK_EQUAL(runtime->availableProcessors(), 1);
    CHECK_EQUAL(runtime->totalMemory(), 32768);
    CHECK_EQUAL(runtime->freeMemory(), 32768 - __allocated_memory__);

    long garbageBytes = 0;
    // Clears what earlier tests left behind. Otherwise the second collection would free that as
    // well, and the gain would exceed garbageBytes.
    collect();
    makeGarbageBlock(garbageBytes);
    const long before = runtime->freeMemory();
    collect();
    CHECK_EQUAL(runtime->freeMemory() - before, garbageBytes);
    CHECK_EQUAL(runtime->totalMemory(), 32768);
}

} // namespace

int main() {
    aLiteralStringBorrowsItsText();
    concatenationMakesANewStringAndBuffer();
    numbersAppendTheirDecimalText();
    arraysAreMadeClearedOrFromTheirValues();
    theGeneratorFollowsItsSteps();
    // Has to come before any other use of uc_Math::random() or sharedRandom(), because it first
    // checks that no shared generator exists yet.
    theSharedGeneratorIsMadeOnFirstUse();
    theCosineReadsItsTable();
    theRuntimeReportsTheMemoryFigures();
    test_support::finish();
}
