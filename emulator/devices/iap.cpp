/*
 * Serves the ROM's IAP commands as a small state machine behind four registers. A store to COMMAND
 * runs start(), which either finishes at once or leaves work_ holding a page write or a read with
 * its wait. Each STEP store then runs complete(), which carries out the waiting piece and either
 * begins the next page or reports through finish(). The result address must be set before COMMAND,
 * since even a rejected command stores its status there.
 */
#include "devices/iap.hpp"

#include <algorithm>

namespace emu {

namespace {
constexpr uint32_t kCyclesPerPass = 3; // subs 1, bne taken 2

// At least one pass, as DELAY reading 0 means that no work is in progress.
uint32_t passesFor(uint64_t cycles) { return uint32_t(std::max<uint64_t>(1, cycles / kCyclesPerPass)); }

// The sum is taken in 64 bits so that an address near the top of the range cannot wrap round and
// pass.
bool inEeprom(uint32_t address, uint32_t count) { return uint64_t(address) + count <= Eeprom::kUsableSize; }

std::array<uint8_t, 4> wordBytes(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}
} // namespace

bool Iap::read(uint32_t offset, uint32_t& value) {
    switch (offset) {
    case COMMAND:
    case STEP:
        value = 0;
        return true;
    case RESULT:
        value = resultAddress_;
        return true;
    case DELAY:
        value = work_.kind == Work::None ? 0 : work_.passes;
        return true;
    }
    return false;
}

bool Iap::write(uint32_t offset, uint32_t value) {
    switch (offset) {
    case COMMAND:
        return start(value);
    case RESULT:
        resultAddress_ = value;
        return true;
    case STEP:
        return work_.kind == Work::None || complete();
    case DELAY:
        return true;
    }
    return false;
}

bool Iap::start(uint32_t commandAddress) {
    std::array<uint8_t, 20> words;
    // The words reach the work area before the code is looked at, so invalid commands overwrite it
    // too.
    if (!memory_.load(commandAddress, words) || !memory_.store(kWorkArea, words)) return false;
    auto word = [&](unsigned i) {
        return uint32_t(words[4 * i]) | uint32_t(words[4 * i + 1]) << 8 | uint32_t(words[4 * i + 2]) << 16 |
               uint32_t(words[4 * i + 3]) << 24;
    };
    const Command c{word(0), word(1), word(2), word(3), word(4)};
    work_ = {};
    work_.command = c;
    switch (c.code) {
    case kWriteEeprom:
        if (!memory_.inRam(c.ramAddress, c.count)) return finish(kSrcAddrNotMapped);
        if (!inEeprom(c.eepromAddress, c.count)) return finish(kDstAddrNotMapped);
        // Nothing to write must end here: beginPage() would erase a page even for an empty chunk.
        if (c.count == 0) return finish(kCmdSuccess);
        work_.kind = Work::WritePage;
        return beginPage();
    case kReadEeprom:
        if (!inEeprom(c.eepromAddress, c.count)) return finish(kSrcAddrNotMapped);
        if (!memory_.inRam(c.ramAddress, c.count)) return finish(kDstAddrNotMapped);
        if (c.count == 0) return finish(kCmdSuccess);
        work_.kind = Work::Read;
        work_.passes =
            passesFor(timing_.eepromReadSetupCycles + uint64_t(timing_.eepromReadCyclesPerByte) * c.count);
        return true;
    case kReadPartId:
        return finish(kCmdSuccess, std::array{kPartId});
    case kReadUid:
        return finish(kCmdSuccess, kUid);
    }
    return finish(kInvalidCommand);
}

// The page holding the next byte to write: its old contents merged with the
// new bytes that fall into it, then erased while it waits to be programmed.
bool Iap::beginPage() {
    const Command& c = work_.command;
    const uint32_t address = c.eepromAddress + work_.done;
    const uint32_t pageStart = address / Eeprom::kPageSize * Eeprom::kPageSize;
    const uint32_t inPage = address - pageStart;
    // Address 100 with count 100 starts in page 64 at offset 36, so the first chunk is 28 bytes.
    const uint32_t chunk = std::min(c.count - work_.done, Eeprom::kPageSize - inPage);
    std::copy_n(eeprom_.bytes().begin() + pageStart, Eeprom::kPageSize, work_.page.begin());
    // Loaded before the erase, so a failed load leaves the page's cells intact.
    if (!memory_.load(c.ramAddress + work_.done, std::span(work_.page).subspan(inPage, chunk))) return false;
    eeprom_.erasePage(pageStart);
    // 3000 us at 48000 kHz is 144000 cycles, or 48000 passes.
    work_.passes = passesFor(uint64_t(timing_.eepromPageProgramUs) * c.clockKhz / 1000);
    return true;
}

bool Iap::complete() {
    const Command& c = work_.command;
    if (work_.kind == Work::Read) {
        std::array<uint8_t, Eeprom::kUsableSize> data;
        // start() has bounded count by kUsableSize, so it fits the buffer.
        std::span<uint8_t> bytes = std::span(data).first(c.count);
        std::copy_n(eeprom_.bytes().begin() + c.eepromAddress, c.count, bytes.begin());
        if (!memory_.store(c.ramAddress, bytes)) return false;
        return finish(kCmdSuccess);
    }
    const uint32_t address = c.eepromAddress + work_.done;
    eeprom_.programPage(address, work_.page);
    // Advances to the next page boundary, capped at count: for address 100 and count 100, done
    // goes 28, 92, 100.
    work_.done = std::min(c.count, work_.done + (Eeprom::kPageSize - address % Eeprom::kPageSize));
    if (work_.done < c.count) return beginPage();
    return finish(kCmdSuccess);
}

bool Iap::finish(uint32_t status, std::span<const uint32_t> results) {
    work_.kind = Work::None;
    if (!memory_.store(resultAddress_, wordBytes(status))) return false;
    for (size_t i = 0; i < results.size(); ++i)
        if (!memory_.store(resultAddress_ + 4 * uint32_t(i + 1), wordBytes(results[i]))) return false;
    return true;
}

} // namespace emu
