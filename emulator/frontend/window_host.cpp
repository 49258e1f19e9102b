/*
 * Connects a run to a window whose code is loaded only when one is asked for. runInWindow finds
 * the module, looks up its entry function, wraps the session in a SessionMachine and hands over
 * control until the window returns an exit code. The window reaches the session through that
 * machine, pulling sound from it once followSound has set a rate.
 */
#include "frontend/window_host.hpp"

#include "frontend/console_emu.hpp"
#include "frontend/png_writer.hpp"

#include <dlfcn.h>

#include <filesystem>

namespace emu {

// A rate of 0 drops the output, after which takeSound leaves its buffer untouched.
void SessionMachine::followSound(unsigned samplesPerSecond) {
    sound_ = samplesPerSecond
                 ? std::make_unique<SoundOutput>(session_.board().pins(), session_.board(), samplesPerSecond)
                 : nullptr;
}

void SessionMachine::takeSound(std::vector<int16_t>& out) {
    if (sound_) sound_->render(out);
}

std::string SessionMachine::savePanel(const std::string& path) {
    return writePng(path, session_.board().lcd().gram(), LcdController::kWidth, LcdController::kHeight);
}

WindowSettings windowSettings(const Options& options) {
    WindowSettings settings;
    settings.scale = options.scale.value_or(3);
    settings.speed = options.speed;
    settings.title = "console-emu " + std::filesystem::path(options.image).filename().string();
    return settings;
}

int runInWindow(RunSession& session, std::ostream& err) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path module = self.parent_path() / "console-emu-window.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry =
        handle ? reinterpret_cast<ConsoleEmuWindowEntry>(dlsym(handle, "consoleEmuWindow")) : nullptr;
    if (!entry) {
        // dlerror is read before dlclose, which could replace the message.
        err << "console-emu: --window needs the window module " << module.string() << ": " << dlerror()
            << '\n';
        if (handle) dlclose(handle);
        return kExitBadInput;
    }
    SessionMachine machine(session);
    int code = entry(windowSettings(session.options()), machine, err);
    dlclose(handle);
    return code;
}

} // namespace emu
