// What the converter refuses: one line naming the file and what is wrong,
// exit status 2, and nothing written, not even a part of a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_converter.hpp"

namespace asset_tests {
namespace {

// One input the converter must refuse: `kind` is its first argument, `file` a fixture's name, and
// `options` go to the end of the command line.
struct Refusal {
    const char* kind;
    const char* file;
    std::vector<std::string> options;
    const char* message; // after "FILE: "
};

// Each message is compared whole, so a change in the converter's wording has to be made here too.
// The sounds carry --rate because without it the tool refuses the command line instead of the
// file.
const Refusal kRefusals[] = {
    {"image", "empty.png", {}, "empty file"},
    {"image", "no_such.png", {}, "cannot read: No such file or directory"},
    {"image", "not_png.png", {}, "not a PNG file"},
    {"image", "truncated.png", {}, "damaged PNG: Read Error"},
    {"image",
     "hundred.png",
     {"--depth", "4"},
     "100 colours, more than 4 bits per pixel hold (16); give a greater depth or ask for reduction"},
    {"image",
     "sheet.png",
     {"--depth", "2"},
     "6 colours (the transparent one included), more than 2 bits per pixel hold (4); give a greater depth or "
     "ask "
     "for reduction"},
    {"image",
     "uses_index_5.png",
     {"--depth", "2"},
     "palette index 5 is used, more than 2 bits per pixel hold"},
    {"image", "two_transparent.png", {}, "more than one transparent palette entry is used (0 and 1)"},
    {"image", "sheet.png", {"--frame", "5x4"}, "size 18 x 8 is not a multiple of the frame's 5 x 4"},
    {"image", "sheet.png", {"--frame", "6x3"}, "size 18 x 8 is not a multiple of the frame's 6 x 3"},
    {"tiles", "tiles_10x8.png", {}, "size 10 x 8 is not a multiple of the frame's 8 x 8"},
    {"map", "empty.json", {}, "empty file"},
    {"map", "no_such.json", {}, "cannot read: No such file or directory"},
    {"map",
     "broken.json",
     {},
     "the file is not JSON: parse error at line 1, column 25: syntax error while parsing value - unexpected "
     "end "
     "of input; expected '[', '{', or a literal"},
    {"map", "outside_set.json", {}, "tile id 5 at (0, 1) is outside the tile set (ids 1 to 4)"},
    {"map", "below_firstgid.json", {}, "tile id 3 at (2, 0) is outside the tile set (ids 5 to 8)"},
    {"map",
     "rotated.json",
     {},
     "the tile at (1, 1) is rotated (diagonal flip); the console flips only across and down"},
    {"map", "tiles_16.json", {}, "the tile set's tiles are 16 x 16, not 8 x 8"},
    {"map", "short_data.json", {}, "the layer has 11 cells, not its width times height (12)"},
    {"map", "zstd.json", {}, "the layer's zstd compression is not supported (zlib and gzip are)"},
    {"map", "two_layers.json", {}, "the map has 2 tile layers; name the one to take"},
    {"map", "two_layers.json", {"--layer", "clouds"}, "the map has no tile layer \"clouds\""},
    {"sound", "empty.wav", {"--rate", "8000"}, "empty file"},
    {"sound", "no_such.wav", {"--rate", "8000"}, "cannot read: No such file or directory"},
    {"sound", "not_sound.wav", {"--rate", "8000"}, "not a sound file: Format not recognised."},
    {"sound", "no_samples.wav", {"--rate", "8000"}, "the sound has no samples"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal; without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.kind << " " << refusal.file; }

// Instantiated under the prefix Inputs, its cases belong to the suite Inputs/RefusalTest, so the
// plain tests below can use the name RefusalTest without this fixture.
class RefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, OneLineExitTwoAndNothingWritten) {
    const Refusal& refusal = GetParam();
    std::string out = freshDirectory("refusal");
    // The dependency file goes into the output directory too, so the emptiness check at the end
    // covers it.
    std::vector<std::string> arguments{refusal.kind, fixture(refusal.file), "--out",         out, "--name",
                                       "asset",      "--depfile",           out + "/asset.d"};
    arguments.insert(arguments.end(), refusal.options.begin(), refusal.options.end());
    ConverterRun run = runConverter(arguments);
    EXPECT_EQ(run.status, 2);
    // Equality over the whole of standard error shows that there is one line and nothing before or
    // after it.
    EXPECT_EQ(run.errors, fixture(refusal.file) + ": " + refusal.message + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(out)) << "a refused input left files in " << out;
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores. File names have dots and recur in the table, so the
                             // index tells the cases apart, as in 0_image.
                             return std::to_string(info.index) + "_" + info.param.kind;
                         });

// A file made earlier stays as it was when the next run refuses its input.
TEST(RefusalTest, KeepsTheEarlierOutputWhole) {
    std::string out = freshDirectory("keep");
    ASSERT_EQ(runConverter({"image", fixture("sheet.png"), "--out", out, "--name", "sheet"}).status, 0);
    std::ifstream before(out + "/sheet.cpp");
    std::stringstream earlier;
    earlier << before.rdbuf();
    // Guards the comparison below: if the file were missing, both reads would give an empty string
    // and compare equal.
    ASSERT_NE(earlier.str().find("sheet_pixels"), std::string::npos);

    // The same name and directory as before, so a converter that opened its output before checking
    // the input would destroy sheet.cpp.
    EXPECT_EQ(runConverter({"image", fixture("truncated.png"), "--out", out, "--name", "sheet"}).status, 2);
    std::ifstream after(out + "/sheet.cpp");
    std::stringstream now;
    now << after.rdbuf();
    EXPECT_EQ(now.str(), earlier.str());
    // The earlier output is still here, so the directory cannot be required to be empty; only
    // leftover partial files are looked for.
    for (const auto& entry : std::filesystem::directory_iterator(out))
        EXPECT_EQ(entry.path().extension() == ".part", false) << entry.path();
}

TEST(RefusalTest, ArgumentsTheToolCannotUse) {
    std::string out = freshDirectory("arguments");
    // Each command line has one thing wrong, so the message can come from that alone.
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"picture", fixture("sheet.png"), "--out", out, "--name", "a"},
         "the first argument is image, tiles, map or sound"},
        {{"image", fixture("sheet.png"), "--out", out, "--name", "2a"}, "--name 2a is not a C++ identifier"},
        {{"image", fixture("sheet.png"), "--out", out, "--name", "a", "--depth", "3"},
         "--depth is 1, 2, 4, 8 or 16"},
        {{"image", fixture("sheet.png"), "--out", out, "--name", "a", "--frame", "6"},
         "--frame is WIDTHxHEIGHT"},
        {{"sound", fixture("tone.wav"), "--out", out, "--name", "a"}, "a sound needs --rate"},
        {{"image", fixture("sheet.png"), "--name", "a"}, "--out is required"},
    };
    for (const Case& c : cases) {
        ConverterRun run = runConverter(c.arguments);
        EXPECT_EQ(run.status, 2) << c.message;
        // Errors in the arguments start with the tool's name, where a refused input starts with
        // the file's.
        EXPECT_EQ(run.errors, std::string("console-assets: ") + c.message + "\n");
    }
    // One check after the loop is enough, since nothing empties the directory between the cases.
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

} // namespace
} // namespace asset_tests
