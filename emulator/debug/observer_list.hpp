#pragma once
#include "core/cpu.hpp"

#include <algorithm>
#include <vector>

namespace emu {

// The debugging tools that watch the core at one time (debugger, profiler,
// trace): the core gets the only one directly, several through the list,
// none when the list is empty (and then runs its plain loop).
class ObserverList final : public ExecutionObserver {
public:
    explicit ObserverList(Cpu& cpu) : cpu_(cpu) {}
    ~ObserverList() override { cpu_.setObserver(nullptr); }

    // Observers are asked in the order they were added; the first that
    // halts the run keeps the instruction from the ones after it.
    void add(ExecutionObserver& observer) {
        observers_.push_back(&observer);
        install();
    }
    void remove(ExecutionObserver& observer) {
        std::erase(observers_, &observer);
        install();
    }

    bool beforeInstruction(uint32_t pc, uint64_t cycle) override {
        return std::all_of(observers_.begin(), observers_.end(),
                           [=](ExecutionObserver* o) { return o->beforeInstruction(pc, cycle); });
    }
    void afterAccess(uint32_t address, unsigned size, bool write) override {
        for (ExecutionObserver* o : observers_)
            if (o->watchesAccesses()) o->afterAccess(address, size, write);
    }
    bool watchesAccesses() const override {
        return std::any_of(observers_.begin(), observers_.end(),
                           [](ExecutionObserver* o) { return o->watchesAccesses(); });
    }
    void exceptionEntered(unsigned number, uint64_t fromCycle) override {
        for (ExecutionObserver* o : observers_) o->exceptionEntered(number, fromCycle);
    }
    void exceptionReturned() override {
        for (ExecutionObserver* o : observers_) o->exceptionReturned();
    }
    void codeChanged(uint32_t address, unsigned size) override {
        for (ExecutionObserver* o : observers_) o->codeChanged(address, size);
    }

private:
    void install() {
        cpu_.setObserver(observers_.empty() ? nullptr : observers_.size() == 1 ? observers_[0] : this);
    }

    Cpu& cpu_;
    std::vector<ExecutionObserver*> observers_;
};

} // namespace emu
