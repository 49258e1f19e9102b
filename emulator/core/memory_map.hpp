#pragma once
#include "bus.hpp"
#include "decode.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace emu {

// A plain memory as the core sees it.
struct Region {
    uint32_t base = 0;
    uint32_t size = 0;
    uint8_t* bytes = nullptr;
    bool writable = false;
    unsigned waitStates = 0; // extra clocks of a data access or a fetch from a new line
    std::vector<Op> decoded; // decode cache, one slot per halfword, then a WindowEnd
    // Writable memory: the byte offsets [codeFrom, codeTo) cover every
    // decoded instruction, so that a store outside them needs no
    // invalidation. Empty while nothing is decoded.
    uint32_t codeFrom = UINT32_MAX, codeTo = 0;

    uint32_t slots() const { return size / 2; } // of decoded code, without the WindowEnd

    // A store to bytes [offset, offset + size) may change decoded code.
    bool storeMayHitCode(uint32_t offset, unsigned size) const {
        return offset < codeTo && offset + size > codeFrom;
    }
};

// Finds the region of an address with one table look-up by the address's
// top 12 bits (1 MiB blocks); only an address in a block shared by several
// regions, or in a hole next to a region, falls back to a scan.
class MemoryMap {
public:
    MemoryMap(std::span<const MemoryRegion> regions, unsigned flashWaitStates);
    MemoryMap(const MemoryMap&) = delete;
    MemoryMap& operator=(const MemoryMap&) = delete;

    Region* find(uint32_t address) {
        Region* region = block_[address >> 20];
        if (address - region->base < region->size) return region;
        if (region == &none_) return nullptr; // no memory in this block: a device or nothing
        return scan(address);
    }

    // Every slot's op gets the handler of its kind from `handlers`, and so do
    // the empty slots made from now on.
    void setHandlers(std::span<const void* const> handlers);

    // The instruction at byte offset of region has been decoded into its slot.
    void noteDecoded(Region& region, uint32_t offset);
    // Forgets the decoded instructions of the writable regions (their bytes
    // may have changed behind the core's back); flash and ROM change only
    // through poke, which updates them, so theirs are kept.
    void forgetWritableCode();
    // Forgets the decoded instructions of every region: all their bytes may
    // have changed (a snapshot restored).
    void forgetAllCode();
    // Drops the decoded instructions that a change of bytes [address,
    // address + size) invalidates, a 32-bit one just before included.
    void invalidate(Region& region, uint32_t address, unsigned size);

private:
    Region* scan(uint32_t address);

    std::vector<Region> regions_;
    Region none_;                     // empty, in the blocks without memory
    std::array<Region*, 4096> block_; // the first region in each block
    Op empty_;                        // what an empty slot holds
};

template <unsigned Size>
inline uint32_t readLittle(const uint8_t* p) {
    if constexpr (Size == 1) {
        return *p;
    } else if constexpr (Size == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    } else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <unsigned Size>
inline void writeLittle(uint8_t* p, uint32_t value) {
    if constexpr (Size == 1) {
        *p = uint8_t(value);
    } else if constexpr (Size == 2) {
        const uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
}

} // namespace emu
