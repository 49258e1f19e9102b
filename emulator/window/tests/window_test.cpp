// The window over the demo, without a display: SDL's dummy video and audio
// drivers, input injected as SDL events.
#include "frontend/run_session.hpp"
#include "frontend/window_host.hpp"
#include "window/window.hpp"

#include "emulator_run.hpp"
#include "own_user_folders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace emu {
namespace {

namespace fs = std::filesystem;
constexpr uint64_t kMs = 1'000'000;

Options demoOptions() {
    Options options;
    options.image = PROGRAM_IMAGE;
    options.window = true;
    options.runNs = Options::kForever;
    options.speed = 0;
    return options;
}

struct WindowTest : ::testing::Test {
    WindowTest() {
        useOwnUserFolders();
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy window never has the focus, without which SDL drops
        // controller events.
        ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    Options options = demoOptions();
    std::ostringstream out, err;
    RunSession session{options, out, err};
    SessionMachine machine{session};
    WindowSettings settings = windowSettings(options, session.board().imageHash());
    std::unique_ptr<Window> window;

    void open() { window = std::make_unique<Window>(settings, machine, err); }
    void passUntil(uint64_t ns) {
        while (machine.nanos() < ns) ASSERT_TRUE(window->pass());
    }
    void keepsToTheWallClock(double speed);
    static void key(const char* name, bool down, bool repeat = false) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = SDL_GetKeyFromName(name);
        SDL_PushEvent(&event);
    }
};

// The panel a batch run shows at `ns` with B held from `from` to `to` (no
// press when they are equal).
std::vector<uint16_t> batchPanelWithB(uint64_t ns, uint64_t from, uint64_t to) {
    Options options = demoOptions();
    options.window = false;
    if (to > from) options.presses.push_back({Button::B, from, to});
    std::ostringstream out, err;
    RunSession batch(options, out, err);
    batch.advanceTo(ns);
    return batch.board().lcd().gram();
}

// X holds B for as long as the key is down, key repeat adding nothing: the
// run is the one a scripted press gives, and B has changed the scene.
TEST_F(WindowTest, KeyHoldsTheButtonLikeAScriptedPress) {
    open();
    passUntil(300 * kMs);
    uint64_t from = machine.nanos();
    key("X", true);
    ASSERT_TRUE(window->pass());
    key("X", true, true);
    key("X", true, true);
    passUntil(from + 100 * kMs);
    uint64_t to = machine.nanos();
    key("X", false);
    ASSERT_TRUE(window->pass());
    passUntil(900 * kMs);
    uint64_t end = machine.nanos();
    EXPECT_EQ(machine.panel(), batchPanelWithB(end, from, to));
    EXPECT_NE(machine.panel(), batchPanelWithB(end, 0, 0));
}

// A step runs a fixed 20 ms of emulated time, whatever the program draws
// (a whole frame of the demo takes longer, most of a snake's step less).
// A tap shorter than a frame (down and up within one pass, as a key sent
// with xdotool is) holds the button for a frame: 20 ms of emulated time.
TEST_F(WindowTest, TapShorterThanAFrameHoldsTheButtonForAFrame) {
    open();
    passUntil(300 * kMs);
    const uint64_t from = machine.nanos();
    key("X", true);
    key("X", false);
    ASSERT_TRUE(window->pass());
    passUntil(900 * kMs);
    const uint64_t end = machine.nanos();
    EXPECT_EQ(machine.panel(), batchPanelWithB(end, from, from + Window::kFrameNs));
    EXPECT_NE(machine.panel(), batchPanelWithB(end, 0, 0));
}

TEST_F(WindowTest, PauseHoldsTimeAndStepRunsTwentyMilliseconds) {
    open();
    passUntil(200 * kMs);
    key("P", true);
    ASSERT_TRUE(window->pass());
    EXPECT_TRUE(window->paused());
    uint64_t held = machine.nanos();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(window->pass());
    EXPECT_EQ(machine.nanos(), held);
    EXPECT_NE(window->title().find("paused"), std::string::npos);
    for (int step = 1; step <= 2; ++step) {
        key("N", true);
        key("N", false);
        ASSERT_TRUE(window->pass());
        EXPECT_GE(machine.nanos(), held + step * 20 * kMs);
        EXPECT_LT(machine.nanos(), held + step * 20 * kMs + 1000); // within an instruction or so
    }
    key("P", true);
    ASSERT_TRUE(window->pass());
    EXPECT_FALSE(window->paused());
    uint64_t resumed = machine.nanos();
    ASSERT_TRUE(window->pass());
    EXPECT_GT(machine.nanos(), resumed);
}

std::vector<uint16_t> readPng(const fs::path& path) {
    return fs::exists(path) ? emulator_run::readPanel(path.string()) : std::vector<uint16_t>{};
}

TEST_F(WindowTest, ScreenshotKeySavesThePanelNamedByTheTime) {
    const fs::path dir = scratch::folder("shots");
    settings.shotDirectory = dir.string();
    open();
    passUntil(250 * kMs);
    uint64_t at = machine.nanos(); // the pass takes the shot before it runs on
    key("F12", true);
    ASSERT_TRUE(window->pass());
    char name[64];
    std::snprintf(name, sizeof name, "panel-%.3fms.png", double(at) / 1e6);
    std::vector<uint16_t> shot = readPng(dir / name);
    ASSERT_FALSE(shot.empty()) << name;
    EXPECT_EQ(shot, batchPanelWithB(at, 0, 0));
}

TEST_F(WindowTest, QuitKeyAndCloseButtonEndTheWindow) {
    for (bool closeButton : {false, true}) {
        open();
        ASSERT_TRUE(window->pass());
        if (closeButton) {
            SDL_Event event{};
            event.type = SDL_QUIT;
            SDL_PushEvent(&event);
        } else {
            key("Escape", true);
        }
        EXPECT_FALSE(window->pass());
        window.reset();
    }
}

// In real time (the dummy audio driver takes the sound), emulated time keeps
// to the wall clock, and the title shows the emulated time and the frame rate
// and real-time factor measured (0 until the first half second is over).
TEST_F(WindowTest, RealTimeKeepsToTheWallClockAndShowsFigures) {
    for (double speed : {1.0, 2.0}) {
        SCOPED_TRACE(speed);
        keepsToTheWallClock(speed);
        window.reset();
    }
}

void WindowTest::keepsToTheWallClock(double speed) {
    settings.speed = speed;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const uint64_t startNs = machine.nanos();
    open();
    // Passes closer together than a frame, so that a pacer that ran on
    // regardless of the wall clock would run far ahead of it.
    while (Clock::now() - start < std::chrono::milliseconds(800)) {
        SDL_Delay(4);
        ASSERT_TRUE(window->pass());
    }
    const double wallNs = double(std::chrono::nanoseconds(Clock::now() - start).count());
    const double emulatedNs = double(machine.nanos() - startNs);
    // Never ahead of the wall clock; at speed 1 not far behind either (a
    // loaded host may not keep up with twice real time).
    if (speed == 1) EXPECT_GT(emulatedNs, 0.5 * wallNs);
    EXPECT_LT(emulatedNs, 1.5 * speed * wallNs);
    const std::string title = window->title();
    double seconds = 0, fps = 0, factor = 0;
    ASSERT_EQ(std::sscanf(title.c_str() + settings.title.size(), " \xe2\x80\x94 %lf s, %lf fps, %lf",
                          &seconds, &fps, &factor),
              3)
        << title;
    EXPECT_NEAR(seconds, double(machine.nanos()) / 1e9, 0.006) << title;
    EXPECT_GT(fps, 0) << title;
    // The factor shows what the run achieved: the speed asked for, or what
    // the host managed of it.
    const double achieved = emulatedNs / wallNs;
    EXPECT_NEAR(factor, achieved, 0.35 * achieved) << title;
}

// The window's machine, with the sound it is asked to follow counted.
struct CountingMachine final : WindowMachine {
    explicit CountingMachine(WindowMachine& inner) : inner(inner) {}
    bool advanceTo(uint64_t ns) override { return inner.advanceTo(ns); }
    uint64_t nanos() override { return inner.nanos(); }
    size_t frames() override { return inner.frames(); }
    const std::vector<uint16_t>& panel() override { return inner.panel(); }
    void holdButton(Button button, bool held) override { inner.holdButton(button, held); }
    void followSound(unsigned samplesPerSecond) override {
        if (samplesPerSecond) rate = samplesPerSecond; // 0 at the window's close
        inner.followSound(samplesPerSecond);
    }
    void takeSound(std::vector<int16_t>& out) override {
        const size_t before = out.size();
        inner.takeSound(out);
        samples += out.size() - before;
    }
    std::string savePanel(const std::string& path) override { return inner.savePanel(path); }
    std::vector<uint8_t> snapshot() override { return inner.snapshot(); }
    std::string restore(std::span<const uint8_t> snapshot) override { return inner.restore(snapshot); }

    WindowMachine& inner;
    unsigned rate = 0;
    size_t samples = 0;
};

// At speed 2 and 4 the machine's sound is taken at the device's rate over
// the speed: as many samples per emulated second, so that it plays in step.
TEST_F(WindowTest, SoundRateIsTheDevicesOverTheSpeed) {
    for (double speed : {2.0, 4.0}) {
        SCOPED_TRACE(speed);
        settings.speed = speed;
        CountingMachine counting(machine);
        const uint64_t from = machine.nanos();
        auto sped = std::make_unique<Window>(settings, counting, err);
        while (machine.nanos() < from + 400 * kMs) ASSERT_TRUE(sped->pass());
        sped.reset();
        EXPECT_NEAR(counting.rate * speed, 44100, speed);
        const double expected = double(machine.nanos() - from) * counting.rate / 1e9;
        EXPECT_NEAR(double(counting.samples), expected, 12); // the last are not final yet
    }
}

// When the audio output goes away the run goes on without sound, and the
// machine no longer follows it. (SDL numbers the first device it opens 2.)
TEST_F(WindowTest, LostAudioOutputStopsTheSound) {
    settings.speed = 1;
    open();
    SDL_Delay(50);
    ASSERT_TRUE(window->pass());
    SDL_Event event{};
    event.type = SDL_AUDIODEVICEREMOVED;
    event.adevice.which = 2;
    SDL_PushEvent(&event);
    ASSERT_TRUE(window->pass());
    EXPECT_NE(err.str().find("the audio output went away"), std::string::npos) << err.str();
    ASSERT_TRUE(machine.advanceTo(machine.nanos() + 50 * kMs));
    std::vector<int16_t> samples;
    machine.takeSound(samples);
    EXPECT_TRUE(samples.empty());
}

} // namespace
} // namespace emu

namespace emu {
namespace {

struct Outcome {
    int status;
    std::string errors;
};

// console-emu --window as a process, with the SDL drivers given.
Outcome runEmulator(const std::string& drivers, const std::string& options) {
    useOwnUserFolders();
    const std::string errors = (scratch::folder("run") / "errors").string();
    std::string command = "env " + drivers + " " + EMULATOR + " --window " + options + " " + PROGRAM_IMAGE +
                          " >/dev/null 2>" + errors;
    int status = std::system(command.c_str());
    std::ifstream file(errors);
    std::string text((std::istreambuf_iterator<char>(file)), {});
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// With the other options: the scripted presses, the shots and the summary.
TEST(ConsoleEmuWindow, RunsToTheEndOfMsWithTheOtherOptions) {
    const fs::path shot = scratch::folder("shot") / "panel.png";
    Outcome outcome =
        runEmulator("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy",
                    "--ms 300 --speed 4 --press B@100-150 --json - --shot " + shot.string() + "@200");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(readPng(shot), batchPanelWithB(200 * kMs, 100 * kMs, 150 * kMs));
}

// No display is one line and exit 2; no sound device is one warning line
// (whatever the sound libraries below would say) and a silent run to the end.
TEST(ConsoleEmuWindow, NoDisplayIsExit2AndNoSoundDeviceAWarning) {
    struct Case {
        const char* drivers;
        int status;
        const char* line;
    };
    const Case cases[] = {
        {"SDL_VIDEODRIVER=none-such SDL_AUDIODRIVER=dummy", 2, "console-emu: cannot open a window"},
        // No display at all: SDL would fall back to drawing nowhere.
        {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR=/tmp SDL_AUDIODRIVER=dummy", 2,
         "console-emu: cannot open a window: no display"},
        {"SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=none-such", 0,
         "console-emu: warning: cannot open the audio output"},
        // SDL's own choice of driver, with no device for any of them.
        {"-u SDL_AUDIODRIVER SDL_VIDEODRIVER=dummy AUDIODEV=/no/such/device "
         "PULSE_SERVER=unix:/no/such/socket",
         0, "console-emu: warning: cannot open the audio output"},
    };
    for (const Case& c : cases) {
        Outcome outcome = runEmulator(c.drivers, "--ms 100 --speed 4");
        EXPECT_EQ(outcome.status, c.status) << c.drivers;
        EXPECT_EQ(outcome.errors.rfind(c.line, 0), 0u) << outcome.errors;
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
    }
}

} // namespace
} // namespace emu

namespace emu {
namespace {

// A game controller plugged in while the window runs (an SDL virtual
// controller): its A button holds A, and when it goes away the button is let
// go with a warning.
TEST_F(WindowTest, GameControllerHotPlugHoldsAndLetsGo) {
    open();
    ASSERT_TRUE(window->pass());
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    ASSERT_TRUE(window->pass()); // hears the controller arrive
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickUpdate();
    ASSERT_TRUE(window->pass());
    EXPECT_TRUE(session.board().pins().level(1, 9)); // A drives PIO1_9 high
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    ASSERT_TRUE(window->pass());
    EXPECT_FALSE(session.board().pins().level(1, 9));
    EXPECT_NE(err.str().find("warning: the game controller"), std::string::npos) << err.str();
}

} // namespace
} // namespace emu

namespace emu {
namespace {

// The module as console-emu loads it: its entry runs the window until the
// close button, then returns 0; the run is there to finish.
TEST(WindowModule, EntryRunsUntilTheCloseButtonAndReturns0) {
    useOwnUserFolders();
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    void* module = dlopen(WINDOW_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto entry = reinterpret_cast<ConsoleEmuWindowEntry>(dlsym(module, "consoleEmuWindow"));
    ASSERT_NE(entry, nullptr);
    Options options = demoOptions();
    std::ostringstream out, err;
    RunSession session(options, out, err);
    SessionMachine machine(session);
    std::thread closer([] {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_Delay(100);
        while (SDL_PushEvent(&event) != 1) SDL_Delay(5); // until the window's SDL is up
    });
    EXPECT_EQ(entry(windowSettings(options, session.board().imageHash()), machine, err), 0) << err.str();
    closer.join();
    dlclose(module);
    EXPECT_EQ(session.finish(), 0);
}

} // namespace
} // namespace emu
