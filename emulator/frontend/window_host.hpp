#pragma once
#include "frontend/run_session.hpp"
#include "frontend/window_machine.hpp"

#include <memory>
#include <ostream>

namespace emu {

// The run as the window sees it.
class SessionMachine final : public WindowMachine {
public:
    explicit SessionMachine(RunSession& session) : session_(session) {}

    bool advanceTo(uint64_t ns) override { return session_.advanceTo(ns); }
    uint64_t nanos() override { return session_.board().nanos(); }
    size_t frames() override { return session_.board().lcd().frameEnds().size(); }
    const std::vector<uint16_t>& panel() override { return session_.board().lcd().gram(); }
    void holdButton(Button button, bool held) override { session_.holdButton(button, held); }
    void followSound(unsigned samplesPerSecond) override;
    void takeSound(std::vector<int16_t>& out) override;
    std::string savePanel(const std::string& path) override;
    std::vector<uint8_t> snapshot() override { return session_.snapshot(); }
    std::string restore(std::span<const uint8_t> snapshot) override;

private:
    RunSession& session_;
    std::unique_ptr<SoundOutput> sound_;
};

// The window's settings from the options and the environment: the slots in
// $XDG_DATA_HOME/console-emu/IMAGE-HASH/ (~/.local/share by default), the
// key settings in $XDG_CONFIG_HOME/console-emu/keys.conf (~/.config).
WindowSettings windowSettings(const Options& options, uint64_t imageHash);

// Runs the session in the window module, console-emu-window.so beside the
// executable, loaded only now: the batch emulator links no display or audio
// library and needs no display. Returns the window's exit code (0, or 2 when
// the module, the window or the audio cannot be had, with one line on `err`).
int runInWindow(RunSession& session, std::ostream& err);

} // namespace emu
