/*
 * Keeps a map of heap blocks by watching the allocator's entry points, and checks the program's
 * accesses against it. beforeInstruction maintains a shadow call stack, notices a call's entry and
 * its return, and updates the blocks from the argument and result registers. afterAccess looks up
 * the nearest block at or below an address, but stays idle while an allocator call is in progress.
 * The first fault fills finding_, after which beforeInstruction refuses to go on.
 */
#include "debug/memory_checker.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace emu {

namespace {
constexpr unsigned kBacktraceDepth = 8;
// What the allocator may keep past a block before the next one (alignment
// to 8 bytes and the next block's header): an access there is past the
// block's end.
constexpr uint32_t kBookkeeping = 8;
// A 13-byte block at 0x1000 is rounded up to 16 bytes and gets 8 more, so its zone ends at 0x1018.
uint32_t zoneEnd(uint32_t address, uint32_t size) { return address + ((size + 7) & ~7u) + kBookkeeping; }

std::string hex(uint32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}
} // namespace

MemoryChecker::MemoryChecker(Cpu& cpu, const SymbolTable& symbols) : cpu_(cpu), symbols_(symbols) {
    auto entry = [&](const char* name) {
        const FunctionSymbol* symbol = symbols.named(name);
        // Bit 0 of a Thumb function's symbol is the Thumb flag and not part of the address; 0
        // stands for a symbol not found.
        return symbol ? symbol->address & ~1u : 0u;
    };
    malloc_ = entry("_malloc_r");
    free_ = entry("_free_r");
    realloc_ = entry("_realloc_r");
    calloc_ = entry("_calloc_r");
    for (const char* name : {"_malloc_usable_size_r", "_mallinfo_r", "_malloc_trim_r", "_memalign_r",
                             "_malloc_stats_r", "__malloc_lock", "__malloc_unlock"})
        if (const uint32_t address = entry(name)) others_.push_back(address);
}

bool MemoryChecker::beforeInstruction(uint32_t pc, uint64_t) {
    if (finding_) return false;
    followCalls(pc);
    // The SP must match too: the same address reached at another stack depth is not this call's
    // return.
    if (call_ && pc == call_->returnAddress && cpu_.reg(13) == call_->sp) {
        const Call call = *std::exchange(call_, std::nullopt);
        returned(call);
    }
    // Only the outermost call is followed, so a malloc made inside realloc is not recorded as a
    // block of the program.
    if (!call_) {
        if (pc == malloc_)
            enter(Entry::Malloc, pc);
        else if (pc == free_)
            enter(Entry::Free, pc);
        else if (realloc_ && pc == realloc_)
            enter(Entry::Realloc, pc);
        else if (calloc_ && pc == calloc_)
            enter(Entry::Calloc, pc);
        else if (std::find(others_.begin(), others_.end(), pc) != others_.end())
            enter(Entry::Other, pc);
    }
    // Checked again because the steps above may have just reported a bad free, which stops the run
    // before that free executes.
    return !finding_;
}

// The shadow call stack, for backtraces: BL and BLX call, reaching a
// pending return address returns (down to the innermost exception).
void MemoryChecker::followCalls(uint32_t pc) {
    // The call seen at the previous boundary has now been made, so its return address joins the
    // stack.
    if (pendingReturn_) returns_.push_back(std::exchange(pendingReturn_, 0));
    // Searches from the innermost call outwards and stops at an exception's 0 mark. A match also
    // drops the deeper entries, whose calls were left without passing their return addresses.
    for (size_t i = returns_.size(); i-- > 0 && returns_[i] != 0;) {
        if (returns_[i] == pc) {
            returns_.resize(i);
            break;
        }
    }
    uint32_t first = 0, second = 0;
    cpu_.peek(pc, 2, first);
    // BL is two halfwords: f000 f801 passes, as f000 >> 11 is 0x1E and f801 & d000 is d000. The
    // one-halfword BLX r3, 4798, passes the test below.
    if ((first >> 11) == 0x1E && cpu_.peek(pc + 2, 2, second) && (second & 0xD000) == 0xD000)
        pendingReturn_ = pc + 4; // BL
    else if ((first & 0xFF87) == 0x4780)
        pendingReturn_ = pc + 2; // BLX rm
}

void MemoryChecker::exceptionEntered(unsigned, uint64_t) {
    // A call made just before the exception belongs to the interrupted code, so it goes below the
    // mark.
    if (pendingReturn_) returns_.push_back(std::exchange(pendingReturn_, 0));
    returns_.push_back(0);
}

// Drops what the handler left on the stack and then its mark, which brings back the interrupted
// code's calls.
void MemoryChecker::exceptionReturned() {
    while (!returns_.empty() && returns_.back() != 0) returns_.pop_back();
    if (!returns_.empty()) returns_.pop_back();
    pendingReturn_ = 0;
}

MemoryChecker::Backtrace MemoryChecker::backtrace(uint32_t pc) const {
    Backtrace trace{pc};
    // Exception marks are skipped, so a trace from a handler goes on into the code it interrupted.
    for (size_t i = returns_.size(); i-- > 0 && trace.size() < kBacktraceDepth;)
        if (returns_[i] != 0) trace.push_back(returns_[i]);
    return trace;
}

void MemoryChecker::enter(Entry entry, uint32_t) {
    // The caller's view: the call's return address and the stack below it.
    const uint32_t lr = cpu_.reg(14) & ~1u;
    Backtrace from = backtrace(lr);
    // followCalls has usually pushed this same return address already; without the erase it would
    // be listed twice.
    if (from.size() > 1 && from[1] == lr) from.erase(from.begin() + 1);
    // r0 holds the reent argument, so the arguments of interest start at r1. For malloc that is
    // the size, which therefore lands in the pointer field.
    call_ = Call{entry, lr, cpu_.reg(13), cpu_.reg(1), cpu_.reg(2), std::move(from)};
    if (entry == Entry::Calloc) call_->size = cpu_.reg(1) * cpu_.reg(2);
    // A free is recorded on entry, while a bad one can still be stopped; the other calls need
    // their result and wait for the return.
    if (entry == Entry::Free) freeing(call_->pointer, call_->from);
}

void MemoryChecker::returned(const Call& call) {
    const uint32_t result = cpu_.reg(0);
    switch (call.entry) {
    case Entry::Malloc:
        if (result) allocated(result, call.pointer, call.from); // _malloc_r(reent, size)
        break;
    case Entry::Calloc:
        if (result) allocated(result, call.size, call.from);
        break;
    case Entry::Realloc: // _realloc_r(reent, pointer, size)
        // A null result for a nonzero size is a failure that leaves the old block live. Otherwise
        // the old block is freed first, so that one resized in place is then entered anew at the
        // same address.
        if (result || call.size == 0) {
            if (call.pointer) freeing(call.pointer, call.from);
            if (result) allocated(result, call.size, call.from);
        }
        break;
    case Entry::Free:
    case Entry::Other:
        break;
    }
}

void MemoryChecker::allocated(uint32_t address, uint32_t size, const Backtrace& from) {
    // What was freed there before is handed out again.
    auto it = blocks_.lower_bound(address);
    // The block before may reach over the address: a freed one of 64 bytes at 0x1000 overlaps a
    // new one at 0x1020 and is erased. A size of 0 counts as one byte here.
    if (it != blocks_.begin()) --it;
    while (it != blocks_.end() && it->first < address + std::max(size, 1u)) {
        const bool overlaps = it->first + std::max(it->second.size, 1u) > address;
        it = !it->second.live && overlaps ? blocks_.erase(it) : std::next(it);
    }
    blocks_[address] = Block{size, true, from, {}};
}

void MemoryChecker::freeing(uint32_t address, const Backtrace& from) {
    if (address == 0) return;
    const auto it = blocks_.find(address);
    if (it == blocks_.end()) {
        report("free of " + hex(address) + ", which the allocator never handed out", from, std::nullopt);
    } else if (!it->second.live) {
        report("double free of " + hex(address), from, address);
    } else {
        it->second.live = false;
        it->second.freed = from;
    }
}

void MemoryChecker::afterAccess(uint32_t address, unsigned size, bool write, uint32_t) {
    if (call_ || finding_ || blocks_.empty()) return;
    auto it = blocks_.upper_bound(address);
    if (it == blocks_.begin()) return;
    --it;
    const Block& block = it->second;
    const auto next = std::next(it);
    // The zone is cut off where the next known block starts, since accesses from there on are
    // judged by that block.
    const uint32_t end = std::min(zoneEnd(it->first, block.size), next == blocks_.end() ? UINT32_MAX : next->first);
    if (address >= end) return;
    // An aligned load that starts inside the block may run past its end: the
    // C library's string functions read words at a time and use only the
    // bytes before the end.
    const bool starts = address - it->first < block.size;
    // In a 13-byte block at 0x1000, a word load at 0x100c passes although it ends at 0x1010, while
    // a word store there is reported.
    const bool inside = starts && (address + size - it->first <= block.size || (!write && address % size == 0));
    if (block.live && inside) return;
    std::string what = std::string(write ? "store" : "load") + " of " + std::to_string(size) + " bytes at " +
                       hex(address) + (block.live ? ", past the end of a block" : ", in a freed block");
    report(what, backtrace(cpu_.reg(15)), it->first);
    // An access has no return value to refuse with, so the stop is requested from the core.
    cpu_.requestStop(StopReason::Halted);
}

std::string MemoryChecker::describe(const Backtrace& trace) const {
    std::string text;
    for (size_t i = 0; i < trace.size(); ++i) {
        const std::string symbol = symbols_.describe(trace[i]);
        text += (i ? "\n      called from " : "") + hex(trace[i]) + " " + (symbol.empty() ? "?" : symbol);
    }
    return text;
}

std::string MemoryChecker::describe(uint32_t address, const Block& block) const {
    std::string text = "  the block: " + hex(address) + ", " + std::to_string(block.size) + " bytes\n" +
                       "  allocated at " + describe(block.allocated) + "\n";
    if (!block.live) text += "  freed at " + describe(block.freed) + "\n";
    return text;
}

// A given block must be in the map, as at() throws otherwise; a foreign free has none and passes
// nullopt.
void MemoryChecker::report(std::string what, const Backtrace& where, std::optional<uint32_t> block) {
    std::string text = "console-emu: memory check (the allocator followed by its symbols): " + what + "\n" +
                       "  at " + describe(where) + "\n";
    if (block) text += describe(*block, blocks_.at(*block));
    finding_ = std::move(text);
}

} // namespace emu
