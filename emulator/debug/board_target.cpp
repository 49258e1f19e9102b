#include "debug/board_target.hpp"

#include "core/fault.hpp"
#include "debug/observer_list.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace emu {

namespace {
using gdb::PointKind;

// SYSm numbers of the special registers after xpsr, in register order.
constexpr unsigned kSpecialSysm[] = {8, 9, 16, 20}; // msp, psp, primask, control

constexpr uint32_t kApbBase = 0x40000000, kApbSize = 0x80000;
// The flash's erase sectors: 24 of 4 KiB, then 5 of 32 KiB.
constexpr uint32_t kSmallSectors = 24 * 0x1000;

int signalFor(FaultKind kind) {
    switch (kind) {
    case FaultKind::BreakpointWithoutDebugger:
        return gdb::kSigTrap;
    case FaultKind::UnalignedLoad:
    case FaultKind::UnalignedStore:
        return gdb::kSigBus;
    case FaultKind::LoadBusFault:
    case FaultKind::StoreBusFault:
    case FaultKind::FetchBusFault:
    case FaultKind::FetchFromNonExecutable:
    case FaultKind::StackingBusFault:
    case FaultKind::UnstackingBusFault:
    case FaultKind::VectorFetchBusFault:
        return gdb::kSigSegv;
    default:
        return gdb::kSigIll;
    }
}

bool overlaps(uint32_t a, uint32_t aLength, uint32_t b, uint32_t bLength) {
    return a < b + bLength && b < a + aLength;
}

bool inFlash(uint32_t address, uint32_t length) {
    return address <= Board::kFlashSize && length <= Board::kFlashSize - address;
}

std::string memoryEntry(const char* type, uint32_t start, uint32_t length, uint32_t blockSize = 0) {
    char text[160];
    if (blockSize)
        std::snprintf(text, sizeof text,
                      "<memory type=\"%s\" start=\"0x%x\" length=\"0x%x\"><property "
                      "name=\"blocksize\">0x%x</property></memory>",
                      type, start, length, blockSize);
    else
        std::snprintf(text, sizeof text, "<memory type=\"%s\" start=\"0x%x\" length=\"0x%x\"/>", type, start,
                      length);
    return text;
}
} // namespace

BoardTarget::BoardTarget(Board& board, ObserverList& observers) : board_(board), observers_(observers) {
    observers_.add(*this);
}

BoardTarget::~BoardTarget() { release(); }

void BoardTarget::release() {
    if (observing_) observers_.remove(*this);
    observing_ = false;
    running_ = true;
}

std::string BoardTarget::targetDescription() const {
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n"
                      "<target version=\"1.0\"><architecture>arm</architecture>"
                      "<feature name=\"org.gnu.gdb.arm.m-profile\">";
    for (unsigned n = 0; n <= 12; ++n)
        xml += "<reg name=\"r" + std::to_string(n) + "\" bitsize=\"32\" type=\"uint32\" group=\"general\"/>";
    xml += "<reg name=\"sp\" bitsize=\"32\" type=\"data_ptr\" group=\"general\"/>"
           "<reg name=\"lr\" bitsize=\"32\" type=\"uint32\" group=\"general\"/>"
           "<reg name=\"pc\" bitsize=\"32\" type=\"code_ptr\" group=\"general\"/>"
           "<reg name=\"xpsr\" bitsize=\"32\" type=\"uint32\" group=\"general\"/></feature>"
           "<feature name=\"org.gnu.gdb.arm.m-system\">"
           "<reg name=\"msp\" bitsize=\"32\" type=\"data_ptr\" group=\"system\"/>"
           "<reg name=\"psp\" bitsize=\"32\" type=\"data_ptr\" group=\"system\"/>"
           "<reg name=\"primask\" bitsize=\"32\" type=\"uint32\" group=\"system\"/>"
           "<reg name=\"control\" bitsize=\"32\" type=\"uint32\" group=\"system\"/></feature></target>\n";
    return xml;
}

std::string BoardTarget::memoryMap() const {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE memory-map PUBLIC \"+//IDN gnu.org//DTD GDB Memory Map "
           "V1.0//EN\" "
           "\"http://sourceware.org/gdb/gdb-memory-map.dtd\">\n<memory-map>" +
           memoryEntry("flash", Board::kFlashBase, kSmallSectors, 0x1000) +
           memoryEntry("flash", Board::kFlashBase + kSmallSectors, Board::kFlashSize - kSmallSectors,
                       0x8000) +
           memoryEntry("ram", Board::kRamBase, Board::kRamSize) +
           memoryEntry("rom", BootRom::kBase, BootRom::kSize) +
           memoryEntry("ram", Board::kRam1Base, Board::kRam1Size) +
           memoryEntry("ram", Board::kUsbRamBase, Board::kUsbRamSize) +
           memoryEntry("ram", kApbBase, kApbSize) +
           memoryEntry("ram", Gpio::kBase, Gpio::kSize + PinInterrupts::kSize) + "</memory-map>\n";
}

uint32_t BoardTarget::readRegister(unsigned n) {
    Cpu& cpu = board_.cpu();
    if (n < 16) return cpu.reg(n);
    if (n == gdb::kXpsr) return cpu.xpsr();
    return cpu.special(kSpecialSysm[n - gdb::kMsp]);
}

void BoardTarget::writeRegister(unsigned n, uint32_t value) {
    Cpu& cpu = board_.cpu();
    if (n < 16)
        cpu.setReg(n, value);
    else if (n == gdb::kXpsr)
        cpu.setXpsr(value);
    else
        cpu.setSpecial(kSpecialSysm[n - gdb::kMsp], value);
}

// Memories through the core's debug access, device registers through the
// bus (byte reads give part of the register).
bool BoardTarget::readMemory(uint32_t address, std::span<uint8_t> bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint32_t value;
        if (!board_.cpu().peek(address + uint32_t(i), 1, value) &&
            board_.read(address + uint32_t(i), 1, value).fault)
            return false;
        bytes[i] = uint8_t(value);
    }
    return true;
}

bool BoardTarget::writeMemory(uint32_t address, std::span<const uint8_t> bytes) {
    uint32_t value;
    if (board_.cpu().peek(address, 1, value)) {
        for (size_t i = 0; i < bytes.size(); ++i)
            if (!board_.cpu().poke(address + uint32_t(i), 1, bytes[i])) return false;
        return true;
    }
    if (bytes.size() != 4 || address % 4) return false; // device registers take word stores
    value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return !board_.write(address, 4, value).fault;
}

bool BoardTarget::eraseFlash(uint32_t address, uint32_t length) {
    if (!inFlash(address, length)) return false;
    for (uint32_t i = 0; i < length; ++i) board_.cpu().poke(address + i, 1, 0xFF);
    return true;
}

bool BoardTarget::writeFlash(uint32_t address, std::span<const uint8_t> bytes) {
    if (!inFlash(address, uint32_t(bytes.size()))) return false;
    for (size_t i = 0; i < bytes.size(); ++i) board_.cpu().poke(address + uint32_t(i), 1, bytes[i]);
    return true;
}

bool BoardTarget::insertPoint(PointKind kind, uint32_t address, uint32_t length) {
    if (kind == PointKind::Software || kind == PointKind::Hardware) {
        breakpoints_.insert(address & ~1u);
        return true;
    }
    if (length == 0) return false;
    watches_.push_back({kind, address, length});
    return true;
}

bool BoardTarget::removePoint(PointKind kind, uint32_t address, uint32_t length) {
    if (kind == PointKind::Software || kind == PointKind::Hardware)
        return breakpoints_.erase(address & ~1u) > 0;
    return std::erase(watches_, Watch{kind, address, length}) > 0;
}

void BoardTarget::resume(const Resume& how) {
    running_ = true;
    resume_ = how;
    // GDB takes an ARM watchpoint to stop before the access and steps over
    // it; here the access is already done, so that step is the stop itself.
    stepDone_ = how.step && how.from == how.to && last_.watch;
    firstInstruction_ = true;
    interrupted_ = false;
    if (board_.stopReason() == Board::Stop::Fault) board_.clearStop(); // on into the HardFault handler
}

std::optional<gdb::StopEvent> BoardTarget::run(uint64_t ns) {
    if (!running_ || killed_) return std::nullopt;
    if (interrupted_) return stop({false, gdb::kSigInt});
    if (std::exchange(stepDone_, false)) return stop({false, gdb::kSigTrap});
    for (const Release& r : releases_) ns = std::min(ns, r.atNs);
    const Board::Stop reason = board_.runUntil(ns);
    releaseButtons();
    switch (reason) {
    case Board::Stop::Halted:
        if (halt_) return stop(*std::exchange(halt_, std::nullopt));
        return std::nullopt;
    case Board::Stop::Fault:
        return stop({false, signalFor(board_.cpu().fault().cause)});
    case Board::Stop::Exit:
        return stop({true, board_.cpu().exitCode()});
    case Board::Stop::Reached:
        break;
    }
    return std::nullopt;
}

gdb::StopEvent BoardTarget::stop(gdb::StopEvent event) {
    running_ = false;
    last_ = event;
    return event;
}

void BoardTarget::releaseButtons() {
    const uint64_t now = board_.nanos();
    std::erase_if(releases_, [&](const Release& r) {
        if (r.atNs > now) return false;
        board_.setButton(r.button, false);
        return true;
    });
}

namespace {
// The EEPROM's lines of 16 bytes that are not all erased, as address and
// bytes; a line saying so when every byte is.
std::string eepromText(const Eeprom& eeprom) {
    constexpr unsigned kLine = 16;
    const auto bytes = eeprom.bytes();
    std::string text;
    for (unsigned at = 0; at < Eeprom::kSize; at += kLine) {
        if (std::all_of(bytes.begin() + at, bytes.begin() + at + kLine,
                        [](uint8_t b) { return b == Eeprom::kErased; }))
            continue;
        char line[8 + 3 * kLine + 2];
        int n = std::snprintf(line, sizeof line, "0x%04x:", at);
        for (unsigned i = 0; i < kLine; ++i)
            n += std::snprintf(line + n, sizeof line - n, " %02x", bytes[at + i]);
        text += line;
        text += '\n';
    }
    return text.empty() ? "EEPROM erased: every byte 0xff\n" : text;
}
} // namespace

std::string BoardTarget::monitor(std::string_view command) {
    char text[160];
    if (command == "reset") {
        board_.resetFromDebugger();
        std::snprintf(text, sizeof text, "chip reset, halted at the reset entry 0x%08x\n",
                      board_.cpu().reg(15));
        return text;
    }
    if (command == "cycles") {
        const uint64_t ns = board_.nanos();
        std::snprintf(text, sizeof text, "cycles %llu, emulated time %llu.%06llu ms\n",
                      (unsigned long long)board_.cpu().cycles(), (unsigned long long)(ns / 1'000'000),
                      (unsigned long long)(ns % 1'000'000));
        return text;
    }
    if (command.starts_with("press ")) {
        const std::string_view args = command.substr(6);
        const size_t space = args.find(' ');
        const std::optional<Button> button = buttonNamed(args.substr(0, space));
        uint64_t ms = 0;
        const std::string_view number = space == std::string_view::npos ? "" : args.substr(space + 1);
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), ms);
        if (!button || number.empty() || error != std::errc() || end != number.data() + number.size() ||
            ms == 0 || ms > 1'000'000'000)
            return "usage: monitor press BUTTON MS (A, B, C, Up, Down, Left, Right, Flash, Reset; MS > 0)\n";
        board_.setButton(*button, true);
        releases_.push_back({*button, board_.nanos() + ms * 1'000'000});
        return {};
    }
    if (command == "eeprom") return eepromText(board_.eeprom());
    if (command == "eeprom clear") {
        board_.eeprom().clear();
        return "EEPROM cleared: every byte 0xff\n";
    }
    return "monitor commands: reset, cycles, press BUTTON MS, eeprom, eeprom clear\n";
}

bool BoardTarget::beforeInstruction(uint32_t pc, uint64_t) {
    if (firstInstruction_) { // the instruction the debugger resumed at
        firstInstruction_ = false;
        return true;
    }
    const bool stepDone = resume_.step && (pc < resume_.from || pc >= resume_.to);
    if (stepDone || breakpoints_.count(pc)) {
        halt_ = gdb::StopEvent{false, gdb::kSigTrap};
        return false;
    }
    return true;
}

void BoardTarget::afterAccess(uint32_t address, unsigned size, bool write) {
    if (halt_ || watches_.empty()) return;
    for (const Watch& w : watches_) {
        const bool kindMatches =
            w.kind == PointKind::AccessWatch || (w.kind == PointKind::WriteWatch) == write;
        if (kindMatches && overlaps(address, size, w.address, w.length)) {
            halt_ = gdb::StopEvent{false, gdb::kSigTrap, true, w.kind, w.address};
            board_.cpu().requestStop(StopReason::Halted);
            return;
        }
    }
}

} // namespace emu
