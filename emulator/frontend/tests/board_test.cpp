/*
 * Runs small programs on a whole emulated board and checks what they leave behind. Each test boots
 * an image, runs it to a point in emulated time, then compares RAM words, registers, serial output
 * or counters with expected values. Tests act on the board between runs, by poking memory or
 * moving buttons, and the program sees the change only once the next run executes. Times are
 * absolute on the board's clock, so successive runs in a test need growing values.
 */
#include "board/board.hpp"
#include "image/image_loader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace emu {
namespace {

constexpr uint64_t kMs = 1'000'000;

// A board running one of the small test programs.
struct BoardTest : ::testing::Test {
    std::unique_ptr<Board> board;

    // Replaces any earlier board, so a test can boot repeatedly without carrying state over. The
    // flash has to be filled before power-on, which looks for valid code there.
    void boot(const std::string& image, uint32_t rtcStart = 0) {
        board = std::make_unique<Board>(rtcStart);
        loadImage(TEST_IMAGE_DIR "/" + image + ".elf", board->flash());
        board->powerOn();
    }
    uint32_t word(uint32_t address) {
        uint32_t value = 0;
        EXPECT_TRUE(board->cpu().peek(address, 4, value));
        return value;
    }
    // `ns` is a point in time, not a duration. The ASSERT leaves only this helper, so after a
    // failed run the test's own body still goes on.
    void run(uint64_t ns) { ASSERT_EQ(board->runUntil(ns), Board::Stop::Reached); }
};

TEST_F(BoardTest, RomDivisionMatchesPlainDivision) {
    std::vector<std::pair<uint32_t, uint32_t>> pairs = {
        {0, 1},
        {1, 1},
        {7, 2},
        {0xFFFFFFFF, 1},
        {0xFFFFFFFF, 0xFFFFFFFF},
        {0xFFFFFFFE, 0xFFFFFFFF},
        {0x80000000, 0x80000001},
        {0xFFFFFFFF, 0x80000000},
        {0x80000000, 2},
        {4294967295, 10},
        {10, 4294967295},
        {123456789, 10},
        {0x12345678, 0x1234},
        {99, 100},
    };
    // The fixed seed gives the same pairs in every run. Shifting by 0 to 31 bits spreads the
    // divisors over all widths, and the final `| 1` keeps them from being zero.
    std::mt19937 random(11);
    for (int i = 0; i < 40; ++i)
        pairs.push_back({uint32_t(random()), uint32_t(random()) >> (random() % 32) | 1});
    boot("divide");
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Operand pairs lie 8 bytes apart from 0x10001000 and the results likewise from
        // 0x10002000. The 14 fixed and 40 random pairs take 432 bytes, so the operands end at
        // 0x100011B0, well short of the results.
        board->cpu().poke(0x10001000 + 8 * i, 4, pairs[i].first);
        board->cpu().poke(0x10001004 + 8 * i, 4, pairs[i].second);
    }
    board->cpu().poke(0x10000FFC, 4, uint32_t(pairs.size()));
    run(20 * kMs);
    ASSERT_EQ(word(0x10000FF8), 1u) << "the program did not finish";
    for (size_t i = 0; i < pairs.size(); ++i) {
        auto [n, d] = pairs[i];
        EXPECT_EQ(word(0x10002000 + 8 * i), n / d) << n << " / " << d;
        EXPECT_EQ(word(0x10002004 + 8 * i), n % d) << n << " % " << d;
    }
}

TEST_F(BoardTest, ButtonEdgeRaisesPinInterrupt) {
    boot("pin_irq");
    run(5 * kMs);
    board->setButton(Button::Reset, true); // falling edge: not enabled
    run(10 * kMs);
    EXPECT_EQ(word(0x10000004), 0u);
    EXPECT_FALSE(board->heldInReset()) << "PIO0_0 is GPIO now, not RESET";
    board->setButton(Button::Reset, false); // rising edge
    // The extra 20 microseconds give the handler time to run after the release.
    run(10 * kMs + 20'000);
    EXPECT_EQ(word(0x10000004), 1u);
    EXPECT_EQ(word(0x10000000), 0u);
    // Two edges before the handler has run make one request.
    board->setButton(Button::Flash, true);
    // No run separates these four changes, so no handler can execute between them and the count
    // may rise by only one.
    board->setButton(Button::Flash, false);
    board->setButton(Button::Flash, true);
    board->setButton(Button::Flash, false);
    run(11 * kMs);
    EXPECT_EQ(word(0x10000000), 1u);
    EXPECT_EQ(word(0x10000004), 1u);
    EXPECT_EQ(board->resets(), 0u);
}

TEST_F(BoardTest, SystemResetKeepsRamAndResetPinHoldsTheChip) {
    boot("reset");
    run(5 * kMs);
    // The count lives in RAM and survives each system reset: two resets after the first start make
    // three boots, each sending one B.
    EXPECT_EQ(word(0x10000000), 3u) << "three boots";
    EXPECT_EQ(board->resets(), 2u);
    EXPECT_EQ(board->usart().transmitted(), "BBB");
    // PIO0_0 is still the RESET input: pressing Reset holds the chip.
    board->setButton(Button::Reset, true);
    EXPECT_TRUE(board->heldInReset());
    // The reset is counted when the button goes down, but the fourth boot comes only after the
    // release. In between, time moves on while no instruction executes.
    EXPECT_EQ(board->resets(), 3u);
    uint64_t instructions = board->cpu().instructions();
    run(10 * kMs);
    EXPECT_EQ(board->cpu().instructions(), instructions);
    EXPECT_EQ(board->nanos(), 10 * kMs);
    board->setButton(Button::Reset, false);
    run(11 * kMs);
    EXPECT_EQ(word(0x10000000), 4u);
    EXPECT_EQ(board->usart().transmitted(), "BBBB");
    EXPECT_GE(board->nanos(), 11 * kMs);
}

TEST_F(BoardTest, TimeFollowsTheClockSwitch) {
    boot("clock");
    run(1 * kMs);
    ASSERT_EQ(board->coreClockHz(), 48'000'000u);
    uint64_t atOneMs = board->cpu().cycles();
    // The first few microseconds ran at 12 MHz, the rest at 48 MHz.
    EXPECT_LT(atOneMs, 48'000u);
    // A full millisecond at 48 MHz is 48,000 cycles, and each microsecond spent at 12 MHz costs 36
    // of them. The lower bound therefore allows about 27 microseconds before the switch.
    EXPECT_GT(atOneMs, 47'000u);
    run(2 * kMs);
    EXPECT_EQ(board->cpu().cycles() - atOneMs, 48'000u);
    EXPECT_EQ(board->nanos(), 2 * kMs);
}

TEST_F(BoardTest, RtcCountsSecondsFromItsStartValue) {
    boot("clock", 1000);
    run(2500 * kMs);
    uint32_t count = 0;
    ASSERT_FALSE(board->read(0x40024008, 4, count).fault);
    // 2.5 seconds contain two whole ones, so 1000 becomes 1002.
    EXPECT_EQ(count, 1002u);
}

TEST_F(BoardTest, UnmappedAndNarrowPeripheralAccessesFault) {
    boot("clock");
    uint32_t value;
    EXPECT_TRUE(board->read(0x40010000, 4, value).fault) << "no peripheral in that window";
    EXPECT_TRUE(board->read(0x50000000, 4, value).fault);
    EXPECT_TRUE(board->write(0x40048080, 1, 0xFF).fault) << "byte store to a word register";
    // Only narrow stores are refused here: a byte can be read from a word register, even at an odd
    // address.
    EXPECT_FALSE(board->read(0x40048081, 1, value).fault);
    EXPECT_FALSE(board->write(0xA000003C, 1, 1).fault) << "byte pin";
}

// The program's own stores into the GPIO block, which the core makes without
// the bus: the output registers change their port's latch, anything else
// behaves as through the bus, and a store to nothing faults at its address.
TEST_F(BoardTest, TheProgramsStoresIntoTheGpioBlock) {
    // Thumb stores with offset zero: the low three bits name r1 as the source, the next three r0
    // as the base.
    constexpr uint16_t kStr = 0x6001, kStrh = 0x8001, kStrb = 0x7001; // [r0] = r1
    struct Case {
        const char* what;
        uint16_t store;
        uint32_t address;
        uint32_t value;
        uint32_t port1Before;
        uint32_t port1After; // the latch of port 1, when the store does not fault
        FaultKind fault;     // the kind, when the store faults
        bool faults;
    };
    // SET ors, CLR clears and NOT toggles the written bits, so 0x0F0F with 0x0FF0 toggled gives
    // 0x00FF. Pin addresses count 32 pins per port, so pin 32 + 5 is bit 5 of port 1. In faulting
    // rows port1After is not checked.
    const Case cases[] = {
        {"SET", kStr, 0xA0002204, 0x00F0, 0x0F00, 0x0FF0, {}, false},
        {"CLR", kStr, 0xA0002284, 0x0F00, 0x0FF0, 0x00F0, {}, false},
        {"NOT", kStr, 0xA0002304, 0x0FF0, 0x0F0F, 0x00FF, {}, false},
        {"PIN", kStr, 0xA0002104, 0x1234, 0xFFFF, 0x1234, {}, false},
        {"word pin", kStr, 0xA0001000 + 4 * (32 + 5), 1, 0, 1u << 5, {}, false},
        {"byte pin", kStrb, 0xA0000000 + 32 + 7, 1, 0, 1u << 7, {}, false},
        {"port register of no port", kStr, 0xA000200C, 1, 0, 0, FaultKind::StoreBusFault, true},
        {"past the port registers", kStr, 0xA0003000, 1, 0, 0, FaultKind::StoreBusFault, true},
        {"halfword to a port register", kStrh, 0xA0002204, 1, 0, 0, FaultKind::StoreBusFault, true},
        {"misaligned word", kStr, 0xA0002206, 1, 0, 0, FaultKind::UnalignedStore, true},
    };
    constexpr uint32_t kCode = Board::kRamBase + 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boot("clock");
        Cpu& cpu = board->cpu();
        cpu.poke(kCode, 2, c.store);
        // The branch to itself keeps the core busy after a store that succeeds, so the run ends as
        // Reached at 1 ms.
        cpu.poke(kCode + 2, 2, 0xE7FE); // b .
        board->pins().setOutput(1, c.port1Before);
        cpu.setReg(0, c.address);
        cpu.setReg(1, c.value);
        // Setting the program counter makes the core go on at the poked code instead of the
        // image's own.
        cpu.setReg(15, kCode);
        const Board::Stop stop = board->runUntil(kMs);
        if (c.faults) {
            ASSERT_EQ(stop, Board::Stop::Fault);
            EXPECT_EQ(cpu.fault().cause, c.fault);
            // The reported pc is that of the store itself, not of the instruction after it.
            EXPECT_EQ(cpu.fault().pc, kCode);
            EXPECT_EQ(cpu.fault().address, c.address);
        } else {
            ASSERT_EQ(stop, Board::Stop::Reached);
            EXPECT_EQ(board->pins().output(1), c.port1After);
        }
    }
}

} // namespace
} // namespace emu
