/*
 * Plays a run session in a window whose code lives in a separate module, loaded at run time.
 * runInWindow loads that module, wraps the session in a SessionMachine and passes it on with the
 * settings; the module then drives the machine until its entry function returns. Sound has its own
 * output object, which exists only while sound is followed and is restarted after each successful
 * restore.
 */
#include "frontend/window_host.hpp"

#include "frontend/console_emu.hpp"
#include "frontend/png_writer.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace emu {

void SessionMachine::followSound(unsigned samplesPerSecond) {
    sound_ = samplesPerSecond
                 ? std::make_unique<SoundOutput>(session_.board().pins(), session_.board(), samplesPerSecond)
                 : nullptr;
    if (sound_) sound_->restartNow(); // from now: what came before is not for the listener
}

std::string SessionMachine::restore(std::span<const uint8_t> snapshot) {
    try {
        session_.restore(snapshot);
    } catch (const StateError& e) {
        return e.what();
    }
    // The output was following the time before the restore, so it has to start afresh from the
    // restored moment.
    if (sound_) sound_->restartNow();
    return "";
}

void SessionMachine::takeSound(std::vector<int16_t>& out) {
    // While sound is not followed, `out` is left as it was.
    if (sound_) sound_->render(out);
}

std::string SessionMachine::savePanel(const std::string& path) {
    return writePng(path, session_.board().lcd().gram(), LcdController::kWidth, LcdController::kHeight);
}

namespace {
// An XDG base directory: the variable's value when it is an absolute path,
// else the default below the home directory; empty without either.
std::filesystem::path userDirectory(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    // A relative value counts as unset, as the XDG rules ask.
    if (value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    return home && home[0] ? std::filesystem::path(home) / belowHome : std::filesystem::path();
}
} // namespace

WindowSettings windowSettings(const Options& options, uint64_t imageHash) {
    WindowSettings settings;
    settings.scale = options.scale.value_or(3);
    settings.speed = options.speed;
    const std::string image = std::filesystem::path(options.image).filename().string();
    settings.title = "console-emu " + image;
    // Sixteen hex digits and the terminating NUL.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(imageHash));
    if (const auto data = userDirectory("XDG_DATA_HOME", ".local/share"); !data.empty())
        settings.stateDirectory = (data / "console-emu" / (image + "-" + hash)).string();
    if (const auto config = userDirectory("XDG_CONFIG_HOME", ".config"); !config.empty())
        settings.keySettings = (config / "console-emu" / "keys.conf").string();
    return settings;
}

int runInWindow(RunSession& session, std::ostream& err) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::filesystem::path module = self.parent_path() / "console-emu-window.so";
    // RTLD_NOW resolves the module's functions here, so a missing library shows up as a load error
    // and not in the middle of a run.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry =
        handle ? reinterpret_cast<ConsoleEmuWindowEntry>(dlsym(handle, "consoleEmuWindow")) : nullptr;
    if (!entry) {
        // dlerror() has to be read before dlclose(), which could replace its message.
        err << "console-emu: --window needs the window module " << module.string() << ": " << dlerror()
            << '\n';
        if (handle) dlclose(handle);
        return kExitBadInput;
    }
    SessionMachine machine(session);
    int code = entry(windowSettings(session.options(), session.board().imageHash()), machine, err);
    // Unloading must wait until the entry has returned, since its code is in the module.
    dlclose(handle);
    return code;
}

} // namespace emu
