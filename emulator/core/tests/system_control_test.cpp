// The system control space as the program sees it through loads and stores.
#include "machine.hpp"
#include "scs.hpp"

#include <gtest/gtest.h>

namespace emu::test {
namespace {

struct RegisterCase {
    const char* name;
    uint32_t address;
    uint32_t write;
    uint32_t read;
};

// Names the case in test listings.
void PrintTo(const RegisterCase& c, std::ostream* os) { *os << c.name; }

class SystemControlRegister : public ::testing::TestWithParam<RegisterCase> {};

TEST_P(SystemControlRegister, ReadsBackWhatTheCoreImplements) {
    const RegisterCase& c = GetParam();
    Machine m;
    m.boot(Machine::ramBase + 0x100);
    scs::write(m, c.address, c.write);
    EXPECT_EQ(scs::read(m, c.address), c.read);
}

INSTANTIATE_TEST_SUITE_P(
    Registers, SystemControlRegister,
    ::testing::Values(RegisterCase{"CpuidIsReadOnly", scs::cpuid, 0, 0x410CC601},
                      RegisterCase{"AircrReadsKeyStatus", scs::aircr, 0x00000002, 0xFA050000},
                      RegisterCase{"CcrIsFixed", scs::ccr, 0, 0x208},
                      RegisterCase{"VtorKeepsBits31To7", scs::vtor, 0x10001234, 0x10001200},
                      RegisterCase{"ScrKeepsItsThreeBits", scs::scr, 0xFFFFFFFF, 0x16},
                      RegisterCase{"IprKeepsTwoBitsPerInterrupt", scs::ipr0 + 8, 0x12345678, 0x00004040},
                      RegisterCase{"Shpr2KeepsSvcPriority", scs::shpr2, 0xFFFFFFFF, 0xC0000000},
                      RegisterCase{"Shpr3KeepsSysTickAndPendSv", scs::shpr3, 0xFFFFFFFF, 0xC0C00000},
                      RegisterCase{"SysTickLoadIs24Bits", scs::sysTickLoad, 0xFFFFFFFF, 0x00FFFFFF},
                      RegisterCase{"IserSetsEnables", scs::iser, 0x81, 0x81}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Nvic, SetAndClearRegistersActOnlyOnTheirOnes) {
    Machine m;
    m.boot(Machine::ramBase + 0x100);
    scs::write(m, scs::iser, 0x0F);
    scs::write(m, scs::icer, 0x05);
    EXPECT_EQ(scs::read(m, scs::iser), 0x0Au);
    EXPECT_EQ(scs::read(m, scs::icer), 0x0Au);
    scs::write(m, scs::ispr, 0x30);
    scs::write(m, scs::icpr, 0x10);
    EXPECT_EQ(scs::read(m, scs::ispr), 0x20u);
    // A line asserted keeps its interrupt pending through ICPR.
    m.cpu.setIrqLine(6, true);
    scs::write(m, scs::icpr, 0xFFFFFFFF);
    EXPECT_EQ(scs::read(m, scs::icpr), 0x40u);
}

// PRIMASK is set so that the pending exceptions stay pending.
TEST(Icsr, ReportsPendingExceptions) {
    Machine m;
    m.put(Machine::ramBase + 0x100, {thumb::cpsid});
    m.boot(Machine::ramBase + 0x100);
    m.step();
    scs::write(m, scs::iser, 1u << 4);
    m.cpu.setIrqLine(4, true);
    constexpr uint32_t isrPending = 1u << 22, pendStSet = 1u << 26, pendSvClr = 1u << 27,
                       pendStClr = 1u << 25;
    // IRQ4 is exception 20.
    EXPECT_EQ(scs::read(m, scs::icsr), (20u << 12) | isrPending);
    // PendSV (14) comes first in VECTPENDING: equal priorities, lower number.
    scs::write(m, scs::icsr, scs::pendSvSet | pendStSet);
    EXPECT_EQ(scs::read(m, scs::icsr), scs::pendSvSet | pendStSet | (14u << 12) | isrPending);
    scs::write(m, scs::icsr, pendSvClr | pendStClr);
    EXPECT_EQ(scs::read(m, scs::icsr), (20u << 12) | isrPending);
}

// VAL as the program reads it, and COUNTFLAG cleared by reading CTRL.
TEST(SysTickRegisters, ValueFollowsTheCycleCounter) {
    Machine m;
    const uint32_t code = Machine::ramBase + 0x100;
    m.put(code, {thumb::str(5, 4, 4), thumb::str(5, 4, 8), thumb::str(6, 4, 0), thumb::ldr(0, 4, 8),
                 thumb::ldr(1, 4, 8), thumb::nop});
    m.boot(code);
    m.cpu.setReg(4, scs::sysTickCtrl);
    m.cpu.setReg(5, 1000);
    m.cpu.setReg(6, 5); // enabled, no interrupt
    for (int i = 0; i < 5; ++i) m.step();
    // Enabled when the CTRL store ends (cycle E); the reload is at E + 1 and
    // the loads read at E + 2 and E + 4.
    EXPECT_EQ(m.cpu.reg(0), 999u);
    EXPECT_EQ(m.cpu.reg(1), 997u);
    m.cpu.run(m.cpu.cycles() + 2000); // past a wrap
    EXPECT_EQ(scs::read(m, scs::sysTickCtrl), 5u | (1u << 16));
    EXPECT_EQ(scs::read(m, scs::sysTickCtrl), 5u);
    // CALIB's value on the chip is not known for sure; what the core holds to
    // is that it is read-only.
    const uint32_t calib = scs::read(m, scs::sysTickCalib);
    scs::write(m, scs::sysTickCalib, ~calib);
    EXPECT_EQ(scs::read(m, scs::sysTickCalib), calib);
}

} // namespace
} // namespace emu::test
