// The save API over runs of this image on one EEPROM file, each run finding
// its part from what the EEPROM and the reset status hold:
// - on an erased EEPROM: two programs' saves side by side, each read back;
//   a second store of the same bytes writes nothing; another layout version
//   reads as absent; a block made corrupt reads as the save before it, and
//   the next store takes the corrupt slot; the end state is alpha 3 and
//   beta 100;
// - on that state: alpha 4 stored at a fixed time, for a press of the Reset
//   pin (the chip's reset input: this image makes no Game and no menu) to
//   land inside the write;
// - after that reset: the store was cut short inside a page (one more page
//   erased than before), and alpha still reads 3, beta 100.
#include <cstdint>

#include "framework/save.hpp"
#include "hardware/iap.hpp"
#include "hardware/registers.hpp"
#include "hardware/timekeeping.hpp"
#include "tests/support/check.hpp"

using namespace up_nivra::up_hardware;
using test_support::print;
using up_core::up_lang::uc_System;
using up_nivra::up_save::uc_Save;

namespace {

// alpha's block spans 16 pages, so its write takes about 48 ms.
struct Alpha {
    uint32_t tag;
    uint32_t value;
    uint8_t filler[984]; // with the 32-byte header, 16 pages exactly
};
struct Beta {
    uint32_t tag;
    uint32_t value;
};
constexpr uint32_t ALPHA_TAG = 0xA1FA0000, BETA_TAG = 0xBE7A0000;
constexpr unsigned long VERSION = 1;
// The pages alpha's two slots and beta's one hold after the first run.
constexpr long USED_PAGES = 2 * 16 + 1;
// When the second run stores: the test presses Reset inside the write.
constexpr long STORE_AT_MS = 1000;

Alpha alphaOf(uint32_t value) {
    Alpha a{ALPHA_TAG, value, {}};
    for (unsigned i = 0; i < sizeof a.filler; ++i) a.filler[i] = uint8_t(value + i);
    return a;
}

long alpha() {
    Alpha a{};
    if (!uc_Save::load("alpha", VERSION, a)) return -1;
    return a.tag == ALPHA_TAG ? long(a.value) : -2;
}

long beta() {
    Beta b{};
    if (!uc_Save::load("beta", VERSION, b)) return -1;
    return b.tag == BETA_TAG ? long(b.value) : -2;
}

bool storeAlpha(uint32_t value) { return uc_Save::store("alpha", VERSION, alphaOf(value)); }

long erasedPages() {
    long erased = 0;
    for (uint32_t page = 0; page < EEPROM_USABLE_SIZE / EEPROM_PAGE_SIZE; ++page) {
        uint8_t bytes[EEPROM_PAGE_SIZE];
        eepromRead(page * EEPROM_PAGE_SIZE, bytes, sizeof bytes);
        bool all = true;
        for (uint8_t b : bytes) all = all && b == EEPROM_ERASED;
        erased += all;
    }
    return erased;
}

// Flips a byte of the block whose first words are alpha's tag and `value`:
// blocks start 32 bytes into a page.
bool corruptAlpha(uint32_t value) {
    for (uint32_t page = 0; page < EEPROM_USABLE_SIZE / EEPROM_PAGE_SIZE; ++page) {
        uint32_t words[2];
        const uint32_t at = page * EEPROM_PAGE_SIZE + 32;
        eepromRead(at, words, sizeof words);
        if (words[0] != ALPHA_TAG || words[1] != value) continue;
        uint8_t byte;
        eepromRead(at + 500, &byte, 1);
        byte ^= 0x40;
        return eepromWrite(at + 500, &byte, 1) == IapStatus::Success;
    }
    return false;
}

long millisSinceStart() { return long(uc_System::millis() - uc_System::bootTime); }

void firstRun() {
    print("first run\n");
    CHECK_EQUAL(alpha(), -1);
    CHECK_EQUAL(beta(), -1);
    CHECK(storeAlpha(1));
    CHECK(uc_Save::store("beta", VERSION, Beta{BETA_TAG, 100}));
    CHECK_EQUAL(alpha(), 1);
    CHECK_EQUAL(beta(), 100);
    CHECK(storeAlpha(2));
    CHECK_EQUAL(alpha(), 2);
    CHECK_EQUAL(beta(), 100);

    // The same bytes again: the headers are read, nothing is written.
    const long before = millisSinceStart();
    CHECK(storeAlpha(2));
    CHECK(millisSinceStart() - before < 10);
    CHECK_EQUAL(alpha(), 2);

    Alpha other{};
    CHECK(!uc_Save::load("alpha", VERSION + 1, other));
    CHECK_EQUAL(other.tag, 0);
    // A version past the header's reach is refused, not cut to one it holds.
    CHECK(!uc_Save::store("gamma", uc_Save::MAX_VERSION + 1 + VERSION, Alpha{ALPHA_TAG, 7, {}}));
    CHECK(!uc_Save::load("gamma", VERSION, other));
    CHECK(!uc_Save::load("alpha", uc_Save::MAX_VERSION + 1 + VERSION, other));
    CHECK_EQUAL(other.tag, 0);

    CHECK(corruptAlpha(2));
    CHECK_EQUAL(alpha(), 1);
    CHECK(storeAlpha(3)); // into the corrupt slot, keeping 1
    CHECK_EQUAL(alpha(), 3);
    CHECK(corruptAlpha(3));
    CHECK_EQUAL(alpha(), 1);
    CHECK(storeAlpha(3));
    CHECK_EQUAL(alpha(), 3);
    CHECK_EQUAL(beta(), 100);
    CHECK_EQUAL(erasedPages(), EEPROM_USABLE_SIZE / EEPROM_PAGE_SIZE - USED_PAGES);
}

void interruptedRun() {
    print("store to be interrupted\n");
    CHECK_EQUAL(alpha(), 3);
    CHECK_EQUAL(erasedPages(), EEPROM_USABLE_SIZE / EEPROM_PAGE_SIZE - USED_PAGES);
    while (millisSinceStart() < STORE_AT_MS) {}
    storeAlpha(4);
    print("FAIL the store was not interrupted\n");
    test_support::exitWith(1);
}

void afterReset() {
    print("after the reset\n");
    CHECK_EQUAL(erasedPages(), EEPROM_USABLE_SIZE / EEPROM_PAGE_SIZE - USED_PAGES + 1);
    CHECK_EQUAL(alpha(), 3);
    CHECK_EQUAL(beta(), 100);
}

} // namespace

int main() {
    if (LPC_SYSRSTSTAT.read() & SYSRSTSTAT_EXTRST)
        afterReset();
    else if (alpha() == -1)
        firstRun();
    else
        interruptedRun();
    test_support::finish();
}
