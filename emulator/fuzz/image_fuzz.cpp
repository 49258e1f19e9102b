// Fuzzes the image loader with the input as the image file, ELF or raw, and
// runs what loads for a few hundred cycles: loading either refuses the file
// with a LoadError or fills flash, and the program then runs or faults.
#include "devices/board.hpp"
#include "frontend/image_loader.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    emu::Board board;
    try {
        emu::SymbolTable symbols = emu::loadImageBytes({data, size}, "input", board.flash());
        board.powerOn();
        board.runUntil(50'000);
        symbols.describe(board.cpu().reg(15));
    } catch (const emu::LoadError&) {}
    return 0;
}
