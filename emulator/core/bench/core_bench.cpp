// Runs a loop shaped like the renderer's inner loop (two field-table loads
// from flash, a palette load and a row-buffer store in RAM, three GPIO
// stores through the Bus) and prints emulated MIPS, emulated MHz and the
// real-time factor at 48 MHz.
#include "core/cpu.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A GPIO-like device: plain words, no wait states.
class Gpio : public emu::Bus {
public:
    emu::BusResult read(uint32_t address, unsigned, uint32_t& value) override {
        if (address - base >= sizeof words) return {true, 0};
        value = words[(address - base) / 4];
        return {};
    }
    emu::BusResult write(uint32_t address, unsigned, uint32_t value) override {
        if (address - base >= sizeof words) return {true, 0};
        words[(address - base) / 4] = value;
        ++stores;
        return {};
    }
    static constexpr uint32_t base = 0xA0002000;
    uint32_t words[64] = {};
    uint64_t stores = 0;
};

constexpr uint32_t ramBase = 0x10000000;
constexpr uint32_t tableA = 0x2000, tableB = 0x4000; // field tables in flash
constexpr uint32_t palette = ramBase, rowBuffer = ramBase + 0x1000;

const uint16_t program[] = {
    0x2400, // outer: movs r4, #0
    0x5B0D, // inner: ldrh r5, [r1, r4]   field table A (flash)
    0x5B16, //        ldrh r6, [r2, r4]   field table B (flash)
    0x19AD, //        adds r5, r5, r6
    0x09ED, //        lsrs r5, r5, #7
    0x006D, //        lsls r5, r5, #1
    0x5B5E, //        ldrh r6, [r3, r5]   palette (RAM)
    0x533E, //        strh r6, [r7, r4]   row buffer (RAM)
    0x6006, //        str r6, [r0, #0]    GPIO: data pins
    0x6045, //        str r5, [r0, #4]    GPIO: WR low
    0x6085, //        str r5, [r0, #8]    GPIO: WR high
    0x3402, //        adds r4, #2
    0x4564, //        cmp r4, r12
    0xD1F2, //        bne inner
    0xE7F0, //        b outer
};

} // namespace

int main(int argc, char** argv) {
    const uint64_t emulatedCycles = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000'000;
    std::vector<uint8_t> flash(0x40000), ram(0x8000);
    for (size_t i = tableA; i < tableB + 0x2000; ++i) flash[i] = uint8_t(i * 37 >> 3);
    const uint32_t vectors[2] = {ramBase + 0x8000, 0x101};
    std::memcpy(flash.data(), vectors, sizeof vectors);
    std::memcpy(flash.data() + 0x100, program, sizeof program);
    const emu::MemoryRegion regions[] = {{0, uint32_t(flash.size()), flash.data(), false, true},
                                         {ramBase, uint32_t(ram.size()), ram.data(), true, false}};
    Gpio gpio;
    emu::Cpu cpu(gpio, regions);
    cpu.reset();
    cpu.setReg(0, Gpio::base);
    cpu.setReg(1, tableA);
    cpu.setReg(2, tableB);
    cpu.setReg(3, palette);
    cpu.setReg(7, rowBuffer);
    cpu.setReg(12, 220 * 2);

    const auto start = std::chrono::steady_clock::now();
    const emu::StopReason stop = cpu.run(emulatedCycles);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (stop != emu::StopReason::Reached) {
        std::fprintf(stderr, "the loop stopped: %s\n", faultText(cpu.fault().cause));
        return 1;
    }
    const double mips = double(cpu.instructions()) / seconds / 1e6;
    const double mhz = double(cpu.cycles()) / seconds / 1e6;
    std::printf("emulated %llu cycles, %llu instructions, %llu GPIO stores in %.3f s\n",
                (unsigned long long)cpu.cycles(), (unsigned long long)cpu.instructions(),
                (unsigned long long)gpio.stores, seconds);
    std::printf("emulated MIPS: %.1f\nemulated MHz: %.1f\nreal-time factor at 48 MHz: %.2f\n", mips, mhz,
                mhz / 48.0);
    std::printf("cycles per instruction: %.3f (flash wait states %u, line %u bytes)\n",
                double(cpu.cycles()) / double(cpu.instructions()), cpu.timing().flashWaitStates,
                cpu.timing().flashLineBytes);
    return 0;
}
