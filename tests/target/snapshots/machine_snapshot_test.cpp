// A board put back into a snapshot goes on exactly as the board it was taken
// from. Snapshots are taken at every step of a stretch of a run, among them
// steps that end just after an exception entry, in the middle of a pixel's
// write strobe and in the middle of a change of the sound output, and before
// a button press that a pin interrupt hears, and in the middle of an EEPROM
// write, inside the boot ROM's wait and across a page's programming; each is
// restored into a fresh board that runs on to the stretch's end, where its
// whole state (and its sound follower's) equals that of the run that was
// never interrupted, and its samples are the tail of that run's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/snapshot.hpp"
#include "image/image_loader.hpp"
#include "sound/sound_output.hpp"

namespace {

constexpr unsigned kRate = 44100;
constexpr uint64_t kMicro = 1000, kMilli = 1000 * kMicro;

// A button held over [fromNs, toNs), or none when they are equal.
struct Press {
    emu::Button button = emu::Button::A;
    uint64_t fromNs = 0, toNs = 0;
};

struct Machine {
    Machine(const char* image, Press press) : press(press) {
        emu::loadImage(image, board.flash());
        board.powerOn();
    }
    // On to `ns`, with the press's edges that come by then.
    void runTo(uint64_t ns) {
        for (uint64_t edge : {press.fromNs, press.toNs}) {
            if (press.fromNs == press.toNs || edge <= takenNs || edge > ns) continue;
            board.runUntil(edge);
            board.setButton(press.button, edge == press.fromNs);
        }
        board.runUntil(ns);
        takenNs = ns;
        sound.render(samples);
    }
    std::vector<uint8_t> snapshot() { return emu::takeSnapshot(board, sound); }
    void restore(const std::vector<uint8_t>& file) { emu::restoreSnapshot(board, file, sound); }
    // The board and the follower as bytes, without the header.
    std::vector<uint8_t> state() {
        std::vector<uint8_t> bytes;
        emu::StateWriter out(bytes);
        out(board, sound);
        return bytes;
    }

    emu::Board board;
    emu::SoundOutput sound{board.pins(), board, kRate};
    std::vector<int16_t> samples;
    Press press;
    uint64_t takenNs = 0; // the press's edges by then are made
};

// The value on the sound converter's pins (PIO1_28..31 low bits, PIO2_20..23 high).
unsigned soundValue(emu::Board& board) {
    return (board.pins().level(1) >> 28 & 0xF) | (board.pins().level(2) >> 20 & 0xF) << 4;
}

struct Moments {
    unsigned exceptionEntries = 0; // the core stands at the first instruction of the active handler
    unsigned pixelStrobes = 0;     // WR low while GRAM data is selected
    unsigned soundChanges = 0;     // the sound output changed in the last step (less than its settle time)
    unsigned pressesHeard = 0;     // the press changes the end (the program has heard it)
    unsigned iapWaits = 0;         // the core in the boot ROM's wait loop of an IAP command
    unsigned eepromChanges = 0;    // the EEPROM changed in the last step (a page erased or programmed)
};

struct Stretch {
    const char* name;
    const char* image;
    uint64_t fromNs, toNs, stepNs, endNs;
    Moments least; // of each kind at least this many steps
    Press press{};
};

class MachineSnapshot : public testing::TestWithParam<Stretch> {};

TEST_P(MachineSnapshot, EveryStepResumesToTheSameEnd) {
    const Stretch& s = GetParam();
    auto reference = std::make_unique<Machine>(s.image, s.press);
    for (uint64_t t = 0; t < s.endNs; t += kMilli) reference->runTo(t);
    reference->runTo(s.endNs);
    ASSERT_FALSE(reference->board.stopped());
    Moments seen;
    const std::vector<uint8_t> end = reference->state();
    if (s.press.toNs > s.press.fromNs) {
        Machine unpressed(s.image, {});
        unpressed.runTo(s.endNs);
        seen.pressesHeard = unpressed.state() != end;
    }

    auto walker = std::make_unique<Machine>(s.image, s.press);
    walker->runTo(s.fromNs);
    unsigned lastSound = soundValue(walker->board);
    uint64_t lastEeprom = walker->board.eeprom().changeCount();
    for (uint64_t t = s.fromNs; t < s.toNs; t += s.stepNs) {
        walker->runTo(t);
        emu::Cpu& cpu = walker->board.cpu();
        const unsigned active = cpu.xpsr() & 0x3F;
        uint32_t vector = 0;
        if (active && cpu.peek(active * 4, 4, vector) && cpu.reg(15) == (vector & ~1u))
            ++seen.exceptionEntries;
        const emu::LcdController& lcd = walker->board.lcd();
        if (lcd.index() == emu::LcdController::kGramData && !walker->board.pins().level(1, 12))
            ++seen.pixelStrobes;
        const unsigned sound = soundValue(walker->board);
        if (sound != lastSound) ++seen.soundChanges;
        lastSound = sound;
        const uint32_t pc = cpu.reg(15);
        if (pc >= emu::BootRom::kIapCode && pc < emu::BootRom::kIapCode + 0x18) ++seen.iapWaits;
        if (walker->board.eeprom().changeCount() != lastEeprom) ++seen.eepromChanges;
        lastEeprom = walker->board.eeprom().changeCount();

        const std::vector<uint8_t> snapshot = walker->snapshot();
        auto resumed = std::make_unique<Machine>(s.image, s.press);
        resumed->restore(snapshot);
        resumed->takenNs = t;
        resumed->runTo(s.endNs);
        ASSERT_EQ(resumed->state(), end) << "resumed from " << t << " ns";
        ASSERT_GE(reference->samples.size(), resumed->samples.size());
        ASSERT_TRUE(std::equal(resumed->samples.begin(), resumed->samples.end(),
                               reference->samples.end() - ptrdiff_t(resumed->samples.size())))
            << "resumed from " << t << " ns";
        ASSERT_GT(resumed->samples.size(), (s.endNs - t) * kRate / 1'000'000'000 - 2);
    }
    // The stretch holds the moments it is there for.
    EXPECT_GE(seen.exceptionEntries, s.least.exceptionEntries);
    EXPECT_GE(seen.pixelStrobes, s.least.pixelStrobes);
    EXPECT_GE(seen.soundChanges, s.least.soundChanges);
    EXPECT_GE(seen.pressesHeard, s.least.pressesHeard);
    EXPECT_GE(seen.iapWaits, s.least.iapWaits);
    EXPECT_GE(seen.eepromChanges, s.least.eepromChanges);
}

// The demo draws; the sound image plays from its timer's interrupt; the
// snake's title hears A through a pin interrupt; the EEPROM counter programs
// page 0 until about 3 ms, pauses with the count there, and writes it again
// from about 13 ms on (erasing it first).
const Stretch kStretches[] = {
    {"Demo", PROGRAM_IMAGE, 600 * kMilli, 603 * kMilli, 7 * kMicro + 3, 606 * kMilli, {.pixelStrobes = 10}},
    {"Sound",
     SOUND_IMAGE,
     300 * kMilli,
     303 * kMilli,
     7 * kMicro + 3,
     306 * kMilli,
     {.exceptionEntries = 1, .soundChanges = 2}},
    {"SnakePress",
     SNAKE_IMAGE,
     990 * kMilli,
     991 * kMilli,
     7 * kMicro + 3,
     1010 * kMilli,
     {.pressesHeard = 1},
     {emu::Button::A, 995 * kMilli, 1000 * kMilli}},
    {"EepromWrites",
     EEPROM_COUNTER_IMAGE,
     2 * kMilli,
     17 * kMilli,
     97 * kMicro + 3,
     18 * kMilli,
     {.iapWaits = 10, .eepromChanges = 2}},
};
INSTANTIATE_TEST_SUITE_P(Images, MachineSnapshot, testing::ValuesIn(kStretches),
                         [](const testing::TestParamInfo<Stretch>& info) { return info.param.name; });

} // namespace
