#pragma once
#include "input/key_map.hpp"
#include "window/audio_output.hpp"
#include "window/pacer.hpp"
#include "frontend/window_machine.hpp"

#include <SDL.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>

namespace emu {

// The panel in an SDL window at an integer scale (resizable, the aspect
// kept, nearest neighbour), the sound on the audio device, the buttons from
// the keyboard and game controllers, paced to the wall clock.
class Window {
public:
    // Opens the window and, unless the speed is max, the audio device.
    // Throws std::runtime_error with the reason when either cannot open.
    Window(const WindowSettings& settings, WindowMachine& machine, std::ostream& err);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // One pass: the pending input events, the machine run on to the paced
    // time, the panel shown, the sound queued. False once the window is
    // closed or the run is over.
    bool pass();
    // Passes about 60 times a wall second (back to back at speed 0) until done.
    void run();

    bool paused() const { return paused_; }
    std::string title() const;

private:
    void open();
    // Gives back what open() got, also when it got only part of it.
    void close();
    void handle(const SDL_Event& event);
    void key(const SDL_KeyboardEvent& event);
    void control(Control control);
    // `holder` (a key or a controller's button) holds or lets go of `button`.
    void hold(Button button, int64_t holder, bool down);
    void releaseHolders(int64_t from, int64_t to);
    void stepFrame();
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
    std::map<SDL_Keycode, Button> buttonKeys_;
    std::map<SDL_Keycode, Control> controlKeys_;
    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::array<std::set<int64_t>, kButtonCount> holders_;

    Pacer pacer_;
    bool paused_ = false, quit_ = false, running_ = true;
    // The title's figures, measured over the last half second of wall time.
    uint64_t figuresWallNs_ = 0, figuresNs_ = 0;
    size_t figuresFrames_ = 0;
    double fps_ = 0, factor_ = 0;
};

} // namespace emu
