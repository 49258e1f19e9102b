#pragma once
#include "window/audio_output.hpp"
#include "window/key_settings.hpp"
#include "window/pacer.hpp"
#include "window/rewind_buffer.hpp"
#include "frontend/window_machine.hpp"

#include <SDL.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace emu {

// The panel in an SDL window at an integer scale (resizable, the aspect
// kept, nearest neighbour; fullscreen letterboxed), the sound on the audio
// device (silent when there is none), the buttons from the keyboard and game
// controllers as the key settings say, paced to the wall clock; save states
// in slots, rewind, fast-forward and a choice of speeds.
class Window {
public:
    // Emulated time that a rewind snapshot is taken every, and the bytes the
    // rewind snapshots may hold together.
    static constexpr uint64_t kRewindIntervalNs = 200'000'000;
    static constexpr size_t kRewindBudgetBytes = 64u << 20;
    // A press shorter than this much emulated time (a frame at 50 frames a
    // second) is held this long; it is also what a step runs.
    static constexpr uint64_t kFrameNs = 20'000'000;

    // Opens the window and, unless the speed is max, the audio device (with
    // a warning and no sound when it cannot). Throws std::runtime_error with
    // the reason when the window cannot open or the key settings are bad.
    Window(const WindowSettings& settings, WindowMachine& machine, std::ostream& err);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // One pass: the pending input events, the machine run on to the paced
    // time, the panel shown, the sound queued. False once the window is
    // closed or the run is over.
    bool pass();
    // Passes about 60 times a wall second (back to back at speed 0 and while
    // fast-forwarding) until done.
    void run();

    bool paused() const { return paused_; }
    double speed() const { return speed_; }
    unsigned slot() const { return slot_; }
    const RewindBuffer& rewindBuffer() const { return rewind_; }
    std::string title() const;

private:
    void open();
    void openAudio();
    // Gives back what open() got, also when it got only part of it.
    void close();
    void handle(const SDL_Event& event);
    void key(const SDL_KeyboardEvent& event);
    void control(Control control, bool down);
    // `holder` (a key or a controller's button) holds or lets go of `button`.
    void hold(Button button, int64_t holder, bool down);
    void releaseHolders(int64_t from, int64_t to);
    // The machine run on to `ns`, letting go of the short presses due on the way.
    void advanceTo(uint64_t ns);
    void setSpeed(double speed);
    void followSound();
    void saveState();
    void loadState();
    void afterRestore();
    void rewindStep(uint64_t wallNs);
    void saveScreenshot();
    void present();
    void feedSound();
    void updateFigures(uint64_t wallNs);

    WindowSettings settings_;
    WindowMachine& machine_;
    std::ostream& err_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::unique_ptr<AudioOutput> audio_;
    std::vector<int16_t> samples_;
    KeySettings keys_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::array<std::set<int64_t>, kButtonCount> holders_;
    // When each button's hold began, and the releases of short presses
    // still to come (emulated time, 0: none).
    std::array<uint64_t, kButtonCount> heldFrom_{}, releaseAt_{};

    double speed_;
    Pacer pacer_;
    bool paused_ = false, quit_ = false, running_ = true;
    bool fastForward_ = false, rewinding_ = false;
    unsigned slot_ = 1;
    RewindBuffer rewind_{kRewindIntervalNs, kRewindBudgetBytes};
    uint64_t lastRewindWallNs_ = 0;
    // The title's figures, measured over the last half second of wall time.
    uint64_t figuresWallNs_ = 0, figuresNs_ = 0;
    size_t figuresFrames_ = 0;
    double fps_ = 0, factor_ = 0;
};

} // namespace emu
