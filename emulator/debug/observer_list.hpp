#pragma once
#include "core/cpu.hpp"

#include <algorithm>
#include <utility>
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
        const auto at = std::find(observers_.begin(), observers_.end(), &observer);
        if (at == observers_.end()) return;
        if (size_t(at - observers_.begin()) < resumeAt_) --resumeAt_;
        observers_.erase(at);
        install();
    }

    // After a halt the core asks again at the same boundary: the asking
    // resumes at the observer that halted, the ones before it saw it once.
    bool beforeInstruction(uint32_t pc, uint64_t cycle) override {
        const size_t from = std::exchange(resumeAt_, 0);
        if (from != 0) install();
        for (size_t i = from; i < observers_.size(); ++i) {
            if (!observers_[i]->beforeInstruction(pc, cycle)) {
                resumeAt_ = i;
                return false;
            }
        }
        return true;
    }
    void afterAccess(uint32_t address, unsigned size, bool write, uint32_t value) override {
        for (ExecutionObserver* o : observers_)
            if (o->watchesAccesses()) o->afterAccess(address, size, write, value);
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

    // While a debugger executes a stretch again, it alone watches (null: all
    // again): the others saw the stretch the first time. They come back at
    // the boundary where they left, so an asking there that a halt cut
    // short resumes where it stopped.
    void solo(ExecutionObserver* observer) {
        solo_ = observer;
        install();
    }

private:
    // A sole observer is asked by the core directly, but through the list
    // while a halted boundary is pending, which the list asks again.
    void install() {
        if (observers_.empty()) resumeAt_ = 0;
        cpu_.setObserver(solo_                                      ? solo_
                         : observers_.empty()                       ? nullptr
                         : observers_.size() == 1 && resumeAt_ == 0 ? observers_[0]
                                                                    : this);
    }

    Cpu& cpu_;
    std::vector<ExecutionObserver*> observers_;
    size_t resumeAt_ = 0;
    ExecutionObserver* solo_ = nullptr;
};

} // namespace emu
