/*
 * Runs an emulated machine inside an SDL window. Each pass drains the input events, moves the
 * machine forward or back, hands its sound to the audio device, draws the panel and renews the
 * title's figures. Two clocks meet here, wall time from wallNs() and emulated time from
 * machine_.nanos(); pacer_ ties them together and has to be started again wherever that tie
 * breaks, as after a pause, a speed change or a restore. Keys and controller buttons become
 * holders of machine buttons, and presses too short for the machine to notice are let go later, on
 * the way through advanceTo().
 */
#include "window/window.hpp"

#include "lcd/lcd_controller.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace emu {

namespace {
constexpr uint64_t kFigureIntervalNs = 500'000'000;
// A sixtieth of a second, cut to 16,666,666 ns by the integer division.
constexpr uint64_t kPassNs = 1'000'000'000 / 60;
// While rewinding, the machine goes back one snapshot this often (wall time).
constexpr uint64_t kRewindStepWallNs = 100'000'000;
// Must stay in ascending order: the speed control finds the next one by binary search.
constexpr std::array<double, 3> kSpeeds = {0.5, 1, 2};

// Holders: a key is its keycode, a controller's button is above kPadHolders.
constexpr int64_t kPadHolders = int64_t(1) << 40;
// Eight bits are left for the button number, so button 3 of controller 1 is 2^40 + 259. SDL
// keycodes fit in 32 bits and stay below 2^40, which lets one range of numbers name all keys or
// one controller.
int64_t padHolder(SDL_JoystickID id, int button) { return kPadHolders + (int64_t(id) << 8) + button; }

// The steady clock does not jump when the system time is set, so the unsigned differences taken
// from it do not wrap.
uint64_t wallNs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

std::string sdlFailure(const std::string& what) { return what + ": " + SDL_GetError(); }

// The standard error stream goes nowhere while this lives: the sound
// libraries below SDL write their own lines when there is no device, and
// the window's one warning says it.
class QuietStandardError {
public:
    QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    // A copy would restore and close the same descriptor a second time.
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

// The title is UTF-8; X converts it for the window manager by the character
// type of the C locale, which must be UTF-8 too while it does, or the window
// manager gets mangled text and no _NET_WM_NAME at all. The program's own
// locale is back afterwards.
class Utf8Characters {
public:
    // With a null name setlocale only asks. The answer is copied because a later setlocale call
    // may overwrite the string it points to.
    Utf8Characters() : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        // Where the system has no C.UTF-8 the call changes nothing and returns null; the locale of
        // the environment is taken instead.
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
    }
    ~Utf8Characters() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    Utf8Characters(const Utf8Characters&) = delete;
    Utf8Characters& operator=(const Utf8Characters&) = delete;

private:
    std::string saved_;
};
} // namespace

Window::Window(const WindowSettings& settings, WindowMachine& machine, std::ostream& err)
    : settings_(settings), machine_(machine), err_(err), speed_(settings.speed), pacer_(settings.speed) {
    // The destructor does not run for an object whose constructor throws, so whatever open() got
    // before failing is given back here.
    try {
        open();
    } catch (const std::runtime_error&) {
        close();
        throw;
    }
}

void Window::open() {
    // Read before SDL starts, so bad key settings end the run before a window appears.
    keys_ = loadKeySettings(settings_.keySettings);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
        throw std::runtime_error(sdlFailure("cannot open a window (no display?)"));
    // Without a display SDL falls back to drawing nowhere; only a run that
    // asks for such a driver by name (SDL_VIDEODRIVER, as the tests do) gets one.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
        throw std::runtime_error("cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY)");
    // SDL reads this hint when a texture is created, so it has to be set before the one below.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const int w = LcdController::kWidth, h = LcdController::kHeight;
    // Lives to the end of open(), so it covers the title given to SDL_CreateWindow.
    const Utf8Characters utf8;
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               w * int(settings_.scale), h * int(settings_.scale), SDL_WINDOW_RESIZABLE);
    if (!window_) throw std::runtime_error(sdlFailure("cannot open a window"));
    // No vertical sync is asked for, since run() spaces the passes itself.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) throw std::runtime_error(sdlFailure("cannot draw in the window"));
    SDL_RenderSetLogicalSize(renderer_, w, h);
    // Only whole factors are used: a 220 x 176 panel on a 1024 x 768 screen is drawn 880 x 704,
    // not stretched to the edges.
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) throw std::runtime_error(sdlFailure("cannot draw in the window"));

    if (settings_.speed > 0) openAudio();

    // The starting points are taken after the window and the audio device are open, so the time
    // that took is not counted as time to catch up.
    uint64_t now = wallNs();
    pacer_.start(now, machine_.nanos());
    figuresWallNs_ = now;
    figuresNs_ = machine_.nanos();
    figuresFrames_ = machine_.frames();
    present();
}

// Without an audio device the run plays silently.
void Window::openAudio() {
    try {
        // Inside the try block on purpose: it is destroyed before the handler runs, so the warning
        // still gets out when err_ writes to standard error.
        QuietStandardError quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw std::runtime_error(sdlFailure("cannot open the audio output"));
        audio_ = std::make_unique<AudioOutput>();
    } catch (const std::runtime_error& e) {
        err_ << "console-emu: warning: " << e.what() << "; going on without sound\n";
        return;
    }
    followSound();
}

// The machine's sound at the audio device's rate over the speed, so that it
// plays in step with the picture; none while fast-forwarding or rewinding.
void Window::followSound() {
    const bool audible = audio_ && speed_ > 0 && !fastForward_ && !rewinding_;
    // At speed 2 a 44,100 Hz device asks for 22,050 samples per emulated second; two such seconds
    // pass in one wall second, which fills the device exactly. The 0.5 rounds to the nearest whole
    // rate, and 0 turns the sound off. Speed 0 is ruled out above, before the division.
    machine_.followSound(audible ? unsigned(double(audio_->samplesPerSecond()) / speed_ + 0.5) : 0);
}

Window::~Window() { close(); }

// Any member may still be null, as open() can stop halfway. The order matters: the machine is told
// to stop making sound first, the texture goes before its renderer and the renderer before its
// window, and SDL_Quit comes last.
void Window::close() {
    if (audio_) machine_.followSound(0);
    audio_.reset();
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
}

bool Window::pass() {
    for (SDL_Event event; SDL_PollEvent(&event);) handle(event);
    if (quit_) return false;
    uint64_t now = wallNs();
    if (rewinding_) {
        // Checked before the pause, so a paused machine can be rewound too.
        rewindStep(now);
    } else if (!paused_) {
        // Fast-forward ignores the wall clock and takes one slice of fixed length per pass; as
        // run() does not wait between passes then, the host's speed is the limit. Events are still
        // handled between slices.
        advanceTo(fastForward_ ? machine_.nanos() + Pacer::kMaxSliceNs
                               : pacer_.target(now, machine_.nanos()));
        if (rewind_.due(machine_.nanos())) rewind_.push(machine_.nanos(), machine_.snapshot());
    }
    feedSound();
    present();
    updateFigures(now);
    return running_;
}

void Window::run() {
    // Deadlines are added up from the last deadline, not from the present, so the wait being cut
    // to whole milliseconds (16.67 to 16) does not add up over the passes. A late pass moves the
    // deadline to now, which drops the lost time instead of making it up in a burst of passes.
    for (uint64_t next = wallNs(); pass();) {
        next += kPassNs;
        uint64_t now = wallNs();
        if (speed_ == 0 || fastForward_ || now >= next)
            next = now;
        else
            SDL_Delay(Uint32((next - now) / 1'000'000));
    }
}

void Window::handle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(event.key);
        break;
    // The range from 0 to kPadHolders takes in the keys alone; buttons held on a controller stay
    // held.
    case SDL_WINDOWEVENT:
        // Keys let go while another window has the focus are never heard.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseHolders(0, kPadHolders);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index, while the removal and button events carry the
        // instance id, so the map is keyed by the latter.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // A controller announced twice is opened twice; SDL counts the opens, and this close
            // takes back the extra one.
            if (controllers_.count(id))
                SDL_GameControllerClose(controller);
            else
                controllers_[id] = controller;
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers_.find(event.cdevice.which); it != controllers_.end()) {
            err_ << "console-emu: warning: the game controller " << SDL_GameControllerName(it->second)
                 << " went away\n";
            SDL_GameControllerClose(it->second);
            controllers_.erase(it);
            // The end is exclusive: button 256 of this controller is the same number as button 0
            // of the next id, so no other controller's holders are touched.
            releaseHolders(padHolder(event.cdevice.which, 0), padHolder(event.cdevice.which, 256));
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const auto button = SDL_GameControllerButton(event.cbutton.button);
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        // A button bound to the machine wins over a control bound to the same one.
        if (auto it = keys_.padButtons.find(button); it != keys_.padButtons.end())
            hold(it->second, padHolder(event.cbutton.which, event.cbutton.button), down);
        else if (auto c = keys_.padControls.find(button); c != keys_.padControls.end())
            control(c->second, down);
        break;
    }
    case SDL_AUDIODEVICEREMOVED:
        if (audio_ && !event.adevice.iscapture && event.adevice.which == audio_->device()) {
            err_ << "console-emu: warning: the audio output went away; going on without sound\n";
            audio_.reset();
            machine_.followSound(0);
        }
        break;
    default:
        break;
    }
}

// The fixed combinations are tested first, so they win over the settings for the same key. Repeats
// are dropped for controls, or a held pause key would keep switching; hold() may see them because
// its set takes each holder once.
void Window::key(const SDL_KeyboardEvent& event) {
    const bool down = event.type == SDL_KEYDOWN;
    const SDL_Keycode sym = event.keysym.sym;
    // Fixed besides the settings: Shift+1..9 choose the slot, Alt+Enter
    // is fullscreen as well.
    if ((event.keysym.mod & KMOD_SHIFT) && sym >= SDLK_1 && sym <= SDLK_9) {
        if (down && !event.repeat) {
            // SDL's keycodes for the digits are consecutive, so the 3 key gives slot 3.
            slot_ = unsigned(sym - SDLK_0);
            err_ << "console-emu: state slot " << slot_ << '\n';
        }
    } else if ((event.keysym.mod & KMOD_ALT) && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) {
        if (down && !event.repeat) control(Control::Fullscreen, true);
    } else if (auto it = keys_.buttonKeys.find(sym); it != keys_.buttonKeys.end()) {
        hold(it->second, sym, down);
    } else if (auto c = keys_.controlKeys.find(sym); c != keys_.controlKeys.end()) {
        if (!event.repeat) control(c->second, down);
    }
}

// A button may have several holders, say a key and a controller's button. The machine hears of the
// first one to press and the last one to let go, not of those between.
void Window::hold(Button button, int64_t holder, bool down) {
    std::set<int64_t>& holders = holders_[unsigned(button)];
    bool before = !holders.empty();
    if (down)
        holders.insert(holder);
    else
        holders.erase(holder);
    // Key repeat adds a holder that is there already: no new press.
    if (before == !holders.empty()) return;
    const unsigned b = unsigned(button);
    if (!holders.empty()) {
        // A release still pending means the machine has the button down from the last tap. That
        // release is cancelled and no second press is sent, so the two run together into one.
        if (!releaseAt_[b]) machine_.holdButton(button, true);
        releaseAt_[b] = 0;
        heldFrom_[b] = machine_.nanos();
    } else if (machine_.nanos() < heldFrom_[b] + kFrameNs) {
        // Events are handled between runs of the machine, so a press and its release in one pass
        // would fall on the same emulated instant. Pressed at 100 ms and let go at 105 ms, the
        // button is released by advanceTo() at 120 ms.
        releaseAt_[b] = heldFrom_[b] + kFrameNs; // a tap: held for a frame
    } else {
        machine_.holdButton(button, false);
    }
}

// Runs in stages, from one pending release to the next in time order. With releases due at 120 and
// 125 ms and a target of 130 ms, it runs to 120, lets go, runs to 125, lets go, then finishes.
// kButtonCount stands for no release found.
void Window::advanceTo(uint64_t ns) {
    for (;;) {
        unsigned next = kButtonCount;
        for (unsigned b = 0; b < kButtonCount; ++b)
            if (releaseAt_[b] && (next == kButtonCount || releaseAt_[b] < releaseAt_[next])) next = b;
        if (next == kButtonCount || releaseAt_[next] > ns) break;
        if (machine_.nanos() < releaseAt_[next]) running_ = machine_.advanceTo(releaseAt_[next]);
        // The machine's run is over, so the remaining releases and the rest of the time are
        // dropped.
        if (!running_) return;
        releaseAt_[next] = 0;
        machine_.holdButton(Button(next), false);
    }
    running_ = machine_.advanceTo(ns);
}

// Removes holders from `from` up to but not including `to`. A button that loses its last holder is
// let go at once, without the frame a tap gets; a tap already waiting for its release has no
// holders and is left to advanceTo().
void Window::releaseHolders(int64_t from, int64_t to) {
    for (unsigned b = 0; b < kButtonCount; ++b) {
        std::set<int64_t>& holders = holders_[b];
        bool before = !holders.empty();
        holders.erase(holders.lower_bound(from), holders.lower_bound(to));
        if (before && holders.empty()) {
            releaseAt_[b] = 0;
            machine_.holdButton(Button(b), false);
        }
    }
}

// Fast-forward and rewind last while held; the others act when pressed.
void Window::control(Control control, bool down) {
    if (control == Control::FastForward || control == Control::Rewind) {
        bool& on = control == Control::FastForward ? fastForward_ : rewinding_;
        // Repeated events for a state already set must not restart the pacing.
        if (on == down) return;
        on = down;
        // Zero means no step taken yet, so the first rewind step comes without a wait.
        lastRewindWallNs_ = 0;
        // Emulated time has run ahead or gone back, or is about to, so the old tie to the wall
        // clock no longer holds.
        pacer_.start(wallNs(), machine_.nanos());
        followSound();
        return;
    }
    if (!down) return;
    switch (control) {
    case Control::Pause:
        paused_ = !paused_;
        // Without a new start the wall time spent paused would count as time to catch up.
        if (!paused_) pacer_.start(wallNs(), machine_.nanos());
        break;
    case Control::Step:
        // Goes through the window's own advanceTo(), so short presses end on time while stepping
        // as well.
        if (paused_) advanceTo(machine_.nanos() + kFrameNs);
        break;
    case Control::Screenshot:
        saveScreenshot();
        break;
    case Control::Quit:
        quit_ = true;
        break;
    case Control::Fullscreen:
        SDL_SetWindowFullscreen(window_, (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)
                                             ? 0
                                             : SDL_WINDOW_FULLSCREEN_DESKTOP);
        break;
    case Control::Speed: {
        // The first speed above the present one: 0.5 goes to 1 and 1 to 2. From 2 nothing is
        // higher and it starts over at 0.5; from 0, the unpaced speed, it also goes to 0.5.
        const auto it = std::upper_bound(kSpeeds.begin(), kSpeeds.end(), speed_);
        setSpeed(it == kSpeeds.end() ? kSpeeds.front() : *it);
        break;
    }
    case Control::SaveState:
        saveState();
        break;
    case Control::LoadState:
        loadState();
        break;
    case Control::FastForward:
    case Control::Rewind:
        break;
    }
}

void Window::setSpeed(double speed) {
    speed_ = speed;
    pacer_ = Pacer(speed);
    pacer_.start(wallNs(), machine_.nanos());
    // A run begun at speed 0 has opened no audio device, so it is opened at the first paced speed.
    // If that fails, each later change to a paced speed tries again.
    if (!audio_ && speed > 0 && settings_.speed == 0) openAudio();
    followSound();
    err_ << "console-emu: speed " << speed << "x\n";
}

void Window::saveState() {
    if (settings_.stateDirectory.empty()) {
        err_ << "console-emu: no folder for save states (set HOME or XDG_DATA_HOME)\n";
        return;
    }
    const std::filesystem::path path =
        std::filesystem::path(settings_.stateDirectory) / ("slot" + std::to_string(slot_) + ".snap");
    // An error here is not reported by itself; if the folder is missing, the file does not open
    // and the message below tells of it.
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::vector<uint8_t> bytes = machine_.snapshot();
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closed before the check, since buffered bytes may fail to reach the disk only now.
    file.close();
    if (file)
        err_ << "console-emu: saved slot " << slot_ << " to " << path.string() << '\n';
    else
        err_ << "console-emu: cannot save slot " << slot_ << " to " << path.string() << '\n';
}

void Window::loadState() {
    const std::filesystem::path path =
        std::filesystem::path(settings_.stateDirectory) / ("slot" + std::to_string(slot_) + ".snap");
    std::ifstream file(path, std::ios::binary);
    if (settings_.stateDirectory.empty() || !file) {
        err_ << "console-emu: slot " << slot_ << " is empty\n";
        return;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // An empty text means success. On an error the pacing and the rewind snapshots are left as
    // they were.
    const std::string error = machine_.restore(bytes);
    if (!error.empty()) {
        err_ << "console-emu: slot " << slot_ << ": " << error << '\n';
        return;
    }
    afterRestore();
    rewind_.clear(); // its snapshots are of another past
    err_ << "console-emu: loaded slot " << slot_ << '\n';
}

// After the machine went back to a snapshot: the buttons held now hold
// again, the pacing and the rewind go on from the snapshot's time.
void Window::afterRestore() {
    for (unsigned b = 0; b < kButtonCount; ++b) {
        // Pending releases carry times from the course of events just left, so they are dropped.
        releaseAt_[b] = 0;
        if (!holders_[b].empty()) {
            // Without this a hold begun at 9 s would, after going back to 5 s, still look shorter
            // than a frame when let go, and its release would be put off to just past 9 s.
            heldFrom_[b] = machine_.nanos();
            machine_.holdButton(Button(b), true);
        }
    }
    pacer_.start(wallNs(), machine_.nanos());
}

// A step every 100 ms of wall time over snapshots some 200 ms of emulated time apart goes back at
// about twice real speed. When no snapshot is left the machine stays where it is.
void Window::rewindStep(uint64_t now) {
    if (lastRewindWallNs_ && now - lastRewindWallNs_ < kRewindStepWallNs) return;
    lastRewindWallNs_ = now;
    std::optional<std::vector<uint8_t>> snapshot = rewind_.pop();
    if (!snapshot) return;
    if (machine_.restore(*snapshot).empty()) afterRestore();
}

void Window::saveScreenshot() {
    char name[64];
    // Named by emulated time: 1,234,567,890 ns gives panel-1234.568ms.png, and a second shot at
    // the same instant gets the same name.
    std::snprintf(name, sizeof name, "panel-%.3fms.png", double(machine_.nanos()) / 1e6);
    std::string path = settings_.shotDirectory + "/" + name;
    std::string error = machine_.savePanel(path);
    if (error.empty())
        err_ << "console-emu: saved " << path << '\n';
    else
        err_ << "console-emu: " << error << '\n';
}

// The samples are taken from the machine even when there is no device, and then dropped. The
// buffer is a member so that its memory is used again on the next pass.
void Window::feedSound() {
    samples_.clear();
    machine_.takeSound(samples_);
    if (audio_) audio_->queue(samples_);
}

void Window::present() {
    // The last argument is the length of a row in bytes, two for each RGB565 pixel.
    SDL_UpdateTexture(texture_, nullptr, machine_.panel().data(), LcdController::kWidth * 2);
    // Clearing to black is what fills the border around the panel.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

// The frame rate is per emulated second, so 25 frames in 500 ms of machine time give 50 fps at any
// speed; the factor is emulated time over wall time.
void Window::updateFigures(uint64_t now) {
    if (now - figuresWallNs_ < kFigureIntervalNs) return;
    uint64_t ns = machine_.nanos();
    size_t frames = machine_.frames();
    // Rewinding, time goes back: the factor is negative, the frame rate 0.
    fps_ = ns > figuresNs_ ? double(frames - figuresFrames_) * 1e9 / double(ns - figuresNs_) : 0;
    // The unsigned difference wraps when time went back, and the cast makes it negative again: one
    // second back in half a wall second gives -2.
    factor_ = double(int64_t(ns - figuresNs_)) / double(now - figuresWallNs_);
    figuresWallNs_ = now;
    figuresNs_ = ns;
    figuresFrames_ = frames;
    const Utf8Characters utf8;
    SDL_SetWindowTitle(window_, title().c_str());
}

// The figures are cut to the buffer's 95 characters, while the settings' title is joined as a
// string and may be of any length. Only one state is named: paused comes before rewinding, and
// rewinding before fast-forward.
std::string Window::title() const {
    char figures[96];
    std::snprintf(figures, sizeof figures, " \xe2\x80\x94 %.2f s, %.1f fps, %.2f\xc3\x97%s",
                  double(machine_.nanos()) / 1e9, fps_, factor_,
                  paused_        ? ", paused"
                  : rewinding_   ? ", rewinding"
                  : fastForward_ ? ", fast-forward"
                                 : "");
    return settings_.title + figures;
}

} // namespace emu
