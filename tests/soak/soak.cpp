// soak IMAGE [MINUTES [SEED]]: runs the program's image for MINUTES emulated
// minutes (default 10) with presses of all nine buttons chosen from SEED
// (default 1): the seven play buttons at random, Flash now and then, and
// Reset to visit the system menu and pick one of its options at random
// (Continue, Change Game, Volume with any level, Statistics, whose Free RAM
// figure is read off the panel). It checks that the program never faults
// and sends nothing on the serial line, that frames come throughout the
// demo's stretches, that the stack stays inside its 2 KiB, that the chip
// resets exactly once per Flash press and Change Game, and that the free RAM
// stays within a band (1 KB wide); it prints its figures and exits 1 when a
// check fails.
#include "board/board.hpp"
#include "image/image_loader.hpp"
#include "panel_text.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using emu::Board;
using emu::Button;

constexpr uint64_t kMs = 1'000'000;
constexpr uint32_t kStackBytes = 2048;
constexpr long kFreeRamBandKB = 1;
// After a chip reset the program needs this long before it takes the Reset
// button as its menu key and streams frames again.
constexpr uint64_t kBootNs = 600 * kMs;
// A stretch of demo at least this long must show a frame.
constexpr uint64_t kFrameStretchNs = 300 * kMs;
// The Statistics screen: its third line, "Free RAM: NKB", at (55, 89).
constexpr int kTextLeft = 55, kFreeRamRow = 89;

const char* const kButtonNames[emu::kButtonCount] = {"A",    "B",     "C",     "Up",   "Down",
                                                     "Left", "Right", "Flash", "Reset"};
const char* const kMenuOptions[] = {"Continue", "Change Game", "Volume", "Statistics"};

class Soak {
public:
    Soak(Board& board, uint64_t seed) : board_(board), random_(seed) {}

    void run(uint64_t endNs) {
        while (board_.nanos() < endNs && ok()) {
            unsigned pick = unsigned(random_() % 100);
            if (pick < 80)
                playPress();
            else if (pick < 85)
                flashPress();
            else
                menuVisit();
        }
    }

    bool ok() const { return board_.stopReason() == Board::Stop::Reached; }

    unsigned expectedResets = 0;
    std::map<std::string, unsigned> presses;
    std::map<std::string, unsigned> visits;
    std::vector<long> freeRamKB;
    unsigned unreadStatistics = 0;
    unsigned frameStretches = 0;
    std::vector<uint64_t> emptyStretchesNs; // starts of stretches without a frame

private:
    uint64_t between(uint64_t lowMs, uint64_t highMs) {
        return (lowMs + random_() % (highMs - lowMs + 1)) * kMs;
    }

    void wait(uint64_t ns) { board_.runUntil(board_.nanos() + ns); }

    void press(Button button, uint64_t holdNs) {
        ++presses[kButtonNames[unsigned(button)]];
        board_.setButton(button, true);
        wait(holdNs);
        board_.setButton(button, false);
    }

    // A press of a play button, then a pause, both in the demo: a stretch
    // that must show frames.
    void playPress() {
        const uint64_t from = board_.nanos();
        const size_t frames = board_.lcd().frameEnds().size();
        press(Button(random_() % 7), between(30, 150));
        wait(between(50, 500));
        if (board_.nanos() - from < kFrameStretchNs) return;
        ++frameStretches;
        if (board_.lcd().frameEnds().size() == frames) emptyStretchesNs.push_back(from);
    }

    void flashPress() {
        press(Button::Flash, between(30, 100));
        ++expectedResets;
        wait(kBootNs);
    }

    void menuKey(Button button) {
        press(button, 60 * kMs);
        wait(150 * kMs);
    }

    void menuVisit() {
        const unsigned option = unsigned(random_() % 4);
        ++visits[kMenuOptions[option]];
        press(Button::Reset, 50 * kMs);
        wait(400 * kMs);
        for (unsigned i = 0; i < option; ++i) menuKey(Button::Down);
        menuKey(Button::A);
        switch (option) {
        case 1: // Change Game: without a loader, a chip reset
            ++expectedResets;
            wait(kBootNs);
            break;
        case 2: // Volume: any of its five levels
            wait(300 * kMs);
            for (unsigned i = unsigned(random_() % 5); i > 0; --i) menuKey(Button::Down);
            menuKey(Button::A);
            break;
        case 3: // Statistics
            wait(400 * kMs);
            readFreeRam();
            menuKey(Button::A);
            break;
        }
        wait(300 * kMs);
    }

    // The Free RAM figure; the text's colour drifts, so the panel is read
    // again a little later when a pass was drawing it.
    void readFreeRam() {
        for (int attempt = 0; attempt < 10; ++attempt, wait(15 * kMs)) {
            const std::vector<uint16_t>& panel = board_.lcd().gram();
            const auto first = panel_text::pixels("F", kTextLeft, kFreeRamRow).front();
            const uint16_t colour = panel[first.second * emu::LcdController::kWidth + first.first];
            for (long kb = 0; kb <= 32; ++kb) {
                if (panel_text::shows(panel, "Free RAM: " + std::to_string(kb) + "KB", kTextLeft, kFreeRamRow,
                                      colour)) {
                    freeRamKB.push_back(kb);
                    return;
                }
            }
        }
        ++unreadStatistics;
    }

    Board& board_;
    std::mt19937_64 random_;
};

uint32_t initialStackPointer(Board& board) {
    uint32_t sp = 0;
    for (int i = 0; i < 4; ++i) sp |= uint32_t(board.flash()[i]) << (8 * i);
    return sp;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: soak IMAGE [MINUTES [SEED]]\n");
        return 2;
    }
    const double minutes = argc > 2 ? std::atof(argv[2]) : 10;
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    auto board = std::make_unique<Board>();
    try {
        emu::loadImage(argv[1], board->flash());
        board->powerOn();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 2;
    }
    const uint32_t stackTop = initialStackPointer(*board);

    const auto wallStart = std::chrono::steady_clock::now();
    Soak soak(*board, seed);
    soak.run(uint64_t(minutes * 60'000) * kMs);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    std::vector<std::string> failures;
    if (!soak.ok()) {
        const emu::FaultInfo& f = board->cpu().fault();
        char text[160];
        std::snprintf(text, sizeof text, "the program stopped at %.3f ms: %s at pc 0x%08x",
                      double(board->nanos()) / kMs,
                      board->stopReason() == Board::Stop::Fault ? emu::faultText(f.cause) : "exit", f.pc);
        failures.push_back(text);
    }
    if (!board->usart().transmitted().empty() || board->usart().cutBytes() != 0)
        failures.push_back("serial output: " + board->usart().transmitted().substr(0, 80));
    const uint32_t stackUsed = stackTop - board->cpu().lowestSp();
    if (stackUsed > kStackBytes)
        failures.push_back("the stack went " + std::to_string(stackUsed) + " bytes deep");
    if (board->resets() != soak.expectedResets)
        failures.push_back(std::to_string(board->resets()) + " chip resets for " +
                           std::to_string(soak.expectedResets) + " Flash presses and Change Game choices");
    for (uint64_t ns : soak.emptyStretchesNs)
        failures.push_back("no frame in the demo stretch from " + std::to_string(ns / kMs) + " ms");
    if (soak.unreadStatistics != 0)
        failures.push_back(std::to_string(soak.unreadStatistics) +
                           " Statistics screens without a Free RAM line");
    long lowKB = 0, highKB = 0;
    if (!soak.freeRamKB.empty()) {
        lowKB = *std::min_element(soak.freeRamKB.begin(), soak.freeRamKB.end());
        highKB = *std::max_element(soak.freeRamKB.begin(), soak.freeRamKB.end());
        if (highKB - lowKB > kFreeRamBandKB)
            failures.push_back("free RAM from " + std::to_string(lowKB) + " to " + std::to_string(highKB) +
                               " KB");
    }

    std::printf("soak: %.1f emulated minutes, seed %llu, in %.1f s (%.1fx real time)\n", minutes,
                static_cast<unsigned long long>(seed), wall, minutes * 60 / wall);
    std::printf("  presses:");
    for (const auto& [name, count] : soak.presses) std::printf(" %s %u", name.c_str(), count);
    std::printf("\n  menu visits:");
    for (const auto& [name, count] : soak.visits) std::printf(" %s %u,", name.c_str(), count);
    std::printf("\n  chip resets %u (expected %u), frames %zu, demo stretches checked %u\n", board->resets(),
                soak.expectedResets, board->lcd().frameEnds().size(), soak.frameStretches);
    std::printf("  stack used %u of %u bytes, free RAM %ld-%ld KB over %zu readings\n", stackUsed,
                kStackBytes, lowKB, highKB, soak.freeRamKB.size());
    for (const std::string& f : failures) std::printf("FAIL %s\n", f.c_str());
    std::printf(failures.empty() ? "soak passed\n" : "soak failed\n");
    return failures.empty() ? 0 : 1;
}
