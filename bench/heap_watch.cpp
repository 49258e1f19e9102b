// Watches the image's heap in the emulator for the benchmark: runs the board as the
// command-line front end does, pressing B at the given times, and reads two words of
// RAM every 1000 core cycles: the runtime's byte count of live blocks and the C
// library's heap break.
//
//   heap-watch IMAGE MS ALLOCATED_ADDRESS BREAK_ADDRESS [B_PRESS_MS ...]
//
// Prints one line: "allocated_max A after_collection_min L break_max B collections C":
// the highest byte count, the lowest one right after a collection (the live data), the
// highest break, and the number of collections, seen as falls of the count by more than
// 1 KiB. A collection takes far longer than the sampling step, so the count just before
// one, the peak, is always read.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "devices/board.hpp"
#include "frontend/image_loader.hpp"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: heap-watch IMAGE MS ALLOCATED_ADDRESS BREAK_ADDRESS [B_PRESS_MS ...]\n");
        return 2;
    }
    const uint64_t endNs = uint64_t(std::strtod(argv[2], nullptr) * 1e6);
    const uint32_t allocatedAt = uint32_t(std::strtoul(argv[3], nullptr, 0));
    const uint32_t breakAt = uint32_t(std::strtoul(argv[4], nullptr, 0));
    std::vector<uint64_t> edges; // B down at each press, up 100 ms later
    for (int i = 5; i < argc; ++i) {
        const uint64_t at = uint64_t(std::strtod(argv[i], nullptr) * 1e6);
        edges.push_back(at);
        edges.push_back(at + 100'000'000);
    }
    try {
        emu::Board board;
        emu::loadImage(argv[1], board.flash());
        board.powerOn();
        constexpr uint64_t stepNs = 1000 * 1000 / 48; // 1000 cycles at 48 MHz
        uint32_t allocatedMax = 0, afterCollectionMin = UINT32_MAX, breakMax = 0, previous = 0, peak = 0;
        unsigned collections = 0;
        std::size_t edge = 0;
        for (uint64_t ns = stepNs; ns <= endNs && !board.stopped(); ns += stepNs) {
            while (edge < edges.size() && edges[edge] <= ns) {
                board.runUntil(edges[edge]);
                board.setButton(emu::Button::B, edge % 2 == 0);
                ++edge;
            }
            board.runUntil(ns);
            uint32_t allocated = 0, heapBreak = 0;
            board.cpu().peek(allocatedAt, 4, allocated);
            board.cpu().peek(breakAt, 4, heapBreak);
            allocatedMax = std::max(allocatedMax, allocated);
            breakMax = std::max(breakMax, heapBreak);
            // The collector releases block after block; once the count rises again
            // the collection is over and the reading before was its low.
            if (allocated > previous && peak > previous + 1024) {
                ++collections;
                afterCollectionMin = std::min(afterCollectionMin, previous);
                peak = 0;
            }
            peak = std::max(peak, allocated);
            previous = allocated;
        }
        if (board.stopReason() == emu::Board::Stop::Fault) {
            std::fprintf(stderr, "heap-watch: the program faulted\n");
            return 3;
        }
        std::printf("allocated_max %u after_collection_min %u break_max 0x%08x collections %u\n",
                    allocatedMax, collections ? afterCollectionMin : allocatedMax, breakMax, collections);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "heap-watch: %s\n", e.what());
        return 2;
    }
    return 0;
}
