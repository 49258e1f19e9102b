/*
 * Register and memory requests act on the arrays, so a test can preset values and read back what
 * was written. Requests to run, stop, change flash or set breakpoints only leave a line of text in
 * log. Addresses and lengths are logged in decimal, while the packets carry them in hex.
 */
#pragma once
// A gdb::Target over plain arrays, recording what the protocol asked of it.
#include "debug/gdb_target.hpp"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace emu::gdb::test {

class FakeTarget final : public Target {
public:
    // The window is 0x100 to 0x1FF, which leaves unmapped addresses on both sides for the failing
    // cases.
    static constexpr uint32_t kMemoryBase = 0x100, kMemorySize = 0x100;

    std::string targetDescription() const override { return "<target>registers</target>"; }
    std::string memoryMap() const override { return "<memory-map/>"; }
    uint32_t readRegister(unsigned n) override { return registers[n]; }
    void writeRegister(unsigned n, uint32_t value) override { registers[n] = value; }
    bool readMemory(uint32_t address, std::span<uint8_t> bytes) override {
        // All or nothing: a range that is partly outside fails without copying a byte.
        if (!inMemory(address, bytes.size())) return false;
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = memory[address - kMemoryBase + i];
        return true;
    }
    bool writeMemory(uint32_t address, std::span<const uint8_t> bytes) override {
        if (!inMemory(address, bytes.size())) return false;
        for (size_t i = 0; i < bytes.size(); ++i) memory[address - kMemoryBase + i] = bytes[i];
        return true;
    }
    bool eraseFlash(uint32_t address, uint32_t length) override {
        note({"erase ", std::to_string(address), ",", std::to_string(length)});
        return true;
    }
    bool writeFlash(uint32_t address, std::span<const uint8_t> bytes) override {
        note({"flash ", std::to_string(address), ":", std::string(bytes.begin(), bytes.end())});
        return true;
    }
    bool insertPoint(PointKind kind, uint32_t address, uint32_t length) override {
        // The kind is logged as its number, so Z0,1c4,2 becomes "insert 0 452,2".
        note({"insert ", std::to_string(int(kind)), " ", std::to_string(address), ",",
              std::to_string(length)});
        return true;
    }
    bool removePoint(PointKind kind, uint32_t address, uint32_t length) override {
        note({"remove ", std::to_string(int(kind)), " ", std::to_string(address), ",",
              std::to_string(length)});
        return true;
    }
    void resume(const Resume& how) override {
        // Tested first, since a reverse step also has step set and is logged without a range.
        if (how.reverse)
            note({"back ", how.step ? "step" : "continue"});
        else if (how.step)
            note({"step ", std::to_string(how.from), "-", std::to_string(how.to)});
        else
            note({"continue"});
    }
    void interrupt() override { log.push_back("interrupt"); }
    // A default StopEvent, which the tests expect `?` to report as S05.
    StopEvent lastStop() const override { return {}; }
    // Leaves no log entry; the echoed command in the output shows what arrived.
    std::string monitor(std::string_view command) override {
        std::string output = "did ";
        output.append(command);
        return output += '\n';
    }
    void detach() override { log.push_back("detach"); }
    void kill() override { log.push_back("kill"); }
    void restart() override { log.push_back("restart"); }

    std::array<uint32_t, kRegisterCount> registers{};
    std::array<uint8_t, kMemorySize> memory{};
    std::vector<std::string> log;

private:
    void note(std::initializer_list<std::string> parts) {
        std::string entry;
        for (const std::string& part : parts) entry += part;
        log.push_back(entry);
    }
    static bool inMemory(uint32_t address, size_t size) {
        // The lower bound is tested first so that the subtraction cannot wrap. One byte at 0x1FF
        // gives 0xFF + 1 = 0x100 and fits; two bytes do not.
        return address >= kMemoryBase && address - kMemoryBase + size <= kMemorySize;
    }
};

} // namespace emu::gdb::test
