#pragma once
#include <cstdint>
#include <span>

namespace emu {

// The core's view of everything outside itself. Plain memory (flash, RAM, ROM)
// is handed to the core as MemoryRegion spans so that its accesses never leave
// the instruction loop; every other address goes through Bus, but for the
// window of an IoPort.
struct MemoryRegion {
    uint32_t base = 0;
    uint32_t size = 0; // bytes, a multiple of 4
    uint8_t* bytes = nullptr;
    bool writable = false; // a store to a read-only region is a bus fault
    bool flash = false;    // fetches and loads pay the flash wait states
};

// Result of a peripheral access: extra wait cycles beyond the core's own
// access cost, or a bus fault.
struct BusResult {
    bool fault = false;
    uint8_t waitCycles = 0;
};

class Bus {
public:
    virtual ~Bus() = default;
    // size is 1, 2 or 4 and address is aligned to it. The read value is
    // zero-extended.
    virtual BusResult read(uint32_t address, unsigned size, uint32_t& value) = 0;
    virtual BusResult write(uint32_t address, unsigned size, uint32_t value) = 0;
};

// A device the core reaches directly, not through Bus: the one that the
// program's hottest stores go to (the GPIO block, which carries the LCD's
// bus). Its accesses add no wait states to the instruction's own cycles.
class IoPort {
public:
    virtual ~IoPort() = default;
    // offset from the window's base; size is 1, 2 or 4 and offset is aligned
    // to it. false: nothing there (a bus fault).
    virtual bool read(uint32_t offset, unsigned size, uint32_t& value) = 0;
    virtual bool write(uint32_t offset, unsigned size, uint32_t value) = 0;

    // Word registers whose stores the core makes straight through a function
    // of the register's own (given the store's offset; false: a bus fault),
    // without write(): the words from byte offset `from` on, one entry each,
    // an entry without a function going to write().
    struct WordStore {
        bool (*store)(void* context, uint32_t offset, uint32_t value) = nullptr;
        void* context = nullptr;
    };
    struct WordStores {
        uint32_t from = 0;
        std::span<const WordStore> words;
    };
    virtual WordStores wordStores() const { return {}; }
};

} // namespace emu
