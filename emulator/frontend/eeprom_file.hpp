#pragma once
#include "devices/eeprom.hpp"

#include <cstdint>
#include <string>

namespace emu {

// The chip's EEPROM kept in a file of exactly Eeprom::kSize bytes, so that
// saves survive the emulator's runs. The file is read at power-on, or made
// erased where there is none; after a change of the cells it is written
// again a second of emulated time later (changes meanwhile included), and at
// the end of the run. Every write goes to FILE.tmp, which is then renamed
// over FILE: an emulator killed at any moment leaves the previous file whole.
class EepromFile {
public:
    static constexpr uint64_t kWriteDelayNs = 1'000'000'000;
    // How soon a write held back by a page in progress is tried again.
    static constexpr uint64_t kRetryNs = 1'000'000;

    // Loads the file into `eeprom` or writes an erased one. Throws UsageError
    // for a file of another size, a directory, a place that cannot be
    // written; the file is then left as it was.
    EepromFile(std::string path, Eeprom& eeprom);

    // Writes the file when the cells changed a second or more before `nowNs`.
    // Throws UsageError when the write fails.
    // While the chip writes a page (`writing`), the file waits for it.
    void update(uint64_t nowNs, bool writing);
    // When update() will next write: UINT64_MAX while nothing is pending.
    uint64_t nextWriteNs() const { return dueNs_; }
    // Writes the file if anything changed since the last write.
    void finish();

    const std::string& path() const { return path_; }

private:
    void write();

    std::string path_;
    Eeprom& eeprom_;
    uint64_t writtenChanges_;
    uint64_t dueNs_ = UINT64_MAX;
};

// The window's file for an image: $XDG_DATA_HOME/console-emu/NAME.eeprom
// (~/.local/share when XDG_DATA_HOME is not set), NAME the image's file
// name. Makes the folder; throws UsageError when it cannot.
std::string windowEepromPath(const std::string& image);

} // namespace emu
