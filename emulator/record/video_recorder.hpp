#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace emu {

enum class VideoFormat { Gif, Mp4 };

// The panel's frames between two emulated times as a video that plays at
// emulated speed: kFramesPerSecond frames per emulated second, frame k
// showing the panel as it is at from + k / kFramesPerSecond. The frames go
// through a pipe to the ffmpeg program, which scales them (nearest
// neighbour) and encodes: a looping GIF with a palette of its own for every
// frame, or H.264 in MP4.
class VideoRecorder {
public:
    static constexpr unsigned kFramesPerSecond = 50;
    static constexpr uint64_t kFrameNs = 1'000'000'000 / kFramesPerSecond;

    // Starts the encoder. Throws std::runtime_error with the reason when the
    // file cannot be written or ffmpeg cannot be started.
    VideoRecorder(const std::string& path, VideoFormat format, uint64_t fromNs, uint64_t toNs, unsigned width,
                  unsigned height, unsigned scale);
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    // The time of the next frame; UINT64_MAX when all are taken.
    uint64_t nextFrameNs() const;
    // The panel (RGB565, row by row) at nextFrameNs().
    void addFrame(const std::vector<uint16_t>& panel);
    // Ends the video with the frames taken so far. Throws
    // std::runtime_error with the encoder's first message when it failed
    // (a write error included), and removes the unfinished file.
    void finish();

    const std::string& path() const { return path_; }
    unsigned framesTaken() const { return taken_; }

private:
    void removeOutput() const;
    std::string firstEncoderMessage() const;

    std::string path_;
    uint64_t fromNs_;
    unsigned frames_;
    unsigned width_, height_;
    unsigned taken_ = 0;
    std::vector<uint8_t> rgb_;
    int pipe_ = -1;
    pid_t encoder_ = -1;
    int encoderMessages_ = -1; // ffmpeg's standard error
    bool failed_ = false;
};

} // namespace emu
