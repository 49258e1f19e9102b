#include "frontend/console_emu.hpp"

#include "devices/board.hpp"
#include "frontend/image_loader.hpp"
#include "frontend/options.hpp"
#include "frontend/png_writer.hpp"
#include "frontend/report.hpp"
#include "frontend/semihosting.hpp"
#include "lcd/lcd_trace.hpp"

#include <algorithm>
#include <fstream>
#include <memory>

namespace emu {

namespace {
// Something that happens at an emulated time: a button's level may change,
// or the panel is saved.
struct Event {
    uint64_t ns;
    enum class Kind { ButtonEdge, Shot } kind;
    size_t index; // into Options::presses or Options::shots
};

std::vector<Event> schedule(const Options& options) {
    std::vector<Event> events;
    for (size_t i = 0; i < options.presses.size(); ++i) {
        events.push_back({options.presses[i].fromNs, Event::Kind::ButtonEdge, i});
        events.push_back({options.presses[i].toNs, Event::Kind::ButtonEdge, i});
    }
    for (size_t i = 0; i < options.shots.size(); ++i)
        events.push_back({options.shots[i].atNs, Event::Kind::Shot, i});
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.ns < b.ns; });
    return events;
}

// A button is down at `ns` when any of its press intervals [from, to) holds it.
bool pressedAt(const Options& options, Button button, uint64_t ns) {
    return std::any_of(options.presses.begin(), options.presses.end(), [&](const ButtonPress& p) {
        return p.button == button && p.fromNs <= ns && ns < p.toNs;
    });
}

RunReport makeReport(Board& board, const SymbolTable& symbols) {
    RunReport report;
    Cpu& cpu = board.cpu();
    report.cycles = cpu.cycles();
    report.instructions = cpu.instructions();
    report.emulatedNs = board.nanos();
    report.frames = board.lcd().frameEnds();
    report.uart = board.usart().transmitted();
    report.stackMin = cpu.lowestSp();
    report.resets = board.resets();
    switch (board.stopReason()) {
    case Board::Stop::Fault:
        report.fault = cpu.fault();
        report.faultSymbol = symbols.describe(cpu.fault().pc);
        report.exitCode = kExitFault;
        break;
    case Board::Stop::Exit:
        report.exitCode = cpu.exitCode();
        break;
    case Board::Stop::Reached:
    case Board::Stop::Halted:
        report.exitCode = 0;
        break;
    }
    return report;
}

int run(const Options& options, std::ostream& out, std::ostream& err) {
    auto board = std::make_unique<Board>(options.rtcStart);
    SymbolTable symbols = loadImage(options.image, board->flash());
    for (const ExtraLoad& load : options.loads) loadRawAt(load.file, load.address, board->flash());

    std::ofstream traceFile;
    std::unique_ptr<LcdTrace> trace;
    if (options.traceLcd) {
        traceFile.open(*options.traceLcd);
        if (!traceFile) throw UsageError("cannot write the LCD trace to " + *options.traceLcd);
        trace = std::make_unique<LcdTrace>(traceFile);
        board->lcd().setTrace(trace.get());
    }
    std::ofstream jsonFile;
    if (options.json && *options.json != "-") {
        jsonFile.open(*options.json);
        if (!jsonFile) throw UsageError("cannot write the JSON summary to " + *options.json);
    }
    Semihosting semihosting(out, err);
    if (options.semihosting) board->cpu().setBreakpointHandler(&semihosting);

    try {
        board->powerOn();
    } catch (const NoValidCode& e) {
        throw LoadError(options.image + ": " + e.what());
    }
    for (const Event& event : schedule(options)) {
        if (event.ns > options.runNs) break;
        if (board->runUntil(event.ns) != Board::Stop::Reached) {
            if (event.kind == Event::Kind::Shot)
                err << "console-emu: " << options.shots[event.index].file
                    << " not saved: the program stopped before its time\n";
            continue;
        }
        if (event.kind == Event::Kind::ButtonEdge) {
            Button button = options.presses[event.index].button;
            board->setButton(button, pressedAt(options, button, event.ns));
        } else {
            const Shot& shot = options.shots[event.index];
            std::string error =
                writePng(shot.file, board->lcd().gram(), LcdController::kWidth, LcdController::kHeight);
            if (!error.empty()) throw UsageError(error);
        }
    }
    board->runUntil(options.runNs);
    if (trace) trace->finish();

    RunReport report = makeReport(*board, symbols);
    if (report.fault) writeFaultDump(err, *report.fault, report.faultSymbol);
    if (options.json) writeJson(*options.json == "-" ? out : jsonFile, report);
    out.flush();
    return report.exitCode;
}
} // namespace

int runConsoleEmu(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
    try {
        Options options = parseOptions(args);
        if (options.help) {
            out << usageText();
            return 0;
        }
        return run(options, out, err);
    } catch (const UsageError& e) {
        err << "console-emu: " << e.what() << '\n';
    } catch (const LoadError& e) {
        err << "console-emu: " << e.what() << '\n';
    }
    return kExitBadInput;
}

} // namespace emu
