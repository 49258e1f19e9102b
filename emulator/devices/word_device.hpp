#pragma once
#include <cstdint>

namespace emu {

// A peripheral block of 32-bit registers. Offsets are word aligned and
// relative to the block's base; false means no register answers there, which
// the bus turns into a bus fault.
class WordDevice {
public:
    virtual ~WordDevice() = default;
    virtual bool read(uint32_t offset, uint32_t& value) = 0;
    virtual bool write(uint32_t offset, uint32_t value) = 0;
};

// The bytes a load of `size` (1, 2 or 4) bytes at `offset`, aligned to its
// size, takes from the 32-bit register `word` that holds them.
inline uint32_t narrowLoad(uint32_t word, uint32_t offset, unsigned size) {
    return size == 4 ? word : (word >> (8 * (offset & 3))) & ((1u << (8 * size)) - 1);
}

} // namespace emu
