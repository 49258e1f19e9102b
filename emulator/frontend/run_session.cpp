#include "frontend/run_session.hpp"

#include "frontend/console_emu.hpp"
#include "frontend/png_writer.hpp"
#include "board/snapshot.hpp"
#include "image/report.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace emu {

namespace {
constexpr unsigned kWavSamplesPerSecond = 44100;

// The EEPROM's file: the one given, or the window's own for the image.
std::optional<std::string> eepromPath(const Options& options) {
    if (options.eeprom) return options.eeprom;
    if (options.window) return windowEepromPath(options.image);
    return std::nullopt;
}

std::vector<uint8_t> readSnapshotFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read the snapshot " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw UsageError("cannot read the snapshot " + path);
    return bytes;
}

void writeSnapshotFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    errno = 0;
    out.close();
    requireWritten(out, "the snapshot " + path);
}
} // namespace

template <class Archive>
void RunSession::Schedule::state(Archive& a) {
    a(session.takenNs_, session.presses_);
    SoundOutput* follower = session.wavSound_.get();
    unsigned rate = follower ? follower->samplesPerSecond() : 0;
    a(rate); // read: the rate of the snapshot's follower, 0 without one
    if (follower && rate == follower->samplesPerSecond()) {
        a(*follower);
        return;
    }
    // Read only: the snapshot followed at another rate or not at all, so the
    // follower goes on from here.
    if constexpr (Archive::reading) {
        a.skipRest();
        if (follower) follower->restartNow();
    }
}

std::vector<uint8_t> RunSession::snapshot() {
    pumpSound(false); // what is final by now goes to the file, not into the snapshot
    Schedule own{*this};
    return run_.snapshot(own);
}

void RunSession::restore(std::span<const uint8_t> snapshot) {
    Schedule own{*this};
    run_.restore(snapshot, own);
    for (const ButtonPress& press : options_.presses)
        if (std::find(presses_.begin(), presses_.end(), press) == presses_.end()) presses_.push_back(press);
    holds_.forget();
    holdScriptedPressesAt(takenNs_);
    schedule(true);
}

RunSession::RunSession(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err), run_(options.image, options.rtcStart), board_(&run_.board()),
      holds_(*board_), presses_(options.presses) {
    for (const ExtraLoad& load : options.loads) loadRawAt(load.file, load.address, board_->flash());
    if (options.json) board_->lcd().keepFrameEnds(); // the summary lists them
    // A snapshot that does not fit is refused before any output is opened.
    std::vector<uint8_t> resumeFrom;
    if (options.resume) {
        resumeFrom = readSnapshotFile(*options.resume);
        try {
            openSnapshot(resumeFrom, imageHash(board_->flash()));
        } catch (const StateError& e) {
            throw LoadError(*options.resume + ": " + e.what());
        }
    }

    if (options.traceLcd) {
        traceFile_.open(*options.traceLcd);
        if (!traceFile_) throw UsageError("cannot write the LCD trace to " + *options.traceLcd);
        trace_ = std::make_unique<LcdTrace>(traceFile_);
        board_->lcd().setTrace(trace_.get());
    }
    if (options.json && *options.json != "-") {
        jsonFile_.open(*options.json);
        if (!jsonFile_) throw UsageError("cannot write the JSON summary to " + *options.json);
    }
    if (options.serial) {
        if (*options.serial != "-") {
            serialFile_.open(*options.serial);
            if (!serialFile_) throw UsageError("cannot write the serial output to " + *options.serial);
        }
        board_->usart().echoTo(*options.serial == "-" ? &out : &serialFile_);
    }
    try {
        if (options.wav) {
            wav_ = std::make_unique<WavFile>(*options.wav, kWavSamplesPerSecond);
            wavSound_ = std::make_unique<SoundOutput>(board_->pins(), *board_, kWavSamplesPerSecond);
        }
        for (const Recording& r : options.recordings)
            recorders_.push_back(
                std::make_unique<VideoRecorder>(r.file, r.format, r.fromNs, r.toNs, LcdController::kWidth,
                                                LcdController::kHeight, options.scale.value_or(1)));
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }
    semihosting_ = std::make_unique<Semihosting>(out, err);
    if (options.semihosting) board_->cpu().setBreakpointHandler(semihosting_.get());

    if (const std::optional<std::string> path = eepromPath(options))
        eepromFile_ = std::make_unique<EepromFile>(*path, board_->eeprom());

    run_.powerOn();
    tools_ = std::make_unique<DebugTools>(options, *board_, holds_, events_, run_.symbols(), err);
    if (options.resume) {
        try {
            restore(resumeFrom);
        } catch (const StateError& e) {
            throw LoadError(*options.resume + ": " + e.what());
        }
        // A profile or trace window open at the snapshot's time is open from
        // there; this run's outputs due before it cannot be had.
        for (uint64_t ns : tools_->windowEdges())
            if (ns <= takenNs_) tools_->atWindowEdge(ns);
        for (const Shot& shot : options.shots)
            if (shot.atNs <= takenNs_)
                err_ << "console-emu: " << shot.file << " not saved: its time is before the snapshot's\n";
        for (const Recording& r : options.recordings)
            if (r.fromNs < takenNs_)
                err_ << "console-emu: " << r.file
                     << ": the recording starts before the snapshot's time; its frames up to there show the "
                        "panel at the snapshot\n";
    } else {
        schedule(false);
    }
}

// The events in time order (the queue keeps the order of one time): the
// presses before the releases, so that a press ending where the next begins
// holds the button on through, the snapshots last; after a restore, those
// not yet due at the snapshot's time.
void RunSession::schedule(bool restored) {
    events_.drop(EventQueue::Owner::Session);
    const auto at = [&](uint64_t ns, EventQueue::Action action) {
        if (!restored || ns > takenNs_) events_.at(ns, EventQueue::Owner::Session, std::move(action));
    };
    for (size_t i = 0; i < presses_.size(); ++i)
        at(presses_[i].fromNs,
           [this, i] { holds_.hold(presses_[i].button, ButtonHolds::Source::Script, i, true); });
    for (size_t i = 0; i < presses_.size(); ++i)
        at(presses_[i].toNs,
           [this, i] { holds_.hold(presses_[i].button, ButtonHolds::Source::Script, i, false); });
    shotsDone_.assign(options_.shots.size(), false);
    for (size_t i = 0; i < options_.shots.size(); ++i) {
        shotsDone_[i] = restored && options_.shots[i].atNs <= takenNs_;
        at(options_.shots[i].atNs, [this, i] { saveShot(i); });
    }
    for (uint64_t ns : tools_->windowEdges()) at(ns, [this, ns] { tools_->atWindowEdge(ns); });
    for (size_t i = 0; i < options_.snapshots.size(); ++i)
        at(options_.snapshots[i].atNs,
           [this, i] { writeSnapshotFile(options_.snapshots[i].file, snapshot()); });
    // A recording that starts before a resumed run's time catches up from
    // its start, with the panel as it is.
    for (const auto& recorder : recorders_) scheduleFrame(*recorder);
}

// A recording's next frame, after the other events of its time; each frame
// schedules the one after it.
void RunSession::scheduleFrame(VideoRecorder& recorder) {
    if (recorder.nextFrameNs() == UINT64_MAX) return;
    events_.at(recorder.nextFrameNs(), EventQueue::Owner::Session, [this, &recorder] {
        recorder.addFrame(board_->lcd().gram());
        scheduleFrame(recorder);
    });
}

void RunSession::saveShot(size_t index) {
    shotsDone_[index] = true;
    const Shot& shot = options_.shots[index];
    std::string error =
        writePng(shot.file, board_->lcd().gram(), LcdController::kWidth, LcdController::kHeight);
    if (!error.empty()) throw UsageError(error);
}

RunSession::~RunSession() = default;

// The program faulted or exited (and no debugger holds it), or the debugger
// ended the run.
bool RunSession::ended() const { return tools_->over() || (board_->stopped() && !tools_->debugging()); }

// Also true once the time limit is reached, which ended() leaves out: a run can be over with the
// program still healthy.
bool RunSession::over() const { return ended() || board_->nanos() >= options_.runNs; }

// The presses whose interval [from, to) holds `ns` hold their buttons.
void RunSession::holdScriptedPressesAt(uint64_t ns) {
    for (size_t i = 0; i < presses_.size(); ++i)
        if (presses_[i].fromNs <= ns && ns < presses_[i].toNs)
            holds_.hold(presses_[i].button, ButtonHolds::Source::Script, i, true);
}

void RunSession::holdButton(Button button, bool held) {
    holds_.hold(button, ButtonHolds::Source::Window, 0, held);
}

uint64_t RunSession::nextEventNs() const {
    return std::min(events_.nextNs(), eepromFile_ ? eepromFile_->nextWriteNs() : UINT64_MAX);
}

// Runs from event to event. A debugger holding the chip may schedule one
// sooner than the run was headed for (the run stops there), and with a
// window the run comes back short while the debugger holds the chip.
bool RunSession::advanceTo(uint64_t ns) {
    ns = std::min(ns, options_.runNs);
    while (!ended()) {
        const Board::Stop stop = tools_->runUntil(std::min(nextEventNs(), ns));
        const uint64_t next = nextEventNs();
        if (stop != Board::Stop::Reached || board_->nanos() < std::min(next, ns)) break;
        if (next > ns) {
            takenNs_ = std::max(takenNs_, ns);
            break;
        }
        takeEventsAt(next);
    }
    if (eepromFile_) eepromFile_->update(board_->nanos(), board_->eepromWriting());
    pumpSound(false);
    return !over();
}

void RunSession::takeEventsAt(uint64_t ns) {
    if (eepromFile_) eepromFile_->update(ns, board_->eepromWriting());
    takenNs_ = ns;
    events_.takeDue(ns);
}

void RunSession::pumpSound(bool end) {
    if (!wav_) return;
    samples_.clear();
    if (end)
        wavSound_->finish(samples_);
    else
        wavSound_->render(samples_);
    try {
        wav_->write(samples_);
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }
}

int RunSession::finish() {
    for (size_t i = 0; i < options_.shots.size(); ++i)
        if (!shotsDone_[i] && options_.shots[i].atNs <= options_.runNs)
            err_ << "console-emu: " << options_.shots[i].file
                 << " not saved: the run ended before its time\n";
    if (trace_) trace_->finish();
    if (eepromFile_) eepromFile_->finish();
    pumpSound(true);
    try {
        if (wav_) wav_->close();
        for (const auto& recorder : recorders_) {
            if (recorder->nextFrameNs() != UINT64_MAX)
                err_ << "console-emu: " << recorder->path() << ": the run ended before the recording, "
                     << recorder->framesTaken() << " frames kept\n";
            recorder->finish();
        }
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }

    RunReport report = run_.report();
    if (report.fault) writeFaultDump(err_, *report.fault, report.faultSymbol);
    if (const auto* memoryFault = tools_->memoryFault()) {
        err_ << **memoryFault;
        report.exitCode = kExitFault;
    }
    if (options_.json) writeJson(*options_.json == "-" ? out_ : jsonFile_, report);
    errno = 0;
    tools_->finish();
    if (trace_) {
        traceFile_.close();
        requireWritten(traceFile_, "the LCD trace to " + *options_.traceLcd);
    }
    if (serialFile_.is_open()) {
        serialFile_.close();
        requireWritten(serialFile_, "the serial output to " + *options_.serial);
    }
    if (jsonFile_.is_open()) {
        jsonFile_.close();
        requireWritten(jsonFile_, "the JSON summary to " + *options_.json);
    }
    out_.flush();
    requireWritten(out_, "the standard output");
    return report.exitCode;
}

} // namespace emu
