/*
 * Carries one board and its image through a run: the constructor loads the flash, powerOn starts
 * the chip, powerCycle swaps in a new board with the old flash and EEPROM contents, and report
 * reads the counters and stop reason of whichever board is current.
 */
#include "frontend/run_board.hpp"

#include "frontend/exit_codes.hpp"
#include "image/image_loader.hpp"

#include <algorithm>

namespace emu {

// Members are initialised in the order the class declares them, so board_ exists by the time
// loadImage writes into its flash.
RunBoard::RunBoard(const std::string& image, uint32_t rtcStart)
    : image_(image), rtcStart_(rtcStart), board_(std::make_unique<Board>(rtcStart)),
      symbols_(loadImage(image, board_->flash())) {}

RunBoard::~RunBoard() = default;

void RunBoard::powerOn() {
    try {
        board_->powerOn();
    } catch (const NoValidCode& e) {
        throw LoadError(image_ + ": " + e.what());
    }
}

void RunBoard::powerCycle() {
    // The new board is filled before the assignment below destroys the old one; references
    // obtained earlier through board() dangle from then on.
    auto next = std::make_unique<Board>(rtcStart_);
    std::span<uint8_t> flash = board_->flash();
    std::copy(flash.begin(), flash.end(), next->flash().begin());
    next->eeprom().load(board_->eeprom().bytes());
    board_ = std::move(next);
    powerOn();
}

RunReport RunBoard::report() const {
    RunReport report;
    Cpu& cpu = board_->cpu();
    report.cycles = cpu.cycles();
    report.instructions = cpu.instructions();
    report.emulatedNs = board_->nanos();
    report.frames = board_->lcd().frameEnds();
    report.uart = board_->usart().transmitted();
    report.uartCut = board_->usart().cutBytes() != 0;
    report.stackMin = cpu.lowestSp();
    report.resets = board_->resets();
    switch (board_->stopReason()) {
    case Board::Stop::Fault:
        report.fault = cpu.fault();
        report.faultSymbol = symbols_.describe(cpu.fault().pc);
        report.exitCode = kExitFault;
        break;
    case Board::Stop::Exit:
        report.exitStatus = cpu.exitCode();
        report.exitCode = exitCodeOfStatus(cpu.exitCode());
        break;
    case Board::Stop::Reached:
    case Board::Stop::Halted:
        report.exitCode = 0;
        break;
    }
    return report;
}

} // namespace emu
