#include "frontend/console_emu.hpp"

#include "image/image_loader.hpp"
#include "frontend/options.hpp"
#include "frontend/run_session.hpp"
#include "frontend/window_host.hpp"

namespace emu {

namespace {
// The batch run goes in slices of this much emulated time, so the sound is
// written as it comes.
constexpr uint64_t kBatchSliceNs = 1'000'000'000;

int run(const Options& options, std::ostream& out, std::ostream& err) {
    RunSession session(options, out, err);
    if (options.window) {
        // A non-zero code from the window is returned at once, without finish.
        int code = runInWindow(session, err);
        if (code != 0) return code;
    } else {
        // Each target is counted from the board's current time; the loop ends when advanceTo
        // returns false.
        while (session.advanceTo(session.board().nanos() + kBatchSliceNs)) {}
    }
    return session.finish();
}
} // namespace

int runConsoleEmu(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    try {
        Options options = parseOptions(args);
        if (options.help) {
            out << usageText();
            return 0;
        }
        return run(options, out, err);
    } catch (const UsageError& e) {
        err << "console-emu: " << e.what() << '\n';
    } catch (const LoadError& e) {
        err << "console-emu: " << e.what() << '\n';
    }
    return kExitBadInput;
}

} // namespace emu
