/*
 * Runs the EEPROM counter image on a RunBoard, cuts its power and checks what survives. Flash and
 * EEPROM must be kept, while RAM and the clock start again from zero.
 */
#include "frontend/run_board.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace emu {
namespace {

std::string image(const std::string& name) { return TEST_IMAGE_DIR "/" + name; }

constexpr uint64_t kMs = 1'000'000;

// The counter the image keeps in the EEPROM's first word.
uint32_t eepromCounter(Board& board) {
    // Copied out bytewise, since the EEPROM is a byte array with no promise of alignment for a
    // word.
    uint32_t counter;
    std::memcpy(&counter, board.eeprom().bytes().data(), sizeof counter);
    return counter;
}

TEST(RunBoardTest, APowerCycleKeepsTheFlashAndTheEepromAndStartsTheProgramAfresh) {
    RunBoard run(image("eeprom_counter.elf"));
    run.powerOn();
    ASSERT_EQ(run.runUntil(200 * kMs), Board::Stop::Reached);
    const uint32_t counted = eepromCounter(run.board());
    // 200 ms at 13 ms a round gives about 15 counts, so 10 leaves a margin.
    ASSERT_GE(counted, 10u) << "the image counts about every 13 ms";
    const std::vector<uint8_t> flash(run.board().flash().begin(), run.board().flash().end());
    uint32_t counterInRam = 0;
    ASSERT_TRUE(run.board().cpu().peek(Board::kRamBase, 4, counterInRam));
    // Must be nonzero here, or finding zero after the power cycle would prove nothing.
    ASSERT_NE(counterInRam, 0u);

    run.powerCycle();
    EXPECT_EQ(run.board().nanos(), 0u);
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), run.board().flash().begin()));
    EXPECT_EQ(eepromCounter(run.board()), counted);
    ASSERT_TRUE(run.board().cpu().peek(Board::kRamBase, 4, counterInRam));
    EXPECT_EQ(counterInRam, 0u) << "RAM starts cleared";

    // The clock went back to 0, so this is 100 ms of the new run, about seven counts.
    ASSERT_EQ(run.runUntil(100 * kMs), Board::Stop::Reached);
    EXPECT_GT(eepromCounter(run.board()), counted) << "the program counts on from the kept EEPROM";
}

} // namespace
} // namespace emu
