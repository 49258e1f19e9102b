/*
 * Runs the command-line front end inside the test process on prebuilt images and checks its exit
 * code, its two output streams and the files it writes. Most cases go through run(), which turns
 * the streams into strings, and pick values out of the JSON summary with field(). Output files
 * share one folder through temp(), so a name used again is overwritten. The overlapping-press case
 * drives a RunSession itself, because it must read the emulated RAM before finish() ends the run.
 */
#include "devices/usart.hpp"
#include "console_run.hpp"
#include "frontend/run_session.hpp"
#include "scratch_folder.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include <unistd.h>

namespace emu {
namespace {

using console_run::image;
using console_run::Result;
using console_run::run;

// The text of a top-level field of the JSON summary.
std::string field(const std::string& json, const std::string& key) {
    std::smatch m;
    // The newline and exactly two spaces before the key keep deeper, nested keys from matching.
    // The lazy group leaves the optional comma out, so a line holding "resets": 2, gives 2. Quotes
    // stay in the result, which is why an empty string compares as two quote characters.
    std::regex pattern("\n  \"" + key + "\": (.*?),?\n");
    // This text is no JSON value, so a comparison with an absent field fails and shows why, while
    // std::stoull on it throws.
    if (!std::regex_search(json, m, pattern)) return "<missing>";
    return m[1];
}

// A file in the test process's own folder, which goes when the process ends.
std::string temp(const std::string& name) {
    // Set up at the first call and kept for the process, so later calls reach the same folder and
    // a file written by one helper can be read by another.
    static const std::filesystem::path folder = scratch::folder("console-emu");
    return (folder / name).string();
}

TEST(ConsoleEmuTest, SummaryShotAndTraceOfAFrameStream) {
    std::string shot = temp("frame.png"), trace = temp("frame-trace.txt");
    // The shot's time after the @ is the same 150 as the run's length, so it shows the panel at
    // the end. The dash sends the summary to standard output, where r.out holds it.
    Result r = run(
        {image("frame.elf"), "--ms", "150", "--json", "-", "--shot", shot + "@150", "--trace-lcd", trace});
    ASSERT_EQ(r.code, 0) << r.err;

    // Every field, in order.
    size_t at = 0;
    // Each key must be found beyond the one before it. The closing quote and colon belong to the
    // search text, so "uart" cannot match "uart_cut".
    for (const char* key : {"cycles", "instructions", "emulated_ms", "frames", "uart", "uart_cut",
                            "stack_min", "resets", "fault", "exit_status", "exit_code"}) {
        size_t found = r.out.find(std::string("\"") + key + "\":");
        ASSERT_NE(found, std::string::npos) << key;
        EXPECT_GT(found, at) << key;
        at = found;
    }
    // Just the whole milliseconds are compared, as the run may end a fraction later. The point is
    // part of the text, so 1500 would not pass.
    EXPECT_EQ(field(r.out, "emulated_ms").substr(0, 4), "150.");
    EXPECT_EQ(field(r.out, "uart"), "\"\"");
    EXPECT_EQ(field(r.out, "fault"), "null");
    EXPECT_EQ(field(r.out, "resets"), "0");
    EXPECT_EQ(field(r.out, "exit_code"), "0");
    // The summary prints addresses in decimal, so the top of RAM, 0x10008000, appears as
    // 268468224.
    EXPECT_EQ(field(r.out, "stack_min"), std::to_string(0x10008000));
    // 150 ms at 12 MHz: four frames of 38,720 pixels (11 cycles each), at rising
    // cycles.
    std::string frames = field(r.out, "frames");
    std::vector<uint64_t> ends;
    // Pulling out the runs of digits reads the list of frame ends without depending on its
    // brackets or spacing.
    std::regex number("[0-9]+");
    for (auto it = std::sregex_iterator(frames.begin(), frames.end(), number); it != std::sregex_iterator();
         ++it)
        ends.push_back(std::stoull(it->str()));
    // A frame takes 38,720 * 11 = 425,920 cycles and the run 1,800,000, so about 4.2 frames fit.
    // Three are enough for the order check below.
    ASSERT_GE(ends.size(), 3u) << frames;
    for (size_t i = 1; i < ends.size(); ++i) EXPECT_GT(ends[i], ends[i - 1]);
    EXPECT_LT(ends.back(), std::stoull(field(r.out, "cycles")));

    // The panel: 0x8410 widened by bit replication is (132, 130, 132).
    png_image png{};
    // libpng checks this field before it reads the file, so it must be set first.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, shot.c_str())) << png.message;
    EXPECT_EQ(png.width, 220u);
    EXPECT_EQ(png.height, 176u);
    // Reading the header fills in the file's own format. The wanted one must replace it before
    // PNG_IMAGE_SIZE, which depends on it: 220 * 176 * 3 = 116,160 bytes here.
    png.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr));
    // The first pixel stands for the frame. In 0x8410 red and blue are 16 of 5 bits, 16 << 3 | 16
    // >> 2 = 132, and green is 32 of 6 bits, 32 << 2 | 32 >> 4 = 130.
    EXPECT_EQ(std::vector<png_byte>(pixels.begin(), pixels.begin() + 3),
              (std::vector<png_byte>{132, 130, 132}));

    std::ifstream traceFile(trace);
    std::vector<std::string> lines;
    // Drops the first word of the line, leaving the event to compare. A line without a space is
    // kept whole, since npos + 1 wraps to 0.
    for (std::string line; std::getline(traceFile, line);) lines.push_back(line.substr(line.find(' ') + 1));
    // RES goes low when DIR1 makes it an output, high with SET1; then the
    // address set-up and one run per frame (the last one cut by the end).
    const std::vector<std::string> expected = {
        "reset held",
        "reset released",
        "reg 0x21 = 0x0000",
        "reg 0x20 = 0x0000",
        "pixels (0,0) x38720 colour 0x8410",
        "pixels (0,0) x38720 colour 0x8410",
        "pixels (0,0) x38720 colour 0x8410",
        "pixels (0,0) x38720 colour 0x8410",
    };
    // The extra line is the fifth, unfinished frame: four frames use 1,703,680 of the 1,800,000
    // cycles. Its pixel count depends on where the run stops, so just the start of that line is
    // checked.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end() - 1), expected);
    EXPECT_EQ(lines.back().rfind("pixels (0,0) x", 0), 0u) << lines.back();
}

TEST(ConsoleEmuTest, SemihostingOutputAndExitStatus) {
    // No --ms is given: the program ends the run itself through semihosting, and its status 7
    // becomes the exit code.
    Result r = run({"--semihosting", image("semihost.elf")});
    EXPECT_EQ(r.code, 7);
    EXPECT_EQ(r.out, "hello\n");
}

// Writes the word in the host's byte order, which is the chip's order on a little-endian host. The
// temporary stream closes at the end of its statement, so the file is complete before its path is
// returned.
std::string fileWithWord(const std::string& name, uint32_t word) {
    std::string path = temp(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&word), 4);
    return path;
}

TEST(ConsoleEmuTest, ExitStatusNeverLooksLikeSuccessBadInputOrAFault) {
    // Status 0 gives 0 and 4 to 255 pass through. 2 and 3 become 1 because the front end uses them
    // for bad input and faults. 256 also becomes 1: a process exit keeps the low eight bits, which
    // would turn it into 0, a success.
    const struct {
        uint32_t status;
        int code;
    } cases[] = {{0, 0},     {1, 1},   {2, 1},   {3, 1},          {4, 4},
                 {255, 255}, {256, 1}, {512, 1}, {0xFFFFFFFF, 1}, {0x80000000, 1}};
    for (const auto& c : cases) {
        std::string status = fileWithWord("status.bin", c.status);
        // The image takes its exit status from the word loaded at 0x1000, so one image serves the
        // whole table.
        Result r =
            run({"--semihosting", "--load", status + "@0x1000", image("exit_status.elf"), "--json", "-"});
        EXPECT_EQ(r.code, c.code) << c.status;
        // The summary keeps the full status as a signed number, so 0xFFFFFFFF reads as -1 although
        // the exit code is 1.
        EXPECT_EQ(field(r.out, "exit_status"), std::to_string(int32_t(c.status))) << c.status;
        EXPECT_EQ(field(r.out, "exit_code"), std::to_string(c.code)) << c.status;
    }
    // A run stopped by its time limit has no status, and null keeps that apart from a status of 0.
    EXPECT_EQ(field(run({image("frame.elf"), "--ms", "1", "--json", "-"}).out, "exit_status"), "null");
}

TEST(ConsoleEmuTest, OutputsThatCannotBeWrittenAreOneErrorLine) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // /dev/full can be opened but refuses the bytes, so these errors arise on writing. temp("") is
    // the folder's path with a slash at its end, which cannot be opened as a file.
    const Case cases[] = {
        {{"--json", "/dev/full"}, "cannot write the JSON summary to /dev/full: No space left on device"},
        {{"--trace-lcd", "/dev/full"}, "cannot write the LCD trace to /dev/full: No space left on device"},
        {{"--shot", "/dev/full@20"}, "cannot write /dev/full: No space left on device"},
        {{"--profile", "/dev/full"}, "cannot write the profile to /dev/full: No space left on device"},
        {{"--trace", "/dev/full@0-1"}, "cannot write the trace to /dev/full: No space left on device"},
        {{"--json", temp("")}, "cannot write the JSON summary to " + temp("")},
        {{"--serial", temp("")}, "cannot write the serial output to " + temp("")},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--ms", "20", image("frame.elf")});
        Result r = run(args);
        EXPECT_EQ(r.code, kExitBadInput) << c.message;
        // Comparing the whole stream also shows that nothing else was printed, such as a second
        // message for the same failure.
        EXPECT_EQ(r.err, "console-emu: " + c.message + "\n");
    }
    // The summary on a standard output that is full.
    std::ofstream full("/dev/full");
    std::ostringstream err;
    std::vector<std::string> args{"--json", "-", "--ms", "20", image("frame.elf")};
    // run() collects output in string streams, which have no full device behind them, so the front
    // end is called directly with a file stream as its standard output.
    EXPECT_EQ(runConsoleEmu(args, full, err), kExitBadInput);
    EXPECT_EQ(err.str(), "console-emu: cannot write the standard output: No space left on device\n");
}

TEST(ConsoleEmuTest, FaultGivesRegisterDumpAndExitCode3) {
    Result r = run({image("fault.elf"), "--json", "-"});
    EXPECT_EQ(r.code, kExitFault);
    // The dump gives addresses in hex and the summary in decimal: pc 0xca is 202 there, and
    // address 0x50000000 is 1342177280.
    EXPECT_NE(r.err.find("faulted: bus fault on load at pc 0x000000ca (crash+0x2)"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("address 0x50000000"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("r0  50000000"), std::string::npos) << r.err;
    std::string fault = field(r.out, "fault");
    EXPECT_NE(fault.find("\"cause\": \"bus fault on load\", \"pc\": 202"), std::string::npos) << fault;
    EXPECT_NE(fault.find("\"address\": 1342177280"), std::string::npos) << fault;
    EXPECT_NE(fault.find("\"symbol\": \"crash+0x2\""), std::string::npos) << fault;
    EXPECT_EQ(field(r.out, "exit_code"), "3");
}

TEST(ConsoleEmuTest, UartTextAndResetsInTheSummary) {
    std::string json = temp("reset.json");
    Result r = run({image("reset.bin"), "--ms", "5", "--json", json});
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(json);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The text carries on across resets: three letters for the first start and the two resets
    // after it.
    EXPECT_EQ(field(text, "uart"), "\"BBB\"");
    EXPECT_EQ(field(text, "uart_cut"), "false");
    EXPECT_EQ(field(text, "resets"), "2");
}

// The boot ROM starts only an image whose vector words 0-7 sum to 0: with
// word 7 as the image leaves it without the checksum step (0), or off by
// one, the run ends at once with one line naming both values.
TEST(ConsoleEmuTest, ImageWithoutValidChecksumDoesNotStart) {
    std::ifstream in(image("semihost.bin"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 32u);
    auto word = [&](unsigned index) {
        uint32_t value = 0;
        // The cast to uint8_t comes first because char may be signed, and a byte such as 0x80
        // would otherwise set the upper bits of the word too.
        for (unsigned i = 0; i < 4; ++i) value |= uint32_t(uint8_t(bytes[4 * index + i])) << (8 * i);
        return value;
    };
    uint32_t checksum = word(7);
    for (uint32_t broken : {0u, checksum + 1}) {
        // Word 7 starts at byte 4 * 7 = 28. Words 0 to 6 stay as they were, so the expected
        // checksum is the same in both rounds.
        for (unsigned i = 0; i < 4; ++i) bytes[28 + i] = char(broken >> (8 * i));
        std::string path = temp(std::to_string(getpid()) + "-broken.bin");
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        Result r = run({"--semihosting", path, "--json", "-"});
        EXPECT_EQ(r.code, kExitBadInput);
        EXPECT_EQ(r.out, "") << "nothing ran";
        char expected[120];
        std::snprintf(expected, sizeof expected, "(word 7) is 0x%08x, expected 0x%08x\n", broken, checksum);
        EXPECT_EQ(r.err.rfind("console-emu: " + path + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
        // The expected text ends in a newline, so with a count of one it must also be the end of
        // the only line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        std::filesystem::remove(path);
    }
}

TEST(ConsoleEmuTest, AFloodOfSerialOutputIsCutAndSaysSo) {
    Result r = run({image("uart_flood.elf"), "--ms", "100", "--json", "-"});
    ASSERT_EQ(r.code, 0) << r.err;
    // (std::regex, as field() uses, cannot take a line this long.)
    std::string kept = "\n  \"uart\": \"" + std::string(Usart::kCaptureLimit, 'u') + "\",\n";
    // The quotes on both sides and the key that follows pin the length: one character more or less
    // than the limit would not match.
    EXPECT_NE(r.out.find(kept + "  \"uart_cut\": true,\n"), std::string::npos);
}

// --serial writes every byte as it is sent, past the summary's capture.
TEST(ConsoleEmuTest, SerialOutputToAFileOrTheTerminal) {
    Result toTerminal = run({image("reset.bin"), "--ms", "5", "--serial", "-"});
    ASSERT_EQ(toTerminal.code, 0) << toTerminal.err;
    EXPECT_EQ(toTerminal.out, "BBB");

    std::string serial = temp("flood.txt");
    Result flood = run({image("uart_flood.elf"), "--ms", "30", "--serial", serial, "--json", "-"});
    ASSERT_EQ(flood.code, 0) << flood.err;
    // field() works here in spite of the long line, because its pattern fails on the other key at
    // once and the lazy group runs over the short value alone.
    EXPECT_EQ(field(flood.out, "uart_cut"), "true");
    uintmax_t sent = std::filesystem::file_size(serial);
    EXPECT_GT(sent, Usart::kCaptureLimit);
    std::ifstream in(serial);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length comes from the file itself, so this checks the content, while the comparison
    // above shows that it went past the limit.
    EXPECT_EQ(text, std::string(sent, 'u'));

    Result full = run({image("reset.bin"), "--ms", "5", "--serial", "/dev/full"});
    EXPECT_EQ(full.code, kExitBadInput);
    EXPECT_EQ(full.err,
              "console-emu: cannot write the serial output to /dev/full: No space left on device\n");
}

TEST(ConsoleEmuTest, SameInputsSameOutputs) {
    std::vector<std::string> args{image("pin_irq.elf"), "--ms",   "30", "--press", "reset@5-10", "--press",
                                  "FLASH@12.5-13",      "--json", "-"};
    Result first = run(args), second = run(args);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.code, 0);
    // The presses are inputs: without them the handlers never run.
    Result unpressed = run({image("pin_irq.elf"), "--ms", "30", "--json", "-"});
    // Guards the comparison above: two runs that both ignored the presses would be equal as well.
    EXPECT_LT(std::stoull(field(unpressed.out, "instructions")),
              std::stoull(field(first.out, "instructions")));
}

// Presses of one button overlapping or back to back hold it on through: the
// program sees one press (pin_irq counts Flash's rising edges at 0x10000000).
TEST(ConsoleEmuTest, OverlappingPressesOfAButtonAreOnePress) {
    struct Case {
        std::vector<std::string> presses;
        uint32_t edges;
    };
    // In turn: presses that touch at 10 ms, one inside the other, the same pair in reverse order,
    // and two with a gap from 8 to 10 ms, which count as two.
    for (const Case& c : std::vector<Case>{{{"FLASH@5-10", "FLASH@10-15"}, 1},
                                           {{"FLASH@5-15", "FLASH@8-12"}, 1},
                                           {{"FLASH@8-12", "FLASH@5-15"}, 1},
                                           {{"FLASH@5-8", "FLASH@10-15"}, 2}}) {
        std::vector<std::string> args{image("pin_irq.elf"), "--ms", "20"};
        for (const std::string& press : c.presses) args.insert(args.end(), {"--press", press});
        const Options options = parseOptions(args);
        std::ostringstream out, err;
        RunSession session(options, out, err);
        // The work is done in the condition: advanceTo() is called again until it reports that the
        // end time is reached.
        while (session.advanceTo(options.runNs)) {}
        uint32_t edges = 0;
        // The counter is read before finish(), while the session's board is still as the program
        // left it. A failed peek would leave edges at 0, hence the assertion.
        ASSERT_TRUE(session.board().cpu().peek(0x10000000, 4, edges));
        EXPECT_EQ(edges, c.edges) << c.presses[0] << " " << c.presses[1];
        EXPECT_EQ(session.finish(), 0) << err.str();
    }
}

} // namespace
} // namespace emu
