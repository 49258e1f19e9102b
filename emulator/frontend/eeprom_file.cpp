/*
 * Mirrors an Eeprom's cells in a file on disk through POSIX calls. The constructor loads the file
 * or creates it; afterwards update() compares the chip's change count with the one last written,
 * sets a deadline on a difference and writes once it has passed, while finish() writes without
 * waiting. Both go through write(), which fills a temporary file beside the target and renames it.
 * The file helpers keep errno intact across their cleanup, so that the UsageError can name the
 * cause.
 */
#include "frontend/eeprom_file.hpp"

#include "frontend/options.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emu {

namespace {
std::string reason() { return std::strerror(errno); }

// The file a write goes to before it is renamed over FILE: one per process,
// so that two emulators keeping one file never write into each other's.
std::string temporaryFor(const std::string& path) { return path + ".tmp" + std::to_string(::getpid()); }

// Writes `bytes` to `path` (made or emptied) and syncs it; false with errno set.
bool writeWhole(const std::string& path, std::span<const uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // close() may change errno, so the cause is kept aside and put back. A write of 0
            // bytes sets no errno and is reported as EIO, which also keeps the loop from spinning.
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            errno = error;
            return false;
        }
        done += size_t(n);
    }
    // The data must be on disk before write() renames the file; otherwise a crash of the system
    // could leave the new name with missing contents.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    return ::close(fd) == 0;
}

bool readWhole(const std::string& path, std::span<uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Zero means the file ended before the buffer was full, as when it shrank after the
            // size check; read() sets no errno for that.
            if (n == 0) errno = EIO;
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        done += size_t(n);
    }
    ::close(fd);
    return true;
}
} // namespace

EepromFile::EepromFile(std::string path, Eeprom& eeprom)
    : path_(std::move(path)), eeprom_(eeprom), writtenChanges_(eeprom.changeCount()) {
    const std::string what = "--eeprom " + path_;
    struct stat info;
    if (::stat(path_.c_str(), &info) != 0) {
        if (errno != ENOENT) throw UsageError(what + ": " + reason());
        write(); // a new chip: erased
        return;
    }
    if (S_ISDIR(info.st_mode)) throw UsageError(what + ": a directory, not an EEPROM file");
    if (!S_ISREG(info.st_mode) || info.st_size != Eeprom::kSize)
        throw UsageError(what + ": an EEPROM file holds " + std::to_string(Eeprom::kSize) +
                         " bytes, this one " + std::to_string(info.st_size));
    // Read into a local array first, so that the chip's cells stay untouched if this read or the
    // write test below fails.
    std::array<uint8_t, Eeprom::kSize> bytes;
    if (!readWhole(path_, bytes)) throw UsageError(what + ": cannot read it: " + reason());
    // The place must take the later writes: try the temporary file now.
    const std::string temporary = temporaryFor(path_);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw UsageError(what + ": cannot write beside it: " + reason());
    ::close(fd);
    ::unlink(temporary.c_str());
    eeprom_.load(bytes);
    // Loading is not a change to save, so whatever it did to the count is taken as already
    // written.
    writtenChanges_ = eeprom_.changeCount();
}

void EepromFile::update(uint64_t nowNs, bool writing) {
    if (eeprom_.changeCount() == writtenChanges_) return;
    // (Earlier than it was set when the machine went back in time, a snapshot restored.)
    if (dueNs_ == UINT64_MAX || dueNs_ > nowNs + kWriteDelayNs) dueNs_ = nowNs + kWriteDelayNs;
    // Example: a change first seen at 5 s is due at 6 s, and later changes do not move that. If
    // the clock then falls back to 2 s, 6 s is more than a second ahead, so the due time becomes 3
    // s.
    if (nowNs < dueNs_) return;
    if (writing) {
        dueNs_ = nowNs + kRetryNs;
        return;
    }
    write();
}

void EepromFile::finish() {
    if (eeprom_.changeCount() != writtenChanges_) write();
}

void EepromFile::write() {
    const std::string temporary = temporaryFor(path_);
    if (!writeWhole(temporary, eeprom_.bytes()) || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        // Taken before unlink(), which may set errno itself.
        const std::string why = reason();
        ::unlink(temporary.c_str());
        throw UsageError("cannot write the EEPROM to " + path_ + ": " + why);
    }
    writtenChanges_ = eeprom_.changeCount();
    dueNs_ = UINT64_MAX;
}

std::string windowEepromPath(const std::string& image) {
    std::filesystem::path base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && home[0])
        base = std::filesystem::path(home) / ".local" / "share";
    else
        throw UsageError(
            "no folder for the window's EEPROM file (neither XDG_DATA_HOME nor HOME is set): give "
            "--eeprom FILE");
    const std::filesystem::path folder = base / "console-emu";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        throw UsageError("cannot make " + folder.string() + " for the EEPROM file: " + error.message());
    // Only the last part of the image's path counts: roms/game.elf gives game.elf.eeprom, and
    // images of the same name in different folders share one file.
    return (folder / (std::filesystem::path(image).filename().string() + ".eeprom")).string();
}

} // namespace emu
