// Fuzzes the image loader with the input as the image file, ELF or raw, and
// runs what loads for a few hundred cycles: loading either refuses the file
// with a LoadError or fills flash, and the program then runs or faults. The
// boot ROM's checksum (vector word 7) is made valid first, so that what
// loads also runs.
#include "board/board.hpp"
#include "image/image_loader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    emu::Board board;
    try {
        emu::SymbolTable symbols = emu::loadImageBytes({data, size}, "input", board.flash());
        const uint32_t checksum = emu::BootRom::validCodeChecksum(board.flash());
        for (unsigned i = 0; i < 4; ++i) board.flash()[28 + i] = uint8_t(checksum >> (8 * i));
        board.powerOn();
        board.runUntil(50'000);
        symbols.describe(board.cpu().reg(15));
    } catch (const emu::LoadError&) {}
    return 0;
}
