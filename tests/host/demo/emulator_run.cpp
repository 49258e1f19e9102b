#include "emulator_run.hpp"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace emulator_run {

namespace {

std::vector<uint16_t> readPanel(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) throw std::runtime_error("bad PNG " + path);
    std::vector<uint16_t> panel(image.width * image.height);
    for (std::size_t i = 0; i < panel.size(); ++i)
        panel[i] = uint16_t((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 | rgb[3 * i + 2] >> 3);
    return panel;
}

// The numbers of the summary's "frames" array.
std::vector<uint64_t> framesOf(const std::string& json) {
    std::vector<uint64_t> frames;
    const std::size_t key = json.find("\"frames\"");
    if (key == std::string::npos) throw std::runtime_error("summary without frames");
    std::size_t at = json.find('[', key) + 1;
    const std::size_t end = json.find(']', at);
    while (at < end) {
        char* next = nullptr;
        const unsigned long long value = std::strtoull(json.c_str() + at, &next, 10);
        if (next == json.c_str() + at) {
            ++at;
            continue;
        }
        frames.push_back(value);
        at = std::size_t(next - json.c_str());
    }
    return frames;
}

}  // namespace

Result run(double ms, uint32_t rtc, const std::vector<double>& shotTimes, const std::vector<Press>& presses,
           bool traceLcd) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("demo-emulator-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ostringstream command;
    command << EMULATOR << ' ' << IMAGE << " --ms " << ms << " --rtc " << rtc << " --json " << (dir / "run.json").string();
    for (std::size_t i = 0; i < shotTimes.size(); ++i)
        command << " --shot " << (dir / ("shot" + std::to_string(i) + ".png")).string() << '@' << shotTimes[i];
    for (const Press& p : presses) command << " --press " << p.button << '@' << p.from << '-' << p.to;
    if (traceLcd) command << " --trace-lcd " << (dir / "lcd.txt").string();
    Result result;
    const int status = std::system(command.str().c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream json(dir / "run.json");
    result.frames = framesOf(std::string(std::istreambuf_iterator<char>(json), {}));
    for (std::size_t i = 0; i < shotTimes.size(); ++i)
        result.shots.push_back(readPanel((dir / ("shot" + std::to_string(i) + ".png")).string()));
    if (traceLcd) {
        std::ifstream trace(dir / "lcd.txt");
        for (std::string line; std::getline(trace, line);) result.lcdTrace.push_back(line);
    }
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace emulator_run
