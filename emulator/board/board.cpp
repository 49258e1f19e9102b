/*
 * Wires the chip's memories, peripherals, buttons and core into one machine and runs it in
 * emulated time. runUntil() lets the core execute up to the nearest of the time limit, the cycle
 * limit and the next timer event, then syncs the timers and handles resets and stops. Register
 * accesses from the core come back through read() and write(), and a write can shorten the run in
 * progress. While the reset pin holds the chip, cycles stand still and heldNs_ carries the time.
 * powerOn() must come before the first run, with the flash already loaded.
 */
#include "board/board.hpp"

#include "board/snapshot.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace emu {

namespace {
constexpr uint32_t kApbBase = memory_map::kApb.base;
constexpr uint32_t kApbSize = memory_map::kApb.size;
constexpr unsigned kApbWindowShift = 14; // 16 KiB per peripheral
constexpr uint32_t kApbWindowMask = (1u << kApbWindowShift) - 1;

constexpr BusResult kFault{true, 0};
constexpr BusResult kDone{false, 0};

// A peripheral 0x8000 above the APB base gets slot 0x8000 >> 14 = 2.
unsigned apbSlot(uint32_t base) { return (base - kApbBase) >> kApbWindowShift; }

// The constructor gives every region of a kind the same flash_ or rom_ bytes, so a second region
// of either kind would alias the first.
static_assert(memory_map::count(memory_map::Kind::Flash) == 1 &&
                  memory_map::count(memory_map::Kind::Rom) == 1 &&
                  memory_map::kBootRom.base == BootRom::kBase && memory_map::kBootRom.size == BootRom::kSize,
              "one flash, and the boot ROM's bytes where the map has them");
} // namespace

Board::Board(uint32_t rtcStart) : flash_(kFlashSize, 0xFF), rtc_(*this, rtcStart) {
    unsigned memory = 0, ram = 0;
    for (const memory_map::Region& r : memory_map::kRegions) {
        switch (r.kind) {
        case memory_map::Kind::Flash:
            regions_[memory++] = {r.base, r.size, flash_.data(), false, true};
            break;
        case memory_map::Kind::Ram:
            rams_[ram].assign(r.size, 0);
            // The region keeps a raw pointer into the vector, so the RAMs must not be resized
            // after this.
            regions_[memory++] = {r.base, r.size, rams_[ram++].data(), true, false};
            break;
        case memory_map::Kind::Rom:
            regions_[memory++] = {r.base, r.size, rom_.bytes(), false, false};
            break;
        case memory_map::Kind::Device:
            break;
        }
    }
    // Slots left unset stay null, and an access to them faults.
    apb_[apbSlot(Usart::kBase)] = &usart_;
    apb_[apbSlot(Timer32::kBase0)] = &timer0_;
    apb_[apbSlot(Timer32::kBase1)] = &timer1_;
    apb_[apbSlot(Rtc::kBase)] = &rtc_;
    apb_[apbSlot(FlashConfig::kBase)] = &flashConfig_;
    apb_[apbSlot(Iocon::kBase)] = &iocon_;
    apb_[apbSlot(Syscon::kBase)] = &syscon_;
    // Puts every line at its released level. The core does not exist yet, so the Reset button's
    // part in replayButton() is skipped.
    for (unsigned b = 0; b < kButtonCount; ++b) setButton(static_cast<Button>(b), false);
    // The board's levels are there before the chip leaves reset: no edges.
    pint_.reset();
    CoreTiming timing;
    // An access of 3 clocks means 2 wait states.
    timing.flashWaitStates = flashConfig_.accessClocks() - 1;
    cpu_ = std::make_unique<Cpu>(*this, regions_, timing);
    cpu_->attachIoPort(Gpio::kBase, Gpio::kSize, gpio_);
}

Board::~Board() = default;

// The check throws before anything else happens, so a refused image leaves neither a new hash nor
// a reset core.
void Board::powerOn() {
    BootRom::checkValidCode(flash_);
    imageHash_ = emu::imageHash(flash_);
    cpu_->reset();
}

// Devices ask for the time while they are being built, before there is a core; they get cycle 0.
uint64_t Board::cycles() const { return cpu_ ? cpu_->cycles() : 0; }

uint64_t Board::nanos() const { return held_ ? heldNs_ : timeBase_.nanosAt(cycles()); }

Board::Stop Board::runUntil(uint64_t ns, uint64_t cycle) {
    while (!stopped()) {
        if (held_) {
            // Held time never goes backwards, even when asked for an earlier `ns`.
            heldNs_ = std::max(heldNs_, ns);
            break;
        }
        if (nanos() >= ns || cycles() >= cycle) break;
        // Stopping at the next device event lets the timers act on their exact cycle.
        const StopReason reason = cpu_->run(std::min({timeBase_.cycleAt(ns), cycle, nextDeviceEvent()}));
        for (TimedDevice* device : timed_) device->sync();
        switch (reason) {
        case StopReason::Reached:
            break;
        case StopReason::ResetRequested:
            resetChip(Syscon::kResetSystem);
            break;
        case StopReason::Fault:
            stop_ = Stop::Fault;
            break;
        case StopReason::Exit:
            stop_ = Stop::Exit;
            break;
        case StopReason::Halted:
            break;
        }
        // Carries out the reset that afterWrite() put off. The pin is tested again because a
        // system reset in the switch may already have left the chip held.
        if (resetPinPending_) {
            resetPinPending_ = false;
            if (!held_ && resetPinAsserted()) resetChip(Syscon::kResetExternal);
        }
        // Halted is returned but not kept in stop_, so the next call simply runs on.
        if (reason == StopReason::Halted) return Stop::Halted;
    }
    return stop_;
}

void Board::setButton(Button button, bool pressed) {
    if (!gate_ || gate_->pass(button, pressed)) replayButton(button, pressed);
}

void Board::replayButton(Button button, bool pressed) {
    const wiring::ButtonLine& w = wiring::kButtons[static_cast<unsigned>(button)];
    pressed_[static_cast<unsigned>(button)] = pressed;
    // An active-low line is driven both ways; an active-high one is driven only while pressed and
    // let go otherwise.
    if (w.activeLow)
        pins_.drive(w.pin.port, w.pin.pin, !pressed);
    else if (pressed)
        pins_.drive(w.pin.port, w.pin.pin, true);
    else
        pins_.release(w.pin.port, w.pin.pin);
    if (button != Button::Reset || !cpu_) return;
    if (!held_ && resetPinAsserted())
        resetChip(Syscon::kResetExternal);
    else if (held_ && !resetPinAsserted())
        releaseReset();
}

bool Board::resetPinAsserted() const {
    return pressed_[static_cast<unsigned>(Button::Reset)] && iocon_.resetPinIsResetInput();
}

// The peripherals go first: resetPinAsserted() and coreClockHz() must see the pin function and
// clock that hold after the reset, not those the program had set.
void Board::resetChip(uint32_t cause) {
    resetPeripherals(cause);
    ++resets_;
    if (resetPinAsserted()) {
        // The pin holds the chip in reset until it is released.
        heldNs_ = nanos();
        held_ = true;
        return;
    }
    timeBase_.setFrequency(cycles(), syscon_.coreClockHz());
    cpu_->reset();
}

void Board::resetFromDebugger() {
    // A fault or exit would otherwise keep runUntil() from running at all.
    stop_ = Stop::Reached;
    resetChip(Syscon::kResetSystem);
}

void Board::releaseReset() {
    held_ = false;
    // The pin-interrupt block was held in reset with the chip: the edges its
    // pins made meanwhile, the Reset pin's release included, left no record.
    pint_.reset();
    // Ties the unchanged cycle count to the later time: held at cycle 240000 from 5 ms to 8 ms,
    // that cycle now stands for 8 ms.
    timeBase_.restart(cycles(), heldNs_, syscon_.coreClockHz());
    cpu_->reset();
}

void Board::resetPeripherals(uint32_t cause) {
    syscon_.reset(cause);
    iocon_.reset();
    gpio_.reset();
    timer0_.reset();
    timer1_.reset();
    usart_.reset();
    flashConfig_.reset();
    iap_.reset();
    pint_.reset();
}

WordDevice* Board::deviceAt(uint32_t address, uint32_t& offset) {
    // The unsigned difference wraps to a huge value for addresses below the base, so one
    // comparison checks both ends.
    if (address - kApbBase < kApbSize) {
        offset = address & kApbWindowMask;
        const unsigned slot = (address - kApbBase) >> kApbWindowShift;
        // Two devices share this 16 KiB window, split at Iap::kFirstOffset.
        if (slot == apbSlot(FlashConfig::kBase) && offset >= Iap::kFirstOffset) return &iap_;
        return apb_[slot];
    }
    if (address - PinInterrupts::kBase < PinInterrupts::kSize) {
        offset = address - PinInterrupts::kBase;
        return &pint_;
    }
    return nullptr;
}

// The core reaches the GPIO block directly (an IoPort); a debugger through here.
BusResult Board::read(uint32_t address, unsigned size, uint32_t& value) {
    if (address - Gpio::kBase < Gpio::kSize)
        return gpio_.read(address - Gpio::kBase, size, value) ? kDone : kFault;
    uint32_t offset;
    WordDevice* device = deviceAt(address, offset);
    uint32_t word;
    // Devices are read in whole words: a byte load at offset 6 reads the word at 4, and
    // narrowLoad() takes its part from that.
    if (!device || !device->read(offset & ~3u, word)) return kFault;
    value = narrowLoad(word, offset, size);
    return kDone;
}

BusResult Board::write(uint32_t address, unsigned size, uint32_t value) {
    if (address - Gpio::kBase < Gpio::kSize)
        return gpio_.write(address - Gpio::kBase, size, value) ? kDone : kFault;
    uint32_t offset;
    WordDevice* device = deviceAt(address, offset);
    // The peripheral registers are 32 bits wide and take word stores only.
    if (!device || size != 4 || !device->write(offset, value)) return kFault;
    afterWrite();
    return kDone;
}

// Runs in the middle of a core run, whose cycle limit was computed before the write; limitRun()
// pulls it in where the write made something due sooner.
void Board::afterWrite() {
    if (syscon_.coreClockHz() != timeBase_.frequency()) {
        timeBase_.setFrequency(cycles(), syscon_.coreClockHz());
        cpu_->limitRun(cycles()); // the cycles of coming events move with the clock
    }
    cpu_->limitRun(nextDeviceEvent());
    if (!held_ && resetPinAsserted()) {
        // Only noted here, because the core is still executing the store; runUntil() resets the
        // chip once the core has returned.
        resetPinPending_ = true;
        cpu_->limitRun(cycles());
    }
}

uint64_t Board::nextDeviceEvent() const {
    // With no event pending the maximum stays, which sets no bound on the run.
    uint64_t next = std::numeric_limits<uint64_t>::max();
    for (const TimedDevice* device : timed_) next = std::min(next, device->nextEventCycle());
    return next;
}

bool Board::load(uint32_t address, std::span<uint8_t> bytes) {
    for (uint8_t& byte : bytes) {
        uint32_t value;
        // On failure the bytes already read stay in the buffer.
        if (!cpu_->peek(address++, 1, value)) return false;
        byte = uint8_t(value);
    }
    return true;
}

bool Board::store(uint32_t address, std::span<const uint8_t> bytes) {
    // The whole range is checked first, so a refused store changes nothing.
    if (!inRam(address, uint32_t(bytes.size()))) return false;
    for (uint8_t byte : bytes) cpu_->poke(address++, 1, byte);
    return true;
}

bool Board::inRam(uint32_t address, uint32_t count) const {
    for (const MemoryRegion& r : regions_)
        if (r.writable && address >= r.base && uint64_t(address) + count <= uint64_t(r.base) + r.size)
            return true;
    return false;
}

void Board::setIrqLine(unsigned irq, bool asserted) {
    // Levels that devices set before the core is built are dropped.
    if (cpu_) cpu_->setIrqLine(irq, asserted);
}

} // namespace emu
