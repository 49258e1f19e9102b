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

} // namespace emu
