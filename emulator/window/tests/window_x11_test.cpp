// console-emu --window on an X server of its own (Xvfb), driven with real key
// events (xdotool) and read back as the window manager sees it (xprop,
// xwininfo): the title's figures, fullscreen, fast-forward, a save-state
// slot, rewind and keys remapped by the settings file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string output(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class XWindow : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(home_ / "config" / "console-emu");
        // Xvfb picks a free display and says which.
        const fs::path number = home_ / "display";
        xServer_ = ::fork();
        if (xServer_ == 0) {
            const std::string command = "exec Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>" +
                                        number.string() + " 2>/dev/null";
            ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0; i < 100 && readFile(number).find('\n') == std::string::npos; ++i)
            std::this_thread::sleep_for(50ms);
        const std::string display = readFile(number);
        ASSERT_NE(display.find('\n'), std::string::npos) << "Xvfb did not start";
        display_ = ":" + display.substr(0, display.find('\n'));
        // A window manager, which fullscreen needs, up once it has said so.
        windowManager_ = ::fork();
        if (windowManager_ == 0) {
            const std::string command = "exec env DISPLAY=" + display_ + " openbox >/dev/null 2>&1";
            ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
        for (int i = 0;
             i < 100 && x("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos; ++i)
            std::this_thread::sleep_for(50ms);
    }
    void TearDown() override {
        if (emulator_ > 0) {
            ::kill(emulator_, SIGTERM);
            ::waitpid(emulator_, nullptr, 0);
        }
        if (windowManager_ > 0) {
            ::kill(windowManager_, SIGTERM);
            ::waitpid(windowManager_, nullptr, 0);
        }
        if (xServer_ > 0) {
            ::kill(xServer_, SIGTERM);
            ::waitpid(xServer_, nullptr, 0);
        }
    }

    // console-emu --window on the display, its slots and settings below home_.
    void start(const std::string& options) {
        emulator_ = ::fork();
        if (emulator_ == 0) {
            const std::string command = "exec env DISPLAY=" + display_ +
                                        " SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + (home_ / "data").string() +
                                        " XDG_CONFIG_HOME=" + (home_ / "config").string() + " " + EMULATOR +
                                        " --window " + options + " " + PROGRAM_IMAGE + " 2>" +
                                        (home_ / "err").string();
            ::execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            ::_exit(127);
        }
        // The window shown with its title (SDL may make one and replace it
        // for the renderer before).
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(50ms);
            std::istringstream ids(x("xdotool search --onlyvisible --pid " + std::to_string(emulator_)));
            for (std::string id; ids >> id;) window_ = id;
            if (!window_.empty() && property("_NET_WM_NAME").rfind("console-emu", 0) == 0) break;
            window_.clear();
        }
        ASSERT_FALSE(window_.empty()) << errors();
        x("xdotool windowfocus --sync " + window_);
    }
    // The exit status once the run has ended by itself; -1 when it has
    // not within 10 s.
    int finished() {
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(emulator_, &status, WNOHANG) == emulator_) {
                emulator_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    std::string x(const std::string& command) { return output("DISPLAY=" + display_ + " " + command); }
    void keys(const std::string& what) { x("xdotool " + what); }
    std::string errors() const { return readFile(home_ / "err"); }

    // A text property of the window as xprop shows it.
    std::string property(const char* name) {
        const std::string line = x("xprop -id " + window_ + " " + name);
        const size_t quote = line.find('"');
        return quote == std::string::npos ? line : line.substr(quote + 1, line.rfind('"') - quote - 1);
    }
    // The emulated seconds the title shows; the title is renewed every half
    // second, so a change shows within one.
    double titleSeconds() {
        const std::string title = property("_NET_WM_NAME");
        const size_t dash = title.find("\xe2\x80\x94 ");
        return dash == std::string::npos ? -1 : std::atof(title.c_str() + dash + 4);
    }
    double secondsAfterTitleRenewal() {
        std::this_thread::sleep_for(600ms);
        return titleSeconds();
    }
    // The window's pixels as the X server holds them (0xRRGGBB, row by row).
    std::vector<uint32_t> pixels(int& width, int& height) {
        std::vector<uint32_t> out;
        Display* display = XOpenDisplay(display_.c_str());
        if (!display) return out;
        const ::Window id = std::stoul(window_);
        XWindowAttributes attributes;
        XGetWindowAttributes(display, id, &attributes);
        width = attributes.width;
        height = attributes.height;
        if (XImage* image = XGetImage(display, id, 0, 0, width, height, AllPlanes, ZPixmap)) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) out.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        return out;
    }
    std::pair<int, int> size() {
        const std::string info = x("xwininfo -id " + window_);
        const auto field = [&](const char* name) {
            const size_t at = info.find(name);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::strlen(name));
        };
        return {field("Width: "), field("Height: ")};
    }

    const fs::path home_ = scratch::folder("x11");
    void expectLetterboxedAtScale4();

    std::string display_, window_;
    pid_t xServer_ = 0, windowManager_ = 0, emulator_ = 0;
};

// Fullscreen on 1024 x 768: the panel at 4 x (880 x 704, the largest whole
// scale that fits), centred, each of its pixels a 4 x 4 block, black around.
void XWindow::expectLetterboxedAtScale4() {
    int width = 0, height = 0;
    const std::vector<uint32_t> p = pixels(width, height);
    ASSERT_EQ(p.size(), size_t(1024 * 768));
    constexpr int kScale = 4, kLeft = (1024 - 220 * kScale) / 2, kTop = (768 - 176 * kScale) / 2;
    int borderLit = 0, blocksBroken = 0, panelLit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inPanel =
                x >= kLeft && x < kLeft + 220 * kScale && y >= kTop && y < kTop + 176 * kScale;
            const uint32_t pixel = p[size_t(y) * width + x];
            if (!inPanel) {
                borderLit += pixel != 0;
                continue;
            }
            panelLit += pixel != 0;
            const int blockX = kLeft + (x - kLeft) / kScale * kScale,
                      blockY = kTop + (y - kTop) / kScale * kScale;
            blocksBroken += pixel != p[size_t(blockY) * width + blockX];
        }
    EXPECT_EQ(borderLit, 0);
    EXPECT_EQ(blocksBroken, 0);
    EXPECT_GT(panelLit, 1000);
}

// The figures in UTF-8 in both the EWMH and the ICCCM name; F11 and
// Alt+Enter fill the screen, letterboxed, and give the window back.
TEST_F(XWindow, TitleReachesTheWindowManagerAndFullscreenTogglesTheScreen) {
    start("");
    const double seconds = secondsAfterTitleRenewal();
    EXPECT_GT(seconds, 0.3);
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        const std::string title = property(name);
        EXPECT_EQ(title.rfind("console-emu vimbles.elf \xe2\x80\x94 ", 0), 0u) << name << ": " << title;
        EXPECT_NE(title.find(" fps, "), std::string::npos) << name << ": " << title;
        EXPECT_NE(title.find("\xc3\x97"), std::string::npos) << name << ": " << title;
    }
    EXPECT_EQ(size(), std::make_pair(660, 528));
    for (const char* toggle : {"key F11", "key alt+Return"}) {
        keys(toggle);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(size(), std::make_pair(1024, 768)) << toggle;
        expectLetterboxedAtScale4();
        keys(toggle);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(size(), std::make_pair(660, 528)) << toggle;
    }
}

// Tab held runs well ahead of the wall clock (real time would take the
// title at most 3.1 s on: 2 s held, 0.6 s after, half a second stale);
// S goes on to the next speed.
TEST_F(XWindow, HeldTabFastForwardsAndSCyclesTheSpeed) {
    start("");
    const double before = secondsAfterTitleRenewal();
    keys("keydown Tab");
    std::this_thread::sleep_for(2000ms);
    keys("keyup Tab");
    const double after = secondsAfterTitleRenewal();
    EXPECT_GT(after - before, 4) << before << " to " << after;
    keys("key s");
    std::this_thread::sleep_for(300ms);
    EXPECT_NE(errors().find("console-emu: speed 2x"), std::string::npos) << errors();
}

// Shift+3 picks slot 3, F5 saves it into the image's folder, F9 takes the
// run back there.
TEST_F(XWindow, SlotSavedWithF5IsLoadedWithF9) {
    start("");
    std::this_thread::sleep_for(500ms);
    keys("key shift+3 F5");
    const double saved = secondsAfterTitleRenewal();
    std::this_thread::sleep_for(1500ms);
    const double later = titleSeconds();
    ASSERT_GT(later, saved + 1);
    keys("key F9");
    const double loaded = secondsAfterTitleRenewal();
    EXPECT_LT(loaded, later - 0.8) << saved << ", " << later << ", " << loaded;
    const std::string err = errors();
    EXPECT_NE(err.find("state slot 3"), std::string::npos) << err;
    EXPECT_NE(err.find("loaded slot 3"), std::string::npos) << err;
    int slots = 0;
    for (const auto& entry : fs::recursive_directory_iterator(home_ / "data" / "console-emu"))
        slots += entry.path().filename() == "slot3.snap" &&
                 entry.path().parent_path().filename().string().rfind("vimbles.elf-", 0) == 0;
    EXPECT_EQ(slots, 1);
}

// Backspace held goes back through the last seconds.
TEST_F(XWindow, HeldBackspaceRewinds) {
    start("");
    std::this_thread::sleep_for(2500ms);
    const double before = titleSeconds();
    ASSERT_GT(before, 1.5);
    keys("keydown BackSpace");
    std::this_thread::sleep_for(1500ms);
    EXPECT_NE(property("_NET_WM_NAME").find("rewinding"), std::string::npos);
    keys("keyup BackSpace");
    // Three seconds back, or to the first snapshot; every reading may be
    // half a second old.
    const double rewound = secondsAfterTitleRenewal();
    EXPECT_LT(rewound, before - 0.5) << before << " to " << rewound;
    EXPECT_GT(secondsAfterTitleRenewal(), rewound) << "runs on after the rewind";
}

// The settings file moves Pause to K and Flash to G: P pauses no longer, K
// does, and G resets the chip (the demo restarts on Flash).
TEST_F(XWindow, RemappedKeysActAndTheOldOnesNoLonger) {
    std::ofstream(home_ / "config" / "console-emu" / "keys.conf") << "# test\nkey.pause = K\nkey.flash = G\n";
    start("--ms 2500 --json " + (home_ / "summary.json").string());
    std::this_thread::sleep_for(300ms);
    keys("key p");
    std::this_thread::sleep_for(700ms); // the title is renewed twice a second
    EXPECT_EQ(property("_NET_WM_NAME").find("paused"), std::string::npos);
    keys("key k");
    std::this_thread::sleep_for(700ms);
    EXPECT_NE(property("_NET_WM_NAME").find("paused"), std::string::npos);
    keys("key k");
    keys("keydown g");
    std::this_thread::sleep_for(100ms);
    keys("keyup g");
    EXPECT_EQ(finished(), 0) << errors();
    const std::string summary = readFile(home_ / "summary.json");
    EXPECT_NE(summary.find("\"resets\": 1"), std::string::npos) << summary;
}

} // namespace
