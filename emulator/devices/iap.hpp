#pragma once
#include "devices/eeprom.hpp"
#include "devices/word_device.hpp"

#include <array>
#include <cstdint>
#include <span>

namespace emu {

// The memory the ROM's IAP code reaches while it serves a command: the
// caller's command and result arrays, the data it copies and the ROM's
// work area at the top of RAM. False where nothing is mapped.
class IapMemory {
public:
    virtual ~IapMemory() = default;
    virtual bool load(uint32_t address, std::span<uint8_t> bytes) = 0;
    virtual bool store(uint32_t address, std::span<const uint8_t> bytes) = 0;
    // [address, address + count) lies inside one of the RAMs.
    virtual bool inRam(uint32_t address, uint32_t count) const = 0;
};

// What the ROM's commands cost, in emulated time (see emulator/README.md).
struct IapTiming {
    // One 64-byte EEPROM page erased and programmed. The ROM times its
    // wait from the system clock the caller gives in command[4].
    uint32_t eepromPageProgramUs = 3000;
    // A read: a setup and then every byte, in core clock cycles.
    uint32_t eepromReadSetupCycles = 120;
    uint32_t eepromReadCyclesPerByte = 6;
};

// The boot ROM's IAP commands. The ROM's entry (BootRom::kIapEntry) is
// Thumb code that hands the command to this engine through four registers
// of the flash controller's block, the model's own (the chip's EEPROM
// controller is reached only through the ROM and is not documented):
//   COMMAND  the command array's address: the command is checked and its
//            first piece of work begun (or it is done at once)
//   RESULT   the result array's address, written before COMMAND
//   DELAY    reads the passes of the ROM's 3-cycle wait loop that the work
//            in progress still takes; 0 when no work is in progress
//   STEP     a store completes the work in progress and begins the next
// A write programs one 64-byte page after another: each page is erased when
// its turn begins and holds its new bytes when its wait is over, so a chip
// reset in the middle leaves the pages before written, the one in progress
// erased (its bytes outside the written range included) and the rest as
// they were. Every command leaves its five command words in the top 32
// bytes of main RAM, the ROM's work area, which programs keep free.
class Iap final : public WordDevice {
public:
    static constexpr uint32_t kFirstOffset = 0x100; // in the flash controller's block
    enum Offset : uint32_t { COMMAND = 0x100, RESULT = 0x104, DELAY = 0x108, STEP = 0x10C };

    static constexpr uint32_t kWriteEeprom = 61, kReadEeprom = 62, kReadPartId = 54, kReadUid = 58;
    static constexpr uint32_t kCmdSuccess = 0, kInvalidCommand = 1, kSrcAddrNotMapped = 4,
                              kDstAddrNotMapped = 5;
    // The LPC11U68JBD100's part ID, and the serial number every emulated chip has.
    static constexpr uint32_t kPartId = 0x00007C00;
    static constexpr std::array<uint32_t, 4> kUid = {0x0B0E0E0F, 0x00C0FFEE, 0x5A5A0001, 0x20270101};
    static constexpr uint32_t kWorkArea = 0x10007FE0;

    Iap(Eeprom& eeprom, IapMemory& memory, const IapTiming& timing = {})
        : eeprom_(eeprom), memory_(memory), timing_(timing) {}

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;
    // A chip reset abandons the work in progress.
    void reset() { work_ = {}; }
    // A write command is in progress: its page is erased until its wait ends.
    bool writing() const { return work_.kind == Work::WritePage; }

    // For a snapshot: the command in progress, between two of its waits.
    template <class Archive>
    void state(Archive& a) {
        a(resultAddress_, work_.kind, work_.command, work_.done, work_.passes, work_.page);
    }

private:
    enum class Work { None, WritePage, Read };
    struct Command {
        uint32_t code, eepromAddress, ramAddress, count, clockKhz;
    };

    bool start(uint32_t commandAddress);
    bool beginPage();
    bool complete();
    bool finish(uint32_t status, std::span<const uint32_t> results = {});

    Eeprom& eeprom_;
    IapMemory& memory_;
    IapTiming timing_;
    uint32_t resultAddress_ = 0;
    struct {
        Work kind = Work::None;
        Command command{};
        uint32_t done = 0; // bytes written so far
        uint32_t passes = 0;
        std::array<uint8_t, Eeprom::kPageSize> page{};
    } work_;
};

} // namespace emu
