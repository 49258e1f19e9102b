// A program's build with add_console_assets: its assets are made before it
// is compiled, made again when a picture, a map or the map's external tile
// set changes, and a bad file stops the build with the converter's line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_converter.hpp"

namespace asset_tests {
namespace {

namespace fs = std::filesystem;

std::string capture(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    int status = pclose(pipe);
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "ok\n" : "failed\n") + output;
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RebuildTest : public testing::Test {
protected:
    void SetUp() override {
        project = freshDirectory("rebuild");
        write(project / "CMakeLists.txt",
              "cmake_minimum_required(VERSION 3.20)\nproject(show CXX)\nset(CMAKE_CXX_STANDARD 17)\n"
              "include(" ASSETS_CMAKE ")\nadd_executable(show show.cpp)\n"
              "target_include_directories(show PRIVATE " FIRMWARE_SOURCE_DIR ")\n"
              "add_console_assets(show IMAGE art/pic.png FRAME 6x4 MAP level.json)\n");
        write(project / "show.cpp",
              "#include <cstdio>\n#include \"show_assets.hpp\"\n"
              "int main() { std::printf(\"%d %d %d %d\\n\", up_assets::pic.width, "
              "up_assets::pic.frames, up_assets::level.width, up_assets::level.tiles[3]); }\n");
        fs::create_directories(project / "art");
        fs::copy_file(fixture("sheet.png"), project / "art/pic.png");
        fs::copy_file(fixture("external_zlib.json"), project / "level.json");
        fs::copy_file(fixture("tileset.tsj"), project / "tileset.tsj");
        std::string configure =
            capture("cmake -G Ninja -S " + project.string() + " -B " + (project / "build").string() +
                    " -DCONSOLE_ASSETS=" CONSOLE_ASSETS_TOOL);
        ASSERT_EQ(configure.substr(0, 3), "ok\n") << configure;
    }

    std::string build() { return capture("cmake --build " + (project / "build").string()); }
    std::string run() { return capture((project / "build/show").string()); }

    fs::path project;
};

TEST_F(RebuildTest, ChangedFilesAreMadeAgain) {
    std::string first = build();
    ASSERT_EQ(first.substr(0, 3), "ok\n") << first;
    EXPECT_EQ(run(), "ok\n6 6 4 3\n");

    std::string unchanged = build();
    EXPECT_EQ(unchanged.find("Making asset"), std::string::npos) << unchanged;

    // A picture of another size under the same name: made again.
    fs::copy_file(fixture("sheet_two.png"), project / "art/pic.png", fs::copy_options::overwrite_existing);
    std::string picture = build();
    ASSERT_EQ(picture.substr(0, 3), "ok\n") << picture;
    EXPECT_EQ(run(), "ok\n6 2 4 3\n");

    // A picture that the frames do not fit: the build stops with its line.
    fs::copy_file(fixture("tiles.png"), project / "art/pic.png", fs::copy_options::overwrite_existing);
    std::string refused = build();
    EXPECT_EQ(refused.substr(0, 7), "failed\n");
    EXPECT_NE(refused.find((project / "art/pic.png").string() +
                           ": size 16 x 16 is not a multiple of the frame's 6 x 4\n"),
              std::string::npos)
        << refused;
    fs::copy_file(fixture("sheet.png"), project / "art/pic.png", fs::copy_options::overwrite_existing);

    // The map's external tile set is watched too: with fewer tiles the map's
    // last tile of its first row falls outside it.
    std::string tileSet = read(project / "tileset.tsj");
    std::string fewer = tileSet;
    fewer.replace(fewer.find("\"tilecount\": 4"), 14, "\"tilecount\": 3");
    write(project / "tileset.tsj", fewer);
    std::string outside = build();
    EXPECT_EQ(outside.substr(0, 7), "failed\n");
    EXPECT_NE(outside.find((project / "level.json").string() +
                           ": tile id 8 at (3, 0) is outside the tile set (ids 5 to 7)\n"),
              std::string::npos)
        << outside;

    write(project / "tileset.tsj", tileSet);
    std::string restored = build();
    ASSERT_EQ(restored.substr(0, 3), "ok\n") << restored;
    EXPECT_EQ(run(), "ok\n6 6 4 3\n");
}

} // namespace
} // namespace asset_tests
