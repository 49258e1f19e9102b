// The window with the GDB server: while GDB holds the chip at a breakpoint,
// the window goes on taking passes (events, the last panel), and buttons
// still reach the pins.
#include "frontend/run_session.hpp"
#include "frontend/window_host.hpp"
#include "window/window.hpp"

#include "own_user_folders.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; posix_spawnp takes the environment as an argument.
extern char** environ;

namespace emu {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The port stays 0 in the bind, so the kernel picks a free one, which getsockname reads back.
// Closing the socket frees the port for the GDB server to listen on.
uint16_t freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// GDB in batch mode on the session's port running `commands`, its output
// into `log`.
pid_t spawnGdb(uint16_t port, const std::vector<std::string>& commands, const fs::path& log) {
    std::vector<std::string> args = {"gdb-multiarch", "-nx", "-batch", "-ex",
                                     "target remote 127.0.0.1:" + std::to_string(port)};
    for (const std::string& command : commands) args.insert(args.end(), {"-ex", command});
    args.push_back(PROGRAM_IMAGE);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t gdb = 0;
    if (posix_spawnp(&gdb, "gdb-multiarch", &actions, nullptr, argv.data(), environ) != 0) gdb = 0;
    posix_spawn_file_actions_destroy(&actions);
    return gdb;
}

// GDB's output once it is done: one still running (the deadline passed, or
// the window stopped serving it) is killed rather than waited for.
std::string gdbOutput(pid_t gdb, const fs::path& log) {
    int status = 0;
    if (::waitpid(gdb, &status, WNOHANG) == 0) {
        ::kill(gdb, SIGKILL);
        ::waitpid(gdb, &status, 0);
    }
    std::ifstream file(log);
    std::string output((std::istreambuf_iterator<char>(file)), {});
    fs::remove(log);
    return output;
}

fs::path gdbLog() { return scratch::folder("gdb") / "gdb.txt"; }

void pushKey(const char* name, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = SDL_GetKeyFromName(name);
    SDL_PushEvent(&event);
}

// The demo in a window without a display, at full speed, served to GDB on a
// free port.
Options windowWithGdb() {
    useOwnUserFolders();
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    Options options;
    options.image = PROGRAM_IMAGE;
    options.window = true;
    options.runNs = Options::kForever;
    options.speed = 0;
    options.gdbPort = freePort();
    return options;
}

TEST(WindowWithGdb, StaysResponsiveWhileGdbHoldsTheChip) {
    Options options = windowWithGdb();
    std::ostringstream out, err;
    RunSession session(options, out, err);
    SessionMachine machine(session);
    Window window(windowSettings(options, session.board().imageHash()), machine, err);

    const fs::path log = gdbLog();
    const pid_t gdb = spawnGdb(
        *options.gdbPort, {"break main", "continue", "shell sleep 1", "info registers pc", "detach"}, log);
    ASSERT_NE(gdb, 0);

    // Passes until GDB is done, noting the longest and how long the time
    // stood still after start-up; halfway through the hold, X holds B.
    Clock::duration longest{}, held{};
    uint64_t heldAt = 0;
    Clock::time_point heldSince{};
    bool pinWhileHeld = false, pressed = false;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(gdb, &status, WNOHANG) == 0 && Clock::now() < deadline) {
        const Clock::time_point start = Clock::now();
        const bool on = window.pass();
        longest = std::max(longest, Clock::now() - start);
        if (!on) break;
        const uint64_t ns = machine.nanos();
        if (ns == 0 || ns != heldAt) {
            heldAt = ns;
            heldSince = Clock::now();
            continue;
        }
        held = std::max(held, Clock::now() - heldSince);
        if (held > std::chrono::milliseconds(300) && !pressed) {
            pushKey("X", true);
            pressed = true;
        } else if (pressed && !pinWhileHeld) {
            pinWhileHeld = session.board().pins().level(1, 4); // B drives PIO1_4 high
        }
    }
    const std::string output = gdbOutput(gdb, log);

    EXPECT_NE(output.find("Breakpoint 1, "), std::string::npos) << output;
    EXPECT_GE(held, std::chrono::milliseconds(500)) << output;
    EXPECT_LT(longest, std::chrono::milliseconds(500));
    EXPECT_TRUE(pinWhileHeld);
}

// B held from the window (X) stays down when a debugger's press of B ends
// before the window lets go. SysTick comes every 100 ms.
TEST(WindowWithGdb, DebuggerPressEndingLeavesTheWindowsHold) {
    Options options = windowWithGdb();
    // An EEPROM file of its own: the other tests' runs write the window's.
    const fs::path eeprom = scratch::folder("eeprom") / "eeprom.bin";
    options.eeprom = eeprom.string();
    std::ostringstream out, err;
    RunSession session(options, out, err);
    SessionMachine machine(session);
    Window window(windowSettings(options, session.board().imageHash()), machine, err);
    pushKey("X", true);
    ASSERT_TRUE(window.pass());
    ASSERT_TRUE(session.board().pins().level(1, 4));

    const fs::path log = gdbLog();
    const char* pinB = "print (*(unsigned *)0xa0002104 >> 4) & 1";
    const pid_t gdb = spawnGdb(*options.gdbPort,
                               {"break SysTick_Handler", "continue", "monitor press B 50", "continue", pinB,
                                "monitor cycles", "detach"},
                               log);
    ASSERT_NE(gdb, 0);
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(gdb, &status, WNOHANG) == 0 && Clock::now() < deadline)
        if (!window.pass()) break;
    const std::string output = gdbOutput(gdb, log);

    EXPECT_NE(output.find("emulated time 2"), std::string::npos) << output;
    EXPECT_NE(output.find("$1 = 1\n"), std::string::npos) << output;
}

} // namespace
} // namespace emu
