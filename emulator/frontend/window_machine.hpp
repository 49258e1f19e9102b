#pragma once
// The window's whole view of a run, and the entry point of the window module.
// The front end implements WindowMachine over its run; the window reads the
// panel and the sound, feeds button holds and says how far to run. The
// machine never calls the window.
#include "board/board.hpp"

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace emu {

class WindowMachine {
public:
    virtual ~WindowMachine() = default;
    // Runs on to emulated time `ns`; false once the run is over. Returns
    // soon (a slice), also when a debugger holds the chip.
    virtual bool advanceTo(uint64_t ns) = 0;
    virtual uint64_t nanos() = 0;
    // LCD frames completed since power-on.
    virtual size_t frames() = 0;
    // 220 × 176 RGB565, row by row.
    virtual const std::vector<uint16_t>& panel() = 0;
    virtual void holdButton(Button button, bool held) = 0;
    // From now on the sound output is followed at `samplesPerSecond` samples
    // per emulated second; 0: it is no longer followed.
    virtual void followSound(unsigned samplesPerSecond) = 0;
    // Appends the samples final by now.
    virtual void takeSound(std::vector<int16_t>& out) = 0;
    // Saves the panel at 1× as PNG; returns an error text, empty on success.
    virtual std::string savePanel(const std::string& path) = 0;
    // The whole machine now, as a snapshot file's bytes.
    virtual std::vector<uint8_t> snapshot() = 0;
    // Back to a snapshot taken of this image; the sound is followed on from
    // there. Returns an error text (nothing changed), empty on success.
    virtual std::string restore(std::span<const uint8_t> snapshot) = 0;
};

struct WindowSettings {
    unsigned scale = 3;
    double speed = 1; // emulated seconds per wall second; 0: as fast as it goes
    std::string title = "console-emu";
    std::string shotDirectory = ".";
    std::string stateDirectory; // the save-state slots of this image; empty: none
    std::string keySettings;    // the key settings file (see key_settings.hpp); empty: defaults
};

} // namespace emu

// The module's entry: opens the window and the audio, runs until the window
// is closed or the run is over. Returns 0, or 2 (with one line on `err`) when
// the window or the audio cannot open.
extern "C" int consoleEmuWindow(const emu::WindowSettings& settings, emu::WindowMachine& machine,
                                std::ostream& err);
using ConsoleEmuWindowEntry = decltype(&consoleEmuWindow);
