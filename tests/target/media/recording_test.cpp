// Recordings of the program's panel: the video's size, frame count and
// duration as ffprobe reads them, and a frame from the middle against the
// panel saved at the same emulated time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "emulator_run.hpp"

namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and returns its standard output byte for byte. The exit
// status is not passed on, so a command that prints nothing comes back as an empty string.
std::string output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string text;
    char buffer[4096];
    // Appending by count keeps zero bytes, which raw video frames contain.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) text.append(buffer, n);
    return text;
}

struct Probe {
    int width = 0, height = 0, frames = 0;
    double seconds = 0;
};

// The csv output holds the stream's fields on one line and the container's duration on the next,
// as in "220,176,25" then "0.500000"; the space in the sscanf format matches that line break.
// Fields that don't parse keep their zeros, which the test's expectations then reject.
Probe probe(const fs::path& video) {
    const std::string text = output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=width,height,nb_read_frames:format=duration -of csv=p=0:nk=1 " +
                                    video.string());
    Probe p;
    std::sscanf(text.c_str(), "%d,%d,%d %lf", &p.width, &p.height, &p.frames, &p.seconds);
    return p;
}

// Frame n of the video as 8-bit RGB.
std::vector<uint8_t> frameOf(const fs::path& video, int n) {
    // The comma inside eq() reaches ffmpeg as "\,", since a bare one would end the filter; the
    // single quotes keep the shell from taking the backslash.
    const std::string text = output("ffmpeg -v error -i " + video.string() + " -vf 'select=eq(n\\," +
                                    std::to_string(n) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    return {text.begin(), text.end()};
}

std::vector<uint8_t> rgbOf(const emulator_run::Panel& panel) {
    std::vector<uint8_t> rgb;
    for (uint16_t c : panel) {
        // Widens RGB565 to 8 bits by repeating each channel's top bits in its low ones, so full
        // scale stays full: red 31 gives 248 | 7 = 255, green 63 gives 252 | 3 = 255.
        const unsigned r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
        rgb.insert(rgb.end(), {uint8_t(r << 3 | r >> 2), uint8_t(g << 2 | g >> 4), uint8_t(b << 3 | b >> 2)});
    }
    return rgb;
}

// Equal inputs give INFINITY, so a minimum of INFINITY demands an exact match. Indexes b by a's
// size, so the caller checks the sizes first.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += double(a[i] - b[i]) * (a[i] - b[i]);
    return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255 * double(a.size()) / sum);
}

// 50 frames per emulated second from 1000 ms: frame 12 is the panel at 1240
// ms; a range that is not a multiple of 20 ms has a frame at each 20 ms that
// starts inside it.
TEST(Recording, SizeFramesDurationAndAMiddleFrame) {
    struct Case {
        const char* file;
        int scale;
        double minPsnr; // GIF: every frame has under 256 colours, so exact
        int toMs = 1500, frames = 25;
    };
    const Case cases[] = {
        {"clip.gif", 1, INFINITY},
        {"clip.mp4", 1, 30}, // H.264, 4:2:0: neighbouring frames give about 27 dB
        {"clip2.gif", 2, INFINITY},
        {"odd.gif", 1, INFINITY, 1510, 26},
        {"odd.mp4", 1, 30, 1510, 26},
    };
    const fs::path dir = fs::temp_directory_path() / ("recording-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Case& c : cases) {
        const fs::path video = dir / c.file;
        emulator_run::Result run =
            emulator_run::run({.image = PROGRAM_IMAGE,
                               .ms = double(c.toMs),
                               .shots = {1240},
                               .options = {"--record", video.string() + "@1000-" + std::to_string(c.toMs),
                                           "--scale", std::to_string(c.scale)}});
        ASSERT_EQ(run.exitCode, 0) << c.file;
        const Probe p = probe(video);
        EXPECT_EQ(p.width, 220 * c.scale) << c.file;
        EXPECT_EQ(p.height, 176 * c.scale) << c.file;
        EXPECT_EQ(p.frames, c.frames) << c.file;
        EXPECT_NEAR(p.seconds, c.frames / 50.0, 0.001) << c.file;

        std::vector<uint8_t> expected = rgbOf(run.shots[0]);
        if (c.scale == 2) {
            std::vector<uint8_t> scaled;
            for (int y = 0; y < 352; ++y)
                for (int x = 0; x < 440; ++x)
                    for (int k = 0; k < 3; ++k) scaled.push_back(expected[((y / 2) * 220 + x / 2) * 3 + k]);
            expected = scaled;
        }
        const std::vector<uint8_t> frame = frameOf(video, 12);
        ASSERT_EQ(frame.size(), expected.size()) << c.file;
        EXPECT_GE(psnr(frame, expected), c.minPsnr) << c.file;
    }
    fs::remove_all(dir);
}

TEST(Recording, BadRequestsStopBeforeTheRun) {
    const fs::path dir = fs::temp_directory_path() / ("recording-bad-" + std::to_string(::getpid()));
    // An .avi name, a range that runs backwards, a nested directory, and an end 4000 ms past the
    // 1000 ms run.
    const char* requests[] = {"clip.avi@0-100", "clip.gif@100-50", "no/such/dir/clip.gif@0-100",
                              "clip.gif@0-5000"};
    for (const char* r : requests) {
        emulator_run::Result run = emulator_run::run(
            {.image = PROGRAM_IMAGE, .ms = 1000, .options = {"--record", (dir / r).string()}});
        EXPECT_EQ(run.exitCode, 2) << r;
    }
}

// A device that takes no more (here a link to /dev/full) fails the run
// with one line of the emulator's own, whatever the encoder says, and
// the link stays.
TEST(Recording, AnOutputThatCannotBeWrittenFailsTheRun) {
    const fs::path dir = fs::temp_directory_path() / ("recording-full-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : {"full.gif", "full.mp4"}) {
        const fs::path link = dir / name;
        fs::create_symlink("/dev/full", link);
        const std::string messages = output(std::string(EMULATOR) + " " + PROGRAM_IMAGE +
                                            " --ms 200 --record " + link.string() +
                                            "@0-100 2>&1 >/dev/null; echo \"exit $?\"");
        EXPECT_EQ(messages.substr(0, 13), "console-emu: ") << messages;
        EXPECT_NE(messages.find("No space left on device"), std::string::npos) << messages;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2) << messages;
        EXPECT_NE(messages.find("exit 2\n"), std::string::npos) << messages;
        EXPECT_TRUE(fs::is_symlink(link)) << name;
    }
    fs::remove_all(dir);
}

} // namespace
