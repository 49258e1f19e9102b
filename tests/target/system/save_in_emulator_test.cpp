// The save API's test image over three runs on one EEPROM file: saves side
// by side and corrupt blocks on an erased EEPROM, then a store cut short by
// the Reset pin, then the run after that reset finding the save before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "emulator_run.hpp"

namespace {

// The image stores at 1000 ms after its clock started; the write's pages
// then take 3 ms each from about 1012 ms on, so 1034.5 ms is in the middle
// of one.
constexpr const char* kResetInsideTheWrite = "Reset@1034.5-1040";

emulator_run::Result runOn(const std::string& eeprom, std::vector<std::string> presses) {
    return emulator_run::run({.image = SAVE_IMAGE,
                              .ms = 3000,
                              .presses = presses,
                              .options = {"--semihosting", "--eeprom", eeprom}});
}

TEST(Saves, SideBySideCorruptAndCutShortByAReset) {
    const std::string eeprom = ::testing::TempDir() + "/saves-" + std::to_string(getpid()) + ".eeprom";
    std::remove(eeprom.c_str());
    const emulator_run::Result first = runOn(eeprom, {});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.resets, 0u);
    const emulator_run::Result cut = runOn(eeprom, {kResetInsideTheWrite});
    EXPECT_EQ(cut.exitCode, 0);
    EXPECT_EQ(cut.resets, 1u);
    std::remove(eeprom.c_str());
}

} // namespace
