#pragma once
#include "board/board.hpp"
#include "board/snapshot.hpp"
#include "image/report.hpp"
#include "image/symbol_table.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace emu {

// The machine of a run, one path for the command line, the window and the web
// page: a board with an image loaded through the loader's checks, powered on,
// run, taken as a snapshot and put back, and turned into the run's report at
// its end. It opens no file but the image and no socket, so the web page
// carries it too.
class RunBoard {
public:
    // Loads the image into a new board whose real-time clock starts at
    // `rtcStart`. Throws LoadError (one line).
    explicit RunBoard(const std::string& image, uint32_t rtcStart = 0);
    ~RunBoard();

    // Throws LoadError (the image and the boot ROM's reason) when the flash
    // holds no valid code.
    void powerOn();
    // Power off and on: a new board with the flash and the EEPROM as they
    // are, RAM cleared, the program from its reset vector. What watched the
    // old board's pins watches them no more.
    void powerCycle();

    Board::Stop runUntil(uint64_t ns) { return board_->runUntil(ns); }

    // A snapshot of the board and the callers' own parts (board/snapshot.hpp).
    template <class... Parts>
    std::vector<uint8_t> snapshot(Parts&... parts) {
        return takeSnapshot(*board_, parts...);
    }
    // Back to a snapshot of this image; throws StateError before anything
    // changes when it does not fit.
    template <class... Parts>
    void restore(std::span<const uint8_t> snapshot, Parts&... parts) {
        restoreSnapshot(*board_, snapshot, parts...);
    }

    // The run so far: counts, frames, serial output, and how it stopped, with
    // the exit code console-emu ends with.
    RunReport report() const;

    Board& board() { return *board_; }
    const SymbolTable& symbols() const { return symbols_; }

private:
    std::string image_;
    uint32_t rtcStart_;
    std::unique_ptr<Board> board_;
    SymbolTable symbols_;
};

} // namespace emu
