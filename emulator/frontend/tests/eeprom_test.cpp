// The EEPROM through the boot ROM's IAP entry, and its file: kept across
// runs, refused when it cannot be, whole whenever the emulator dies.
#include "devices/eeprom.hpp"
#include "console_run.hpp"
#include "scratch_folder.hpp"
#include "frontend/eeprom_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace emu {
namespace {

namespace fs = std::filesystem;

using console_run::image;
using console_run::Result;
using console_run::run;

using scratch::folder;

// Reads in binary, so the size and bytes are the file's own. A file that cannot be opened gives an
// empty string, which counterOf() turns down by its size.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The stream is a temporary and closes with the statement, so a run
// started next sees the complete bytes.
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(EepromTest, TheIapEntryServesTheChipsCommandsAndTheFileKeepsWhatItWrote) {
    const fs::path file = folder("iap") / "chip.eeprom";
    // Both runs get the same arguments, so the file left by the first is the one difference
    // between them. The image reports which state it found.
    const std::vector<std::string> args{image("iap_check.elf"), "--semihosting", "--ms", "200", "--eeprom",
                                        file.string()};
    Result first = run(args);
    EXPECT_EQ(first.code, 0) << first.out << first.err;
    EXPECT_EQ(first.out, "erased EEPROM: writing\n");
    // The file has the size of the whole EEPROM, however little of it the program wrote.
    EXPECT_EQ(fs::file_size(file), Eeprom::kSize);

    Result second = run(args);
    EXPECT_EQ(second.code, 0) << second.out << second.err;
    EXPECT_EQ(second.out, "saved EEPROM: reading\n");

    // Without the file the chip starts erased, and the file stays as it was.
    const std::string kept = contents(file);
    // Shows that the saved text came from the file, and not from anything kept in the process
    // between runs.
    Result alone = run({image("iap_check.elf"), "--semihosting", "--ms", "200"});
    EXPECT_EQ(alone.code, 0) << alone.out << alone.err;
    EXPECT_EQ(alone.out, "erased EEPROM: writing\n");
    EXPECT_EQ(contents(file), kept);
}

TEST(EepromTest, AFileThatCannotServeIsOneLineAndStaysAsItWas) {
    const fs::path dir = folder("refused");
    const fs::path shortFile = dir / "short.eeprom", longFile = dir / "long.eeprom", notADir = dir / "plain";
    put(shortFile, std::string(Eeprom::kSize - 1, 'x'));
    put(longFile, std::string(Eeprom::kSize + 1, 'y'));
    put(notADir, "a file, not a folder");
    fs::create_directory(dir / "folder.eeprom");
    // One byte under and one over the size pin the check to exactly 4096. The last two cases
    // differ in the parent: a plain file in one, nothing at all in the other.
    const struct {
        fs::path path;
        std::string message;
    } cases[] = {
        {shortFile, "an EEPROM file holds 4096 bytes, this one 4095"},
        {longFile, "an EEPROM file holds 4096 bytes, this one 4097"},
        {dir / "folder.eeprom", "a directory, not an EEPROM file"},
        {notADir / "chip.eeprom", "Not a directory"},
        {dir / "missing" / "chip.eeprom", "No such file or directory"},
    };
    for (const auto& c : cases) {
        // Just regular files have contents to compare. The directory and the two paths that lead
        // nowhere get no value and skip the check at the end of the loop.
        const std::optional<std::string> before =
            fs::is_regular_file(c.path) ? std::optional(contents(c.path)) : std::nullopt;
        Result r = run({image("iap_check.elf"), "--semihosting", "--ms", "200", "--eeprom", c.path.string()});
        EXPECT_EQ(r.code, 2) << c.path;
        // The image prints as soon as it runs, so an empty output shows that the file was refused
        // before the program started.
        EXPECT_EQ(r.out, "") << c.path;
        EXPECT_EQ(r.err.rfind("console-emu: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        if (before) EXPECT_EQ(contents(c.path), *before) << c.path;
    }
    // A missing parent folder is reported and not created on the way.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

TEST(EepromTest, TheWindowsFileIsPerImageInTheUsersDataFolder) {
    const fs::path data = folder("data"), home = folder("home");
    const char* oldData = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv, since the pointers from getenv may no longer hold once the
    // environment changes.
    const std::string keptData = oldData ? oldData : "", keptHome = oldHome ? oldHome : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("HOME", home.c_str(), 1);
    // Just the last part of the image's path counts, with its extension, so snake.elf and
    // snake.bin have separate files. The call also creates the folder, as the next check shows.
    EXPECT_EQ(windowEepromPath("/some/where/snake.elf"),
              (data / "console-emu" / "snake.elf.eeprom").string());
    EXPECT_TRUE(fs::is_directory(data / "console-emu"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(windowEepromPath("snake.bin"),
              (home / ".local" / "share" / "console-emu" / "snake.bin.eeprom").string());
    // A variable that was not set before stays unset, which differs from setting it to an empty
    // string.
    if (oldData) ::setenv("XDG_DATA_HOME", keptData.c_str(), 1);
    ::setenv("HOME", keptHome.c_str(), 1);
}

// page 0 as the counter image leaves it: sixteen equal words, or none at all
// when the page was caught erased between its erase and its programming.
std::optional<uint32_t> counterOf(const std::string& bytes) {
    if (bytes.size() != Eeprom::kSize) return std::nullopt;
    std::array<uint32_t, 16> words;
    std::memcpy(words.data(), bytes.data(), sizeof words);
    // Looks for the first pair of neighbours that differ; finding none means that the sixteen
    // words are equal. An erased page passes too and gives 0xFFFFFFFF, so callers test for that
    // value themselves.
    if (std::adjacent_find(words.begin(), words.end(), std::not_equal_to<>()) != words.end())
        return std::nullopt;
    return words[0];
}

// While the chip writes a page, which is erased until its wait ends, the
// file waits for it, trying again until the page is whole.
TEST(EepromTest, TheFileWaitsForAPageInProgress) {
    const fs::path file = folder("eeprom-page") / "eeprom.bin";
    Eeprom eeprom;
    EepromFile saved(file.string(), eeprom);
    // Takes two updates: the first, at atNs, lets the file see the change and set a time, and the
    // second, at that time, writes it. The false says that no page write is in progress.
    const auto writePage = [&](uint8_t value, uint64_t atNs) {
        std::array<uint8_t, Eeprom::kPageSize> page{};
        page.fill(value);
        eeprom.programPage(0, page);
        saved.update(atNs, false);
        saved.update(saved.nextWriteNs(), false);
    };
    writePage(0x42, 0);
    ASSERT_EQ(static_cast<uint8_t>(contents(file)[0]), 0x42);
    eeprom.erasePage(0); // the next write of the page has begun
    saved.update(0, true);
    const uint64_t due = saved.nextWriteNs();
    // The write falls due while the page is still erased, so the file must keep 0x42 and move its
    // next time to a later one.
    saved.update(due, true);
    EXPECT_EQ(static_cast<uint8_t>(contents(file)[0]), 0x42) << "the page in progress reached the file";
    EXPECT_GT(saved.nextWriteNs(), due) << "no second try";
    writePage(0x43, saved.nextWriteNs());
    EXPECT_EQ(static_cast<uint8_t>(contents(file)[0]), 0x43);
    // The largest time stands for nothing left to write.
    EXPECT_EQ(saved.nextWriteNs(), UINT64_MAX);
}

TEST(EepromTest, AKilledEmulatorLeavesAWholeFile) {
    const fs::path file = folder("killed") / "counter.eeprom";
    std::string start(Eeprom::kSize, char(0xFF));
    const uint32_t from = 1000;
    // Fills page 0 with sixteen words of 1000, the form counterOf() accepts, so a read before the
    // first save is already valid.
    for (unsigned i = 0; i < 16; ++i) std::memcpy(start.data() + 4 * i, &from, 4);
    put(file, start);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::ostringstream out, err;
        // The limit is 1,000,000,000 ms, more than eleven days of emulated time, so the child is
        // still running when it is killed.
        const std::vector<std::string> args{image("eeprom_counter.elf"), "--ms", "1000000000", "--eeprom",
                                            file.string()};
        // _exit skips the exit handlers and static destructors the child inherited from the test
        // process, and leaves its copied stdio buffers unflushed.
        _exit(runConsoleEmu(args, out, err));
    }
    // However the test ends, the emulator goes.
    struct Reaper {
        pid_t pid;
        int status = 0;
        // May be called twice: setting pid to 0 turns the destructor's call into nothing. The
        // guard matters, since kill() with pid 0 signals the caller's whole process group.
        void reap() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            pid = 0;
        }
        // A failed ASSERT returns from the test early, and this still ends and collects the child.
        ~Reaper() { reap(); }
    } reaper{child};
    // The file as any reader finds it while the emulator writes it again and
    // again: whole, and counting up.
    uint32_t last = from;
    unsigned changes = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (changes < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int status = 0;
        // With WNOHANG a result of 0 means the child is still running. Its pid here means that it
        // ended on its own.
        ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the emulator ended, exit status " << status;
        const std::optional<uint32_t> counter = counterOf(contents(file));
        ASSERT_TRUE(counter) << "a torn or short EEPROM file";
        ASSERT_NE(*counter, 0xFFFFFFFF) << "the file took a page the chip was writing";
        // Reads come more often than saves, so the same value may turn up many times; it must just
        // not go back.
        EXPECT_GE(*counter, last);
        if (*counter != last) ++changes;
        last = *counter;
    }
    reaper.reap();
    // Confirms that the signal ended the emulator, so it had no chance to finish a write or tidy
    // up.
    EXPECT_TRUE(WIFSIGNALED(reaper.status));
    EXPECT_EQ(changes, 2u) << "the file was not written while the program ran";
    const std::optional<uint32_t> counter = counterOf(contents(file));
    ASSERT_TRUE(counter);
    // The child may have saved once more between the last read and the kill, so the value can be
    // newer than last.
    EXPECT_GE(*counter, last);
}

} // namespace
} // namespace emu
