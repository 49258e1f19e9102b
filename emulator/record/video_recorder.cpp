/*
 * Streams panel frames as raw RGB bytes through a pipe to an ffmpeg child process, which writes
 * the video file. The constructor tests the path and starts the child; after that the caller
 * passes one panel to addFrame for each time from nextFrameNs, then calls finish. A failed write
 * is kept in failed_ until finish throws. Without finish, the destructor still closes the pipe and
 * waits for the child.
 */
#include "record/video_recorder.hpp"

#include "lcd/panel_colour.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace emu {

namespace {
std::vector<std::string> encoderArguments(const std::string& path, VideoFormat format, unsigned width,
                                          unsigned height, unsigned scale) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string scaled =
        "scale=iw*" + std::to_string(scale) + ":ih*" + std::to_string(scale) + ":flags=neighbor";
    // Raw video has no header, so the pixel format and size given here must match the bytes
    // addFrame writes.
    std::vector<std::string> args = {
        "ffmpeg",      "-hide_banner", "-loglevel",     "error",       "-xerror",
        "-f",          "rawvideo",     "-pixel_format", "rgb24",
        "-video_size", size,           "-framerate",    std::to_string(VideoRecorder::kFramesPerSecond),
        "-i",          "pipe:0"};
    if (format == VideoFormat::Gif) {
        // A palette made for each frame alone, used exactly: a frame of up to
        // 256 colours comes out unchanged, a richer one is dithered.
        args.insert(args.end(), {"-filter_complex",
                                 "[0:v]" + scaled +
                                     ",split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];"
                                     "[b][p]paletteuse=new=1:dither=sierra2_4a",
                                 "-loop", "0", "-f", "gif"});
    } else {
        args.insert(args.end(), {"-vf", scaled, "-c:v", "libx264", "-preset", "veryfast", "-crf", "16",
                                 "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f", "mp4"});
    }
    // The constructor has already created the file, so ffmpeg needs -y to overwrite it.
    args.insert(args.end(), {"-y", path});
    return args;
}
} // namespace

// The frame count rounds up: a span of 50 ms at 20 ms per frame gives 3 frames, at 0, 20 and 40
// ms. toNs must not be before fromNs, or the unsigned difference wraps.
VideoRecorder::VideoRecorder(const std::string& path, VideoFormat format, uint64_t fromNs, uint64_t toNs,
                             unsigned width, unsigned height, unsigned scale)
    : path_(path), fromNs_(fromNs), frames_(unsigned((toNs - fromNs + kFrameNs - 1) / kFrameNs)),
      width_(width), height_(height), rgb_(size_t(width) * height * 3) {
    // ffmpeg reports a file it cannot write only when it opens it; try first.
    int probe = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (probe < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    ::close(probe);

    std::vector<std::string> args = encoderArguments(path, format, width, height, scale);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // What ffmpeg says goes into memory, so that a failure is one line of ours.
    int fds[2];
    encoderMessages_ = ::memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    if (encoderMessages_ < 0 || ::pipe2(fds, O_CLOEXEC) != 0) {
        // Saved first, because close may overwrite errno.
        const int error = errno;
        if (encoderMessages_ >= 0) ::close(encoderMessages_);
        throw std::runtime_error("cannot start ffmpeg: " + std::string(std::strerror(error)));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates lose close-on-exec, so the child keeps them but not the originals. If it
    // inherited the pipe's write end, it would never see the end of its input.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, encoderMessages_, STDERR_FILENO);
    int error = posix_spawnp(&encoder_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawnp returns its error instead of setting errno. The destructor does not run after a
    // throw here, so the descriptors are closed by hand.
    if (error != 0) {
        ::close(fds[1]);
        ::close(encoderMessages_);
        removeOutput();
        throw std::runtime_error("--record needs the ffmpeg program: " + std::string(std::strerror(error)));
    }
    pipe_ = fds[1];
    // An encoder that stops early must give a failed write, not end the emulator.
    std::signal(SIGPIPE, SIG_IGN);
}

// The pipe closes first: ffmpeg ends at the end of its input, and waiting before that would block.
// After finish both are -1 and only the message file is left to close.
VideoRecorder::~VideoRecorder() {
    if (pipe_ >= 0) ::close(pipe_);
    if (encoder_ > 0) ::waitpid(encoder_, nullptr, 0);
    if (encoderMessages_ >= 0) ::close(encoderMessages_);
}

void VideoRecorder::removeOutput() const {
    // A regular file we made is removed; a device or a link the user named stays.
    struct stat status {};
    // lstat examines a link itself, where stat would follow it and report the target as a regular
    // file.
    if (::lstat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(path_.c_str());
}

std::string VideoRecorder::firstEncoderMessage() const {
    char text[256] = {};
    // The child's writes move the file offset it shares with this descriptor, so pread names
    // offset 0 explicitly.
    const ssize_t n = ::pread(encoderMessages_, text, sizeof text - 1, 0);
    std::string line(text, n > 0 ? size_t(n) : 0);
    line = line.substr(0, line.find('\n'));
    return line.empty() ? "the ffmpeg encoder stopped with an error" : "ffmpeg: " + line;
}

uint64_t VideoRecorder::nextFrameNs() const {
    return taken_ < frames_ ? fromNs_ + taken_ * kFrameNs : UINT64_MAX;
}

// The panel must hold at least width_ * height_ pixels.
void VideoRecorder::addFrame(const std::vector<uint16_t>& panel) {
    for (size_t i = 0; i < size_t(width_) * height_; ++i) {
        Rgb888 c = expandRgb565(panel[i]);
        rgb_[3 * i] = c.r;
        rgb_[3 * i + 1] = c.g;
        rgb_[3 * i + 2] = c.b;
    }
    // Counted even after a failed write, so nextFrameNs keeps advancing and the error waits for
    // finish.
    ++taken_;
    size_t done = 0;
    while (!failed_ && done < rgb_.size()) {
        // A pipe may take only part of a frame, so the loop goes on from done.
        ssize_t n = ::write(pipe_, rgb_.data() + done, rgb_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            failed_ = true;
        else
            done += size_t(n);
    }
}

void VideoRecorder::finish() {
    ::close(pipe_);
    pipe_ = -1;
    int status = 0;
    ::waitpid(encoder_, &status, 0);
    encoder_ = -1;
    // An encoder killed by a signal has no exit code, so WIFEXITED is tested first.
    if (failed_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        removeOutput();
        throw std::runtime_error("recording " + path_ + " failed: " + firstEncoderMessage());
    }
}

} // namespace emu
