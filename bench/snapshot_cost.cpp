// What machine snapshots cost, for save states and the window's rewind: the
// size of one, the host time to take and to restore one, and how far back a
// rewind buffer of the window's budget reaches at its rate.
//   snapshot-cost IMAGE [MS]   (the image run MS emulated ms first, 3000 by default)
#include "board/snapshot.hpp"
#include "image/image_loader.hpp"
#include "window/window.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: snapshot-cost IMAGE [MS]\n");
        return 2;
    }
    try {
        emu::Board board;
        emu::loadImage(argv[1], board.flash());
        board.powerOn();
        const uint64_t ns = uint64_t(argc > 2 ? std::atof(argv[2]) : 3000) * 1'000'000;
        board.runUntil(ns);

        using Clock = std::chrono::steady_clock;
        constexpr int kRounds = 200;
        std::vector<uint8_t> snapshot;
        auto start = Clock::now();
        for (int i = 0; i < kRounds; ++i) snapshot = emu::takeSnapshot(board);
        const double takeUs =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;
        start = Clock::now();
        for (int i = 0; i < kRounds; ++i) emu::restoreSnapshot(board, snapshot);
        const double restoreUs =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRounds;

        const double perSecond = 1e9 / double(emu::Window::kRewindIntervalNs);
        const size_t kept = emu::Window::kRewindBudgetBytes / snapshot.size();
        std::printf("snapshot: %zu bytes\n", snapshot.size());
        std::printf("take: %.0f us, restore: %.0f us (mean of %d)\n", takeUs, restoreUs, kRounds);
        std::printf("rewind: %.0f snapshots a second, %zu in %zu MiB: %.1f s back; %.2f%% of a wall second "
                    "taking them at speed 1\n",
                    perSecond, kept, emu::Window::kRewindBudgetBytes >> 20, double(kept) / perSecond,
                    perSecond * takeUs / 1e4);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "snapshot-cost: %s\n", e.what());
        return 2;
    }
    return 0;
}
