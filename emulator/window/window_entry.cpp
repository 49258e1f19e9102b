/*
 * Only construction sits inside the try: a std::runtime_error from opening becomes status 2, while
 * one thrown by run() reaches the caller.
 */
#include "window/window.hpp"

extern "C" int consoleEmuWindow(const emu::WindowSettings& settings, emu::WindowMachine& machine,
                                std::ostream& err) {
    std::unique_ptr<emu::Window> window;
    try {
        window = std::make_unique<emu::Window>(settings, machine, err);
    } catch (const std::runtime_error& e) {
        err << "console-emu: " << e.what() << '\n';
        return 2;
    }
    window->run();
    return 0;
}
