#pragma once
// A voice: a sound source on one mixer channel that the main loop plays by
// calls, with no interrupt code of the program's own. It makes a square wave
// of any duty, a triangle, a sawtooth or noise, or plays a recorded sample,
// shaped by an attack-decay-sustain-release envelope, with pitch slides and
// note lists (uc_Pattern). Every start, stop and change of level moves the
// level in a ramp of at least rampSamples samples, so nothing clicks.
//
// Calls come from the main loop only; each one changes the voice's fields
// with interrupts held off for the few stores it makes, so the sample
// interrupt never sees a half-set note. A sound started over a playing one
// takes over at the level the voice is at.
#include <cstdint>

#include "hardware/sound.hpp"
#include "hardware/sound_sample.hpp"

namespace up_nivra::up_sound {

enum class uc_Wave : uint8_t { Square, Triangle, Sawtooth, Noise };

// Times in milliseconds: the attack from silence to the note's volume, the
// decay from there to the sustain level, the release from the sustain level
// (the volume when it is 0) to silence. `sustain` is the level held after
// the decay, out of 255 of the note's volume. A stage shorter than
// rampSamples samples is stretched to that.
struct uc_Envelope {
    uint16_t attackMillis;
    uint16_t decayMillis;
    uint8_t sustain;
    uint16_t releaseMillis;
};

// One note of a pattern: `pitch` a MIDI note number up to 127 (69 is A at
// 440 Hz, 0 a rest), `ticks` its length in the pattern's ticks, `volume` 0-128.
struct uc_Note {
    uint8_t pitch;
    uint8_t ticks;
    uint8_t volume;
};

// A note list for one voice, in flash. Each note sounds for three quarters of
// its length, then releases while the rest of its length runs.
struct uc_Pattern {
    const uc_Note* notes;
    uint16_t count;
};

class uc_Voice : public uc_Channel {
public:
    // `samplesPerSecond`: the rate the program starts the mixer at.
    explicit uc_Voice(long samplesPerSecond);

    long __sizeof__() override;
    bool __instanceof__(unsigned long id) override;

    // Runs in the sound interrupt: 128 when silent.
    long nextSample() override;

    // The wave of the notes played from now on; `duty` is the square wave's
    // high part, out of 256 of its period (128 is a square).
    virtual void setWave(uc_Wave wave, long duty);
    virtual void setEnvelope(const uc_Envelope& envelope);

    // Starts a note of `hertz` at `volume` (0-128, the peak swing around 128
    // in the mixer's channel units), from the level the voice is at: its
    // attack, decay and sustain, and its release after `millis` (0: only at
    // release()). It replaces what the voice played, pattern included.
    virtual void play(long hertz, long volume, long millis);
    // The same with a MIDI note number.
    virtual void playNote(long pitch, long volume, long millis);
    // The pitch moves from where it is to `hertz`, evenly in frequency, over
    // `millis`.
    virtual void slideTo(long hertz, long millis);
    // A recorded sound once through at `volume` (128: as recorded), from
    // the start with the envelope's attack; it releases at its end.
    virtual void playSample(const uc_Sample* sample, long volume);
    // The notes of `pattern` one after another, `tickMillis` a tick, from
    // the first again after the last when `loop` is set.
    virtual void playPattern(const uc_Pattern& pattern, long tickMillis, bool loop);
    // The note or sample goes into its release; a pattern stops with it.
    virtual void release();
    // Silence within rampSamples samples, whatever the envelope.
    virtual void stop();
    // False once a note's release or a stop has reached silence and no
    // pattern is left to play.
    virtual bool isPlaying();

    // The shortest ramp of the level, in samples.
    static constexpr long rampSamples = 16;

    // The sample interrupt's state. The level is in 1/65536 of a unit of the
    // channel's swing; steps and phases in 1/2^32 of a period.
    enum Stage : uint8_t { Off, Attack, Decay, Sustain, Release };
    long samplesPerSecond;
    uint32_t stepPerHertz;
    uint32_t phase;
    uint32_t step;
    int32_t slideDelta; // added to `step` every sample while `slideLeft`
    int32_t slideLeft;  // samples
    int32_t level;
    int32_t peak; // the note's volume, as a level
    int32_t sustainLevel;
    int32_t attackRate; // level per sample
    int32_t decayRate;
    int32_t releaseRate;
    // The envelope's rates for a volume of 1, in 1/256 of a level a sample.
    int32_t attackPerUnit;
    int32_t decayPerUnit;
    int32_t releasePerUnit;
    uint8_t sustain;
    int32_t holdLeft; // samples until the release; 0: none pending
    uint32_t duty;    // the square wave's threshold in the phase
    uint16_t noise;   // the noise's shift register
    uint8_t wave;     // uc_Wave
    volatile uint8_t stage;
    // The recorded sound: position and step in 1/65536 of its samples.
    const uint8_t* sampleData;
    uint32_t sampleEnd;
    uint32_t samplePosition;
    uint32_t sampleStep;
    // The pattern: the next note and the samples left of the current one.
    const uc_Note* patternNotes;
    uint16_t patternCount;
    uint16_t patternNext;
    int32_t noteLeft;
    int32_t tickSamples;
    bool patternLoops;

private:
    void startNote(uint32_t noteStep, long volume, int32_t holdSamples);
    void nextPatternNote();
    int32_t samplesOf(long millis) const;
    int32_t perUnitOver(long millis) const;
};

// The phase step of a MIDI note number (0 to 127; others are taken as the
// nearer end) for a voice's `stepPerHertz`.
uint32_t noteStep(long pitch, uint32_t stepPerHertz);

} // namespace up_nivra::up_sound
