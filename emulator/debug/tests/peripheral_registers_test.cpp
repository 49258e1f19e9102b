// The built-in SVD file against the emulator's register map: every register
// it lists answers, with the reset value it gives, and every other word of
// a peripheral's block is a bus fault.
#include "debug/peripheral_registers.hpp"
#include "board/board.hpp"

#include <gtest/gtest.h>

#include <set>

namespace emu {
namespace {

// A board with a program that waits in a loop, powered on.
struct PoweredBoard {
    Board board;
    PoweredBoard() {
        const uint32_t words[7] = {0x10008000, 0x101, 0, 0, 0, 0, 0};
        uint32_t sum = 0;
        for (unsigned i = 0; i < 8; ++i) {
            const uint32_t word = i < 7 ? words[i] : 0u - sum;
            sum += word;
            for (unsigned b = 0; b < 4; ++b) board.flash()[4 * i + b] = uint8_t(word >> (8 * b));
        }
        board.flash()[0x100] = 0xFE; // b .
        board.flash()[0x101] = 0xE7;
        board.powerOn();
    }
};

// Registers whose reset value is the board's, not the chip's: the pin levels
// follow the buttons and pulls, and the real-time clock runs on its own
// supply, already counting at power-on.
bool boardDecides(const std::string& name) {
    for (const char* prefix : {"GPIO_PORT.B", "GPIO_PORT.W", "GPIO_PORT.PIN", "GPIO_PORT.MPIN", "SYSCON.PIOPORCAP",
                               "RTC.", "PINT.RISE", "PINT.FALL"})
        if (name.starts_with(prefix)) return true;
    return false;
}

TEST(PeripheralRegisters, TheFileMatchesTheRegisterMap) {
    PoweredBoard powered;
    const PeripheralRegisters& chip = PeripheralRegisters::chip();
    ASSERT_GT(chip.registers().size(), 300u);
    std::set<uint32_t> listed;
    for (const PeripheralRegister& r : chip.registers()) {
        for (unsigned i = 0; i < r.bytes; ++i) listed.insert(r.address + i);
        if (!r.readable) continue;
        uint32_t value = 0;
        ASSERT_FALSE(powered.board.read(r.address, r.bytes, value).fault) << r.name << " is not modelled";
        if (!boardDecides(r.name)) {
            EXPECT_EQ(value, r.reset) << r.name;
        }
    }
    for (const PeripheralBlock& block : chip.blocks()) {
        for (uint32_t address = block.base; address < block.base + block.size; address += 4) {
            if (listed.count(address)) continue;
            uint32_t value;
            EXPECT_TRUE(powered.board.read(address, 4, value).fault)
                << block.name << " answers at 0x" << std::hex << address << ", which the file does not list";
        }
    }
}

TEST(PeripheralRegisters, FindsARegisterByItsNames) {
    const PeripheralRegisters& chip = PeripheralRegisters::chip();
    EXPECT_EQ(chip.find("SYSCON.PDRUNCFG")->address, 0x40048238u);
    EXPECT_EQ(chip.find("pdruncfg")->address, 0x40048238u);      // unique without its peripheral
    EXPECT_EQ(chip.find("CT32B1.MR2")->address, 0x40018020u);    // derived, an array
    EXPECT_EQ(chip.find("SYSCON.IOCONCLKDIV0")->address, 0x4004814Cu); // listed indices
    EXPECT_EQ(chip.find("IOCON.PIO2_2")->address, 0x400440FCu);
    EXPECT_EQ(chip.find("GPIO_PORT.B1_4")->bytes, 1u);
    EXPECT_FALSE(chip.find("TCR")); // both timers have one
    EXPECT_FALSE(chip.find("SYSCON.NOSUCH"));
}

TEST(PeripheralRegisters, RefusesMalformedText) {
    for (const char* text : {"<device><peripherals><peripheral><name>A</name></peripheral></peripherals></device>",
                             "<device><peripherals>", "<device><peripherals/></devic>",
                             "<device><peripherals><peripheral derivedFrom=\"B\"><name>A</name><baseAddress>0"
                             "</baseAddress></peripheral></peripherals></device>"})
        EXPECT_THROW(PeripheralRegisters::parse(text), std::runtime_error) << text;
}

} // namespace
} // namespace emu
