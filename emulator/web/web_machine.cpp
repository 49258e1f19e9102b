// The web page's machine: the command line's run machine (frontend/run_board.hpp),
// which loads the image with its checks, powers on, runs, takes snapshots and
// reports, run to the emulated times the page script asks for; its panel as
// RGBA pixels for a canvas, its sound output as samples, its buttons held by
// the page's keys, pointers and controllers, and the window's key and
// controller maps. Plain C functions, exported to the page
// script (page.js); the page owns the pacing, the input, the drawing and the
// audio, the board knows nothing of them.
#include "frontend/run_board.hpp"
#include "image/image_loader.hpp"
#include "image/report.hpp"
#include "input/controller_map.hpp"
#include "input/key_map.hpp"
#include "lcd/panel_colour.hpp"
#include "sound/sound_output.hpp"
#include "web/page_holds.hpp"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdio>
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
    explicit Machine(const char* image) : run(image) {}
    emu::RunBoard run;
    std::unique_ptr<emu::SoundOutput> sound;
};

std::unique_ptr<Machine> machine;
std::unique_ptr<emu::PageHolds> holds; // made with the first machine, kept into the next ones
unsigned soundRate = 0; // samples per second the page plays; 0 before it plays any
std::vector<int16_t> samples;
std::string message;
std::array<uint8_t, 4 * kPixels> panel;
std::vector<uint16_t> shown(kPixels);                 // the GRAM as machine_panel() last gave it
std::vector<uint8_t> snapshot;                        // the last snapshot taken, or one to restore
std::array<uint8_t, emu::Eeprom::kSize> eepromBuffer; // what the page loads into the EEPROM

// Follows the sound output from now on: samples of the time before are
// dropped.
void followSound(Machine& m) {
    m.sound = std::make_unique<emu::SoundOutput>(m.run.board().pins(), m.run.board(), soundRate);
    m.sound->render(samples);
    samples.clear();
}
} // namespace

extern "C" {

// Loads the image at `path` into a new machine that replaces the running one.
// Returns "" or the one-line error of the command line; on an error the
// running machine goes on as it was.
EMSCRIPTEN_KEEPALIVE const char* machine_load(const char* path) {
    try {
        auto next = std::make_unique<Machine>(path);
        next->run.powerOn();
        if (soundRate) followSound(*next);
        if (holds) {
            holds->letGoOfTaps();
            holds->applyTo(next->run.board());
        } else {
            holds = std::make_unique<emu::PageHolds>(next->run.board());
        }
        machine = std::move(next);
        message.clear();
    } catch (const emu::LoadError& e) {
        message = e.what();
    }
    return message.c_str();
}

// Power off and on: the flash and the EEPROM as they are, RAM cleared, the
// program from its reset vector, the buttons held as the page holds them.
EMSCRIPTEN_KEEPALIVE void machine_restart() {
    if (!machine) return;
    machine->sound.reset(); // it watches the pins of the board that goes
    holds->letGoOfTaps();
    machine->run.powerCycle();
    holds->applyTo(machine->run.board());
    if (soundRate) followSound(*machine);
}

// Runs to emulated time `ns` since power-on (a double holds the nanoseconds
// of 104 days exactly). Returns 0 while the program runs, 1 once it has
// faulted, 2 once it has exited; see machine_message().
EMSCRIPTEN_KEEPALIVE int machine_run_until(double ns) {
    if (!machine) return 0;
    const Board::Stop stop = machine->run.runUntil(static_cast<uint64_t>(ns));
    holds->letGoOfTaps();
    switch (stop) {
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
    if (machine) {
        const emu::RunReport report = machine->run.report();
        if (report.fault)
            emu::writeFaultDump(out, *report.fault, report.faultSymbol);
        else if (report.exitStatus)
            out << "the program exited with status " << *report.exitStatus;
    }
    message = out.str();
    return message.c_str();
}

// The page's holders of the buttons. Button numbers in emu::Button order:
// A, B, C, Up, Down, Left, Right, Flash, Reset. Sources: 0 the keys, 1 the
// pointers, 2 the controllers, each numbering its holders as it likes (a
// key's place in the key map, a pointer's id, a controller's button).
EMSCRIPTEN_KEEPALIVE void machine_hold(unsigned button, unsigned source, double holder, int down) {
    using Source = emu::ButtonHolds::Source;
    constexpr Source sources[] = {Source::PageKeys, Source::PagePointers, Source::PageControllers};
    if (holds && button < emu::kButtonCount && source < std::size(sources))
        holds->hold(static_cast<emu::Button>(button), sources[source], static_cast<uint64_t>(holder), down != 0);
}
EMSCRIPTEN_KEEPALIVE int machine_held(unsigned button) {
    return holds && button < emu::kButtonCount && holds->held(static_cast<emu::Button>(button));
}
// Every holder of the page lets go (the page lost the keyboard).
EMSCRIPTEN_KEEPALIVE void machine_release_all() {
    if (holds) holds->releaseAll();
}

// The panel as 220 x 176 RGBA pixels, row by row, colours widened as in the
// command line's PNG shots.
EMSCRIPTEN_KEEPALIVE const uint8_t* machine_panel() {
    if (!machine) return panel.data();
    const std::vector<uint16_t>& gram = machine->run.board().lcd().gram();
    shown = gram;
    for (unsigned i = 0; i < kPixels; ++i) {
        emu::Rgb888 c = emu::expandRgb565(gram[i]);
        panel[4 * i] = c.r;
        panel[4 * i + 1] = c.g;
        panel[4 * i + 2] = c.b;
        panel[4 * i + 3] = 0xFF;
    }
    return panel.data();
}

// Whether the panel differs from what machine_panel() last gave.
EMSCRIPTEN_KEEPALIVE int machine_panel_changed() {
    return machine && machine->run.board().lcd().gram() != shown;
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

// The window's key map (input/key_map.hpp) and controller map
// (input/controller_map.hpp) as JSON: {"buttons": {code: button number},
// "controls": {code: the control's name, as ControlKey::name}, "pad": {index:
// button number}}, codes as KeyboardEvent.code names them, indices those of
// the Gamepad API's standard layout.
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
    out << "}, \"pad\": {";
    for (size_t i = 0; i < emu::kControllerButtons.size(); ++i)
        out << (i ? ", " : "") << '"' << emu::kControllerButtons[i].standardIndex
            << "\": " << unsigned(emu::kControllerButtons[i].button);
    out << "}}";
    text = out.str();
    return text.c_str();
}

// A snapshot of the machine now: its size, and machine_snapshot_bytes() for
// where it is. The sound follower is left out: after a restore it goes on
// from the pins as they are.
EMSCRIPTEN_KEEPALIVE unsigned machine_snapshot() {
    snapshot = machine ? machine->run.snapshot() : std::vector<uint8_t>{};
    return unsigned(snapshot.size());
}
EMSCRIPTEN_KEEPALIVE uint8_t* machine_snapshot_bytes() { return snapshot.data(); }

// Room for `size` bytes of a snapshot that machine_restore() then puts back.
EMSCRIPTEN_KEEPALIVE uint8_t* machine_restore_room(unsigned size) {
    snapshot.resize(size);
    return snapshot.data();
}

// Puts the machine back into the snapshot in the restore room, the buttons
// held as the page holds them. Returns "" or the one-line reason it was
// refused (another image, another version, cut short, damaged); a refused
// snapshot leaves the machine as it was.
EMSCRIPTEN_KEEPALIVE const char* machine_restore() {
    message.clear();
    if (!machine) return message.c_str();
    try {
        machine->run.restore(snapshot);
        holds->letGoOfTaps();
        holds->applyTo(machine->run.board());
        if (machine->sound) machine->sound->restartNow();
    } catch (const emu::StateError& e) {
        message = e.what();
    }
    return message.c_str();
}

// What ties a snapshot to the running image, as 16 hex digits.
EMSCRIPTEN_KEEPALIVE const char* machine_image_hash() {
    static char text[17];
    std::snprintf(text, sizeof text, "%016llx",
                  machine ? static_cast<unsigned long long>(machine->run.board().imageHash()) : 0ull);
    return text;
}

// The EEPROM, which the page keeps per image: its 4096 bytes; the buffer the
// page fills before machine_eeprom_load() puts it in; erasing it; and a count
// that goes up with every change, so the page knows when to keep it.
EMSCRIPTEN_KEEPALIVE const uint8_t* machine_eeprom() {
    return machine ? machine->run.board().eeprom().bytes().data() : eepromBuffer.data();
}
EMSCRIPTEN_KEEPALIVE uint8_t* machine_eeprom_buffer() { return eepromBuffer.data(); }
EMSCRIPTEN_KEEPALIVE void machine_eeprom_load() {
    if (machine) machine->run.board().eeprom().load(eepromBuffer);
}
EMSCRIPTEN_KEEPALIVE void machine_eeprom_clear() {
    if (machine) machine->run.board().eeprom().clear();
}
EMSCRIPTEN_KEEPALIVE double machine_eeprom_changes() {
    return machine ? double(machine->run.board().eeprom().changeCount()) : 0;
}

EMSCRIPTEN_KEEPALIVE double machine_nanos() { return machine ? double(machine->run.board().nanos()) : 0; }
EMSCRIPTEN_KEEPALIVE double machine_cycles() { return machine ? double(machine->run.board().cycles()) : 0; }
EMSCRIPTEN_KEEPALIVE double machine_instructions() {
    return machine ? double(machine->run.board().cpu().instructions()) : 0;
}
// LCD frames completed since power-on.
EMSCRIPTEN_KEEPALIVE unsigned machine_frames() {
    return machine ? unsigned(machine->run.board().lcd().frames()) : 0;
}

} // extern "C"
