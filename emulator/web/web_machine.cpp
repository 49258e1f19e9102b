// The web page's machine: the emulator's board with an image loaded through
// the command line's loader and checks, run to the emulated times the page
// script asks for, its panel as RGBA pixels for a canvas and its buttons.
// Plain C functions, exported to the page script (page.js); the page owns
// the pacing, the input and the drawing, the board knows nothing of them.
#include "devices/board.hpp"
#include "frontend/image_loader.hpp"
#include "frontend/report.hpp"
#include "lcd/panel_colour.hpp"

#include <emscripten/emscripten.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>

namespace {
using emu::Board;
using emu::LcdController;

constexpr unsigned kPixels = LcdController::kWidth * LcdController::kHeight;

struct Machine {
    std::unique_ptr<Board> board;
    emu::SymbolTable symbols;
    std::string image; // its path in the module's file system
};

Machine machine;
std::string message;
std::array<uint8_t, 4 * kPixels> panel;

// A powered-on board running `path`; throws emu::LoadError.
Machine start(const std::string& path) {
    Machine m{std::make_unique<Board>(), {}, path};
    m.symbols = emu::loadImage(path, m.board->flash());
    m.board->powerOn();
    return m;
}
} // namespace

extern "C" {

// Loads the image at `path` into a new machine that replaces the running one.
// Returns "" or the loader's one-line error; on an error the running machine
// goes on as it was.
EMSCRIPTEN_KEEPALIVE const char* machine_load(const char* path) {
    try {
        machine = start(path);
        message.clear();
    } catch (const emu::LoadError& e) {
        message = e.what();
    } catch (const emu::NoValidCode& e) {
        message = std::string(path) + ": " + e.what();
    }
    return message.c_str();
}

// Power off and on: the running image from its reset vector, RAM cleared.
EMSCRIPTEN_KEEPALIVE void machine_restart() {
    if (machine.board) machine_load(machine.image.c_str());
}

// Runs to emulated time `ns` since power-on (a double holds the nanoseconds
// of 104 days exactly). Returns 0 while the program runs, 1 once it has
// faulted, 2 once it has exited; see machine_message().
EMSCRIPTEN_KEEPALIVE int machine_run_until(double ns) {
    if (!machine.board) return 0;
    switch (machine.board->runUntil(static_cast<uint64_t>(ns))) {
    case Board::Stop::Reached:
    case Board::Stop::Halted:
        return 0;
    case Board::Stop::Fault:
        return 1;
    case Board::Stop::Exit:
        return 2;
    }
    return 0;
}

// Why the program stopped: the fault dump of the command line, or its exit
// status.
EMSCRIPTEN_KEEPALIVE const char* machine_message() {
    std::ostringstream out;
    if (machine.board && machine.board->stopReason() == Board::Stop::Fault) {
        const emu::FaultInfo& fault = machine.board->cpu().fault();
        emu::writeFaultDump(out, fault, machine.symbols.describe(fault.pc));
    } else if (machine.board && machine.board->stopReason() == Board::Stop::Exit) {
        out << "the program exited with status " << machine.board->cpu().exitCode();
    }
    message = out.str();
    return message.c_str();
}

// Button numbers in emu::Button order: A, B, C, Up, Down, Left, Right,
// Flash, Reset.
EMSCRIPTEN_KEEPALIVE void machine_set_button(unsigned button, int pressed) {
    if (machine.board && button < emu::kButtonCount)
        machine.board->setButton(static_cast<emu::Button>(button), pressed != 0);
}

// The panel as 220 x 176 RGBA pixels, row by row, colours widened as in the
// command line's PNG shots.
EMSCRIPTEN_KEEPALIVE const uint8_t* machine_panel() {
    if (!machine.board) return panel.data();
    const std::vector<uint16_t>& gram = machine.board->lcd().gram();
    for (unsigned i = 0; i < kPixels; ++i) {
        emu::Rgb888 c = emu::expandRgb565(gram[i]);
        panel[4 * i] = c.r;
        panel[4 * i + 1] = c.g;
        panel[4 * i + 2] = c.b;
        panel[4 * i + 3] = 0xFF;
    }
    return panel.data();
}

EMSCRIPTEN_KEEPALIVE double machine_nanos() { return machine.board ? double(machine.board->nanos()) : 0; }
EMSCRIPTEN_KEEPALIVE double machine_cycles() { return machine.board ? double(machine.board->cycles()) : 0; }
EMSCRIPTEN_KEEPALIVE double machine_instructions() {
    return machine.board ? double(machine.board->cpu().instructions()) : 0;
}
// LCD frames completed since power-on.
EMSCRIPTEN_KEEPALIVE unsigned machine_frames() {
    return machine.board ? unsigned(machine.board->lcd().frameEnds().size()) : 0;
}

} // extern "C"
