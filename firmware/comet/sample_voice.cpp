#include "comet/sample_voice.hpp"

#include <atomic>

#include "comet/type_ids.hpp"

uc_SampleVoice::uc_SampleVoice() : remaining(0), next(nullptr) {}

long uc_SampleVoice::__sizeof__() { return sizeof(uc_SampleVoice); }

bool uc_SampleVoice::__instanceof__(unsigned long id) { return id == comet_type_id::SampleVoice; }

long uc_SampleVoice::nextSample() {
    if (remaining <= 0) return 128;
    remaining = remaining - 1;
    return *next++;
}

void uc_SampleVoice::play(const up_nivra::up_sound::uc_Sample& sound) {
    // The interrupt, the only other reader, runs on this core: it is enough
    // that the compiler keeps the plain store between the two of `remaining`.
    remaining = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    next = sound.data;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    remaining = long(sound.length);
}
