#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

// The chip's peripheral registers by name, as the CMSIS-SVD file
// (emulator/debug/lpc11u6x.svd, built in) describes them, for `monitor reg`
// and for the tests that hold the file to the emulator's register map.
struct PeripheralRegister {
    std::string name; // PERIPHERAL.REGISTER
    uint32_t address;
    unsigned bytes;     // 1 or 4
    uint32_t reset;     // the reset value
    bool readable;      // not write-only
};

struct PeripheralBlock {
    std::string name;
    uint32_t base, size; // of its address block
};

class PeripheralRegisters {
public:
    // The built-in file's registers; throws std::runtime_error when its text
    // is malformed (a fault of the build, caught by the tests).
    static const PeripheralRegisters& chip();
    // Parses SVD text: peripherals (derivedFrom included), registers with
    // dim, dimIncrement and dimIndex, size, access and resetValue.
    static PeripheralRegisters parse(std::string_view svd);

    const std::vector<PeripheralRegister>& registers() const { return registers_; }
    const std::vector<PeripheralBlock>& blocks() const { return blocks_; }
    // By "PERIPHERAL.REGISTER", or by the register's name alone when only
    // one peripheral has it; any case.
    std::optional<PeripheralRegister> find(std::string_view name) const;

private:
    std::vector<PeripheralRegister> registers_;
    std::vector<PeripheralBlock> blocks_;
};

// The text of the built-in SVD file.
extern const char* const kChipSvd;

} // namespace emu
