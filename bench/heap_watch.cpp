// Watches the image's heap and its collections in the emulator for the benchmark:
// runs the board as the command-line front end does, pressing B at the given times,
// with an execution observer that sees every collection begin (the first instruction
// of the collector's entry) and end (the return to its caller), and reads two words
// of RAM at both moments and at the end: the runtime's byte count of live blocks and
// the C library's heap break.
//
//   heap-watch IMAGE MS ALLOCATED_ADDRESS BREAK_ADDRESS COLLECTOR_ADDRESS [B_PRESS_MS ...]
//
// Prints "allocated_max A after_collection_min L break_max B collections C": the
// highest byte count (the count only falls in a collection, so it peaks when one
// begins or at the end), the lowest one right after a collection (the live data), the
// highest break and the number of collections; then one line "collection S N" for
// each, with the cycle S it began at and the N cycles it took.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "board/board.hpp"
#include "image/image_loader.hpp"

namespace {

class CollectionWatch final : public emu::ExecutionObserver {
public:
    CollectionWatch(emu::Cpu& cpu, uint32_t entry, uint32_t allocatedAt, uint32_t breakAt)
        : cpu_(cpu), entry_(entry), allocatedAt_(allocatedAt), breakAt_(breakAt) {}

    bool beforeInstruction(uint32_t pc, uint64_t) override {
        if (!inside_ && pc == entry_) {
            inside_ = true;
            began_ = cpu_.cycles();
            return_ = cpu_.reg(14) & ~1u;
            sp_ = cpu_.reg(13);
            read();
        } else if (inside_ && pc == return_ && cpu_.reg(13) == sp_) {
            inside_ = false;
            collections.push_back({began_, cpu_.cycles() - began_});
            afterCollectionMin = std::min(afterCollectionMin, read());
        }
        return true;
    }
    bool watchesAccesses() const override { return false; }
    void afterAccess(uint32_t, unsigned, bool) override {}
    void exceptionEntered(unsigned, uint64_t) override {}
    void exceptionReturned() override {}

    // Reads the two words; the byte count.
    uint32_t read() {
        uint32_t allocated = 0, heapBreak = 0;
        cpu_.peek(allocatedAt_, 4, allocated);
        cpu_.peek(breakAt_, 4, heapBreak);
        allocatedMax = std::max(allocatedMax, allocated);
        breakMax = std::max(breakMax, heapBreak);
        return allocated;
    }

    struct Collection {
        uint64_t began, cycles;
    };
    std::vector<Collection> collections;
    uint32_t allocatedMax = 0, afterCollectionMin = UINT32_MAX, breakMax = 0;

private:
    emu::Cpu& cpu_;
    const uint32_t entry_, allocatedAt_, breakAt_;
    bool inside_ = false;
    uint64_t began_ = 0;
    uint32_t return_ = 0, sp_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: heap-watch IMAGE MS ALLOCATED_ADDRESS BREAK_ADDRESS COLLECTOR_ADDRESS"
                             " [B_PRESS_MS ...]\n");
        return 2;
    }
    const uint64_t endNs = uint64_t(std::strtod(argv[2], nullptr) * 1e6);
    const auto address = [](const char* text) { return uint32_t(std::strtoul(text, nullptr, 0)); };
    std::vector<uint64_t> edges; // B down at each press, up 100 ms later
    for (int i = 6; i < argc; ++i) {
        const uint64_t at = uint64_t(std::strtod(argv[i], nullptr) * 1e6);
        edges.push_back(at);
        edges.push_back(at + 100'000'000);
    }
    edges.push_back(endNs);
    try {
        emu::Board board;
        emu::loadImage(argv[1], board.flash());
        CollectionWatch watch(board.cpu(), address(argv[5]) & ~1u, address(argv[3]), address(argv[4]));
        board.cpu().setObserver(&watch);
        board.powerOn();
        for (std::size_t edge = 0; edge < edges.size() && !board.stopped(); ++edge) {
            board.runUntil(std::min(edges[edge], endNs));
            if (edge + 1 < edges.size()) board.setButton(emu::Button::B, edge % 2 == 0);
        }
        if (board.stopReason() == emu::Board::Stop::Fault) {
            std::fprintf(stderr, "heap-watch: the program faulted\n");
            return 3;
        }
        watch.read();
        std::printf("allocated_max %u after_collection_min %u break_max 0x%08x collections %zu\n",
                    watch.allocatedMax,
                    watch.collections.empty() ? watch.allocatedMax : watch.afterCollectionMin, watch.breakMax,
                    watch.collections.size());
        for (const auto& c : watch.collections)
            std::printf("collection %llu %llu\n", static_cast<unsigned long long>(c.began),
                        static_cast<unsigned long long>(c.cycles));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "heap-watch: %s\n", e.what());
        return 2;
    }
    return 0;
}
