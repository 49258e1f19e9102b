#pragma once
#include "board/memory_map.hpp"
#include "core/cpu.hpp"
#include "devices/boot_rom.hpp"
#include "devices/clock.hpp"
#include "devices/eeprom.hpp"
#include "devices/flash_config.hpp"
#include "devices/gpio.hpp"
#include "devices/iap.hpp"
#include "devices/iocon.hpp"
#include "devices/pin_interrupts.hpp"
#include "devices/pins.hpp"
#include "devices/rtc.hpp"
#include "devices/syscon.hpp"
#include "devices/time_base.hpp"
#include "devices/timer32.hpp"
#include "devices/usart.hpp"
#include "devices/wiring.hpp"
#include "lcd/lcd_bus.hpp"
#include "lcd/lcd_controller.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace emu {

// The buttons in the order of wiring::kButtons.
enum class Button { A, B, C, Up, Down, Left, Right, Flash, Reset };
constexpr unsigned kButtonCount = unsigned(wiring::kButtons.size());
static_assert(wiring::kButtons[unsigned(Button::A)].name == "A" &&
                  wiring::kButtons[unsigned(Button::Right)].name == "Right" &&
                  wiring::kButtons[unsigned(Button::Flash)].name == "Flash" &&
                  wiring::kButtons[unsigned(Button::Reset)].name == "Reset" && kButtonCount == 9,
              "the buttons in the wiring's order");
// A button by its name in the wiring, in any case. (Inline: the window
// module has it without the board.)
inline std::optional<Button> buttonNamed(std::string_view name) {
    for (unsigned b = 0; b < kButtonCount; ++b)
        if (std::equal(name.begin(), name.end(), wiring::kButtons[b].name.begin(),
                       wiring::kButtons[b].name.end(), [](char x, char y) {
                           return std::tolower(static_cast<unsigned char>(x)) ==
                                  std::tolower(static_cast<unsigned char>(y));
                       }))
            return static_cast<Button>(b);
    return std::nullopt;
}

// The buttons' names in the wiring's order, for messages: "A, B, ..., Reset".
inline std::string buttonNames() {
    std::string names;
    for (const wiring::ButtonLine& line : wiring::kButtons) names += (names.empty() ? "" : ", ") + std::string(line.name);
    return names;
}

// What a debugger that executes a stretch again puts between the board's
// buttons and their holders: the replay gives the board the edges it
// recorded, and the live ones wait.
class ButtonGate {
public:
    virtual ~ButtonGate() = default;
    // The board is about to see `button` go down or up: true lets it (the
    // gate may note the edge), false keeps the level the board has.
    virtual bool pass(Button button, bool pressed) = 0;
};

// The console: the chip's memories and peripherals mapped onto the core's
// bus, the buttons and the LCD on their pins, and the core itself.
//
// Buttons: on their pins as wiring.hpp has them. While the Reset pin's
// function is the chip's RESET input, pressing Reset holds the chip in reset
// and releasing it restarts the program.
//
// A chip reset (AIRCR system reset request, the Reset pin) resets the core
// and the peripherals; the RAMs, the EEPROM and the real-time clock keep
// their contents.
class Board final : public Bus, public Clock, public InterruptLines, private IapMemory {
public:
    static constexpr uint32_t kFlashBase = memory_map::kFlash.base, kFlashSize = memory_map::kFlash.size;
    static constexpr uint32_t kRamBase = memory_map::kRam.base, kRamSize = memory_map::kRam.size;
    static constexpr uint32_t kRam1Base = memory_map::kRam1.base, kRam1Size = memory_map::kRam1.size;
    static constexpr uint32_t kUsbRamBase = memory_map::kUsbRam.base, kUsbRamSize = memory_map::kUsbRam.size;

    // Halted: the core's execution observer stopped the run (a debugger's
    // breakpoint, a step); unlike the others it does not end the run.
    enum class Stop { Reached, Fault, Exit, Halted };

    explicit Board(uint32_t rtcStart = 0);
    ~Board() override;

    // Program memory; load the image before powerOn(). The boot ROM checks
    // the image at power-on: throws NoValidCode when it would not start it
    // (the flash does not change later, so no later reset finds otherwise).
    std::span<uint8_t> flash() { return flash_; }
    void powerOn();
    // A hash of the flash as it was at power-on (see snapshot.hpp).
    uint64_t imageHash() const { return imageHash_; }

    // Runs the machine until emulated time `ns` (since power-on), or until
    // cycle `cycle` when that comes first, until the program faults or
    // exits, or until the core's execution observer halts it. Time goes on
    // while the chip is held in reset, and no cycles: only `ns` counts.
    Stop runUntil(uint64_t ns, uint64_t cycle = UINT64_MAX);
    // For a debugger: after a fault the program may run on (into its
    // HardFault handler); a chip reset as a debug probe makes it.
    void clearStop() { stop_ = Stop::Reached; }
    void resetFromDebugger();
    bool stopped() const { return stop_ != Stop::Reached; }
    Stop stopReason() const { return stop_; }

    // A button's level from its holders, through the gate when one is set.
    void setButton(Button button, bool pressed);
    // A recorded edge that a replay gives, past the gate.
    void replayButton(Button button, bool pressed);
    bool pressed(Button button) const { return pressed_[static_cast<unsigned>(button)]; }
    void setButtonGate(ButtonGate* gate) { gate_ = gate; } // null: none
    bool heldInReset() const { return held_; }
    unsigned resets() const { return resets_; }

    Cpu& cpu() { return *cpu_; }
    // The pin levels, for what watches the board from outside (the sound output).
    Pins& pins() { return pins_; }
    LcdController& lcd() { return lcd_; }
    Usart& usart() { return usart_; }
    const Usart& usart() const { return usart_; }
    // Erased at power-on unless the front end loads it first.
    Eeprom& eeprom() { return eeprom_; }
    bool eepromWriting() const { return iap_.writing(); }
    uint32_t coreClockHz() const { return timeBase_.frequency(); }

    // Clock
    uint64_t cycles() const override;
    uint64_t nanos() const override;
    // Bus
    BusResult read(uint32_t address, unsigned size, uint32_t& value) override;
    BusResult write(uint32_t address, unsigned size, uint32_t value) override;
    // InterruptLines
    void setIrqLine(unsigned irq, bool asserted) override;

    // The whole machine for a snapshot (see core/machine_state.hpp): the
    // memories (the EEPROM too), the core, every device, the LCD controller and its panel,
    // the pins and the buttons. Each part lists its own fields; a part that
    // gains state adds it to its list and to this one (and the snapshot
    // format's version goes up). Restore only into a board built the same
    // way (another image's flash is overwritten too).
    template <class Archive>
    void state(Archive& a) {
        static_assert(kRamCount == 3, "a snapshot holds three RAMs");
        a(std::span(flash_), std::span(rams_[0]), std::span(rams_[1]), std::span(rams_[2]),
          std::span(rom_.bytes(), BootRom::kSize), *cpu_, held_, heldNs_, timeBase_, pins_, pint_, syscon_,
          iocon_, gpio_, rtc_, timer0_, timer1_, usart_, flashConfig_, eeprom_, iap_, lcd_, pressed_,
          resetPinPending_, resets_, stop_);
    }

private:
    // IapMemory
    bool load(uint32_t address, std::span<uint8_t> bytes) override;
    bool store(uint32_t address, std::span<const uint8_t> bytes) override;
    bool inRam(uint32_t address, uint32_t count) const override;

    // The register block answering at `address`, with the offset inside it.
    WordDevice* deviceAt(uint32_t address, uint32_t& offset);
    // What a register write may have changed: the core clock, the next
    // event of a timed device, the function of the Reset pin.
    void afterWrite();
    uint64_t nextDeviceEvent() const;
    void resetChip(uint32_t cause);
    void resetPeripherals(uint32_t cause);
    bool resetPinAsserted() const;
    void releaseReset();

    // The memories of the memory map, in its order.
    static constexpr unsigned kRamCount = memory_map::count(memory_map::Kind::Ram);
    std::vector<uint8_t> flash_;
    std::array<std::vector<uint8_t>, kRamCount> rams_;
    BootRom rom_;
    std::array<MemoryRegion, memory_map::kMemoryCount> regions_;

    // Declared before the devices: they read the clock while they are built.
    std::unique_ptr<Cpu> cpu_;
    bool held_ = false;
    uint64_t heldNs_ = 0;

    TimeBase timeBase_{Syscon::kOscillatorHz};
    Pins pins_;
    PinInterrupts pint_{pins_, *this};
    Syscon syscon_{pint_};
    Iocon iocon_{pins_};
    Gpio gpio_{pins_};
    Rtc rtc_;
    Timer32 timer0_{*this, *this, Timer32::kIrq0};
    Timer32 timer1_{*this, *this, Timer32::kIrq1};
    Usart usart_;
    FlashConfig flashConfig_;
    Eeprom eeprom_;
    Iap iap_{eeprom_, *this};
    std::array<WordDevice*, 32> apb_{};
    std::array<TimedDevice*, 2> timed_{&timer0_, &timer1_};

    LcdController lcd_{*this};
    LcdBus lcdBus_{pins_, lcd_};

    std::array<bool, kButtonCount> pressed_{};
    ButtonGate* gate_ = nullptr;
    bool resetPinPending_ = false;
    unsigned resets_ = 0;
    Stop stop_ = Stop::Reached;
    uint64_t imageHash_ = 0;
};

} // namespace emu
