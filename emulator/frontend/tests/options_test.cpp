#include "frontend/console_emu.hpp"
#include "frontend/options.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace emu {
namespace {

Options parse(std::vector<std::string> args) { return parseOptions(args); }

TEST(OptionsTest, ParsesEveryOption) {
    Options o = parse({"--ms", "250.5", "--press", "reset@10-20", "--press=UP@0.25-1", "--shot",
                       "a@b.png@100", "--rtc", "1700000000", "--trace-lcd", "t.txt", "--semihosting",
                       "--json", "-", "--load", "loader.bin@0x3f000", "image.elf"});
    EXPECT_EQ(o.image, "image.elf");
    EXPECT_EQ(o.runNs, 250'500'000u);
    ASSERT_EQ(o.presses.size(), 2u);
    EXPECT_EQ(o.presses[0].button, Button::Reset);
    EXPECT_EQ(o.presses[0].fromNs, 10'000'000u);
    EXPECT_EQ(o.presses[0].toNs, 20'000'000u);
    EXPECT_EQ(o.presses[1].button, Button::Up);
    EXPECT_EQ(o.presses[1].fromNs, 250'000u);
    ASSERT_EQ(o.shots.size(), 1u);
    EXPECT_EQ(o.shots[0].file, "a@b.png");
    EXPECT_EQ(o.shots[0].atNs, 100'000'000u);
    EXPECT_EQ(o.rtcStart, 1'700'000'000u);
    EXPECT_EQ(o.traceLcd, "t.txt");
    EXPECT_TRUE(o.semihosting);
    EXPECT_EQ(o.json, "-");
    ASSERT_EQ(o.loads.size(), 1u);
    EXPECT_EQ(o.loads[0].address, 0x3F000u);

    Options defaults = parse({"x.bin"});
    EXPECT_EQ(defaults.runNs, 3'000'000'000u);
    EXPECT_FALSE(defaults.json);
}

TEST(OptionsTest, BadInputIsOneLineAndExitCode2) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--frobnicate", "x.elf"},
        {"a.elf", "b.elf"},
        {"--ms"},
        {"--ms", "12ms", "x.elf"},
        {"--ms", "-5", "x.elf"},
        {"--ms", "1.0000001", "x.elf"},
        {"--press", "Start@1-2", "x.elf"},
        {"--press", "A@1", "x.elf"},
        {"--press", "A@5-3", "x.elf"},
        {"--press", "A@x-3", "x.elf"},
        {"--shot", "out.png", "x.elf"},
        {"--shot", "out.png@3001", "x.elf"},
        {"--ms", "10", "--shot", "out.png@11", "x.elf"},
        {"--rtc", "4294967296", "x.elf"},
        {"--rtc", "-1", "x.elf"},
        {"--semihosting=yes", "x.elf"},
        {"--load", "x.bin", "x.elf"},
        {"/nonexistent/image.elf"},
    };
    for (const auto& args : cases) {
        std::ostringstream out, err;
        int code = runConsoleEmu(args, out, err);
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(code, kExitBadInput) << joined;
        std::string text = err.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << joined << ": " << text;
        EXPECT_EQ(text.rfind("console-emu: ", 0), 0u) << text;
        EXPECT_TRUE(out.str().empty()) << joined;
    }
}

TEST(OptionsTest, HelpGoesToStandardOutput) {
    std::ostringstream out, err;
    std::vector<std::string> args{"--help"};
    EXPECT_EQ(runConsoleEmu(args, out, err), 0);
    EXPECT_NE(out.str().find("--press BTN@T0-T1"), std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

} // namespace
} // namespace emu
