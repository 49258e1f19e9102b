// The web page's machine: the emulator's board with an image loaded through
// the command line's loader and checks, run to the emulated times the page
// script asks for; its panel as RGBA pixels for a canvas, its sound output
// as samples, its buttons, and the window's key map. Plain C functions,
// exported to the page script (page.js); the page owns the pacing, the input,
// the drawing and the audio, the board knows nothing of them.
#include "board/board.hpp"
#include "image/image_loader.hpp"
#include "image/report.hpp"
#include "input/key_map.hpp"
#include "lcd/panel_colour.hpp"
#include "sound/sound_output.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {
using emu::Board;
using emu::LcdController;

constexpr unsigned kPixels = LcdController::kWidth * LcdController::kHeight;

// A board running an image, and its sound output followed once the page
// plays sound. The members go in reverse order: the sound output stops
// watching the board's pins before the board goes.
struct Machine {
    Board board;
    emu::SymbolTable symbols;
    std::unique_ptr<emu::SoundOutput> sound;
};

std::unique_ptr<Machine> machine;
unsigned soundRate = 0; // samples per second the page plays; 0 before it plays any
std::vector<int16_t> samples;
std::string message;
std::array<uint8_t, 4 * kPixels> panel;
std::array<uint8_t, emu::Eeprom::kSize> eepromBuffer; // what the page loads into the EEPROM

// Follows the sound output from now on: samples of the time before are
// dropped.
void followSound(Machine& m) {
    m.sound = std::make_unique<emu::SoundOutput>(m.board.pins(), m.board, soundRate);
    m.sound->render(samples);
    samples.clear();
}

// Powers the machine on; throws emu::NoValidCode.
std::unique_ptr<Machine> powerOn(std::unique_ptr<Machine> m) {
    m->board.powerOn();
    if (soundRate) followSound(*m);
    return m;
}
} // namespace

extern "C" {

// Loads the image at `path` into a new machine that replaces the running one.
// Returns "" or the one-line error of the command line; on an error the
// running machine goes on as it was.
EMSCRIPTEN_KEEPALIVE const char* machine_load(const char* path) {
    try {
        auto next = std::make_unique<Machine>();
        next->symbols = emu::loadImage(path, next->board.flash());
        machine = powerOn(std::move(next));
        message.clear();
    } catch (const emu::LoadError& e) {
        message = e.what();
    } catch (const emu::NoValidCode& e) {
        message = std::string(path) + ": " + e.what();
    }
    return message.c_str();
}

// Power off and on: the flash and the EEPROM as they are, RAM cleared, the
// program from its reset vector.
EMSCRIPTEN_KEEPALIVE void machine_restart() {
    if (!machine) return;
    auto next = std::make_unique<Machine>();
    std::span<uint8_t> flash = machine->board.flash();
    std::copy(flash.begin(), flash.end(), next->board.flash().begin());
    next->board.eeprom().load(machine->board.eeprom().bytes());
    next->symbols = std::move(machine->symbols);
    machine = powerOn(std::move(next));
}

// Runs to emulated time `ns` since power-on (a double holds the nanoseconds
// of 104 days exactly). Returns 0 while the program runs, 1 once it has
// faulted, 2 once it has exited; see machine_message().
EMSCRIPTEN_KEEPALIVE int machine_run_until(double ns) {
    if (!machine) return 0;
    switch (machine->board.runUntil(static_cast<uint64_t>(ns))) {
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
    if (machine && machine->board.stopReason() == Board::Stop::Fault) {
        const emu::FaultInfo& fault = machine->board.cpu().fault();
        emu::writeFaultDump(out, fault, machine->symbols.describe(fault.pc));
    } else if (machine && machine->board.stopReason() == Board::Stop::Exit) {
        out << "the program exited with status " << machine->board.cpu().exitCode();
    }
    message = out.str();
    return message.c_str();
}

// Button numbers in emu::Button order: A, B, C, Up, Down, Left, Right,
// Flash, Reset.
EMSCRIPTEN_KEEPALIVE void machine_set_button(unsigned button, int pressed) {
    if (machine && button < emu::kButtonCount)
        machine->board.setButton(static_cast<emu::Button>(button), pressed != 0);
}

// The panel as 220 x 176 RGBA pixels, row by row, colours widened as in the
// command line's PNG shots.
EMSCRIPTEN_KEEPALIVE const uint8_t* machine_panel() {
    if (!machine) return panel.data();
    const std::vector<uint16_t>& gram = machine->board.lcd().gram();
    for (unsigned i = 0; i < kPixels; ++i) {
        emu::Rgb888 c = emu::expandRgb565(gram[i]);
        panel[4 * i] = c.r;
        panel[4 * i + 1] = c.g;
        panel[4 * i + 2] = c.b;
        panel[4 * i + 3] = 0xFF;
    }
    return panel.data();
}

// From now on, and in every machine loaded later, the sound output is
// followed at `rate` samples per emulated second.
EMSCRIPTEN_KEEPALIVE void machine_follow_sound(unsigned rate) {
    soundRate = rate;
    if (machine) followSound(*machine);
}

// The sound output's samples (16-bit, 0 for silence) that are final at the
// emulated time reached, since the previous call: their count, and
// machine_sound() for where they are.
EMSCRIPTEN_KEEPALIVE unsigned machine_take_sound() {
    samples.clear();
    if (machine && machine->sound) machine->sound->render(samples);
    return unsigned(samples.size());
}
EMSCRIPTEN_KEEPALIVE const int16_t* machine_sound() { return samples.data(); }

// The window's key map (input/key_map.hpp) as JSON: {"buttons": {code:
// button number}, "controls": {code: "pause" | "step" | "screenshot" |
// "quit"}}, codes as KeyboardEvent.code names them.
EMSCRIPTEN_KEEPALIVE const char* machine_key_map() {
    static std::string text;
    std::ostringstream out;
    out << "{\"buttons\": {";
    for (size_t i = 0; i < emu::kButtonKeys.size(); ++i)
        out << (i ? ", " : "") << emu::jsonString(emu::kButtonKeys[i].domCode) << ": "
            << unsigned(emu::kButtonKeys[i].button);
    out << "}, \"controls\": {";
    for (size_t i = 0; i < emu::kControlKeys.size(); ++i)
        out << (i ? ", " : "") << emu::jsonString(emu::kControlKeys[i].domCode) << ": \""
            << emu::kControlKeys[i].name << '"';
    out << "}}";
    text = out.str();
    return text.c_str();
}

// The EEPROM, which the page keeps per image: its 4096 bytes; the buffer the
// page fills before machine_eeprom_load() puts it in; erasing it; and a count
// that goes up with every change, so the page knows when to keep it.
EMSCRIPTEN_KEEPALIVE const uint8_t* machine_eeprom() {
    return machine ? machine->board.eeprom().bytes().data() : eepromBuffer.data();
}
EMSCRIPTEN_KEEPALIVE uint8_t* machine_eeprom_buffer() { return eepromBuffer.data(); }
EMSCRIPTEN_KEEPALIVE void machine_eeprom_load() {
    if (machine) machine->board.eeprom().load(eepromBuffer);
}
EMSCRIPTEN_KEEPALIVE void machine_eeprom_clear() {
    if (machine) machine->board.eeprom().clear();
}
EMSCRIPTEN_KEEPALIVE double machine_eeprom_changes() {
    return machine ? double(machine->board.eeprom().changeCount()) : 0;
}

EMSCRIPTEN_KEEPALIVE double machine_nanos() { return machine ? double(machine->board.nanos()) : 0; }
EMSCRIPTEN_KEEPALIVE double machine_cycles() { return machine ? double(machine->board.cycles()) : 0; }
EMSCRIPTEN_KEEPALIVE double machine_instructions() {
    return machine ? double(machine->board.cpu().instructions()) : 0;
}
// LCD frames completed since power-on.
EMSCRIPTEN_KEEPALIVE unsigned machine_frames() {
    return machine ? unsigned(machine->board.lcd().frameEnds().size()) : 0;
}

} // extern "C"
