#pragma once
// A small machine for the core's tests: flash at 0 (with wait states), RAM
// at 0x10000000, and one device window at 0x40000000 behind the Bus that
// logs every access with the cycle counter the device saw.
#include "core/cpu.hpp"
#include "thumb.hpp"

#include <array>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

namespace emu::test {

struct DeviceAccess {
    bool write;
    uint32_t address;
    uint32_t value;
    uint64_t cycle;
};

class TestDevice : public Bus {
public:
    static constexpr uint32_t base = 0x40000000, size = 0x100;

    BusResult read(uint32_t address, unsigned, uint32_t& value) override {
        if (address - base >= size) return {true, 0};
        value = words[(address - base) / 4];
        log.push_back({false, address, value, cpu->cycles()});
        return {false, waitCycles};
    }
    BusResult write(uint32_t address, unsigned, uint32_t value) override {
        if (address - base >= size) return {true, 0};
        words[(address - base) / 4] = value;
        log.push_back({true, address, value, cpu->cycles()});
        if (onWrite) onWrite(log.back());
        return {false, waitCycles};
    }

    Cpu* cpu = nullptr;
    uint8_t waitCycles = 0;
    std::array<uint32_t, size / 4> words{};
    std::vector<DeviceAccess> log;
    std::function<void(const DeviceAccess&)> onWrite;
};

class Machine {
public:
    static constexpr uint32_t flashSize = 0x40000, ramBase = 0x10000000, ramSize = 0x8000;
    static constexpr uint32_t stackTop = ramBase + ramSize;

    explicit Machine(const CoreTiming& timing = {})
        : flash_(flashSize),
          ram_(ramSize), regions_{MemoryRegion{0, flashSize, flash_.data(), false, true},
                                  MemoryRegion{ramBase, ramSize, ram_.data(), true, false}},
          cpu(device, regions_, timing) {
        device.cpu = &cpu;
    }

    // Places code or data at address (flash or RAM); returns the address after it.
    uint32_t put(uint32_t address, std::span<const uint16_t> halfwords) {
        for (uint16_t h : halfwords) {
            cpu.poke(address, 2, h);
            address += 2;
        }
        return address;
    }
    uint32_t put(uint32_t address, std::initializer_list<uint16_t> halfwords) {
        return put(address, std::span<const uint16_t>(halfwords.begin(), halfwords.size()));
    }
    uint32_t put(uint32_t address, std::pair<uint16_t, uint16_t> wide) {
        return put(address, {wide.first, wide.second});
    }
    void putWord(uint32_t address, uint32_t value) { cpu.poke(address, 4, value); }
    uint32_t word(uint32_t address) {
        uint32_t value = 0;
        cpu.peek(address, 4, value);
        return value;
    }

    // The byte at address (flash or RAM) as something other than the core
    // would change it, behind the core's back.
    uint8_t& byteBehindTheCore(uint32_t address) {
        return address >= ramBase ? ram_[address - ramBase] : flash_[address];
    }

    void setVector(unsigned number, uint32_t handler) { putWord(4 * number, handler | 1); }
    void boot(uint32_t entry) {
        putWord(0, stackTop);
        setVector(1, entry);
        cpu.reset();
    }

    // One instruction or one exception entry.
    StopReason step() { return cpu.run(cpu.cycles() + 1); }
    // Steps until the PC is at address; false when it is not reached.
    bool runTo(uint32_t address, unsigned maxSteps = 100000) {
        for (unsigned i = 0; i < maxSteps; ++i) {
            if (cpu.reg(15) == address) return true;
            if (step() != StopReason::Reached) return false;
        }
        return cpu.reg(15) == address;
    }

    TestDevice device;

private:
    std::vector<uint8_t> flash_, ram_;
    std::array<MemoryRegion, 2> regions_;

public:
    Cpu cpu;
};

} // namespace emu::test
