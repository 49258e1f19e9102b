#include "window/window.hpp"

#include "input/controller_map.hpp"
#include "lcd/lcd_controller.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace emu {

namespace {
constexpr uint64_t kFigureIntervalNs = 500'000'000;
constexpr uint64_t kPassNs = 1'000'000'000 / 60;
// A frame step gives up after this much emulated time without a frame.
constexpr uint64_t kStepLimitNs = 1'000'000'000;
constexpr uint64_t kStepSliceNs = 1'000'000;

// Holders: a key is its keycode, a controller's button is above kPadHolders.
constexpr int64_t kPadHolders = int64_t(1) << 40;
int64_t padHolder(SDL_JoystickID id, int button) { return kPadHolders + (int64_t(id) << 8) + button; }

uint64_t wallNs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

std::string sdlFailure(const std::string& what) { return what + ": " + SDL_GetError(); }
} // namespace

Window::Window(const WindowSettings& settings, WindowMachine& machine, std::ostream& err)
    : settings_(settings), machine_(machine), err_(err), pacer_(settings.speed) {
    try {
        open();
    } catch (const std::runtime_error&) {
        close();
        throw;
    }
}

void Window::open() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
        throw std::runtime_error(sdlFailure("cannot open a window (no display?)"));
    // Without a display SDL falls back to drawing nowhere; only a run that
    // asks for such a driver by name (SDL_VIDEODRIVER, as the tests do) gets one.
    const std::string driver = SDL_GetCurrentVideoDriver();
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
        throw std::runtime_error("cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY)");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const int w = LcdController::kWidth, h = LcdController::kHeight;
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                               w * int(settings_.scale), h * int(settings_.scale), SDL_WINDOW_RESIZABLE);
    if (!window_) throw std::runtime_error(sdlFailure("cannot open a window"));
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) throw std::runtime_error(sdlFailure("cannot draw in the window"));
    SDL_RenderSetLogicalSize(renderer_, w, h);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!texture_) throw std::runtime_error(sdlFailure("cannot draw in the window"));

    if (settings_.speed > 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            throw std::runtime_error(sdlFailure("cannot open the audio output"));
        audio_ = std::make_unique<AudioOutput>();
        machine_.followSound(unsigned(double(audio_->samplesPerSecond()) / settings_.speed + 0.5));
    }
    for (const ButtonKey& k : kButtonKeys) buttonKeys_[SDL_GetKeyFromName(k.sdlName)] = k.button;
    for (const ControlKey& k : kControlKeys) controlKeys_[SDL_GetKeyFromName(k.sdlName)] = k.control;

    uint64_t now = wallNs();
    pacer_.start(now, machine_.nanos());
    figuresWallNs_ = now;
    figuresNs_ = machine_.nanos();
    figuresFrames_ = machine_.frames();
    present();
}

Window::~Window() { close(); }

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
    if (!paused_) running_ = machine_.advanceTo(pacer_.target(now, machine_.nanos()));
    feedSound();
    present();
    updateFigures(now);
    return running_;
}

void Window::run() {
    for (uint64_t next = wallNs(); pass();) {
        next += kPassNs;
        uint64_t now = wallNs();
        if (settings_.speed == 0 || now >= next)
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
    case SDL_WINDOWEVENT:
        // Keys let go while another window has the focus are never heard.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseHolders(0, kPadHolders);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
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
            releaseHolders(padHolder(event.cdevice.which, 0), padHolder(event.cdevice.which, 256));
        }
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        for (const ControllerButton& b : kControllerButtons)
            if (SDL_GameControllerGetButtonFromString(b.sdlName) == event.cbutton.button)
                hold(b.button, padHolder(event.cbutton.which, event.cbutton.button),
                     event.type == SDL_CONTROLLERBUTTONDOWN);
        break;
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

void Window::key(const SDL_KeyboardEvent& event) {
    bool down = event.type == SDL_KEYDOWN;
    if (auto it = buttonKeys_.find(event.keysym.sym); it != buttonKeys_.end()) {
        hold(it->second, event.keysym.sym, down);
    } else if (auto c = controlKeys_.find(event.keysym.sym); c != controlKeys_.end()) {
        if (down && !event.repeat) control(c->second);
    }
}

void Window::hold(Button button, int64_t holder, bool down) {
    std::set<int64_t>& holders = holders_[unsigned(button)];
    bool before = !holders.empty();
    if (down)
        holders.insert(holder);
    else
        holders.erase(holder);
    // Key repeat adds a holder that is there already: no new press.
    if (before != !holders.empty()) machine_.holdButton(button, !holders.empty());
}

void Window::releaseHolders(int64_t from, int64_t to) {
    for (unsigned b = 0; b < kButtonCount; ++b) {
        std::set<int64_t>& holders = holders_[b];
        bool before = !holders.empty();
        holders.erase(holders.lower_bound(from), holders.lower_bound(to));
        if (before && holders.empty()) machine_.holdButton(Button(b), false);
    }
}

void Window::control(Control control) {
    switch (control) {
    case Control::Pause:
        paused_ = !paused_;
        if (!paused_) pacer_.start(wallNs(), machine_.nanos());
        break;
    case Control::Step:
        if (paused_) stepFrame();
        break;
    case Control::Screenshot:
        saveScreenshot();
        break;
    case Control::Quit:
        quit_ = true;
        break;
    }
}

void Window::stepFrame() {
    size_t frames = machine_.frames();
    uint64_t limit = machine_.nanos() + kStepLimitNs;
    while (running_ && machine_.frames() == frames && machine_.nanos() < limit)
        running_ = machine_.advanceTo(machine_.nanos() + kStepSliceNs);
}

void Window::saveScreenshot() {
    char name[64];
    std::snprintf(name, sizeof name, "panel-%.3fms.png", double(machine_.nanos()) / 1e6);
    std::string path = settings_.shotDirectory + "/" + name;
    std::string error = machine_.savePanel(path);
    if (error.empty())
        err_ << "console-emu: saved " << path << '\n';
    else
        err_ << "console-emu: " << error << '\n';
}

void Window::feedSound() {
    samples_.clear();
    machine_.takeSound(samples_);
    if (audio_) audio_->queue(samples_);
}

void Window::present() {
    SDL_UpdateTexture(texture_, nullptr, machine_.panel().data(), LcdController::kWidth * 2);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

void Window::updateFigures(uint64_t now) {
    if (now - figuresWallNs_ < kFigureIntervalNs) return;
    uint64_t ns = machine_.nanos();
    size_t frames = machine_.frames();
    fps_ = ns > figuresNs_ ? double(frames - figuresFrames_) * 1e9 / double(ns - figuresNs_) : 0;
    factor_ = double(ns - figuresNs_) / double(now - figuresWallNs_);
    figuresWallNs_ = now;
    figuresNs_ = ns;
    figuresFrames_ = frames;
    SDL_SetWindowTitle(window_, title().c_str());
}

std::string Window::title() const {
    char figures[96];
    std::snprintf(figures, sizeof figures, " \xe2\x80\x94 %.2f s, %.1f fps, %.2f\xc3\x97%s",
                  double(machine_.nanos()) / 1e9, fps_, factor_, paused_ ? ", paused" : "");
    return settings_.title + figures;
}

} // namespace emu
