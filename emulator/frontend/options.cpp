#include "frontend/options.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

namespace emu {

namespace {
constexpr uint64_t kNanosPerMilli = 1'000'000;

// The options that may be given more than once; any other only once.
const std::set<std::string> kRepeatable = {"--press", "--shot", "--snapshot", "--load", "--record"};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Button parseButton(const std::string& name, const std::string& arg) {
    if (const std::optional<Button> button = buttonNamed(name)) return *button;
    throw UsageError("--press " + arg + ": unknown button '" + name +
                     "' (A, B, C, Up, Down, Left, Right, Flash, Reset)");
}

ButtonPress parsePress(const std::string& arg) {
    auto at = arg.find('@');
    auto dash = arg.find('-', at == std::string::npos ? 0 : at);
    if (at == std::string::npos || dash == std::string::npos)
        throw UsageError("--press " + arg + ": expected BUTTON@FROM-TO, times in ms");
    ButtonPress press{parseButton(arg.substr(0, at), arg),
                      parseMillis(arg.substr(at + 1, dash - at - 1), "--press " + arg),
                      parseMillis(arg.substr(dash + 1), "--press " + arg)};
    if (press.toNs <= press.fromNs)
        throw UsageError("--press " + arg + ": the release time must come after the press time");
    return press;
}

// FILE@T, for an output taken at one moment; `form` is how the usage shows it.
Shot parseFileAt(const std::string& option, const std::string& arg, const std::string& form) {
    auto at = arg.rfind('@');
    if (at == std::string::npos || at == 0)
        throw UsageError(option + " " + arg + ": expected " + form + "@TIME, time in ms");
    return {arg.substr(0, at), parseMillis(arg.substr(at + 1), option + " " + arg)};
}

// Decimal, or hexadecimal after 0x; a leading zero does not mean octal.
uint32_t parseUnsigned32(const std::string& text, const std::string& what) {
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    unsigned base = hex ? 16 : 10;
    uint64_t value = 0;
    size_t i = hex ? 2 : 0;
    if (i == text.size()) throw UsageError(what + ": expected a number");
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned digit = std::isdigit(c)           ? c - '0'
                         : hex && std::isxdigit(c) ? std::tolower(c) - 'a' + 10
                                                   : base;
        if (digit >= base) throw UsageError(what + ": expected a decimal or 0x-hexadecimal number");
        value = value * base + digit;
        if (value > std::numeric_limits<uint32_t>::max())
            throw UsageError(what + ": expected a number from 0 to 4294967295");
    }
    return static_cast<uint32_t>(value);
}

// FILE@T0-T1, or FILE alone when the window may be left out.
WindowedFile parseWindowedFile(const std::string& option, const std::string& arg, bool windowRequired) {
    const auto at = arg.rfind('@');
    if (at == std::string::npos && !windowRequired && !arg.empty()) return {arg};
    const auto dash = at == std::string::npos ? std::string::npos : arg.find('-', at);
    if (at == 0 || dash == std::string::npos)
        throw UsageError(option + " " + arg +
                         (windowRequired ? ": expected FILE@T0-T1" : ": expected FILE or FILE@T0-T1") +
                         ", times in ms");
    const std::string what = option + " " + arg;
    WindowedFile window{arg.substr(0, at), parseMillis(arg.substr(at + 1, dash - at - 1), what),
                        parseMillis(arg.substr(dash + 1), what)};
    if (window.toNs <= window.fromNs) throw UsageError(what + ": the window's end must come after its start");
    return window;
}

Recording parseRecording(const std::string& arg) {
    const WindowedFile window = parseWindowedFile("--record", arg, true);
    auto dot = window.file.rfind('.');
    std::string extension = dot == std::string::npos ? "" : lower(window.file.substr(dot));
    VideoFormat format;
    if (extension == ".gif")
        format = VideoFormat::Gif;
    else if (extension == ".mp4")
        format = VideoFormat::Mp4;
    else
        throw UsageError("--record " + window.file + ": unknown extension (.gif or .mp4)");
    return {window.file, format, window.fromNs, window.toNs};
}

double parseSpeed(const std::string& text) {
    if (text == "max") return 0;
    char* end = nullptr;
    errno = 0;
    double speed = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || errno != 0 || !(speed >= 0.01 && speed <= 1000))
        throw UsageError("--speed " + text + ": expected a factor from 0.01 to 1000, or max");
    return speed;
}

ExtraLoad parseLoad(const std::string& arg) {
    auto at = arg.rfind('@');
    if (at == std::string::npos || at == 0) throw UsageError("--load " + arg + ": expected FILE@ADDRESS");
    return {arg.substr(0, at), parseUnsigned32(arg.substr(at + 1), "--load " + arg)};
}
// Every file the run writes, with the option that names it.
std::vector<std::pair<std::string, std::string>> outputsOf(const Options& options) {
    std::vector<std::pair<std::string, std::string>> outputs;
    auto add = [&](const char* option, const std::optional<std::string>& file) {
        if (file && *file != "-") outputs.emplace_back(option, *file);
    };
    add("--trace-lcd", options.traceLcd);
    add("--json", options.json);
    add("--wav", options.wav);
    if (options.profile) add("--profile", options.profile->file);
    if (options.trace) add("--trace", options.trace->file);
    for (const Shot& shot : options.shots) add("--shot", shot.file);
    for (const Shot& snapshot : options.snapshots) add("--snapshot", snapshot.file);
    for (const Recording& recording : options.recordings) add("--record", recording.file);
    return outputs;
}

// Two outputs into one file would interleave or overwrite each other.
void requireDistinctOutputs(const Options& options) {
    std::map<std::filesystem::path, std::string> named;
    for (const auto& [option, file] : outputsOf(options)) {
        if (file.empty()) throw UsageError(option + ": the file name is empty");
        const std::filesystem::path path = std::filesystem::absolute(file).lexically_normal();
        const auto [earlier, fresh] = named.emplace(path, option);
        if (!fresh) throw UsageError(option + " " + file + ": " + earlier->second + " writes that file too");
    }
}

uint16_t parsePort(const std::string& text) {
    const uint32_t port = parseUnsigned32(text, "--gdb " + text);
    if (port == 0 || port > 65535) throw UsageError("--gdb " + text + ": a port from 1 to 65535");
    return uint16_t(port);
}
} // namespace

void requireWritten(const std::ostream& stream, const std::string& what) {
    if (!stream)
        throw UsageError("cannot write " + what + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

uint64_t parseMillis(const std::string& text, const std::string& what) {
    // Whole milliseconds with up to six decimals.
    uint64_t whole = 0;
    uint64_t fraction = 0;
    unsigned decimals = 0;
    size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > 1'000'000'000'000) throw UsageError(what + ": time too large");
    }
    bool digits = i > 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++decimals) {
            if (decimals == 6) throw UsageError(what + ": at most six decimals in a time");
            fraction = fraction * 10 + (text[i] - '0');
            digits = true;
        }
    }
    if (!digits || i != text.size()) throw UsageError(what + ": '" + text + "' is not a time in ms");
    for (; decimals < 6; ++decimals) fraction *= 10;
    return whole * kNanosPerMilli + fraction;
}

Options parseOptions(std::span<const std::string> args) {
    Options options;
    bool haveImage = false;
    bool haveMs = false;
    std::set<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::string value;
        bool inlineValue = false;
        if (arg.rfind("--", 0) == 0) {
            auto eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
            if (!kRepeatable.contains(arg) && !seen.insert(arg).second)
                throw UsageError(arg + " is given more than once");
        }
        auto takeValue = [&]() -> std::string {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            return args[++i];
        };
        auto noValue = [&] {
            if (inlineValue) throw UsageError(arg + " takes no value");
        };

        if (arg == "--help" || arg == "-h") {
            noValue();
            options.help = true;
        } else if (arg == "--ms") {
            options.runNs = parseMillis(takeValue(), "--ms");
            haveMs = true;
        } else if (arg == "--press") {
            options.presses.push_back(parsePress(takeValue()));
        } else if (arg == "--shot") {
            options.shots.push_back(parseFileAt(arg, takeValue(), "FILE.png"));
        } else if (arg == "--snapshot") {
            options.snapshots.push_back(parseFileAt(arg, takeValue(), "FILE"));
        } else if (arg == "--resume") {
            options.resume = takeValue();
        } else if (arg == "--rtc") {
            options.rtcStart = parseUnsigned32(takeValue(), "--rtc");
        } else if (arg == "--trace-lcd") {
            options.traceLcd = takeValue();
        } else if (arg == "--semihosting") {
            noValue();
            options.semihosting = true;
        } else if (arg == "--json") {
            options.json = takeValue();
        } else if (arg == "--load") {
            options.loads.push_back(parseLoad(takeValue()));
        } else if (arg == "--window") {
            noValue();
            options.window = true;
        } else if (arg == "--scale") {
            uint32_t scale = parseUnsigned32(takeValue(), "--scale");
            if (scale < 1 || scale > 16) throw UsageError("--scale: expected a whole factor from 1 to 16");
            options.scale = scale;
        } else if (arg == "--speed") {
            options.speed = parseSpeed(takeValue());
        } else if (arg == "--wav") {
            options.wav = takeValue();
        } else if (arg == "--record") {
            options.recordings.push_back(parseRecording(takeValue()));
        } else if (arg == "--gdb") {
            options.gdbPort = parsePort(takeValue());
        } else if (arg == "--profile") {
            options.profile = parseWindowedFile(arg, takeValue(), false);
        } else if (arg == "--trace") {
            options.trace = parseWindowedFile(arg, takeValue(), true);
        } else if (arg == "--eeprom") {
            options.eeprom = takeValue();
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError("unknown option " + arg + " (see --help)");
        } else if (haveImage) {
            throw UsageError("more than one image given: " + options.image + " and " + arg);
        } else {
            options.image = arg;
            haveImage = true;
        }
    }
    if (options.help) return options;
    if (!haveImage) throw UsageError("no image given (see --help)");
    if ((options.window || options.gdbPort) && !haveMs) options.runNs = Options::kForever;
    for (const Shot& shot : options.shots)
        if (shot.atNs > options.runNs) throw UsageError("--shot " + shot.file + ": its time is beyond --ms");
    for (const Shot& snapshot : options.snapshots)
        if (snapshot.atNs > options.runNs)
            throw UsageError("--snapshot " + snapshot.file + ": its time is beyond --ms");
    for (const Recording& recording : options.recordings)
        if (recording.toNs > options.runNs)
            throw UsageError("--record " + recording.file + ": its end is beyond --ms");
    for (const auto& [option, window] :
         {std::pair{"--profile", &options.profile}, {"--trace", &options.trace}})
        if (*window && (*window)->toNs != UINT64_MAX && (*window)->toNs > options.runNs)
            throw UsageError(std::string(option) + " " + (*window)->file + ": its end is beyond --ms");
    requireDistinctOutputs(options);
    return options;
}

const char* usageText() {
    return "usage: console-emu [options] IMAGE\n"
           "Runs a firmware image (an ELF file or a raw binary at flash address 0)\n"
           "on the emulated console, without a window unless --window is given.\n"
           "\n"
           "  --ms T                 emulated milliseconds to run (default 3000)\n"
           "  --press BTN@T0-T1      hold a button from T0 to T1 ms; repeatable;\n"
           "                         A, B, C, Up, Down, Left, Right, Flash, Reset\n"
           "  --shot FILE.png@T      save the panel at T ms; repeatable\n"
           "  --snapshot FILE@T      save the whole machine at T ms; repeatable\n"
           "  --resume FILE          start from a snapshot instead of power-on; times\n"
           "                         stay those since power-on\n"
           "  --rtc N                the real-time clock's count at power-on (seconds)\n"
           "  --trace-lcd FILE       write the LCD controller's register writes and\n"
           "                         pixel runs to FILE as text\n"
           "  --semihosting          serve ARM semihosting (BKPT 0xAB): output to\n"
           "                         stdout, SYS_EXIT sets the exit code\n"
           "  --json FILE            write a summary as JSON to FILE ('-': stdout)\n"
           "  --load FILE@ADDR       place a raw binary into flash at ADDR\n"
           "  --window               show the panel in a window, play the sound, take\n"
           "                         the buttons from the keyboard and game controllers;\n"
           "                         runs until the window closes unless --ms is given\n"
           "  --scale N              the window's pixel size (default 3), or a\n"
           "                         recording's (default 1)\n"
           "  --speed X              emulated seconds per real second in the window\n"
           "                         (default 1), or max\n"
           "  --wav FILE             write the sound output as a 44.1 kHz WAV file\n"
           "  --record FILE@T0-T1    the panel from T0 to T1 ms as a video at 50 frames\n"
           "                         per emulated second: FILE.gif or FILE.mp4\n"
           "  --gdb PORT             serve GDB on 127.0.0.1:PORT; the chip waits halted at\n"
           "                         its reset entry; without --ms the run lasts the session\n"
           "  --profile FILE[@T0-T1] write the cycles per function and call stack, in the\n"
           "                         callgrind format (folded stacks for FILE.folded)\n"
           "  --trace FILE@T0-T1     write every instruction run from T0 to T1 ms\n"
           "  --eeprom FILE          keep the chip's EEPROM in FILE (4096 bytes, created\n"
           "                         erased); the window keeps one per image unless given\n"
           "  --help                 this text\n"
           "\n"
           "Times are in emulated ms since power-on, with up to six decimals.\n"
           "Exit code: 0 when the run ends, the program's status with --semihosting\n"
           "(1 for a status of 2, 3, below 0 or above 255), 2 for bad input,\n"
           "3 when the program faults.\n";
}

} // namespace emu
