// console-emu --snapshot FILE@T and --resume FILE: a run resumed from a
// snapshot gives from T on the same cycles, frames, serial output, LCD trace
// and sound as the run it was taken in, with that run's presses still to
// come; a file that does not fit is refused with one line and exit 2.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class Resume : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("resume-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name) const { return dir_ / name; }

    struct Run {
        int exitCode;
        std::string err;
    };
    Run emulator(const std::string& image, const std::string& arguments) {
        const std::string command = std::string(EMULATOR) + " " + image + " " + arguments + " >" +
                                    file("out").string() + " 2>" + file("err").string();
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(file("err"))};
    }

    fs::path dir_;
};

struct Case {
    const char* name;
    const char* image;
    const char* presses;
    bool sound; // the image plays sound and does not draw
};

class ResumeImage : public Resume, public testing::WithParamInterface<Case> {};

// Two snapshots of one run, the first in the middle of a press; each resumed
// without the presses on the command line.
TEST_P(ResumeImage, GivesTheUninterruptedRunFromItsTime) {
    const Case& c = GetParam();
    const std::string outputs = " --ms 3000 --json " + file("full.json").string() + " --trace-lcd " +
                                file("full.trace").string() + " --wav " + file("full.wav").string();
    const Run full =
        emulator(c.image, std::string(c.presses) + outputs + " --snapshot " + file("a.snap").string() +
                              "@1250.3 --snapshot " + file("b.snap").string() + "@2000");
    ASSERT_EQ(full.exitCode, 0) << full.err;
    const std::string fullTrace = readFile(file("full.trace"));
    const std::string fullWav = readFile(file("full.wav"));

    for (const char* snapshot : {"a.snap", "b.snap"}) {
        SCOPED_TRACE(snapshot);
        const double fromMs = std::string(snapshot) == "a.snap" ? 1250.3 : 2000;
        std::string resumedOutputs = outputs;
        for (const char* name : {"full.json", "full.trace", "full.wav"}) {
            const std::string from = file(name).string();
            resumedOutputs.replace(resumedOutputs.find(from), from.size(),
                                   file(std::string("resumed") + (name + 4)).string());
        }
        const Run resumed = emulator(c.image, "--resume " + file(snapshot).string() + resumedOutputs);
        ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
        EXPECT_EQ(readFile(file("resumed.json")), readFile(file("full.json")));

        // A pixel run that goes on across the snapshot starts anew in the
        // resumed trace; every line after it is the full trace's. (The sound
        // image does not draw.)
        const std::vector<std::string> trace = lines(readFile(file("resumed.trace")));
        if (!c.sound) {
            ASSERT_GT(trace.size(), 100u);
        }
        std::string tail;
        for (size_t i = 1; i < trace.size(); ++i) tail += trace[i] + '\n';
        ASSERT_LE(tail.size(), fullTrace.size());
        EXPECT_EQ(fullTrace.substr(fullTrace.size() - tail.size()), tail);

        constexpr size_t kHeader = 44;
        const std::string samples = readFile(file("resumed.wav")).substr(kHeader);
        EXPECT_GE(samples.size() / 2, size_t((3000 - fromMs) * 44.1) - 2);
        ASSERT_LE(samples.size(), fullWav.size() - kHeader);
        EXPECT_EQ(fullWav.substr(fullWav.size() - samples.size()), samples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, ResumeImage,
    testing::Values(Case{"Demo", PROGRAM_IMAGE, "--press A@1200-1300 --press Right@2400-2500", false},
                    Case{"Snake", SNAKE_IMAGE,
                         "--press A@1000-1040 --press Up@1240-1300 --press Left@2100-2150", false},
                    Case{"Sound", SOUND_IMAGE, "--press A@1200-1300", true}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A shot due before the snapshot's time is not taken, with a line saying so;
// a profile window open at that time profiles from there.
TEST_F(Resume, SaysWhatWasDueBeforeTheSnapshotAndOpensTheWindowsAcrossIt) {
    ASSERT_EQ(emulator(PROGRAM_IMAGE, "--ms 100 --snapshot " + file("demo.snap").string() + "@50").exitCode,
              0);
    const Run run =
        emulator(PROGRAM_IMAGE, "--ms 100 --resume " + file("demo.snap").string() + " --shot " +
                                    file("early.png").string() + "@20 --shot " + file("late.png").string() +
                                    "@80 --profile " + file("p.folded").string() + "@20-90");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "console-emu: " + file("early.png").string() +
                           " not saved: its time is before the snapshot's\n");
    EXPECT_FALSE(fs::exists(file("early.png")));
    EXPECT_TRUE(fs::exists(file("late.png")));
    EXPECT_GT(fs::file_size(file("p.folded")), 1000u);
}

// Each refusal: exit 2 and one line saying why, and no output written.
TEST_F(Resume, RefusesAFileThatDoesNotFit) {
    ASSERT_EQ(emulator(PROGRAM_IMAGE, "--ms 100 --snapshot " + file("demo.snap").string() + "@50").exitCode,
              0);
    const std::string snapshot = readFile(file("demo.snap"));
    ASSERT_GT(snapshot.size(), 40u);
    std::string otherVersion = snapshot;
    otherVersion[8] = char(otherVersion[8] + 1);
    std::string damaged = snapshot;
    damaged[damaged.size() / 2] ^= 0x10;

    struct Refusal {
        const char* what;
        std::string bytes;
        const char* image;
        const char* says;
    };
    const std::vector<Refusal> refusals = {
        {"another image", snapshot, SNAKE_IMAGE, "another image"},
        {"another version", otherVersion, PROGRAM_IMAGE, "version"},
        {"truncated", snapshot.substr(0, snapshot.size() - 1), PROGRAM_IMAGE, "cut short"},
        {"header only", snapshot.substr(0, 20), PROGRAM_IMAGE, "too short"},
        {"damaged", damaged, PROGRAM_IMAGE, "damaged"},
        {"not a snapshot", readFile(PROGRAM_IMAGE), PROGRAM_IMAGE, "not a snapshot"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        writeFile(file("bad.snap"), r.bytes);
        const Run run = emulator(r.image, "--resume " + file("bad.snap").string() + " --json " +
                                              file("never.json").string());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(file("never.json")));
    }

    const Run missing = emulator(PROGRAM_IMAGE, "--resume " + file("missing.snap").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(lines(missing.err).size(), 1u) << missing.err;
    const Run unwritable =
        emulator(PROGRAM_IMAGE, "--ms 100 --snapshot " + file("no/such/dir.snap").string() + "@50");
    EXPECT_EQ(unwritable.exitCode, 2);
    EXPECT_EQ(lines(unwritable.err).size(), 1u) << unwritable.err;
}

} // namespace
