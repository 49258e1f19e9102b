#pragma once
#include "board/board.hpp"
#include "board/button_holds.hpp"
#include "board/event_queue.hpp"
#include "frontend/debug_tools.hpp"
#include "frontend/eeprom_file.hpp"
#include "frontend/run_board.hpp"
#include "image/image_loader.hpp"
#include "frontend/options.hpp"
#include "frontend/semihosting.hpp"
#include "lcd/lcd_trace.hpp"
#include "record/video_recorder.hpp"
#include "sound/sound_output.hpp"
#include "sound/wav_file.hpp"

#include <fstream>
#include <span>
#include <memory>
#include <ostream>
#include <vector>

namespace emu {

// One run of an image as the options ask for it: the board with the image
// loaded, the queue of scheduled events (presses, shots, snapshots, frames,
// the debugger's releases), the holds of the buttons, the LCD trace, the WAV file,
// the recordings and the EEPROM's file, and at the end the JSON summary. It runs in slices
// (advanceTo), so a window can interleave its own work and feed buttons.
class RunSession {
public:
    // Loads the image and opens every output file. Throws UsageError or
    // LoadError for bad input, before anything runs.
    RunSession(const Options& options, std::ostream& out, std::ostream& err);
    ~RunSession();

    // Runs on to emulated time `ns` (not beyond the end of the run), taking
    // the scheduled events on the way. False once the run is over: its end
    // reached, or the program faulted or exited.
    bool advanceTo(uint64_t ns);
    bool over() const;

    // A button held from outside (the window); it is down while the script,
    // the debugger or the outside holds it.
    void holdButton(Button button, bool held);

    // A machine snapshot now (see board/snapshot.hpp): the board, the
    // scheduled presses and how far the schedule has been taken, and the
    // WAV file's sound follower.
    std::vector<uint8_t> snapshot();
    // Back to a snapshot of this image: the machine as it was, the presses
    // it had scheduled along with this run's own, and the events of this
    // run due by the snapshot's time passed over; the buttons as the snapshot
    // had them, none held from outside. Throws StateError (one line) for a
    // snapshot that does not fit, before anything changes.
    void restore(std::span<const uint8_t> snapshot);

    Board& board() { return *board_; }
    const Options& options() const { return options_; }

    // Ends the run: completes the outputs and writes the summary. Returns
    // the exit code.
    int finish();

private:
    // The session's part of a snapshot.
    struct Schedule {
        RunSession& session;
        template <class Archive>
        void state(Archive& a);
    };
    void schedule(bool restored);
    void holdScriptedPressesAt(uint64_t ns);
    void saveShot(size_t index);
    void scheduleFrame(VideoRecorder& recorder);
    uint64_t nextEventNs() const;
    void takeEventsAt(uint64_t ns);
    void pumpSound(bool end);
    bool ended() const;

    const Options& options_;
    std::ostream& out_;
    std::ostream& err_;
    RunBoard run_;
    Board* board_; // run_'s, which a session never power-cycles
    ButtonHolds holds_; // scripted presses by their index in presses_
    std::vector<ButtonPress> presses_;
    EventQueue events_;
    std::vector<bool> shotsDone_; // taken, or passed over by a restore
    uint64_t takenNs_ = 0; // the events due by then have been taken

    std::ofstream traceFile_;
    std::unique_ptr<LcdTrace> trace_;
    std::ofstream jsonFile_;
    std::ofstream serialFile_;
    std::unique_ptr<Semihosting> semihosting_;

    std::unique_ptr<SoundOutput> wavSound_;
    std::unique_ptr<WavFile> wav_;
    std::vector<int16_t> samples_;
    std::vector<std::unique_ptr<VideoRecorder>> recorders_;
    std::unique_ptr<DebugTools> tools_;
    std::unique_ptr<EepromFile> eepromFile_;
};

} // namespace emu
