/*
 * Turns the command line into a checked Options, or throws UsageError with the message to show.
 * kOptions is the table behind it: parseOptions() looks the arguments up there and calls the
 * entry's setter, which parses the value with the helpers above the table, and makeUsageText()
 * prints the help from the same entries. Checks that involve several options, such as a time
 * against the run's length or two outputs in one file, wait until every argument has been read.
 * Times are turned into nanoseconds by parseMillis() and kept so.
 */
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

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

Button parseButton(const std::string& name, const std::string& arg) {
    if (const std::optional<Button> button = buttonNamed(name)) return *button;
    throw UsageError("--press " + arg + ": unknown button '" + name + "' (" + buttonNames() + ")");
}

ButtonPress parsePress(const std::string& arg) {
    auto at = arg.find('@');
    // The dash is sought after the '@', so one in the button's name is not taken for the one
    // between the times. A@100-250 is held from 100,000,000 to 250,000,000 ns.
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
    // The prefix counts only with something after it: a bare 0x is read as decimal and refused at
    // the x, while 010 is ten.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    unsigned base = hex ? 16 : 10;
    uint64_t value = 0;
    size_t i = hex ? 2 : 0;
    if (i == text.size()) throw UsageError(what + ": expected a number");
    for (; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A character that is no digit of this base yields `base` itself, which the one test below
        // refuses.
        unsigned digit = std::isdigit(c)           ? c - '0'
                         : hex && std::isxdigit(c) ? std::tolower(c) - 'a' + 10
                                                   : base;
        if (digit >= base) throw UsageError(what + ": expected a decimal or 0x-hexadecimal number");
        value = value * base + digit;
        // Tested after each digit, so value stays below 2^32 before the next multiplication and
        // the 64-bit product cannot overflow, however long the text.
        if (value > std::numeric_limits<uint32_t>::max())
            throw UsageError(what + ": expected a number from 0 to 4294967295");
    }
    return static_cast<uint32_t>(value);
}

// FILE@T0-T1, or FILE alone when the window may be left out.
WindowedFile parseWindowedFile(const std::string& option, const std::string& arg, bool windowRequired) {
    const auto at = arg.rfind('@');
    // FILE alone keeps the default times of WindowedFile. A name with an '@' in it does not come
    // this way and needs the full form; an empty argument falls through to the error.
    if (at == std::string::npos && !windowRequired && !arg.empty()) return {arg};
    // Searching from the '@' lets FILE hold dashes: run-1.txt@5-10 is run-1.txt from 5 to 10 ms.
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
    // From the last dot on and in lower case, so clip.GIF and a.b.gif are both GIF; a name without
    // a dot ends in the error below.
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
    // 0 is the mark for max; it cannot come from a typed number, which must be at least 0.01.
    if (text == "max") return 0;
    char* end = nullptr;
    errno = 0;
    double speed = std::strtod(text.c_str(), &end);
    // *end catches text after the number, as in 2x, and errno a number beyond a double's range.
    // The range is written as a negated test so that NaN, which strtod() accepts and which fails
    // both comparisons, is refused as well.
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
        // A file of '-' is left out, so --json and --serial may both be given it without clashing.
        if (file && *file != "-") outputs.emplace_back(option, *file);
    };
    add("--trace-lcd", options.traceLcd);
    add("--json", options.json);
    add("--wav", options.wav);
    if (options.profile) add("--profile", options.profile->file);
    if (options.trace) add("--trace", options.trace->file);
    add("--coverage", options.coverage);
    add("--serial", options.serial);
    add("--eeprom", options.eeprom);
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
        // Made absolute and stripped of . and .. parts, so that a.txt and out/../a.txt count as
        // one file. This works on the names alone and needs no file to exist yet.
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

using Value = const std::string&;

// One entry per option: long name, short name or nullptr, whether it takes a value, the value's
// form, the help text and the setter. The form must be an empty string rather than nullptr where
// there is none, since usage() reads its first character. A newline in the help starts a new
// aligned line. Setters of single options overwrite and those of repeatable ones append; refusing
// a repeat is left to parseOptions().
constexpr OptionEntry kOptions[] = {
    {"--ms", nullptr, Takes::Value, "T", "emulated milliseconds to run (default 3000)",
     [](Options& o, Value v) { o.runNs = parseMillis(v, "--ms"); }},
    {"--press", nullptr, Takes::RepeatedValue, "BTN@T0-T1",
     "hold a button from T0 to T1 ms; repeatable;\n"
     "A, B, C, Up, Down, Left, Right, Flash, Reset",
     [](Options& o, Value v) { o.presses.push_back(parsePress(v)); }},
    {"--shot", nullptr, Takes::RepeatedValue, "FILE.png@T", "save the panel at T ms; repeatable",
     [](Options& o, Value v) { o.shots.push_back(parseFileAt("--shot", v, "FILE.png")); }},
    {"--snapshot", nullptr, Takes::RepeatedValue, "FILE@T", "save the whole machine at T ms; repeatable",
     [](Options& o, Value v) { o.snapshots.push_back(parseFileAt("--snapshot", v, "FILE")); }},
    {"--resume", nullptr, Takes::Value, "FILE",
     "start from a snapshot instead of power-on; times\n"
     "stay those since power-on",
     [](Options& o, Value v) { o.resume = v; }},
    {"--rtc", nullptr, Takes::Value, "N", "the real-time clock's count at power-on (seconds)",
     [](Options& o, Value v) { o.rtcStart = parseUnsigned32(v, "--rtc"); }},
    {"--trace-lcd", nullptr, Takes::Value, "FILE",
     "write the LCD controller's register writes and\n"
     "pixel runs to FILE as text",
     [](Options& o, Value v) { o.traceLcd = v; }},
    {"--semihosting", nullptr, Takes::Nothing, "",
     "serve ARM semihosting (BKPT 0xAB): output to\n"
     "stdout, SYS_EXIT sets the exit code",
     [](Options& o, Value) { o.semihosting = true; }},
    {"--json", nullptr, Takes::Value, "FILE", "write a summary as JSON to FILE ('-': stdout)",
     [](Options& o, Value v) { o.json = v; }},
    {"--serial", nullptr, Takes::Value, "FILE",
     "write the serial output to FILE as it is sent ('-':\n"
     "stdout)",
     [](Options& o, Value v) { o.serial = v; }},
    {"--load", nullptr, Takes::RepeatedValue, "FILE@ADDR", "place a raw binary into flash at ADDR",
     [](Options& o, Value v) { o.loads.push_back(parseLoad(v)); }},
    {"--window", nullptr, Takes::Nothing, "",
     "show the panel in a window, play the sound, take\n"
     "the buttons from the keyboard and game controllers;\n"
     "runs until the window closes unless --ms is given",
     [](Options& o, Value) { o.window = true; }},
    {"--scale", nullptr, Takes::Value, "N",
     "the window's pixel size (default 3), or a\n"
     "recording's (default 1)",
     [](Options& o, Value v) {
         const uint32_t scale = parseUnsigned32(v, "--scale");
         if (scale < 1 || scale > 16) throw UsageError("--scale: expected a whole factor from 1 to 16");
         o.scale = scale;
     }},
    {"--speed", nullptr, Takes::Value, "X",
     "emulated seconds per real second in the window\n"
     "(default 1), or max",
     [](Options& o, Value v) { o.speed = parseSpeed(v); }},
    {"--wav", nullptr, Takes::Value, "FILE", "write the sound output as a 44.1 kHz WAV file",
     [](Options& o, Value v) { o.wav = v; }},
    {"--record", nullptr, Takes::RepeatedValue, "FILE@T0-T1",
     "the panel from T0 to T1 ms as a video at 50 frames\n"
     "per emulated second: FILE.gif or FILE.mp4",
     [](Options& o, Value v) { o.recordings.push_back(parseRecording(v)); }},
    {"--gdb", nullptr, Takes::Value, "PORT",
     "serve GDB on 127.0.0.1:PORT; the chip waits halted at\n"
     "its reset entry; without --ms the run lasts until GDB\n"
     "kills the program",
     [](Options& o, Value v) { o.gdbPort = parsePort(v); }},
    {"--profile", nullptr, Takes::Value, "FILE[@T0-T1]",
     "write the cycles per function and call stack, in the\n"
     "callgrind format (folded stacks for FILE.folded)",
     [](Options& o, Value v) { o.profile = parseWindowedFile("--profile", v, false); }},
    {"--trace", nullptr, Takes::Value, "FILE@T0-T1", "write every instruction run from T0 to T1 ms",
     [](Options& o, Value v) { o.trace = parseWindowedFile("--trace", v, true); }},
    {"--eeprom", nullptr, Takes::Value, "FILE",
     "keep the chip's EEPROM in FILE (4096 bytes, created\n"
     "erased); the window keeps one per image unless given",
     [](Options& o, Value v) { o.eeprom = v; }},
    {"--coverage", nullptr, Takes::Value, "FILE", "write the source lines the run executed, lcov format",
     [](Options& o, Value v) { o.coverage = v; }},
    {"--check-memory", nullptr, Takes::Nothing, "",
     "stop at an access into a freed block or past a block's\n"
     "end, or a double or foreign free (the C library's\n"
     "allocator followed by its symbols)",
     [](Options& o, Value) { o.checkMemory = true; }},
    {"--help", "-h", Takes::Nothing, "", "this text", [](Options& o, Value) { o.help = true; }},
};

// Names match in full, without abbreviations. The pointer leads into the static table and stays
// valid for the whole run.
const OptionEntry* optionNamed(const std::string& arg) {
    for (const OptionEntry& entry : kOptions)
        if (arg == entry.name || (entry.shortName && arg == entry.shortName)) return &entry;
    return nullptr;
}

std::string makeUsageText() {
    // The widest option sets the column: --profile FILE[@T0-T1] has 22 characters, so the help
    // starts after 2 + 22 + 1 = 25, and `indent` brings its further lines to the same place.
    size_t column = 0;
    for (const OptionEntry& entry : kOptions) column = std::max(column, entry.usage().size());
    const std::string indent(2 + column + 1, ' ');
    std::string text = "usage: console-emu [options] IMAGE\n"
                       "Runs a firmware image (an ELF file or a raw binary at flash address 0)\n"
                       "on the emulated console, without a window unless --window is given.\n"
                       "\n";
    for (const OptionEntry& entry : kOptions) {
        const std::string usage = entry.usage();
        text += "  " + usage + std::string(column - usage.size() + 1, ' ');
        for (const char* c = entry.help; *c; ++c) text += *c == '\n' ? "\n" + indent : std::string(1, *c);
        text += '\n';
    }
    return text + "\n"
                  "Times are in emulated ms since power-on, with up to six decimals.\n"
                  "Exit code: 0 when the run ends, the program's status with --semihosting\n"
                  "(1 for a status of 2, 3, below 0 or above 255), 2 for bad input,\n"
                  "3 when the program faults.\n";
}
} // namespace

std::string OptionEntry::usage() const { return *valueForm ? std::string(name) + " " + valueForm : name; }

std::span<const OptionEntry> optionTable() { return kOptions; }

void requireWritten(const std::ostream& stream, const std::string& what) {
    // errno gives the reason only if the caller cleared it before writing; a stale value would
    // name the wrong cause, and 0 leaves the reason out.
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
        // The limit of 10^12 ms keeps the result near 10^18 ns, which fits in 64 bits and stays
        // clear of UINT64_MAX, an end that parseOptions() treats apart.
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
    // At least one digit is needed on either side: .5 and 5. pass, a lone point does not. Stopping
    // before the end means a foreign character, as in 12ms or -5.
    if (!digits || i != text.size()) throw UsageError(what + ": '" + text + "' is not a time in ms");
    for (; decimals < 6; ++decimals) fraction *= 10;
    return whole * kNanosPerMilli + fraction;
}

Options parseOptions(std::span<const std::string> args) {
    Options options;
    bool haveImage = false;
    std::set<std::string> seen; // the options given, except the repeatable ones
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            // Split at the first '=', so a value may hold more of them. Other arguments are not
            // split, which lets an image's name hold an '='.
            if (const auto eq = arg.find('='); eq != std::string::npos) {
                inlineValue = arg.substr(eq + 1);
                arg.resize(eq);
            }
        }
        const OptionEntry* entry = optionNamed(arg);
        if (!entry) {
            if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option " + arg + " (see --help)");
            if (haveImage) throw UsageError("more than one image given: " + options.image + " and " + arg);
            options.image = arg;
            haveImage = true;
            continue;
        }
        // Only spellings with two dashes are counted, so -h may be repeated. `seen` also tells the
        // check after the loop whether --ms was typed.
        if (entry->takes != Takes::RepeatedValue && arg.rfind("--", 0) == 0 && !seen.insert(arg).second)
            throw UsageError(arg + " is given more than once");
        if (entry->takes == Takes::Nothing) {
            if (inlineValue) throw UsageError(arg + " takes no value");
            entry->set(options, "");
        } else if (inlineValue) {
            entry->set(options, *inlineValue);
        } else {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
            // The next argument is the value whatever it looks like: --json --window writes to a
            // file named --window. Advancing i keeps it from being read as an option again.
            entry->set(options, args[++i]);
        }
    }
    // Help is returned before the checks below, so it needs no image; a malformed option anywhere
    // on the line has thrown already.
    if (options.help) return options;
    if (!haveImage) throw UsageError("no image given (see --help)");
    // Decided after the loop so that the order of the options does not matter; a typed --ms wins,
    // even one equal to the default.
    if ((options.window || options.gdbPort) && !seen.contains("--ms")) options.runNs = Options::kForever;
    // These checks need the final runNs. A time equal to it passes: with --ms 100 a shot at 100 is
    // accepted, at 100.000001 refused.
    for (const Shot& shot : options.shots)
        if (shot.atNs > options.runNs) throw UsageError("--shot " + shot.file + ": its time is beyond --ms");
    for (const Shot& snapshot : options.snapshots)
        if (snapshot.atNs > options.runNs)
            throw UsageError("--snapshot " + snapshot.file + ": its time is beyond --ms");
    for (const Recording& recording : options.recordings)
        if (recording.toNs > options.runNs)
            throw UsageError("--record " + recording.file + ": its end is beyond --ms");
    // An end of UINT64_MAX is not a time that was typed (parseMillis() stays far below it), so it
    // is not held against the run's length.
    for (const auto& [option, window] :
         {std::pair{"--profile", &options.profile}, {"--trace", &options.trace}})
        if (*window && (*window)->toNs != UINT64_MAX && (*window)->toNs > options.runNs)
            throw UsageError(std::string(option) + " " + (*window)->file + ": its end is beyond --ms");
    requireDistinctOutputs(options);
    return options;
}

const char* usageText() {
    // Built on the first call and kept, so the returned pointer stays valid until the program
    // ends.
    static const std::string text = makeUsageText();
    return text.c_str();
}

} // namespace emu
