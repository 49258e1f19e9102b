/*
 * Tests the command line of the emulator at two levels. Most tests call parseOptions through
 * parse() and look at the resulting Options, or at the UsageError thrown for refused input. Those
 * on bad input and on help go through runConsoleEmu instead, to see the exit code and which of the
 * two streams gets the text. Times are given in milliseconds and kept in whole nanoseconds.
 */
#include "frontend/console_emu.hpp"
#include "frontend/options.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace emu {
namespace {

Options parse(std::vector<std::string> args) { return parseOptions(args); }

TEST(OptionsTest, ParsesEveryOption) {
    // Values come both as a separate argument and after an equals sign, and button names match in
    // either case ("reset", "UP").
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
    // Without --ms, --window or --gdb a run lasts 3000 ms, which is why later cases use 3001 as a
    // time just outside it.
    EXPECT_EQ(defaults.runNs, 3'000'000'000u);
    EXPECT_FALSE(defaults.json);
    EXPECT_FALSE(defaults.window);
    EXPECT_EQ(defaults.speed, 1);
}

TEST(OptionsTest, ParsesTheWindowSoundAndRecordingOptions) {
    Options o = parse({"--window", "--scale", "2", "--speed", "0.25", "--wav", "out.wav", "--record",
                       "a@b.GIF@100-250.5", "--record=c.mp4@0-20", "image.elf"});
    EXPECT_TRUE(o.window);
    EXPECT_EQ(o.runNs, Options::kForever); // no --ms: until the window closes
    EXPECT_EQ(o.scale, 2u);
    EXPECT_EQ(o.speed, 0.25);
    EXPECT_EQ(o.wav, "out.wav");
    ASSERT_EQ(o.recordings.size(), 2u);
    EXPECT_EQ(o.recordings[0].file, "a@b.GIF");
    // The format follows from the file's extension, whatever its case.
    EXPECT_EQ(o.recordings[0].format, VideoFormat::Gif);
    EXPECT_EQ(o.recordings[0].fromNs, 100'000'000u);
    EXPECT_EQ(o.recordings[0].toNs, 250'500'000u);
    EXPECT_EQ(o.recordings[1].format, VideoFormat::Mp4);
    EXPECT_EQ(parse({"--window", "--ms", "500", "x.elf"}).runNs, 500'000'000u);
    // Full speed is stored as 0, yet typing "--speed 0" is refused, so the word max is the way to
    // ask for it.
    EXPECT_EQ(parse({"--speed", "max", "x.elf"}).speed, 0);
}

TEST(OptionsTest, NumbersAreDecimalOrHexadecimalNeverOctal) {
    // A leading zero does not change the base: "010" is ten, not eight. The last value is the
    // largest that fits 32 bits.
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"010", 10}, {"09", 9}, {"0", 0}, {"0x1F", 31}, {"0X3e000", 0x3E000}, {"4294967295", 0xFFFFFFFF}};
    // The same texts go through --rtc and through the address of --load, so the two options must
    // agree on how a number is read.
    for (const auto& c : cases) {
        EXPECT_EQ(parse({"--rtc", c.text, "x.elf"}).rtcStart, c.value) << c.text;
        EXPECT_EQ(parse({"--load", std::string("f.bin@") + c.text, "x.elf"}).loads[0].address, c.value)
            << c.text;
    }
    // The last of these is 2^32, one more than fits; the others are a prefix without digits, a
    // stray character, an exponent, a sign, a leading space and a fraction.
    for (const char* bad : {"0x", "0x1G", "1e3", "+5", " 5", "08.5", "0x100000000"})
        EXPECT_THROW(parse({"--rtc", bad, "x.elf"}), UsageError) << bad;
}

TEST(OptionsTest, BadInputIsOneLineAndExitCode2) {
    // Some cases fail by their value rather than their form: 1.0000001 ms is 1000000.1 ns, not a
    // whole nanosecond; 3001 lies beyond the default run of 3000 ms; 10-10 is an empty recording.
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
        {"--scale", "0", "x.elf"},
        {"--scale", "17", "x.elf"},
        {"--speed", "0", "x.elf"},
        {"--speed", "fast", "x.elf"},
        {"--window=yes", "x.elf"},
        {"--check-memory=yes", "x.elf"},
        {"--record", "clip.avi@0-10", "x.elf"},
        {"--record", "clip@0-10", "x.elf"},
        {"--record", "clip.gif@10-10", "x.elf"},
        {"--record", "clip.gif", "x.elf"},
        {"--record", "clip.gif@0-3001", "x.elf"},
    };
    for (const auto& args : cases) {
        std::ostringstream out, err;
        int code = runConsoleEmu(args, out, err);
        std::string joined;
        for (const auto& a : args) joined += a + " ";
        EXPECT_EQ(code, kExitBadInput) << joined;
        std::string text = err.str();
        // Exactly one newline, so neither an unfinished line nor a second line of explanation
        // passes.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << joined << ": " << text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(text.rfind("console-emu: ", 0), 0u) << text;
        EXPECT_TRUE(out.str().empty()) << joined;
    }
}

TEST(OptionsTest, DebuggingTools) {
    Options o = parse({"--gdb", "3333", "--profile", "p.out", "--trace=t@x.txt@1.5-2", "x.elf"});
    EXPECT_EQ(o.gdbPort, 3333);
    EXPECT_EQ(o.runNs, Options::kForever); // a debug session without --ms lasts as long as the debugger
    ASSERT_TRUE(o.profile);
    EXPECT_EQ(o.profile->file, "p.out");
    EXPECT_EQ(o.profile->fromNs, 0u);
    // A profile without a window covers the whole run: from 0 to the largest time there is.
    EXPECT_EQ(o.profile->toNs, UINT64_MAX);
    ASSERT_TRUE(o.trace);
    EXPECT_EQ(o.trace->file, "t@x.txt");
    EXPECT_EQ(o.trace->fromNs, 1'500'000u);
    EXPECT_EQ(o.trace->toNs, 2'000'000u);
    // An explicit --ms still bounds a debug session.
    EXPECT_EQ(parse({"--ms", "20", "--gdb", "1", "x.elf"}).runNs, 20'000'000u);
    EXPECT_EQ(parse({"--profile", "p.folded@10-20", "x.elf"}).profile->fromNs, 10'000'000u);

    // The window is optional for --profile but required for --trace. Once a profile's text has an
    // @ with no proper range after it, as in "p@2", it is refused rather than taken as a file
    // name. Ports run from 1 to 65535.
    const std::vector<std::vector<std::string>> bad = {
        {"--gdb", "0", "x.elf"},       {"--gdb", "65536", "x.elf"},       {"--gdb", "port", "x.elf"},
        {"--trace", "t.txt", "x.elf"}, {"--trace", "t.txt@5-3", "x.elf"}, {"--trace", "@1-2", "x.elf"},
        {"--profile", "p@2", "x.elf"}, {"--profile", "p@a-3", "x.elf"},   {"--profile", "", "x.elf"},
    };
    for (const auto& args : bad) EXPECT_THROW(parse(args), UsageError) << args[0] << " " << args[1];
}

// An option that takes one value, given twice, would silently keep the last;
// two outputs into one file would interleave. Both are refused, with the
// option and the file named.
TEST(OptionsTest, OutputsAreDistinctAndSingleOptionsOnce) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The messages are compared whole. For two outputs into one file the option given first opens
    // the message and the second is named as the clash. Paths are compared by where they lead, not
    // by spelling: "out/./s.wav" is the same file as "out/s.wav".
    const Case refused[] = {
        {{"--trace", "t@0-1", "--trace", "u@0-1", "x.elf"}, "--trace is given more than once"},
        {{"--wav", "a.wav", "--wav=b.wav", "x.elf"}, "--wav is given more than once"},
        {{"--profile", "p", "--profile", "q", "x.elf"}, "--profile is given more than once"},
        {{"--ms", "5", "--ms", "6", "x.elf"}, "--ms is given more than once"},
        {{"--semihosting", "--semihosting", "x.elf"}, "--semihosting is given more than once"},
        {{"--trace", "same@0-1", "--json", "same", "x.elf"}, "--trace same: --json writes that file too"},
        {{"--coverage", "same", "--profile", "same", "x.elf"}, "--coverage same: --profile writes that file too"},
        {{"--wav", "out/s.wav", "--json", "out/./s.wav", "x.elf"}, "--wav out/s.wav: --json writes that file too"},
        {{"--shot", "a.png@1", "--shot", "a.png@2", "x.elf"}, "--shot a.png: --shot writes that file too"},
        {{"--serial", "same", "--json", "same", "x.elf"}, "--serial same: --json writes that file too"},
        {{"--eeprom", "same", "--wav", "same", "x.elf"}, "--eeprom same: --wav writes that file too"},
        {{"--record", "v.gif@0-20", "--trace-lcd", "v.gif", "x.elf"},
         "--record v.gif: --trace-lcd writes that file too"},
        {{"--ms", "100", "--trace", "t@200-300", "x.elf"}, "--trace t: its end is beyond --ms"},
        {{"--ms", "100", "--profile", "p@50-101", "x.elf"}, "--profile p: its end is beyond --ms"},
        {{"--wav", "", "x.elf"}, "--wav: the file name is empty"},
    };
    for (const Case& c : refused) {
        try {
            // Parsing must throw, so the next line is reached only when the input was accepted.
            // ADD_FAILURE does not end the test, and the remaining cases still run.
            parse(c.args);
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const UsageError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Repeatable options, standard output twice, a whole-run profile and a
    // window inside the run stay accepted.
    EXPECT_NO_THROW(parse({"--press", "A@1-2", "--press", "B@1-2", "--shot", "a.png@1", "--shot", "b.png@1",
                           "--json", "-", "--ms", "100", "--profile", "p", "--trace", "t@99-100", "x.elf"}));
}

// A flag given a value, or an option missing its value at the end, is
// refused with the option named, whichever option it is.
TEST(OptionsTest, AValueWhereNoneGoesOrNoneWhereOneMustIsRefused) {
    // Driven by the parser's own table, so an option added there is tested without a change here,
    // provided its takes field is right.
    for (const OptionEntry& entry : optionTable()) {
        const std::string name = entry.name;
        const bool flag = entry.takes == Takes::Nothing;
        const std::string expected = name + (flag ? " takes no value" : " needs a value");
        try {
            // The option that lacks its value stands last, after the image; before it, "x.elf"
            // would be taken as the value.
            parse(flag ? std::vector<std::string>{name + "=yes", "x.elf"}
                       : std::vector<std::string>{"x.elf", name});
            ADD_FAILURE() << expected << ": accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST(OptionsTest, RepeatableOptionsKeepEveryValue) {
    // The second entry is the one inspected, which shows that values are appended in the order
    // given and that the first is not overwritten.
    const Options o = parse({"--snapshot", "a@1", "--snapshot=b@2", "--load", "f.bin@0x100", "--load",
                             "g.bin@0x200", "--record", "v.gif@0-20", "--record", "w.gif@0-20", "x.elf"});
    ASSERT_EQ(o.snapshots.size(), 2u);
    EXPECT_EQ(o.snapshots[1].file, "b");
    EXPECT_EQ(o.snapshots[1].atNs, 2'000'000u);
    ASSERT_EQ(o.loads.size(), 2u);
    EXPECT_EQ(o.loads[1].address, 0x200u);
    EXPECT_EQ(o.recordings.size(), 2u);
}

TEST(OptionsTest, HelpGoesToStandardOutput) {
    std::ostringstream out, err;
    std::vector<std::string> args{"--help"};
    EXPECT_EQ(runConsoleEmu(args, out, err), 0);
    // The help must also contain the text of buttonNames(), so the names shown cannot drift from
    // those that function gives.
    EXPECT_NE(out.str().find("--press BTN@T0-T1"), std::string::npos);
    EXPECT_NE(out.str().find(buttonNames()), std::string::npos) << "the buttons --press names, as wired";
    EXPECT_TRUE(err.str().empty());
    EXPECT_TRUE(parse({"-h"}).help);
    EXPECT_TRUE(parse({"--help", "--ms", "5"}).help); // no image needed
}

} // namespace
} // namespace emu
