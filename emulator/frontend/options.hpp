#pragma once
#include "board/board.hpp"
#include "record/video_recorder.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace emu {

// Bad command-line input; what() is the one line to show.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An output whose writing, flushing or closing failed is lost: bad input,
// like any place that cannot be written. Throws UsageError "cannot write
// " + what, with errno's reason when set: clear errno before the last step.
void requireWritten(const std::ostream& stream, const std::string& what);

struct ButtonPress {
    Button button;
    uint64_t fromNs;
    uint64_t toNs;

    bool operator==(const ButtonPress&) const = default;
    template <class Archive>
    void state(Archive& a) {
        a(button, fromNs, toNs);
    }
};

struct Shot {
    std::string file;
    uint64_t atNs;
};

// The panel's frames from T0 to T1 as a video; the format by the extension.
struct Recording {
    std::string file;
    VideoFormat format;
    uint64_t fromNs;
    uint64_t toNs;
};

struct ExtraLoad {
    std::string file;
    uint32_t address;
};

// An output written over a window of emulated time [fromNs, toNs).
struct WindowedFile {
    std::string file;
    uint64_t fromNs = 0;
    uint64_t toNs = UINT64_MAX;
};

struct Options {
    std::string image;
    uint64_t runNs =
        3000'000'000; // with --window or --gdb and no --ms: until the window closes or the session ends
    static constexpr uint64_t kForever = UINT64_MAX;
    std::vector<ButtonPress> presses;
    std::vector<Shot> shots;
    std::vector<Shot> snapshots;       // machine snapshots, FILE@T
    std::optional<std::string> resume; // a snapshot to start from
    uint32_t rtcStart = 0;
    std::optional<std::string> traceLcd;
    bool semihosting = false;
    std::optional<std::string> json;   // "-" for standard output
    std::optional<std::string> serial; // "-" for standard output
    std::vector<ExtraLoad> loads;
    bool window = false;
    std::optional<unsigned> scale; // the window's default is 3, recordings' 1
    double speed = 1;              // emulated per wall second in the window; 0: as fast as it goes
    std::optional<std::string> wav;
    std::vector<Recording> recordings;
    std::optional<uint16_t> gdbPort;
    std::optional<WindowedFile> profile; // the whole run when no window is given
    std::optional<WindowedFile> trace;
    std::optional<std::string> eeprom; // with --window and none given: one per image in the user's data folder
    std::optional<std::string> coverage; // lcov tracefile of the whole run
    bool checkMemory = false;
    bool help = false;
};

// What an option takes after its name.
enum class Takes { Nothing, Value, RepeatedValue };

// One command-line option. The parser walks these, --help is made from them,
// and the READMEs' option tables are checked against them.
struct OptionEntry {
    const char* name;      // "--ms"
    const char* shortName; // another spelling, or nullptr
    Takes takes;
    const char* valueForm; // the value as --help shows it ("T"), "" for Nothing
    const char* help;      // --help's text, its lines separated by '\n'
    void (*set)(Options& options, const std::string& value);

    // The name with the value's form: "--ms T".
    std::string usage() const;
};

// Every option, in --help's order.
std::span<const OptionEntry> optionTable();

// Parses the arguments after the program name. Throws UsageError.
Options parseOptions(std::span<const std::string> args);

// Emulated milliseconds as written on the command line ("12", "0.5") in
// nanoseconds. Throws UsageError.
uint64_t parseMillis(const std::string& text, const std::string& what);

const char* usageText();

} // namespace emu
