/*
 * Follows the running program instruction by instruction and charges its cycles to a tree of call
 * paths. The cycles since the last charge go to the top frame's node; then the previous
 * instruction's flow and the function at the new pc decide whether the stack gains, loses or swaps
 * a frame. What was decoded at an address inside the tables is cached until codeChanged clears it.
 * The writers turn the tree into text, relying on a parent having a smaller index than its
 * children.
 */
#include "debug/profiler.hpp"

#include "board/board.hpp"
#include "devices/boot_rom.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>

namespace emu {

namespace {
constexpr uint32_t kNoReturn = 1; // never an instruction address

// A name that does not demangle, such as main, is returned as it stands. The demangler allocates
// its buffer with malloc, hence the free as deleter.
std::string demangled(const std::string& name) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? text.get() : name;
}

std::string addressName(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", address);
    return text;
}
} // namespace

Profiler::Profiler(Cpu& cpu, const SymbolTable& symbols)
    : cpu_(cpu), symbols_(symbols), flashInfo_(Board::kFlashSize / 2), ramInfo_(Board::kRamSize / 2),
      romInfo_(BootRom::kSize / 2), nodes_{Node{0, 0}}, lastCycles_(cpu.cycles()) {
    const uint32_t pc = cpu.reg(15);
    const PcInfo here = info(pc);
    // The base frame hangs from the root, as top_ is still 0. The loops that pop frames stop at
    // index 1, so this one stays and stack_.back() is valid throughout.
    stack_.push_back({child(0, here.function ? here.function : functionFor(0, pc)), kNoReturn, false, {}});
    followTop();
    previous_ = {pc, Flow::Plain, 2};
}

void Profiler::setCounting(bool counting) {
    // Charging before the flag changes settles the time so far under the old setting. Switched on
    // at cycle 500 after a charge at 480, the 20 cycles between are dropped and counting starts
    // from 500.
    charge(cpu_.cycles());
    counting_ = counting;
}

// A function for a symbol's entry address, or (symbol 0) for code without
// one, named by the address it was entered at.
uint32_t Profiler::functionFor(uint32_t symbolAddress, uint32_t entry) {
    const FunctionSymbol* symbol = symbolAddress ? symbols_.functionAt(symbolAddress) : nullptr;
    // Any address within a symbol maps to the symbol's own address, so a function has one number
    // however it is entered.
    const uint32_t key = symbol ? symbol->address : entry;
    // The new number is the index the name is about to get. names_ starts with an empty entry, so
    // numbers start at 1 and 0 stays free for "no symbol".
    const auto [it, added] = functionAt_.try_emplace(key, uint32_t(names_.size()));
    if (added) names_.push_back(symbol ? demangled(symbol->name) : addressName(entry));
    return it->second;
}

Profiler::PcInfo Profiler::classify(uint32_t pc) {
    PcInfo result;
    uint32_t first = 0, second = 0;
    cpu_.peek(pc, 2, first);
    // A first halfword whose top five bits are 0x1D, 0x1E or 0x1F starts a 32-bit instruction:
    // 0xF000 >> 11 is 0x1E.
    const bool wide = (first >> 11) >= 0x1D;
    if (wide) cpu_.peek(pc + 2, 2, second);
    result.size = wide ? 4 : 2;
    // The mask skips the bits of BL's second halfword that belong to its offset: 0xF801 & 0xD000
    // is 0xD000, a call, while the 0x8809 of an MRS gives 0x8000 and stays plain.
    if (wide && (first >> 11) == 0x1E && (second & 0xD000) == 0xD000)
        result.flow = Flow::Call; // BL
    else if ((first & 0xFF87) == 0x4780)
        result.flow = Flow::Call; // BLX rm
    else if ((first & 0xFF87) == 0x4700 || (first & 0xFF00) == 0xBD00 || (first & 0xFF87) == 0x4687 ||
             (first & 0xFF87) == 0x4487)
        result.flow = Flow::Return; // BX rm, POP {..., PC}, MOV PC, rm, ADD PC, rm
    else
        result.flow = Flow::Plain;
    if (symbols_.functionAt(pc)) result.function = functionFor(pc, pc);
    return result;
}

Profiler::Slots Profiler::slotsAt(uint32_t address) {
    if (address < Board::kFlashSize) return {&flashInfo_, address};
    // The subtraction is unsigned, so an address just below the base wraps to a huge offset and
    // one comparison checks both ends.
    if (address - Board::kRamBase < Board::kRamSize) return {&ramInfo_, address - Board::kRamBase};
    if (address - BootRom::kBase < BootRom::kSize) return {&romInfo_, address - BootRom::kBase};
    return {nullptr, 0};
}

Profiler::PcInfo Profiler::info(uint32_t pc) {
    const auto [table, offset] = slotsAt(pc);
    if (!table) return classify(pc);
    PcInfo& slot = (*table)[offset / 2];
    // Unknown marks an empty slot, since classify never returns it. The reference outlives the
    // call because classify may add names but does not touch the tables.
    if (slot.flow == Flow::Unknown) slot = classify(pc);
    return slot;
}

// Code may change (in RAM, or a debugger's load): a change forgets what it
// covers, and the 32-bit instruction that may start just before it.
void Profiler::codeChanged(uint32_t address, unsigned size) {
    const auto [table, offset] = slotsAt(address);
    if (!table) return;
    const uint32_t end = std::min<uint32_t>(offset + size, uint32_t(table->size() * 2));
    // Two bytes changed at offset 0x102 clear the slots of 0x100 and 0x102; the end is capped at
    // the table's size.
    for (uint32_t at = (offset & ~1u) >= 2 ? (offset & ~1u) - 2 : 0; at < end; at += 2) (*table)[at / 2] = {};
}

uint32_t Profiler::child(uint32_t parent, uint32_t function) {
    // The key holds the parent in its upper half and the function in its lower, so a function
    // reached along two paths gets two nodes, and recursion goes one node deeper per level.
    const auto [it, added] =
        children_.try_emplace(uint64_t(parent) << 32 | function, uint32_t(nodes_.size()));
    if (added) nodes_.push_back(Node{function, parent});
    return it->second;
}

void Profiler::charge(uint64_t now) {
    if (counting_) nodes_[top_].cycles += now - lastCycles_;
    // Moves on even while not counting, or the first charge of a window would include all the time
    // before it.
    lastCycles_ = now;
}

void Profiler::followTop() {
    top_ = stack_.back().node;
    topFunction_ = nodes_[top_].function;
}

void Profiler::call(uint32_t function, uint32_t returnAddress, bool exception) {
    const uint32_t node = child(top_, function);
    if (counting_) ++nodes_[node].calls;
    // previous_ is saved with the frame and matters for exceptions only, where exceptionReturned
    // puts it back.
    stack_.push_back({node, returnAddress, exception, previous_});
    followTop();
}

// Pops the frames down to the one that returns to pc, without going past
// the innermost exception frame; false when no frame returns there.
bool Profiler::returnTo(uint32_t pc) {
    // Searches from the innermost frame outwards and drops the match with everything above it.
    // With pending returns 0x104 and, further in, 0x200, landing on 0x104 pops both frames.
    for (size_t i = stack_.size(); i-- > 1 && !stack_[i].exception;) {
        if (stack_[i].returnAddress == pc) {
            stack_.resize(i);
            followTop();
            return true;
        }
    }
    return false;
}

bool Profiler::beforeInstruction(uint32_t pc, uint64_t now) {
    // Must come before follow: these cycles were spent before this instruction, so they belong to
    // the frame that is on top now.
    charge(now);
    const PcInfo here = info(pc);
    if (previous_.flow != Flow::Plain || (here.function && here.function != topFunction_)) follow(pc, here);
    if (counting_) ++nodes_[top_].instructions;
    previous_ = {pc, here.flow, here.size};
    return true;
}

// The stack after the previous instruction: a call, a return, or a branch
// into another function, which takes the place of the frame's.
void Profiler::follow(uint32_t pc, const PcInfo& here) {
    if (previous_.flow == Flow::Call) {
        // The return address is the one after the call: a BL at 0x100 returns to 0x104, a BLX
        // there to 0x102.
        call(here.function ? here.function : functionFor(0, pc), previous_.pc + previous_.size, false);
        return;
    }
    // A return that matches no pending address goes on to the checks below: within the same
    // function, as in a jump table, it changes nothing, and into another one it counts as a tail
    // call.
    if (previous_.flow == Flow::Return && returnTo(pc)) return;
    if (!here.function || here.function == topFunction_) return;
    Frame& top = stack_.back();
    // The new node is a sibling of the old one, and the frame keeps its return address, so the
    // function jumped to still returns to the original caller.
    top.node = child(nodes_[top.node].parent, here.function);
    if (counting_) ++nodes_[top.node].calls;
    followTop();
}

void Profiler::exceptionEntered(unsigned, uint64_t fromCycle) {
    charge(fromCycle);
    const uint32_t handler = cpu_.reg(15);
    const PcInfo here = info(handler);
    // call saves previous_ in the frame, so it must run before previous_ is overwritten. Plain
    // then keeps the handler's first instruction from passing for the landing of an interrupted
    // call or return.
    call(here.function ? here.function : functionFor(0, handler), kNoReturn, true);
    previous_ = {handler, Flow::Plain, 2};
}

void Profiler::exceptionReturned() {
    charge(cpu_.cycles());
    for (size_t i = stack_.size(); i-- > 1;) {
        if (stack_[i].exception) {
            // Brings back the interrupted flow, so a call or return taken just before the
            // exception is still followed at the next instruction.
            previous_ = stack_[i].interrupted;
            stack_.resize(i);
            followTop();
            return;
        }
    }
}

// A node's cost and its descendants' (a child comes after its parent).
std::vector<uint64_t> Profiler::inclusive(uint64_t Node::*cost) const {
    std::vector<uint64_t> total(nodes_.size());
    // Going backwards, a node's total is complete before it is added to its parent. A leaf of 30
    // under a node of 20 gives 30, then 50, and the root ends with the sum of all.
    for (size_t i = nodes_.size(); i-- > 1;) {
        total[i] += nodes_[i].*cost;
        total[nodes_[i].parent] += total[i];
    }
    return total;
}

void Profiler::writeCallgrind(std::ostream& out) const {
    struct Cost {
        uint64_t cycles = 0, instructions = 0, calls = 0;
    };
    std::map<uint32_t, Cost> self;
    std::map<uint32_t, std::map<uint32_t, Cost>> calls; // caller -> callee
    const std::vector<uint64_t> cycles = inclusive(&Node::cycles),
                                instructions = inclusive(&Node::instructions);
    for (size_t i = 1; i < nodes_.size(); ++i) {
        const Node& node = nodes_[i];
        if (cycles[i] == 0 && node.calls == 0) continue;
        Cost& s = self[node.function];
        s.cycles += node.cycles;
        s.instructions += node.instructions;
        // A function directly under the root has no caller, so it gets self costs but no edge.
        if (node.parent == 0) continue;
        Cost& edge = calls[nodes_[node.parent].function][node.function];
        edge.cycles += cycles[i];
        edge.instructions += instructions[i];
        edge.calls += node.calls;
    }
    std::vector<bool> named(names_.size());
    // Names are compressed: "(id) name" the first time, "(id)" after.
    auto name = [&](uint32_t function) -> std::ostream& {
        out << '(' << function << ')';
        if (!named[function]) out << ' ' << names_[function];
        named[function] = true;
        return out;
    };
    out << "# callgrind format\nversion: 1\ncreator: console-emu\npositions: line\nevents: Cycles "
           "Instructions\n"
        << "summary: " << cycles[0] << ' ' << instructions[0] << "\n\nfl=(1) ???\n";
    // Each block gives the function's self cost, then for each callee the number of calls and
    // their inclusive cost. The position is 0 throughout, as no line numbers are known.
    for (const auto& [function, cost] : self) {
        out << "fn=";
        name(function) << "\n0 " << cost.cycles << ' ' << cost.instructions << '\n';
        for (const auto& [callee, edge] : calls[function]) {
            out << "cfn=";
            name(callee) << "\ncalls=" << edge.calls << " 0\n0 " << edge.cycles << ' ' << edge.instructions
                         << '\n';
        }
        out << '\n';
    }
}

void Profiler::writeFolded(std::ostream& out) const {
    for (size_t i = 1; i < nodes_.size(); ++i) {
        // Nodes without cycles of their own get no line, but still appear as outer names in the
        // lines of their descendants.
        if (nodes_[i].cycles == 0) continue;
        std::string stack = names_[nodes_[i].function];
        for (uint32_t n = nodes_[i].parent; n != 0; n = nodes_[n].parent)
            stack = names_[nodes_[n].function] + ";" + stack;
        out << stack << ' ' << nodes_[i].cycles << '\n';
    }
}

} // namespace emu
