/*
 * Turns a request into one shell command for the emulator, waits for it to end, and gathers the
 * files it left in a scratch folder into a result. The exit status decides first whether there is
 * anything to read. The JSON summary is then searched as plain text for its two keys, and each
 * shot is converted from PNG to RGB565. Each run empties the same folder, so runs within one
 * process must follow one another.
 */
#include "emulator_run.hpp"

#include "scratch_folder.hpp"

#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace emulator_run {

Panel readPanel(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    // Set before the buffer is sized: PNG_IMAGE_SIZE depends on the format, and the loop below
    // counts on three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        throw std::runtime_error("bad PNG " + path);
    Panel panel(image.width * image.height);
    // Keeps the top 5, 6 and 5 bits: (255, 128, 8) gives 31, 32 and 1, packed as 0xFC01.
    for (std::size_t i = 0; i < panel.size(); ++i)
        panel[i] = uint16_t((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
    return panel;
}

namespace {

// The numbers of the summary's array `key`.
std::vector<uint64_t> numbersOf(const std::string& json, const std::string& key) {
    std::vector<uint64_t> numbers;
    const std::size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) throw std::runtime_error("summary without " + key);
    const char* c = json.c_str() + json.find('[', at) + 1;
    while (*c != ']') {
        char* next = nullptr;
        const unsigned long long value = std::strtoull(c, &next, 10);
        // Nothing parsed means a separator, so step over it: in "[12, 345]" 12 ends at the comma,
        // which is skipped, and strtoull passes the blank itself. An empty array gives no numbers.
        if (next == c) {
            ++c;
            continue;
        }
        numbers.push_back(value);
        c = next;
    }
    return numbers;
}

unsigned numberOf(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\"");
    if (at == std::string::npos) throw std::runtime_error("summary without " + key);
    return unsigned(std::strtoul(json.c_str() + json.find(':', at) + 1, nullptr, 10));
}

} // namespace

Result run(const Request& request) {
    // Emptied for each run; the process's scratch folder goes when it ends,
    // also when a run's results are missing and reading them throws.
    const std::filesystem::path dir = scratch::folder("emulator-run");
    std::ostringstream command;
    command << EMULATOR << ' ' << request.image << " --ms " << request.ms << " --rtc " << request.rtc
            << " --json " << (dir / "run.json").string();
    for (const std::string& press : request.presses) command << " --press " << press;
    // The index in the file name pairs each shot with its time, and the reading loop below
    // rebuilds the same names.
    for (std::size_t i = 0; i < request.shots.size(); ++i)
        command << " --shot " << (dir / ("shot" + std::to_string(i) + ".png")).string() << '@'
                << request.shots[i];
    if (request.traceLcd) command << " --trace-lcd " << (dir / "lcd.txt").string();
    for (const std::string& option : request.options) command << ' ' << option;
    if (request.captureOutput) command << " > " << (dir / "stdout.txt").string();

    Result result;
    const int status = std::system(command.str().c_str());
    // system() returns a wait status, which has to be unpacked; -1 means the shell did not exit
    // normally.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Other non-zero codes go on to the summary, so a run that ended in failure still reports its
    // frames and resets.
    if (result.exitCode == 2) { // bad input: no run, no summary
        if (!request.shots.empty() || request.traceLcd)
            throw std::runtime_error("the emulator refused the run of " + request.image + " (exit 2; its reason above)");
        return result;
    }
    std::ifstream jsonFile(dir / "run.json");
    // A summary that cannot be opened reads as an empty string, and numberOf then throws.
    const std::string json((std::istreambuf_iterator<char>(jsonFile)), {});
    result.resets = numberOf(json, "resets");
    result.frames = numbersOf(json, "frames");
    for (std::size_t i = 0; i < request.shots.size(); ++i)
        result.shots.push_back(readPanel((dir / ("shot" + std::to_string(i) + ".png")).string()));
    if (request.traceLcd) {
        std::ifstream trace(dir / "lcd.txt");
        for (std::string line; std::getline(trace, line);) result.lcdTrace.push_back(line);
    }
    if (request.captureOutput) {
        std::ifstream out(dir / "stdout.txt");
        result.output.assign(std::istreambuf_iterator<char>(out), {});
    }
    return result;
}

} // namespace emulator_run
