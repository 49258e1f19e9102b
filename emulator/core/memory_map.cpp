/*
 * Builds the core's memory regions and keeps each one's cache of decoded instructions. The
 * constructor checks the regions and points the block table at them, leaving scan() for addresses
 * that table cannot settle. noteDecoded() widens a byte range as slots are filled, and
 * forgetWritableCode() clears only that range. Each op carries its own jump target, so
 * setHandlers() must run before the loop dispatches from the cache.
 */
#include "memory_map.hpp"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace emu {

static_assert(std::endian::native == std::endian::little, "the core reads target memory in host order");

MemoryMap::MemoryMap(std::span<const MemoryRegion> regions, unsigned flashWaitStates) {
    for (const MemoryRegion& source : regions) {
        if (source.base % 4 || source.size % 4 || source.size == 0 ||
            uint64_t(source.base) + source.size > (uint64_t(1) << 32))
            throw std::invalid_argument("memory region not word aligned or out of the address space");
        Region region;
        region.base = source.base;
        region.size = source.size;
        region.bytes = source.bytes;
        region.writable = source.writable;
        region.waitStates = source.flash ? flashWaitStates : 0;
        region.decoded.resize(region.slots());
        region.decoded.push_back(Op{Kind::WindowEnd});
        regions_.push_back(std::move(region));
    }
    // Filled only now because block_ points into regions_, whose elements move while it grows. For
    // a region ending at 4 GiB, base + size wraps to 0 and the - 1 still gives 0xFFFFFFFF.
    block_.fill(&none_);
    for (Region& region : regions_)
        for (uint32_t block = region.base >> 20; block <= (region.base + region.size - 1) >> 20; ++block)
            if (block_[block] == &none_ || region.base < block_[block]->base) block_[block] = &region;
}

Region* MemoryMap::scan(uint32_t address) {
    for (Region& region : regions_)
        if (address - region.base < region.size) return &region;
    return nullptr;
}

void MemoryMap::setHandlers(std::span<const void* const> handlers) {
    for (Region& region : regions_)
        for (Op& op : region.decoded) op.handler = handlers[size_t(op.kind)];
    empty_.handler = handlers[size_t(Kind::Undecoded)];
}

void MemoryMap::noteDecoded(Region& region, uint32_t offset) {
    if (!region.writable) return;
    region.codeFrom = std::min(region.codeFrom, offset);
    region.codeTo = std::max(region.codeTo, offset + 4); // a 32-bit instruction at most
}

void MemoryMap::forgetWritableCode() {
    for (Region& region : regions_) {
        if (!region.writable || region.codeFrom >= region.codeTo) continue;
        // Clipped to keep the WindowEnd slot: with size 0x100, decoding at 0xFE gives codeTo
        // 0x102, so slot end 0x81 becomes 0x80.
        const uint32_t to = std::min((region.codeTo + 1) / 2, region.slots());
        std::fill(region.decoded.begin() + region.codeFrom / 2, region.decoded.begin() + to, empty_);
        region.codeFrom = UINT32_MAX;
        region.codeTo = 0;
    }
}

void MemoryMap::forgetAllCode() {
    for (Region& region : regions_) {
        std::fill(region.decoded.begin(), region.decoded.begin() + region.slots(), empty_);
        region.codeFrom = UINT32_MAX;
        region.codeTo = 0;
    }
}

void MemoryMap::invalidate(Region& region, uint32_t address, unsigned size) {
    // Two bytes stored at offset 6 clear slots 2 and 3, since a 32-bit instruction in slot 2
    // reaches into slot 3.
    const uint32_t first = (address - region.base) / 2;
    const uint32_t from = first > 0 ? first - 1 : 0;
    const uint32_t to = std::min((address - region.base + size + 1) / 2, region.slots());
    std::fill(region.decoded.begin() + from, region.decoded.begin() + to, empty_);
}

} // namespace emu
