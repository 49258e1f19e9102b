/*
 * Lets a GDB session inspect, alter, run and step an emulated board, forwards and backwards. A
 * resume only arms state; the caller then calls run again and again, each call executes a slice,
 * and the observer callbacks leave a halt that run turns into a stop event. Instructions are
 * counted as they execute, and that count places snapshots and input edges (buttons, interrupt
 * mask) in a history. Going back restores a snapshot and executes forward from it, feeding the
 * recorded edges in at their points. While end_ is set the board is behind the end of the recorded
 * run, and a debugger write must call changed() first, which makes the current point the live end
 * again.
 */
#include "debug/board_target.hpp"

#include "core/fault.hpp"
#include "debug/observer_list.hpp"
#include "debug/peripheral_registers.hpp"
#include "board/snapshot.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

namespace emu {

namespace {
using gdb::PointKind;

// SYSm numbers of the special registers after xpsr, in register order.
constexpr unsigned kSpecialSysm[] = {8, 9, 16, 20}; // msp, psp, primask, control

// The erase sector holding `address`, an address in the flash: [first, second).
std::pair<uint32_t, uint32_t> sectorAround(uint32_t address) {
    // Walks the runs of equal sectors and rounds down within the run that holds the address. With
    // 0x1000-byte sectors from 0, address 0x2345 gives [0x2000, 0x3000).
    uint32_t start = memory_map::kFlash.base;
    for (const memory_map::SectorRun& run : memory_map::kFlashSectors) {
        const uint32_t end = start + run.size * run.count;
        if (address < end) {
            const uint32_t first = start + (address - start) / run.size * run.size;
            return {first, first + run.size};
        }
        start = end;
    }
    // An address behind the last run gets an empty range.
    return {start, start};
}

// The code read protection levels that shut off debug access, by the word
// the boot ROM reads at 0x2FC.
constexpr uint32_t kProtectionAddress = 0x2FC;
const char* protectionAt(Cpu& cpu) {
    uint32_t word = 0;
    cpu.peek(kProtectionAddress, 4, word);
    switch (word) {
    case 0x12345678:
        return "CRP1";
    case 0x87654321:
        return "CRP2";
    case 0x43218765:
        return "CRP3";
    default:
        return nullptr;
    }
}

// A debugger's read of a register a device block does not have gives 0.
bool inDeviceWindow(uint32_t address) {
    for (const memory_map::Region& r : memory_map::kRegions)
        if (r.kind == memory_map::Kind::Device && r.holds(address)) return true;
    return false;
}

// Picks the signal GDB shows for a fault: misaligned accesses are bus errors, failed or forbidden
// accesses are segmentation faults, and kinds not listed here count as illegal instructions.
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

// Both ranges are half open. A 4-byte watch at 0x10000000 is hit by a byte access at 0x10000003
// but not by one at 0x10000004.
bool overlaps(uint32_t a, uint32_t aLength, uint32_t b, uint32_t bLength) {
    return a < b + bLength && b < a + aLength;
}

// An address below the base wraps to a huge offset and fails the first test. The length is
// compared with the room left, not added to the address, so a huge length cannot overflow past the
// check.
bool inFlash(uint32_t address, uint32_t length) {
    return address - memory_map::kFlash.base <= memory_map::kFlash.size &&
           length <= memory_map::kFlash.size - (address - memory_map::kFlash.base);
}

// A block size of 0 leaves the property out; GDB needs it only for flash, where it tells the size
// of an erase block.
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

// Keeps references to its four arguments and uses them up to the destructor, so they must outlive
// the target.
BoardTarget::BoardTarget(Board& board, ButtonHolds& holds, EventQueue& events, ObserverList& observers)
    : board_(board), holds_(holds), events_(events), observers_(observers) {
    protection_ = protectionAt(board.cpu());
    if (protection_) running_ = true; // no debugger can stop it
}

// The board and the observer list hold pointers to this object, which release takes back.
BoardTarget::~BoardTarget() { release(); }

// Starts a session with an empty history at instruction 0 and the board halted. A second attach
// without a release does not register the observer twice.
void BoardTarget::attach() {
    history_.clear();
    executed_ = 0;
    board_.setButtonGate(this);
    if (!observing_) observers_.add(*this);
    observing_ = true;
    running_ = false;
    resume_ = {};
    halt_.reset();
    last_ = {false, gdb::kSigTrap};
}

// Undoes attach and lets the board run on. Rejoining comes first, while the button gate and the
// history are still in place, because it may record edges.
void BoardTarget::release() {
    if (end_) rejoin();
    board_.setButtonGate(nullptr);
    if (observing_) observers_.remove(*this);
    observing_ = false;
    breakpoints_.clear();
    watches_.clear();
    resume_ = {};
    interrupted_ = stepDone_ = false;
    history_.clear();
    // Set directly, not through maskInterrupts: the history has just been cleared and must not get
    // an edge here.
    setMask(false);
    if (board_.stopReason() == Board::Stop::Fault) board_.clearStop(); // on into the HardFault handler
    running_ = true;
}

// Must run before the debugger alters the machine, since what was recorded after this point no
// longer follows from it. The history is told first because rejoin can record new edges at this
// same point.
void BoardTarget::changed() {
    history_.changedAt(here());
    if (end_) rejoin();
}

// Makes the current point live again. end_ is cleared first, as pass and maskInterrupts do nothing
// while it is set. Button changes refused in the meantime are then caught up: a button let go
// during the replay but still down on the board is released here.
void BoardTarget::rejoin() {
    end_.reset();
    observers_.solo(nullptr);
    for (unsigned b = 0; b < kButtonCount; ++b) {
        const Button button = static_cast<Button>(b);
        if (holds_.held(button) != board_.pressed(button)) board_.setButton(button, holds_.held(button));
    }
    // A step that goes on past the recorded end needs its mask again, as maskInterrupts ignored
    // the request made behind the end.
    maskInterrupts(running_ && resume_.step && maskIsr_ == MaskIsr::On);
}

// Behind the end of the recorded run the board keeps the recorded levels;
// at the end every edge is recorded where it comes.
bool BoardTarget::pass(Button button, bool pressed) {
    if (end_) return false;
    history_.record({here(), Edge::Input::Button, button, pressed});
    return true;
}

// Changes the mask and records the change, so that a replay masks at the same instruction. Behind
// the end the recorded edges decide instead. Button::A only fills the field, which give does not
// read for a mask edge.
void BoardTarget::maskInterrupts(bool masked) {
    if (end_ || masked == masked_) return;
    history_.record({here(), Edge::Input::InterruptMask, Button::A, masked});
    setMask(masked);
}

// Changes the mask without recording it, for replays and for release.
void BoardTarget::setMask(bool masked) {
    masked_ = masked;
    board_.cpu().setInterruptsMasked(masked);
}

// Applies a recorded edge during a replay, by the paths that do not record it a second time.
void BoardTarget::give(const Edge& edge) {
    if (edge.input == Edge::Input::Button)
        board_.replayButton(edge.button, edge.on);
    else
        setMask(edge.on);
}

void BoardTarget::resetChip() {
    changed();
    board_.resetFromDebugger();
    // Read again because the debugger may have written another image to the flash since the last
    // reset.
    protection_ = protectionAt(board_.cpu());
}

void BoardTarget::restart() {
    resetChip();
    running_ = false;
    last_ = {false, gdb::kSigTrap};
}

// GDB numbers the registers in the order listed: r0 to r12 are 0 to 12, then sp 13, lr 14, pc 15,
// xpsr 16 and msp to control 17 to 20. readRegister and writeRegister rely on this order, so a
// register added in the middle shifts those after it.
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

// GDB knows flash, RAM and ROM; a device block is RAM to it, read and written
// as it is (no caching).
std::string BoardTarget::memoryMap() const {
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE memory-map PUBLIC \"+//IDN gnu.org//DTD GDB Memory "
                      "Map V1.0//EN\" \"http://sourceware.org/gdb/gdb-memory-map.dtd\">\n<memory-map>";
    for (const memory_map::Region& r : memory_map::kRegions) {
        switch (r.kind) {
        case memory_map::Kind::Flash: {
            uint32_t start = r.base;
            // One entry for each run, because a flash entry carries a single block size.
            for (const memory_map::SectorRun& run : memory_map::kFlashSectors) {
                xml += memoryEntry("flash", start, run.size * run.count, run.size);
                start += run.size * run.count;
            }
            break;
        }
        case memory_map::Kind::Rom:
            xml += memoryEntry("rom", r.base, r.size);
            break;
        case memory_map::Kind::Ram:
        case memory_map::Kind::Device:
            xml += memoryEntry("ram", r.base, r.size);
            break;
        }
    }
    return xml + "</memory-map>\n";
}

// From kMsp on, n indexes kSpecialSysm, so it may go up to kMsp + 3. For example kMsp + 2 selects
// SYSm 16, primask.
uint32_t BoardTarget::readRegister(unsigned n) {
    Cpu& cpu = board_.cpu();
    if (n < 16) return cpu.reg(n);
    if (n == gdb::kXpsr) return cpu.xpsr();
    return cpu.special(kSpecialSysm[n - gdb::kMsp]);
}

void BoardTarget::writeRegister(unsigned n, uint32_t value) {
    // Also needed for a single register: a new value makes the recorded continuation wrong.
    changed();
    Cpu& cpu = board_.cpu();
    if (n < 16)
        cpu.setReg(n, value);
    else if (n == gdb::kXpsr)
        cpu.setXpsr(value);
    else
        cpu.setSpecial(kSpecialSysm[n - gdb::kMsp], value);
}

// A register word of a device window; one the block does not have reads 0.
bool BoardTarget::readWord(uint32_t address, uint32_t& value) {
    // False means only that the address lies outside the device windows. Inside one, the core
    // answers for its own system control space and the board's bus for the rest.
    if (!inDeviceWindow(address)) return false;
    if (memory_map::kSystemControl.holds(address) ? !board_.cpu().peekSystemControl(address, value)
                                                  : board_.read(address, 4, value).fault)
        value = 0;
    return true;
}

// Memories through the core's debug access, device registers a word at a
// time (their byte in it).
bool BoardTarget::readMemory(uint32_t address, std::span<uint8_t> bytes) {
    // Each byte is tried as memory first. A byte at 0x40000002 in a device window comes from the
    // word at 0x40000000, shifted right by 16. The first unreadable byte ends the read with false,
    // with the earlier bytes already filled in.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t at = address + uint32_t(i);
        uint32_t value;
        if (board_.cpu().peek(at, 1, value))
            bytes[i] = uint8_t(value);
        else if (readWord(at & ~3u, value))
            bytes[i] = uint8_t(value >> (8 * (at % 4)));
        else
            return false;
    }
    return true;
}

// All or nothing: memory when every byte is memory, device registers in
// whole words.
bool BoardTarget::writeMemory(uint32_t address, std::span<const uint8_t> bytes) {
    Cpu& cpu = board_.cpu();
    uint32_t value;
    bool memory = true;
    // Probes the whole range before the first poke, so a range that runs off the end of a memory
    // leaves it unchanged.
    for (size_t i = 0; i < bytes.size() && memory; ++i) memory = cpu.peek(address + uint32_t(i), 1, value);
    if (memory) {
        changed();
        for (size_t i = 0; i < bytes.size(); ++i) cpu.poke(address + uint32_t(i), 1, bytes[i]);
        return true;
    }
    // A register is written as one word, so a range that is not aligned or not a multiple of 4
    // bytes is refused before anything changes.
    if (address % 4 || bytes.size() % 4 || bytes.empty() || !inDeviceWindow(address) ||
        !inDeviceWindow(address + uint32_t(bytes.size()) - 1))
        return false;
    changed();
    bool done = true;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t at = address + uint32_t(i);
        // Little-endian: the bytes 78 56 34 12 make 0x12345678.
        value = uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                uint32_t(bytes[i + 3]) << 24;
        done &= memory_map::kSystemControl.holds(at) ? cpu.pokeSystemControl(at, value)
                                                     : !board_.write(at, 4, value).fault;
    }
    return done;
}

// Whole sectors, as the flash erases them: every sector the range touches.
bool BoardTarget::eraseFlash(uint32_t address, uint32_t length) {
    // Length 0 is refused here because the last address, address + length - 1, would lie before
    // the range.
    if (length == 0 || !inFlash(address, length)) return false;
    changed();
    // The end comes from the sector of the last byte. With 0x1000-byte sectors, 2 bytes at 0x0FFF
    // erase from 0x0000 up to 0x2000.
    const uint32_t end = sectorAround(address + length - 1).second;
    for (uint32_t at = sectorAround(address).first; at < end; at += 4) board_.cpu().poke(at, 4, 0xFFFFFFFF);
    return true;
}

// Checks the whole range before the first byte is written. Nothing is erased here; that is
// eraseFlash's work.
bool BoardTarget::writeFlash(uint32_t address, std::span<const uint8_t> bytes) {
    if (!inFlash(address, uint32_t(bytes.size()))) return false;
    changed();
    for (size_t i = 0; i < bytes.size(); ++i) board_.cpu().poke(address + uint32_t(i), 1, bytes[i]);
    return true;
}

bool BoardTarget::insertPoint(PointKind kind, uint32_t address, uint32_t length) {
    // Neither kind patches the code: beforeInstruction compares the PC with the stored addresses.
    // Bit 0, the Thumb bit of a code address, is cleared to match the PC. The kind is not kept, so
    // removing one kind at an address removes the other too.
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
    // Kind, address and length must all match what was inserted; equal entries are removed
    // together.
    return std::erase(watches_, Watch{kind, address, length}) > 0;
}

void BoardTarget::resume(const Resume& how) {
    // The whole way back is done here, and its stop event waits in backStop_. running_ must be
    // true for the next run to deliver it.
    if (how.reverse) {
        running_ = true;
        backStop_ = goBack(how.step);
        return;
    }
    running_ = true;
    resume_ = how;
    // GDB takes an ARM watchpoint to stop before the access and steps over
    // it; here the access is already done, so that step is the stop itself.
    stepDone_ = how.step && how.from == how.to && last_.watch;
    // Lets the first instruction through unchecked. Without this, resuming at a breakpoint would
    // stop there again at once.
    firstInstruction_ = true;
    handlersEntered_ = 0;
    interrupted_ = false;
    maskInterrupts(how.step && maskIsr_ == MaskIsr::On);
    if (board_.stopReason() == Board::Stop::Fault) board_.clearStop(); // on into the HardFault handler
}

// Gives a stop event, or nothing when the board is to go on or is not running. Stops that are
// already due are reported before more is executed.
std::optional<gdb::StopEvent> BoardTarget::run(uint64_t ns) {
    if (!running_ || killed_) return std::nullopt;
    if (backStop_) return stop(*std::exchange(backStop_, std::nullopt));
    if (interrupted_) return stop({false, gdb::kSigInt});
    if (std::exchange(stepDone_, false)) return stop({false, gdb::kSigTrap});
    // Ends the slice at the next scheduled event, so that the release of a timed button press
    // comes on time.
    const uint64_t until = std::min(ns, events_.nextNs());
    Board::Stop reason;
    if (end_) {
        const std::optional<Board::Stop> stopped = runRecorded(*end_, until);
        // No reason means the replay came to the recorded end. The board goes live there, and the
        // next call runs on from that point.
        if (!stopped) {
            rejoin();
            return std::nullopt;
        }
        reason = *stopped;
    } else {
        reason = board_.runUntil(until);
    }
    switch (reason) {
    case Board::Stop::Halted:
        // A halt without a halt_ is either a pause for a snapshot or nothing to report to GDB, and
        // the run goes on.
        if (halt_) return stop(*std::exchange(halt_, std::nullopt));
        if (std::exchange(snapshotDue_, false)) {
            // beforeInstruction refused the instruction numbered executed_, so the snapshot shows
            // the machine just before it. The next slice offers that instruction again, and its
            // breakpoint check happens then.
            history_.add(executed_, takeSnapshot(board_));
            // A replay starts unmasked; the mask of a step in progress follows.
            if (masked_) history_.record({here(), Edge::Input::InterruptMask, Button::A, true});
        }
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

// running_ and resume_ are reset before the unmasking, so a halted target keeps no trace of the
// step. last_ stays for resume, which needs to know whether the last stop was a watchpoint.
gdb::StopEvent BoardTarget::stop(gdb::StopEvent event) {
    running_ = false;
    resume_ = {};
    maskInterrupts(false);
    last_ = event;
    return event;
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
        // The address takes 7 characters, the 16 bytes 3 each and the terminator 1: 56 of the 58.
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
    char text[200];
    if (command == "reset" || command == "reset halt" || command == "reset run") {
        restart();
        if (protection_) {
            std::snprintf(text, sizeof text,
                          "chip reset: the image's %s at 0x2FC shuts off debug access, the debugger is let go\n",
                          protection_);
            return text;
        }
        if (command == "reset run") {
            running_ = true;
            return "chip reset, running\n";
        }
        std::snprintf(text, sizeof text, "chip reset, halted at the reset entry 0x%08x\n", board_.cpu().reg(15));
        return text;
    }
    if (command == "halt") {
        // The stop event is dropped because the command's text is the answer.
        if (running_) stop({false, gdb::kSigInt});
        std::snprintf(text, sizeof text, "halted at 0x%08x\n", board_.cpu().reg(15));
        return text;
    }
    if (command == "maskisr" || command.starts_with("maskisr ")) return maskIsrCommand(command.substr(7));
    if (command.starts_with("reg ")) return registerCommand(command.substr(4));
    if (command == "cycles") {
        const uint64_t ns = board_.nanos();
        // Milliseconds with the nanosecond remainder as six decimals: 1234567 ns prints as
        // 1.234567.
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
        // The number must be used up to its end, so 10x is refused. The upper limit keeps ms *
        // 1000000 at 10^15 or less, far from overflowing 64 bits.
        if (!button || number.empty() || error != std::errc() || end != number.data() + number.size() ||
            ms == 0 || ms > 1'000'000'000)
            return "usage: monitor press BUTTON MS (" + buttonNames() + "; MS > 0)\n";
        if (end_) changed(); // behind the end of the recorded run, the press leads elsewhere
        // Each press gets its own number, so the timed release names the press it ends when
        // presses of one button overlap.
        const uint64_t holder = presses_++;
        holds_.hold(*button, ButtonHolds::Source::Debugger, holder, true);
        events_.at(board_.nanos() + ms * 1'000'000, EventQueue::Owner::Debugger, [this, b = *button, holder] {
            holds_.hold(b, ButtonHolds::Source::Debugger, holder, false);
        });
        return {};
    }
    if (command == "eeprom") return eepromText(board_.eeprom());
    if (command == "eeprom clear") {
        changed();
        board_.eeprom().clear();
        return "EEPROM cleared: every byte 0xff\n";
    }
    return "monitor commands: reset [halt|run], halt, cycles, press BUTTON MS, maskisr [auto|on|off], reg NAME, "
           "eeprom, eeprom clear\n";
}

// A peripheral register by its name in the chip's SVD file.
std::string BoardTarget::registerCommand(std::string_view name) {
    const std::optional<PeripheralRegister> reg = PeripheralRegisters::chip().find(name);
    if (!reg) return "no register " + std::string(name) + " (give PERIPHERAL.REGISTER as the SVD file names it)\n";
    char text[120];
    uint8_t bytes[4] = {};
    if (!reg->readable || !readMemory(reg->address, {bytes, reg->bytes})) {
        std::snprintf(text, sizeof text, "%s (0x%08x) is write-only\n", reg->name.c_str(), reg->address);
        return text;
    }
    // Bytes the register does not have stay 0. The width printed follows its size: a 2-byte
    // register holding 0x1F shows as 0x001f.
    const uint32_t value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                           uint32_t(bytes[3]) << 24;
    std::snprintf(text, sizeof text, "%s (0x%08x) = 0x%0*x\n", reg->name.c_str(), reg->address,
                  int(2 * reg->bytes), value);
    return text;
}

// On masks interrupts during a step; auto lets handlers run and keeps the step from ending inside
// them. An empty mode only reports the setting, and an unknown one leaves it alone and falls
// through to the usage line.
std::string BoardTarget::maskIsrCommand(std::string_view mode) {
    static constexpr struct {
        const char* name;
        MaskIsr mode;
    } kModes[] = {{"auto", MaskIsr::Auto}, {"on", MaskIsr::On}, {"off", MaskIsr::Off}};
    if (mode.starts_with(' ')) mode.remove_prefix(1);
    for (const auto& m : kModes)
        if (mode == m.name) maskIsr_ = m.mode;
    for (const auto& m : kModes)
        if (maskIsr_ == m.mode && (mode.empty() || mode == m.name))
            return std::string("interrupt masking while stepping: ") + m.name + "\n";
    return "usage: monitor maskisr [auto|on|off]\n";
}

// Returning false halts the core before this instruction. An instruction let through must be
// counted exactly once, as executed_ is its position in the history and replays stop by that
// count.
bool BoardTarget::beforeInstruction(uint32_t pc, uint64_t cycle) {
    if (replaying_) {
        if (executed_ == stopBefore_) {
            atStop_ = true;
            return false;
        }
        // Later hits overwrite earlier ones, so at the end of a scan lastHit_ is the one nearest
        // to where the debugger stood.
        if (scanning_ && breakpoints_.count(pc))
            lastHit_ = Hit{Point::start(executed_, cycle), {false, gdb::kSigTrap}};
        instructionCycle_ = cycle;
        ++executed_;
        return true;
    }
    // A handler entered before the resumed instruction must not use up its free pass, hence the
    // test for handlers.
    if (handlersEntered_ == 0 && firstInstruction_) { // the instruction the debugger resumed at
        firstInstruction_ = false;
        ++executed_;
        return true;
    }
    if (end_) {
        if (executed_ == stopBefore_) {
            atStop_ = true;
            return false;
        }
    } else if (history_.due(executed_)) { // taken between run slices, where the machine is whole
        snapshotDue_ = true;
        return false;
    }
    // A step ends at the first instruction outside [from, to): with 0x100 to 0x106, a PC of 0x104
    // goes on and 0x106 stops. Equal bounds make it a single-instruction step, as no PC lies
    // inside. Breakpoints still stop inside a handler.
    const bool stepDone =
        resume_.step && handlersEntered_ == 0 && (pc < resume_.from || pc >= resume_.to);
    if (stepDone || breakpoints_.count(pc)) {
        halt_ = gdb::StopEvent{false, gdb::kSigTrap};
        return false;
    }
    ++executed_;
    return true;
}

// Back one instruction, or to the latest breakpoint or watchpoint hit
// before here: each snapshot's stretch is executed again, from the latest
// back, until one has a hit, and then again up to it.
gdb::StopEvent BoardTarget::goBack(bool step) {
    const Point now = here();
    const ExecutionHistory::Snapshot* oldest = history_.oldest();
    const gdb::StopEvent historyStart{false, gdb::kSigTrap, false, PointKind::WriteWatch, 0, true};
    // There is no earlier state to restore, so the board stays where it is and GDB is told that
    // the history starts here.
    if (!oldest || now.position <= oldest->position) return historyStart;
    // Set only on the first way back. Further reverse moves keep the original end, up to which the
    // recorded edges still hold.
    if (!end_) { // the run recorded so far ends here
        end_ = now;
        observers_.solo(this);
    }
    if (step) {
        // At position 10 this runs from the latest snapshot at or before 9 and stops before
        // instruction 9.
        replay(*history_.atOrBefore(now.position - 1), Point::before(now.position - 1), false);
        return {false, gdb::kSigTrap};
    }
    for (const ExecutionHistory::Snapshot* s = history_.atOrBefore(now.position - 1); s; s = history_.before(*s)) {
        const ExecutionHistory::Snapshot* next = history_.after(*s);
        // A stretch ends at the next snapshot or at the current point, whichever comes first. With
        // snapshots at 0, 1000 and 2000 and the board at 1500, it scans 1000 to 1500, then 0 to
        // 1000.
        replay(*s, next && next->position < now.position ? Point::before(next->position) : now, true);
        if (lastHit_) {
            const Hit hit = *std::exchange(lastHit_, std::nullopt);
            // The scan ran on past the hit, so the same stretch is executed again, this time only
            // up to it.
            replay(*s, hit.at, false);
            return hit.event;
        }
    }
    // Nothing was hit, and the board is left at the oldest snapshot.
    replay(*oldest, Point::before(oldest->position), false);
    return historyStart;
}

// Restores the snapshot together with its instruction count and its next edge; the three must
// agree or the edges would come at the wrong instructions. The time limit is so large that only
// the target point ends the run.
void BoardTarget::replay(const ExecutionHistory::Snapshot& from, Point to, bool scan) {
    restoreSnapshot(board_, from.bytes);
    setMask(false); // the snapshot's first edge masks them when they were
    board_.clearStop();
    executed_ = from.position;
    nextEdge_ = from.firstEdge;
    replaying_ = true;
    scanning_ = scan;
    lastHit_.reset();
    runRecorded(to, UINT64_MAX / 2);
    replaying_ = scanning_ = false;
}

// Towards the next recorded edge or `to`, whichever comes first: the core
// stops at its cycle (before the observer is asked at that boundary), or,
// for the start of an instruction whatever its cycle, the observer halts
// before it; while the chip is held in reset only its time counts.
std::optional<Board::Stop> BoardTarget::runRecorded(Point to, uint64_t ns) {
    for (;;) {
        const ExecutionHistory::Edge* edge = history_.edge(nextEdge_);
        // An edge exactly at the target is still applied before returning.
        const bool toEdge = edge && edge->at <= to;
        const Point bound = toEdge ? edge->at : to;
        stopBefore_ = bound.position;
        atStop_ = false;
        const Board::Stop reason = board_.runUntil(std::min(ns, bound.ns), bound.cycle);
        // A halt counts as arrival only when beforeInstruction stopped at stopBefore_; a
        // breakpoint or watchpoint halt is passed on to the caller. A slice that ran out of time
        // has arrived only if the bound's cycle or time has come.
        const bool reached =
            reason == Board::Stop::Halted
                ? atStop_
                : reason == Board::Stop::Reached &&
                      (board_.heldInReset() ? board_.nanos() >= bound.ns
                                            : board_.cycles() >= bound.cycle || board_.nanos() >= bound.ns);
        // The edge stays pending in nextEdge_, so the next call carries on towards it.
        if (!reached) return reason;
        if (!toEdge) return std::nullopt;
        give(*edge);
        ++nextEdge_;
    }
}

// Counts nested handlers during an automatic step; while the count is above 0 the step cannot end.
void BoardTarget::exceptionEntered(unsigned, uint64_t) {
    if (resume_.step && maskIsr_ == MaskIsr::Auto) ++handlersEntered_;
}

void BoardTarget::exceptionReturned() {
    // A step begun inside a handler returns from one that was never counted. The count stays at 0,
    // so the step can end at the first instruction after that return.
    if (handlersEntered_ > 0) --handlersEntered_;
}

void BoardTarget::afterAccess(uint32_t address, unsigned size, bool write, uint32_t) {
    // The first hit is kept until run reports it. The final replay up to a known point ignores
    // watches, as its stop is already decided.
    if (halt_ || watches_.empty() || (replaying_ && !scanning_)) return;
    for (const Watch& w : watches_) {
        // An access watch matches both directions, a write watch only writes and a read watch only
        // reads.
        const bool kindMatches =
            w.kind == PointKind::AccessWatch || (w.kind == PointKind::WriteWatch) == write;
        if (kindMatches && overlaps(address, size, w.address, w.length)) {
            if (replaying_) { // before the instruction that made the access
                // beforeInstruction has already counted the accessing instruction, so its own
                // position is executed_ - 1. Backwards the stop is before the access, forwards
                // after it.
                lastHit_ = Hit{Point::start(executed_ - 1, instructionCycle_),
                               {false, gdb::kSigTrap, true, w.kind, w.address}};
                return;
            }
            halt_ = gdb::StopEvent{false, gdb::kSigTrap, true, w.kind, w.address};
            // The access is already done, so the core is asked to stop; run then finds the event
            // in halt_.
            board_.cpu().requestStop(StopReason::Halted);
            return;
        }
    }
}

} // namespace emu
