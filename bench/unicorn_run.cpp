// Runs a console image under Unicorn (a Cortex-M0 model that translates the code to host
// code) for the benchmark's comparison with the emulator: the same ELF in the same
// memory map, and just enough of the chip for the demo's frames, through memory hooks.
//
//   unicorn-run IMAGE FRAMES [--count]
//
// Runs from reset until the LCD model has seen FRAMES full-screen sweeps and prints
//   frames F seconds S [instructions N]
// on one line. With --count every instruction is counted through a code hook, which
// slows Unicorn down: the benchmark times a run without it and counts in a second one.
//
// The chip as modelled here: the system control block stores what is written and reads
// the PLLs as locked; the other APB blocks store what is written; SysTick, NVIC and SCB
// store what is written and never interrupt (the demo's clock stands still); the GPIO
// ports keep their output latches and masks, and the LCD controller watches WR, CD and
// the data pins as the board wires them, keeping the GRAM address and counting sweeps.
#include <unicorn/unicorn.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/memory_map.hpp"
#include "devices/boot_rom.hpp"
#include "devices/wiring.hpp"
#include "image/image_loader.hpp"

namespace {

namespace map = emu::memory_map;

constexpr uint32_t kSysPllStat = 0x4800C, kUsbPllStat = 0x48014; // APB offsets, read as locked

// GPIO port register groups (offset 0x2000 + 0x80 × group + 4 × port).
enum PortRegister { Dir, Mask, Pin, MaskedPin, Set, Clear, Toggle };

// The LCD controller on the bus pins as the board wires them: CD, WR (data taken as
// it rises), D0..D15.
class Lcd {
public:
    explicit Lcd(uc_engine* uc, long sweeps) : uc_(uc), sweepsWanted_(sweeps) {}

    void pinsChanged(const uint32_t (&level)[3], uint32_t wrPortBefore) {
        const bool wrRose = (level[kWrPort] & kWr) && !(wrPortBefore & kWr);
        if (!wrRose) return;
        const uint16_t value = uint16_t(level[emu::wiring::kLcdD0.port] >> emu::wiring::kLcdD0.pin);
        if (!(level[kCdPort] & kCd)) {
            index_ = value;
        } else if (index_ == 0x22) {
            pixel();
        } else if (index_ == 0x20) {
            y_ = value & 0xFF;
        } else if (index_ == 0x21) {
            x_ = value & 0xFF;
        }
    }
    long sweeps() const { return sweeps_; }

private:
    static constexpr unsigned kCdPort = emu::wiring::kLcdCd.port, kWrPort = emu::wiring::kLcdWr.port;
    static constexpr uint32_t kCd = 1u << emu::wiring::kLcdCd.pin, kWr = 1u << emu::wiring::kLcdWr.pin;
    static constexpr unsigned kWidth = 220, kHeight = 176;

    void pixel() {
        ++pixelsSinceWrap_;
        const bool last = x_ == kWidth - 1 && y_ == kHeight - 1;
        if (++x_ == kWidth) {
            x_ = 0;
            y_ = y_ == kHeight - 1 ? 0 : y_ + 1;
        }
        if (!last) return;
        if (pixelsSinceWrap_ >= kWidth * kHeight && ++sweeps_ == sweepsWanted_) uc_emu_stop(uc_);
        pixelsSinceWrap_ = 0;
    }

    uc_engine* uc_;
    long sweepsWanted_;
    long sweeps_ = 0;
    uint16_t index_ = 0;
    unsigned x_ = 0, y_ = 0;
    unsigned long pixelsSinceWrap_ = 0;
};

struct Chip {
    explicit Chip(uc_engine* uc, long sweeps) : lcd(uc, sweeps) {}

    std::map<uint32_t, uint32_t> apb; // offset → value
    std::map<uint32_t, uint32_t> scs;
    uint32_t output[3] = {}, mask[3] = {};
    Lcd lcd;

    void setOutput(unsigned port, uint32_t value) {
        const uint32_t wrPortBefore = output[emu::wiring::kLcdWr.port];
        output[port] = value;
        lcd.pinsChanged(output, wrPortBefore);
    }
};

uint64_t apbRead(uc_engine*, uint64_t offset, unsigned, void* chip) {
    if (offset == kSysPllStat || offset == kUsbPllStat) return 1;
    auto& apb = static_cast<Chip*>(chip)->apb;
    auto it = apb.find(uint32_t(offset));
    return it == apb.end() ? 0 : it->second;
}

void apbWrite(uc_engine*, uint64_t offset, unsigned, uint64_t value, void* chip) {
    static_cast<Chip*>(chip)->apb[uint32_t(offset)] = uint32_t(value);
}

uint64_t scsRead(uc_engine*, uint64_t offset, unsigned, void* chip) {
    auto& scs = static_cast<Chip*>(chip)->scs;
    auto it = scs.find(uint32_t(offset));
    return it == scs.end() ? 0 : it->second;
}

void scsWrite(uc_engine*, uint64_t offset, unsigned, uint64_t value, void* chip) {
    static_cast<Chip*>(chip)->scs[uint32_t(offset)] = uint32_t(value);
}

// Buttons and every other input read low, as the board's released buttons with their
// pull-downs do; port registers read the latches.
uint64_t gpioRead(uc_engine*, uint64_t offset, unsigned, void* data) {
    const Chip& chip = *static_cast<Chip*>(data);
    if (offset < 0x2000 || offset >= 0x2380) return 0;
    const unsigned group = unsigned(offset - 0x2000) / 0x80, port = unsigned(offset % 0x80) / 4;
    if (port > 2) return 0;
    switch (group) {
    case Mask:
        return chip.mask[port];
    case Pin:
    case Set:
        return chip.output[port];
    case MaskedPin:
        return chip.output[port] & ~chip.mask[port];
    default:
        return 0;
    }
}

void gpioWrite(uc_engine*, uint64_t offset, unsigned size, uint64_t value32, void* data) {
    Chip& chip = *static_cast<Chip*>(data);
    const uint32_t value = uint32_t(value32);
    if (offset < 0x60) { // byte pins
        for (unsigned i = 0; i < size; ++i) {
            const unsigned pin = unsigned(offset) + i, port = pin / 32, bit = pin % 32;
            const uint32_t v = (value >> (8 * i)) & 1;
            chip.setOutput(port, (chip.output[port] & ~(1u << bit)) | (v << bit));
        }
        return;
    }
    if (offset >= 0x1000 && offset < 0x1180) { // word pins
        const unsigned pin = unsigned(offset - 0x1000) / 4, port = pin / 32, bit = pin % 32;
        chip.setOutput(port, value ? chip.output[port] | (1u << bit) : chip.output[port] & ~(1u << bit));
        return;
    }
    if (offset < 0x2000 || offset >= 0x2380) return; // pin interrupts: stored nowhere
    const unsigned group = unsigned(offset - 0x2000) / 0x80, port = unsigned(offset % 0x80) / 4;
    if (port > 2) return;
    const uint32_t out = chip.output[port];
    switch (group) {
    case Dir:
        return;
    case Mask:
        chip.mask[port] = value;
        return;
    case Pin:
        chip.setOutput(port, value);
        return;
    case MaskedPin:
        chip.setOutput(port, (out & chip.mask[port]) | (value & ~chip.mask[port]));
        return;
    case Set:
        chip.setOutput(port, out | value);
        return;
    case Clear:
        chip.setOutput(port, out & ~value);
        return;
    case Toggle:
        chip.setOutput(port, out ^ value);
        return;
    }
}

void check(uc_err err, const char* what) {
    if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
}

// The hooks answering for a device region of the map.
struct DeviceHooks {
    uc_cb_mmio_read_t read;
    uc_cb_mmio_write_t write;
};
DeviceHooks hooksFor(const map::Region& region) {
    if (region.base == map::kApb.base) return {apbRead, apbWrite};
    if (region.base == map::kGpio.base) return {gpioRead, gpioWrite};
    return {scsRead, scsWrite}; // the core's system control space
}

void countInstruction(uc_engine*, uint64_t, uint32_t, void* count) { ++*static_cast<uint64_t*>(count); }

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: unicorn-run IMAGE FRAMES [--count]\n");
        return 2;
    }
    const long frames = std::strtol(argv[2], nullptr, 10);
    const bool count = argc > 3 && std::strcmp(argv[3], "--count") == 0;
    try {
        std::vector<uint8_t> flash(map::kFlash.size, 0xFF);
        emu::loadImage(argv[1], flash);
        emu::BootRom rom;

        uc_engine* uc;
        check(uc_open(UC_ARCH_ARM, uc_mode(UC_MODE_THUMB | UC_MODE_MCLASS), &uc), "uc_open");
        check(uc_ctl_set_cpu_model(uc, UC_CPU_ARM_CORTEX_M0), "cpu model");
        Chip chip(uc, frames);
        for (const map::Region& r : map::kRegions) {
            const std::string what = "map " + std::string(r.name);
            switch (r.kind) {
            case map::Kind::Flash:
            case map::Kind::Rom:
                check(uc_mem_map(uc, r.base, r.size, UC_PROT_READ | UC_PROT_EXEC), what.c_str());
                break;
            case map::Kind::Ram:
                check(uc_mem_map(uc, r.base, r.size, UC_PROT_ALL), what.c_str());
                break;
            case map::Kind::Device: {
                const DeviceHooks hooks = hooksFor(r);
                check(uc_mmio_map(uc, r.base, r.size, hooks.read, &chip, hooks.write, &chip), what.c_str());
                break;
            }
            }
        }
        check(uc_mem_write(uc, map::kFlash.base, flash.data(), flash.size()), "load flash");
        check(uc_mem_write(uc, map::kBootRom.base, rom.bytes(), map::kBootRom.size), "load ROM");

        uint64_t instructions = 0;
        uc_hook hook;
        if (count)
            check(uc_hook_add(uc, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(countInstruction),
                              &instructions, 1, 0),
                  "code hook");

        uint32_t vectors[2];
        std::memcpy(vectors, flash.data(), sizeof vectors);
        check(uc_reg_write(uc, UC_ARM_REG_SP, &vectors[0]), "SP");
        const auto start = std::chrono::steady_clock::now();
        check(uc_emu_start(uc, vectors[1], 0xFFFFFFFF, 0, 0), "run");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (chip.lcd.sweeps() < frames) {
            uint32_t pc;
            uc_reg_read(uc, UC_ARM_REG_PC, &pc);
            std::fprintf(stderr, "unicorn-run: stopped after %ld frames at pc 0x%08x\n", chip.lcd.sweeps(),
                         pc);
            return 1;
        }
        std::printf("frames %ld seconds %.6f", chip.lcd.sweeps(), seconds);
        if (count) std::printf(" instructions %llu", static_cast<unsigned long long>(instructions));
        std::printf("\n");
        uc_close(uc);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "unicorn-run: %s\n", e.what());
        return 2;
    }
    return 0;
}
