#include <atomic>

#include "snake/beeper.hpp"
#include "snake/type_ids.hpp"

uc_Beeper::uc_Beeper() : remaining(0), period(0), slide(0), phase(0), high(false) {}

long uc_Beeper::__sizeof__() { return sizeof(uc_Beeper); }

bool uc_Beeper::__instanceof__(unsigned long id) { return id == snake_type_id::Beeper; }

long uc_Beeper::nextSample() {
    if (remaining <= 0) return 128;
    remaining = remaining - 1;
    phase += 256;
    if (phase >= period) {
        phase -= period;
        high = !high;
    }
    period += slide;
    return high ? 128 + amplitude : 128 - amplitude;
}

void uc_Beeper::play(long fromPeriod, long toPeriod, long samples) {
    // The interrupt, the only other reader, runs on this core: it is enough
    // that the compiler keeps the plain stores between the two of `remaining`.
    remaining = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    period = fromPeriod * 256;
    slide = (toPeriod - fromPeriod) * 256 / samples;
    phase = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    remaining = samples;
}
