// Fuzzes the image loader with the input as the image file, ELF or raw, and
// runs what loads for a few hundred cycles: loading either refuses the file
// with a LoadError or fills flash, and the program then runs or faults. The
// boot ROM's checksum (vector word 7) is made valid first, so that what
// loads also runs.
#include "devices/board.hpp"
#include "frontend/image_loader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
void makeChecksumValid(std::span<uint8_t> flash) {
    uint32_t words[8];
    std::memcpy(words, flash.data(), sizeof words);
    uint32_t sum = 0;
    for (unsigned i = 0; i < 7; ++i) sum += words[i];
    words[7] = 0 - sum;
    std::memcpy(flash.data(), words, sizeof words);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    emu::Board board;
    try {
        emu::SymbolTable symbols = emu::loadImageBytes({data, size}, "input", board.flash());
        makeChecksumValid(board.flash());
        board.powerOn();
        board.runUntil(50'000);
        symbols.describe(board.cpu().reg(15));
    } catch (const emu::LoadError&) {}
    return 0;
}
