// Instruction semantics against Unicorn (a Cortex-M0 model) as the
// reference: each case is one generated instruction run from the same
// registers, flags and memory on both; registers, flags and the data
// memory must agree afterwards. Seeded, so every run checks the same cases.
#include "core/cpu.hpp"

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace emu {
namespace {

constexpr uint32_t codeBase = 0, codeSize = 0x10000;
constexpr uint32_t ramBase = 0x20000000, ramSize = 0x10000;
constexpr uint32_t dataBase = 0x20001000, dataSize = 0x800; // every access lands here
// The middle of the code region, which leaves 32 KiB on either side for branch targets and
// literals.
constexpr uint32_t codeAt = 0x8000;                         // instructions sit near here

// r[15] counts only in results. For an input the start address comes from Case::address, and r[15]
// stays 0.
struct Registers {
    std::array<uint32_t, 16> r{};
    uint32_t flags = 0; // NZCV in bits 31..28
};

// code is placed halfword by halfword from address. codeWords and dataWords pair an absolute
// address with the word to store there.
struct Case {
    std::vector<uint16_t> code;
    Registers in;
    uint32_t address = codeAt;
    std::vector<std::pair<uint32_t, uint32_t>> codeWords; // literals, in the code region
    std::vector<std::pair<uint32_t, uint32_t>> dataWords; // over the random data
};

// Cpu is constructed with a Bus, but the generators aim their loads and stores at the two memory
// regions, so no case relies on it.
class FaultingBus : public Bus {
public:
    BusResult read(uint32_t, unsigned, uint32_t&) override { return {true, 0}; }
    BusResult write(uint32_t, unsigned, uint32_t) override { return {true, 0}; }
};

// Owns one Unicorn engine, which is reused for all cases of a test; step() therefore sets every
// register it compares, except the PC, which uc_emu_start takes.
class Reference {
public:
    Reference() {
        check(uc_open(UC_ARCH_ARM, uc_mode(UC_MODE_THUMB | UC_MODE_MCLASS), &uc_), "uc_open");
        // The model has to be chosen before the first call that initialises the engine, such as
        // uc_mem_map.
        check(uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_CORTEX_M0), "cpu model");
        check(uc_mem_map(uc_, codeBase, codeSize, UC_PROT_ALL), "map code");
        check(uc_mem_map(uc_, ramBase, ramSize, UC_PROT_ALL), "map ram");
    }
    ~Reference() { uc_close(uc_); }

    void write(uint32_t address, const void* bytes, size_t size) {
        check(uc_mem_write(uc_, address, bytes, size), "mem write");
        // Unicorn keeps translated blocks. Each case puts new code at nearly the same addresses,
        // so without dropping them an earlier case's instruction could run again. Data writes need
        // no such step.
        if (address < codeBase + codeSize) uc_ctl_remove_cache(uc_, address, address + size);
    }
    void read(uint32_t address, void* bytes, size_t size) {
        check(uc_mem_read(uc_, address, bytes, size), "mem read");
    }

    // Runs one instruction from pc and returns the state after it. Unicorn numbers R0 to R12
    // consecutively, which the loops rely on; SP, LR and PC need their own constants.
    Registers step(const Registers& in, uint32_t pc) {
        for (int i = 0; i < 13; ++i) setReg(UC_ARM_REG_R0 + i, in.r[i]);
        setReg(UC_ARM_REG_SP, in.r[13]);
        setReg(UC_ARM_REG_LR, in.r[14]);
        // Bit 24 is the Thumb state bit, which an M-profile core needs set to execute at all.
        setReg(UC_ARM_REG_XPSR, in.flags | 1u << 24);
        // Bit 0 of the start address selects Thumb. The end address is out of reach, so the
        // instruction count of 1 is what stops the run.
        check(uc_emu_start(uc_, pc | 1, 0xFFFFFFFF, 0, 1), "emu start");
        Registers out;
        for (int i = 0; i < 13; ++i) out.r[i] = getReg(UC_ARM_REG_R0 + i);
        out.r[13] = getReg(UC_ARM_REG_SP);
        out.r[14] = getReg(UC_ARM_REG_LR);
        out.r[15] = getReg(UC_ARM_REG_PC);
        out.flags = getReg(UC_ARM_REG_XPSR) & 0xF0000000;
        return out;
    }

private:
    // Throws on any Unicorn error. run() catches this around step() only; from a memory transfer
    // it leaves run() and ends the test.
    static void check(uc_err err, const char* what) {
        if (err != UC_ERR_OK) throw std::runtime_error(std::string(what) + ": " + uc_strerror(err));
    }
    void setReg(int reg, uint32_t value) { check(uc_reg_write(uc_, reg, &value), "reg write"); }
    uint32_t getReg(int reg) {
        uint32_t value = 0;
        check(uc_reg_read(uc_, reg, &value), "reg read");
        return value;
    }
    uc_engine* uc_ = nullptr;
};

// Both machines with the same memory contents.
class Differential {
public:
    Differential()
        : code_(codeSize),
          ram_(ramSize), regions_{MemoryRegion{codeBase, codeSize, code_.data(), false, false},
                                  MemoryRegion{ramBase, ramSize, ram_.data(), true, false}},
          cpu_(bus_, regions_) {}

    // Runs the case on both; returns a description of the differences.
    std::string run(const Case& c, std::mt19937& rng) {
        // The data area is refilled for each case from the generator's own random stream, so a
        // case can be reproduced only by running those before it too.
        std::vector<uint8_t> data(dataSize);
        for (size_t i = 0; i < dataSize; i += 4) {
            const uint32_t word = uint32_t(rng());
            std::memcpy(data.data() + i, &word, 4);
        }
        // Chosen words go over the random fill before it is copied, so both machines receive the
        // same bytes.
        for (const auto& [at, word] : c.dataWords) std::memcpy(data.data() + (at - dataBase), &word, 4);
        std::memcpy(ram_.data() + (dataBase - ramBase), data.data(), dataSize);
        reference_.write(dataBase, data.data(), dataSize);
        uint32_t address = c.address;
        for (uint16_t h : c.code) {
            putCode(address, &h, 2);
            address += 2;
        }
        const uint16_t branchToSelf = 0xE7FE; // ends the reference's translation block
        putCode(address, &branchToSelf, 2);
        // Literals go in last because one can fall on the branch just written: for an LDR at
        // 0x8002 with immediate 0 the literal is at 0x8004, right behind the instruction. The
        // other order would overwrite its low half.
        for (const auto& [at, word] : c.codeWords) putCode(at, &word, 4);

        for (unsigned i = 0; i < 15; ++i) cpu_.setReg(i, c.in.r[i]);
        cpu_.setReg(15, c.address);
        cpu_.setXpsr(c.in.flags | 1u << 24);
        // The limit is one cycle ahead, so the first instruction reaches it, however many cycles
        // it takes.
        const StopReason stop = cpu_.run(cpu_.cycles() + 1);
        Registers ours;
        for (unsigned i = 0; i < 16; ++i) ours.r[i] = cpu_.reg(i);
        ours.flags = cpu_.xpsr() & 0xF0000000;
        std::ostringstream diff;
        diff << std::hex;
        Registers theirs;
        try {
            theirs = reference_.step(c.in, c.address);
        } catch (const std::runtime_error& e) {
            // theirs is still all zero here, so the report also lists registers that differ from
            // 0.
            diff << " reference: " << e.what();
        }
        if (stop != StopReason::Reached) diff << " stopped: " << faultText(cpu_.fault().cause);
        // r15 is included, which checks branch targets and the plain step to the next instruction.
        for (unsigned i = 0; i < 16; ++i)
            if (ours.r[i] != theirs.r[i])
                diff << " r" << std::dec << i << std::hex << " ours " << ours.r[i] << " reference "
                     << theirs.r[i];
        if (ours.flags != theirs.flags)
            diff << " flags ours " << (ours.flags >> 28) << " reference " << (theirs.flags >> 28);
        // The whole data area is compared, so a store to a wrong place within it shows up as well
        // as a wrong value.
        std::vector<uint8_t> theirData(dataSize);
        reference_.read(dataBase, theirData.data(), dataSize);
        if (std::memcmp(theirData.data(), ram_.data() + (dataBase - ramBase), dataSize) != 0)
            diff << " data memory differs";
        // std::hex writes no characters, so an empty string means that nothing differed.
        if (diff.str().empty()) return {};
        std::ostringstream text;
        // The report gives address, code, r0 to r14 and flags in hex, enough to rebuild the input
        // apart from the memory contents.
        text << std::hex << "at " << c.address << ":";
        for (uint16_t h : c.code) text << ' ' << h;
        text << " in:";
        for (unsigned i = 0; i < 15; ++i) text << ' ' << c.in.r[i];
        text << " flags " << (c.in.flags >> 28) << " ->" << diff.str();
        return text.str();
    }

private:
    // Writes the same bytes to both machines. size is at most 4, the room in value; on a
    // little-endian host a halfword lands in its low half.
    void putCode(uint32_t address, const void* bytes, unsigned size) {
        uint32_t value = 0;
        std::memcpy(&value, bytes, size);
        cpu_.poke(address, size, value);
        reference_.write(address, bytes, size);
    }

    // The order matters: regions_ points into the storage of code_ and ram_, and cpu_ is built
    // from bus_ and regions_, so each must be initialised before its user. The two vectors must
    // never be resized.
    std::vector<uint8_t> code_, ram_;
    std::array<MemoryRegion, 2> regions_;
    FaultingBus bus_;
    Cpu cpu_;
    Reference reference_;
};

// Operand values: the boundaries of signed and unsigned arithmetic and of
// shifts, or random.
uint32_t operand(std::mt19937& rng) {
    static constexpr uint32_t boundaries[] = {
        0,          1,          2,          0x7F,       0x80,       0xFF,       0x7FFF, 0x8000, 0xFFFF,
        0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFF, 0xFFFFFFFE, 0x7FFFFFFE, 31,     32,     33};
    // Two draws in five take a boundary value.
    if (rng() % 5 < 2) return boundaries[rng() % std::size(boundaries)];
    return uint32_t(rng());
}

// Shift amounts in the low byte: 0, below, at and above 32, and bits above
// the low byte that must be ignored.
uint32_t shiftAmount(std::mt19937& rng) {
    static constexpr uint32_t amounts[] = {0, 1, 2, 7, 31, 32, 33, 63, 64, 255, 256, 0x120, 0xFFFFFF01};
    return rng() % 4 ? amounts[rng() % std::size(amounts)] : uint32_t(rng());
}

unsigned low(std::mt19937& rng) { return rng() % 8; }

// SP gets a word-aligned place near the middle of the data area, 0x20001400 to 0x200015FC, and LR
// an odd value like a Thumb return address. Generators then overwrite the registers their
// instruction uses as an address.
Registers randomRegisters(std::mt19937& rng) {
    Registers in;
    for (unsigned i = 0; i < 13; ++i) in.r[i] = operand(rng);
    in.r[13] = dataBase + 0x400 + 4 * (rng() % 128);
    in.r[14] = operand(rng) | 1;
    in.flags = uint32_t(rng() % 16) << 28;
    return in;
}

// span is the room kept free above the address for the instruction's largest offset and its
// access. With alignment 4 and span 128 the highest base is dataBase + 0x77C; adding the largest
// word offset, 124, gives 0x7F8, still inside the 0x800 bytes.
uint32_t dataAddress(std::mt19937& rng, unsigned alignment, uint32_t span) {
    return dataBase + (uint32_t(rng()) % (dataSize - span)) / alignment * alignment;
}

using Generator = std::function<Case(std::mt19937&)>;

Case shiftImmediate(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    // Operations 0 to 2 are LSL, LSR and ASR; 3 would be the add and subtract group of the next
    // generator. An immediate of 0 means a shift by 32 for LSR and ASR.
    c.code = {uint16_t((rng() % 3) << 11 | (rng() % 32) << 6 | low(rng) << 3 | low(rng))};
    return c;
}

Case addSubtractThreeOperand(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    // Bits 9 and 10 choose ADD or SUB and register or 3-bit immediate, so the same random field
    // serves as rm or as the immediate.
    c.code = {uint16_t(0x1800 | (rng() % 4) << 9 | low(rng) << 6 | low(rng) << 3 | low(rng))};
    return c;
}

Case immediate8(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    // A third of the cases take one of the extremes, 0 or 0xFF.
    const uint32_t imm = rng() % 3 ? uint32_t(rng() % 256) : (rng() % 2 ? 0xFF : 0);
    c.code = {uint16_t(0x2000 | (rng() % 4) << 11 | low(rng) << 8 | imm)};
    return c;
}

Case dataProcessingRegister(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    const unsigned op = rng() % 16, rdn = low(rng), rm = low(rng);
    // LSL, LSR, ASR and ROR by register.
    const bool shift = op == 2 || op == 3 || op == 4 || op == 7;
    // With rm equal to rdn the register is also the value being shifted, so it keeps its general
    // operand.
    if (shift && rm != rdn) c.in.r[rm] = shiftAmount(rng);
    c.code = {uint16_t(0x4000 | op << 6 | rm << 3 | rdn)};
    return c;
}

Case highRegisters(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    const unsigned op = rng() % 3; // ADD, CMP, MOV
    unsigned rd, rm;
    // Redraws what the comparison must avoid: SP as the first register, CMP with PC, and CMP of
    // two low registers, which is unpredictable in this encoding. ADD and MOV may still read SP or
    // PC through rm.
    do {
        rd = rng() % 15;
        rm = rng() % 16;
    } while (rd == 13 || (op == 1 && (rm == 15 || (rd < 8 && rm < 8))));
    c.code = {uint16_t(0x4400 | op << 8 | (rd & 8) << 4 | rm << 3 | (rd & 7))};
    return c;
}

Case extendAndReverse(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    // 0xBA80 is left out because ARMv6-M defines no instruction there.
    static constexpr uint16_t ops[] = {0xB200, 0xB240, 0xB280, 0xB2C0, 0xBA00, 0xBA40, 0xBAC0};
    c.code = {uint16_t(ops[rng() % std::size(ops)] | low(rng) << 3 | low(rng))};
    return c;
}

Case pcAndSpRelativeArithmetic(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    // Half of these addresses are not multiples of 4, which tests that ADR rounds the PC down: at
    // 0x8002 the base is 0x8006 rounded to 0x8004.
    c.address = codeAt + 2 * (rng() % 8);
    switch (rng() % 3) {
    case 0:
        c.code = {uint16_t(0xA000 | low(rng) << 8 | (rng() % 256))};
        break; // ADR
    case 1:
        c.code = {uint16_t(0xA800 | low(rng) << 8 | (rng() % 256))};
        break; // ADD rd, SP, #imm
    default:
        c.code = {uint16_t(0xB000 | (rng() % 2) << 7 | (rng() % 128))};
        break; // ADD/SUB SP, #imm
    }
    return c;
}

// The base register is set after the random ones, with a span that covers the largest offset of
// each form. rt may equal rn, so a store may write its own base and a load may replace it.
Case loadStoreImmediate(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    const unsigned form = rng() % 4, load = rng() % 2, rt = low(rng), rn = low(rng);
    const unsigned imm5 = rng() % 32;
    switch (form) {
    case 0: // word
        c.in.r[rn] = dataAddress(rng, 4, 128);
        c.code = {uint16_t(0x6000 | load << 11 | imm5 << 6 | rn << 3 | rt)};
        break;
    case 1: // byte
        c.in.r[rn] = dataAddress(rng, 1, 32);
        c.code = {uint16_t(0x7000 | load << 11 | imm5 << 6 | rn << 3 | rt)};
        break;
    case 2: // halfword
        c.in.r[rn] = dataAddress(rng, 2, 64);
        c.code = {uint16_t(0x8000 | load << 11 | imm5 << 6 | rn << 3 | rt)};
        break;
    default: // SP-relative word
        c.in.r[13] = dataAddress(rng, 4, 1024);
        c.code = {uint16_t(0x9000 | load << 11 | rt << 8 | (rng() % 256))};
        break;
    }
    return c;
}

Case loadStoreRegister(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    const unsigned op = rng() % 8, rt = low(rng);
    static constexpr unsigned sizes[] = {4, 2, 1, 1, 4, 2, 1, 2}; // STR STRH STRB LDRSB LDR LDRH LDRB LDRSH
    unsigned rn, rm;
    // Base and offset need separate registers, because each gets its own value below and the
    // second assignment would undo the first.
    do {
        rn = low(rng);
        rm = low(rng);
    } while (rn == rm);
    const uint32_t address = dataAddress(rng, sizes[op], 4);
    // Offsets run from -0x1000 to just under 0x1000. Rounding works on the wrapped unsigned value:
    // for words, -4094 is 0xFFFFF002 and becomes 0xFFFFF000, or -4096.
    const uint32_t offset = uint32_t(int32_t(rng() % 0x2000) - 0x1000) / sizes[op] * sizes[op];
    c.in.r[rm] = offset;
    // The sum wraps back to address: for 0x20001100 and offset -16, rn is 0x20001110.
    c.in.r[rn] = address - offset;
    c.code = {uint16_t(0x5000 | op << 9 | rm << 6 | rn << 3 | rt)};
    return c;
}

Case loadLiteral(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    c.address = codeAt + 2 * (rng() % 8);
    const unsigned imm8 = rng() % 256;
    c.code = {uint16_t(0x4800 | low(rng) << 8 | imm8)};
    // Repeats the processor's address calculation: at 0x8006 with imm8 3, 0x800A rounds down to
    // 0x8008 and the literal is at 0x8014.
    c.codeWords = {{((c.address + 4) & ~3u) + imm8 * 4, operand(rng)}};
    return c;
}

// Register lists: single registers, all of them, and random ones.
unsigned registerList(std::mt19937& rng, unsigned bits) {
    // A quarter single, a quarter full, the rest random. An empty list is redrawn, as its result
    // is unpredictable.
    switch (rng() % 4) {
    case 0:
        return 1u << (rng() % bits);
    case 1:
        return (1u << bits) - 1;
    default: {
        unsigned list;
        do list = unsigned(rng()) & ((1u << bits) - 1);
        while (!list);
        return list;
    }
    }
}

Case pushPop(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    const unsigned list = registerList(rng, 9); // bit 8: LR or PC
    // SP lies 0x100 to 0x4FC into the data area, so nine words fit below it for PUSH and above it
    // for POP.
    c.in.r[13] = dataBase + 0x100 + 4 * (rng() % 256);
    if (rng() % 2) {
        c.code = {uint16_t(0xB400 | list)};
    } else {
        c.code = {uint16_t(0xBC00 | list)};
        if (list & 0x100) { // the PC's word: a Thumb address in the code region
            // POP takes the PC from the highest slot, above the low registers: list 0x105 has two
            // of them, so the word is at SP + 8. Its bit 0 must be set, or the core would leave
            // Thumb state.
            const uint32_t pcSlot = c.in.r[13] + 4 * unsigned(std::popcount(list & 0xFFu));
            c.dataWords = {{pcSlot, (codeBase + 2 * (uint32_t(rng()) % (codeSize / 2))) | 1}};
        }
    }
    return c;
}

Case loadStoreMultiple(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    const unsigned load = rng() % 2, rn = low(rng);
    // A load may keep its base in the list; LDM then leaves the loaded value in it instead of the
    // written-back address.
    unsigned list = registerList(rng, 8);
    // STM with the base in the list stores an unknown value unless it is the lowest.
    if (!load && (list & (1u << rn)) && (list & ((1u << rn) - 1))) list &= ~(1u << rn);
    if (!list) list = 1u << ((rn + 1) % 8);
    // 32 bytes are room for all eight registers.
    c.in.r[rn] = dataAddress(rng, 4, 32);
    c.code = {uint16_t(0xC000 | load << 11 | rn << 8 | list)};
    return c;
}

Case branches(std::mt19937& rng) {
    Case c{.in = randomRegisters(rng)};
    c.address = codeAt + 2 * (rng() % 64);
    switch (rng() % 4) {
    case 0:
        c.code = {uint16_t(0xE000 | (rng() % 0x800))};
        break; // B
    case 1:
        // Conditions stop at 13, since 14 and 15 encode UDF and SVC.
        c.code = {uint16_t(0xD000 | (rng() % 14) << 8 | (rng() % 256))};
        break; // B<cond>
    case 2: {  // BL within ±16 KiB
        // From codeAt this reaches about 0x4004 to 0xC080, well inside the code region.
        const int32_t offset = int32_t(rng() % 0x8000) - 0x4000;
        const uint32_t o = uint32_t(offset) & ~1u;
        const uint32_t s = o >> 24 & 1, j1 = (~(o >> 23) ^ s) & 1, j2 = (~(o >> 22) ^ s) & 1;
        c.code = {uint16_t(0xF000 | s << 10 | (o >> 12 & 0x3FF)),
                  uint16_t(0xD000 | j1 << 13 | j2 << 11 | (o >> 1 & 0x7FF))};
        break;
    }
    default: { // BX, BLX to a Thumb address
        unsigned rm;
        // BX and BLX take neither SP nor PC here. LR is allowed, so BLX LR checks that the target
        // is read before the return address replaces it.
        do rm = rng() % 15;
        while (rm == 13);
        c.in.r[rm] = (codeBase + 2 * (uint32_t(rng()) % (codeSize / 2))) | 1;
        c.code = {uint16_t(0x4700 | (rng() % 2) << 7 | rm << 3)};
        break;
    }
    }
    return c;
}

// name also seeds the random stream, so renaming an entry changes its cases.
struct GeneratorCase {
    const char* name;
    Generator generate;
    unsigned count;
};

// Names the case in test listings.
void PrintTo(const GeneratorCase& c, std::ostream* os) { *os << c.name; }

class AgainstUnicorn : public ::testing::TestWithParam<GeneratorCase> {};

TEST_P(AgainstUnicorn, SameRegistersFlagsAndMemory) {
    const GeneratorCase& g = GetParam();
    uint32_t seed = 2166136261u; // FNV-1a of the name: each generator its own fixed cases
    for (const char* p = g.name; *p; ++p) seed = (seed ^ uint8_t(*p)) * 16777619u;
    std::mt19937 rng(seed);
    // One pair of machines serves all cases of a generator; run() sets registers, flags, data and
    // code anew each time.
    Differential machines;
    unsigned failures = 0;
    // Ten failures end the loop, so that one broken instruction does not flood the output.
    for (unsigned i = 0; i < g.count && failures < 10; ++i) {
        const std::string diff = machines.run(g.generate(rng), rng);
        if (!diff.empty()) {
            ADD_FAILURE() << diff;
            ++failures;
        }
    }
}

// DataProcessingRegister gets the most cases because it spreads them over 16 operations, about 500
// each. The names become test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Thumb, AgainstUnicorn,
    ::testing::Values(GeneratorCase{"ShiftImmediate", shiftImmediate, 2000},
                      GeneratorCase{"AddSubtractThreeOperand", addSubtractThreeOperand, 2000},
                      GeneratorCase{"Immediate8", immediate8, 1500},
                      GeneratorCase{"DataProcessingRegister", dataProcessingRegister, 8000},
                      GeneratorCase{"HighRegisters", highRegisters, 2000},
                      GeneratorCase{"ExtendAndReverse", extendAndReverse, 1000},
                      GeneratorCase{"PcAndSpRelativeArithmetic", pcAndSpRelativeArithmetic, 1000},
                      GeneratorCase{"LoadStoreImmediate", loadStoreImmediate, 3000},
                      GeneratorCase{"LoadStoreRegister", loadStoreRegister, 3000},
                      GeneratorCase{"LoadLiteral", loadLiteral, 1000},
                      GeneratorCase{"PushPop", pushPop, 2000},
                      GeneratorCase{"LoadStoreMultiple", loadStoreMultiple, 2000},
                      GeneratorCase{"Branches", branches, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace emu
