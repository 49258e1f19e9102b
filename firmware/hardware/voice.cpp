#include "hardware/voice.hpp"

#include "hardware/interrupts_held.hpp"
#include "runtime/type_ids.hpp"

namespace type_id = up_core::up_lang::type_id;

namespace up_nivra::up_sound {

namespace {

// The interrupts held off for the stores of one call, so that the sample
// interrupt sees a voice either before the call or after it.
using InterruptsHeld = up_hardware::uc_InterruptsHeld;

// The levels of one unit of swing, and of the loudest note.
constexpr int32_t unit = 1 << 16;
constexpr long loudest = 128;
// Recorded sounds step in 1/4096 of a sample.
constexpr unsigned sampleFraction = 12;

// The notes of the top MIDI octave, 120 (C) to 131 (B), in 1/16 Hz.
constexpr uint32_t topOctave[12] = {133952, 141917, 150356, 159297, 168769, 178805,
                                    189437, 200702, 212636, 225280, 238676, 252868};

// The rate that covers `distance` in the time of `perUnit`.
int32_t over(int32_t distance, int32_t perUnit) {
    return int32_t((uint64_t(uint32_t(distance)) * uint32_t(perUnit)) >> 24) + 1;
}

long clampVolume(long volume) { return volume < 0 ? 0 : volume > loudest ? loudest : volume; }

} // namespace

uint32_t noteStep(long pitch, uint32_t stepPerHertz) {
    long semitone = pitch < 0 ? 0 : pitch > 127 ? 127 : pitch, octave = 0;
    while (semitone >= 12) {
        semitone -= 12;
        ++octave;
    }
    // 1/16 Hz, and the octave's halving below the top one.
    return uint32_t((uint64_t(topOctave[semitone]) * stepPerHertz) >> (4 + 10 - octave));
}

uc_Voice::uc_Voice(long samplesPerSecond)
    : samplesPerSecond(samplesPerSecond), stepPerHertz(uint32_t(0xFFFFFFFFu / uint32_t(samplesPerSecond))),
      phase(0), step(0), slideDelta(0), slideLeft(0), level(0), peak(0), sustainLevel(0), attackRate(0),
      decayRate(0), releaseRate(0), attackPerUnit(0), decayPerUnit(0), releasePerUnit(0), sustain(255),
      holdLeft(0), duty(0x80000000u), noise(1), wave(uint8_t(uc_Wave::Square)), stage(Off),
      sampleData(nullptr), sampleEnd(0), samplePosition(0), sampleStep(0), patternNotes(nullptr),
      patternCount(0), patternNext(0), noteLeft(0), tickSamples(0), patternLoops(false) {
    setEnvelope({0, 0, 255, 0});
}

long uc_Voice::__sizeof__() { return sizeof(uc_Voice); }

bool uc_Voice::__instanceof__(unsigned long id) { return id == type_id::Voice; }

long uc_Voice::nextSample() {
    if (patternNotes != nullptr && --noteLeft <= 0) nextPatternNote();
    int32_t l = level;
    switch (stage) {
    case Off:
        return 128;
    case Attack:
        // Up to the note's volume, or down to it after a louder note.
        if (l < peak) {
            l += attackRate;
            if (l >= peak) l = peak, stage = Decay;
        } else {
            l -= attackRate;
            if (l <= peak) l = peak, stage = Decay;
        }
        break;
    case Decay:
        // Towards the sustain level from either side: a note started below
        // its sustain level, after a louder one, comes down to it.
        if (l > sustainLevel) {
            l -= decayRate;
            if (l <= sustainLevel) l = sustainLevel, stage = Sustain;
        } else {
            l += decayRate;
            if (l >= sustainLevel) l = sustainLevel, stage = Sustain;
        }
        break;
    case Sustain:
        break;
    case Release:
        l -= releaseRate;
        if (l <= 0) {
            level = 0;
            stage = Off;
            return 128;
        }
        break;
    }
    level = l;
    if (holdLeft != 0 && --holdLeft == 0) stage = Release;
    if (slideLeft != 0) {
        step += uint32_t(slideDelta);
        --slideLeft;
    }

    int32_t w;
    if (sampleData != nullptr) {
        w = int32_t(sampleData[samplePosition >> sampleFraction]) - 128;
        samplePosition += sampleStep;
        if (samplePosition >= sampleEnd) {
            // The last sample held while the level ramps down from it.
            samplePosition = sampleEnd - (1u << sampleFraction);
            sampleStep = 0;
            if (stage != Release) {
                releaseRate = peak / rampSamples + 1;
                stage = Release;
            }
        }
    } else {
        const uint32_t p = phase;
        phase = p + step;
        switch (uc_Wave(wave)) {
        case uc_Wave::Square:
            w = p < duty ? 128 : -128;
            break;
        case uc_Wave::Triangle: {
            const int32_t t = int32_t(p >> 23);
            w = t < 256 ? t - 128 : 383 - t;
            break;
        }
        case uc_Wave::Sawtooth:
            w = int32_t(p >> 24) - 128;
            break;
        default: // noise: the shift register steps once a period
            if (phase < p) noise = uint16_t((noise >> 1) ^ (-(noise & 1u) & 0xB400u));
            w = (noise & 1) != 0 ? 128 : -128;
            break;
        }
    }
    // 128 × the loudest level, in 1/256 of a level, stays within 32 bits.
    return 128 + ((w * (l >> 8)) >> 15);
}

void uc_Voice::setWave(uc_Wave w, long d) {
    const uint32_t threshold = d <= 0 ? 1u << 24 : d >= 256 ? 255u << 24 : uint32_t(d) << 24;
    InterruptsHeld held;
    wave = uint8_t(w);
    duty = threshold;
}

void uc_Voice::setEnvelope(const uc_Envelope& e) {
    const int32_t attack = perUnitOver(e.attackMillis), decay = perUnitOver(e.decayMillis),
                  release = perUnitOver(e.releaseMillis);
    InterruptsHeld held;
    attackPerUnit = attack;
    decayPerUnit = decay;
    releasePerUnit = release;
    sustain = e.sustain;
}

int32_t uc_Voice::samplesOf(long millis) const { return int32_t(millis * samplesPerSecond / 1000); }

// The rate that covers a unit of swing in `millis`, or in rampSamples if that
// is longer.
int32_t uc_Voice::perUnitOver(long millis) const {
    int32_t samples = samplesOf(millis);
    if (samples < rampSamples) samples = rampSamples;
    return int32_t((uint32_t(unit) << 8) / uint32_t(samples));
}

// The envelope's rates for the note's volume, from the level the voice is at.
// Runs in the interrupt for a pattern's notes, so it divides nothing.
void uc_Voice::startNote(uint32_t noteStep, long volume, int32_t holdSamples) {
    const int32_t v = int32_t(clampVolume(volume));
    peak = v * unit;
    sustainLevel = v * int32_t(sustain) * 257;
    attackRate = (v * attackPerUnit >> 8) + 1;
    decayRate = over(peak - sustainLevel, decayPerUnit);
    releaseRate = over(sustainLevel != 0 ? sustainLevel : peak, releasePerUnit);
    step = noteStep;
    slideLeft = 0;
    holdLeft = holdSamples;
    stage = Attack;
}

void uc_Voice::play(long hertz, long volume, long millis) {
    const uint32_t noteStep = uint32_t(hertz) * stepPerHertz;
    const int32_t hold = samplesOf(millis);
    InterruptsHeld held;
    patternNotes = nullptr;
    sampleData = nullptr;
    startNote(noteStep, volume, hold);
}

void uc_Voice::playNote(long pitch, long volume, long millis) {
    const uint32_t s = noteStep(pitch, stepPerHertz);
    const int32_t hold = samplesOf(millis);
    InterruptsHeld held;
    patternNotes = nullptr;
    sampleData = nullptr;
    startNote(s, volume, hold);
}

void uc_Voice::slideTo(long hertz, long millis) {
    int32_t samples = samplesOf(millis);
    if (samples < 1) samples = 1;
    const uint32_t target = uint32_t(hertz) * stepPerHertz;
    InterruptsHeld held;
    // Steps below half the sample rate are under 2^31 apart.
    slideDelta = int32_t(target - step) / samples;
    slideLeft = samples;
}

void uc_Voice::playSample(const uc_Sample* sample, long volume) {
    const uint32_t s = (sample->rate << sampleFraction) / uint32_t(samplesPerSecond);
    InterruptsHeld held;
    patternNotes = nullptr;
    sampleData = sample->data;
    sampleEnd = sample->length << sampleFraction;
    samplePosition = 0;
    sampleStep = s;
    startNote(0, volume, 0);
    if (sampleEnd == 0) sampleData = nullptr, stage = Release;
}

void uc_Voice::playPattern(const uc_Pattern& pattern, long tickMillis, bool loop) {
    const int32_t tick = samplesOf(tickMillis);
    InterruptsHeld held;
    sampleData = nullptr;
    patternCount = pattern.count;
    patternNext = 0;
    tickSamples = tick;
    patternLoops = loop;
    patternNotes = pattern.notes;
    nextPatternNote();
}

// Runs in the interrupt: the pattern's next note, or its end.
void uc_Voice::nextPatternNote() {
    if (patternNext >= patternCount) {
        if (!patternLoops || patternCount == 0) {
            patternNotes = nullptr;
            return;
        }
        patternNext = 0;
    }
    const uc_Note& n = patternNotes[patternNext++];
    noteLeft = int32_t(n.ticks) * tickSamples;
    if (n.pitch == 0) {
        holdLeft = 0;
        if (stage != Off) stage = Release;
        return;
    }
    startNote(noteStep(n.pitch, stepPerHertz), n.volume, noteLeft - (noteLeft >> 2));
}

void uc_Voice::release() {
    InterruptsHeld held;
    patternNotes = nullptr;
    holdLeft = 0;
    if (stage != Off) stage = Release;
}

void uc_Voice::stop() {
    InterruptsHeld held;
    patternNotes = nullptr;
    holdLeft = 0;
    releaseRate = level / rampSamples + 1;
    if (stage != Off) stage = Release;
}

bool uc_Voice::isPlaying() { return stage != Off || patternNotes != nullptr; }

} // namespace up_nivra::up_sound
