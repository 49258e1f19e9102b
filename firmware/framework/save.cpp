#include "framework/save.hpp"

#include "hardware/iap.hpp"

#include <cstdint>
#include <cstring>

// The EEPROM holds slots, each a whole number of pages: a header in the
// first 32 bytes of its first page, the block after it. A slot is written
// from its last page to its first, so its header lands last; until then the
// slot's old header no longer matches its bytes, or is erased.
namespace up_nivra::up_save {

namespace {

using namespace up_nivra::up_hardware;

constexpr uint32_t MAGIC = 0x65766153; // "Save"
constexpr uint32_t PAGES = EEPROM_USABLE_SIZE / EEPROM_PAGE_SIZE;
constexpr uint32_t CHUNK = 32; // bytes read at a time

struct Header {
    uint32_t magic;
    char name[uc_Save::NAME_LENGTH];
    uint16_t version;
    uint16_t size;
    uint32_t sequence;  // one more than the program's save before
    uint32_t dataCheck; // CRC-32 of the block
    uint32_t check;     // CRC-32 of the header's bytes before it
};
static_assert(sizeof(Header) == 32, "a header is half a page");
static_assert(uc_Save::MAX_VERSION == UINT16_MAX, "a header holds any version");
static_assert(2 * ((sizeof(Header) + uc_Save::MAX_SIZE + EEPROM_PAGE_SIZE - 1) / EEPROM_PAGE_SIZE) <= PAGES,
              "two slots of the largest block fit");

// CRC-32 (the reflected polynomial 0xEDB88320), four bits a step through a
// 16-entry table: a quarter of the bitwise loop's time for 64 bytes of flash.
constexpr uint32_t CRC_NIBBLES[16] = {
    0x00000000, 0x1DB71064, 0x3B6E20C8, 0x26D930AC, 0x76DC4190, 0x6B6B51F4, 0x4DB26158, 0x5005713C,
    0xEDB88320, 0xF00F9344, 0xD6D6A3E8, 0xCB61B38C, 0x9B64C2B0, 0x86D3D2D4, 0xA00AE278, 0xBDBDF21C,
};

uint32_t crc32(uint32_t crc, const uint8_t* bytes, uint32_t count) {
    crc = ~crc;
    while (count--) {
        crc ^= *bytes++;
        crc = (crc >> 4) ^ CRC_NIBBLES[crc & 15];
        crc = (crc >> 4) ^ CRC_NIBBLES[crc & 15];
    }
    return ~crc;
}

uint32_t headerCheck(const Header& h) {
    return crc32(0, reinterpret_cast<const uint8_t*>(&h), sizeof h - sizeof h.check);
}

uint32_t pagesFor(uint32_t size) { return (sizeof(Header) + size + EEPROM_PAGE_SIZE - 1) / EEPROM_PAGE_SIZE; }

uint32_t slotAddress(uint32_t page) { return page * EEPROM_PAGE_SIZE; }

// A slot found in the EEPROM: its first page and its header.
struct Slot {
    uint32_t page;
    Header header;
};

// Calls visit(slot) for every slot whose header is intact, in page order.
// The headers are read again each time: a directory in RAM would cost every
// program 2 KiB.
template <typename Visit>
void forEachSlot(Visit visit) {
    for (uint32_t page = 0; page < PAGES; ++page) {
        Slot slot{page, {}};
        const Header& h = slot.header;
        if (eepromRead(slotAddress(page), &slot.header, sizeof slot.header) != IapStatus::Success) continue;
        if (h.magic != MAGIC || h.check != headerCheck(h) || h.size > uc_Save::MAX_SIZE ||
            page + pagesFor(h.size) > PAGES)
            continue;
        visit(slot);
    }
}

using Name = char[uc_Save::NAME_LENGTH];

void nameOf(const char* program, Name& name) {
    std::memset(name, 0, sizeof name);
    for (unsigned long i = 0; i < sizeof name && program[i]; ++i) name[i] = program[i];
}

bool owns(const Slot& slot, const Name& name) {
    return std::memcmp(slot.header.name, name, sizeof name) == 0;
}

// Calls take(bytes, count) for the slot's block, CHUNK bytes at a time, as
// long as it returns true; false when a read failed or take said no.
template <typename Take>
bool readBlock(const Slot& slot, Take take) {
    uint8_t chunk[CHUNK];
    for (uint32_t done = 0; done < slot.header.size; done += CHUNK) {
        const uint32_t n = slot.header.size - done < CHUNK ? slot.header.size - done : CHUNK;
        if (eepromRead(slotAddress(slot.page) + sizeof(Header) + done, chunk, n) != IapStatus::Success ||
            !take(chunk, done, n))
            return false;
    }
    return true;
}

// The block's bytes match its header's checksum.
bool intact(const Slot& slot) {
    uint32_t crc = 0;
    return readBlock(slot,
                     [&](const uint8_t* chunk, uint32_t, uint32_t n) {
                         crc = crc32(crc, chunk, n);
                         return true;
                     }) &&
           crc == slot.header.dataCheck;
}

bool holds(const Slot& slot, const uint8_t* data) {
    return readBlock(slot, [&](const uint8_t* chunk, uint32_t at, uint32_t n) {
        return std::memcmp(chunk, data + at, n) == 0;
    });
}

// Serial order: a sequence that has wrapped still counts as later.
bool later(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

// The program's newest intact save of this version and size.
bool findNewest(const Name& name, uint32_t version, uint32_t size, Slot& newest) {
    bool found = false;
    forEachSlot([&](const Slot& s) {
        if (!owns(s, name) || s.header.version != version || s.header.size != size) return;
        if (found && !later(s.header.sequence, newest.header.sequence)) return;
        if (!intact(s)) return;
        newest = s;
        found = true;
    });
    return found;
}

// The first page of the slot a new save goes to: the program's own slot of
// this length other than the one at `keep`, else the first run of pages that
// no slot claims (the program's own slots of another length do not count:
// their saves read as absent now); PAGES when there is no room.
uint32_t target(const Name& name, uint32_t pages, uint32_t keep) {
    uint32_t own = PAGES;
    bool claimed[PAGES] = {};
    forEachSlot([&](const Slot& s) {
        const bool mine = owns(s, name), sameLength = pagesFor(s.header.size) == pages;
        if (mine && sameLength && s.page != keep && own == PAGES) own = s.page;
        if (mine && !sameLength) return;
        for (uint32_t p = 0; p < pagesFor(s.header.size); ++p) claimed[s.page + p] = true;
    });
    if (own != PAGES) return own;
    for (uint32_t first = 0, run = 0; first + run < PAGES;) {
        if (claimed[first + run]) {
            first += run + 1;
            run = 0;
        } else if (++run == pages) {
            return first;
        }
    }
    return PAGES;
}

// The program's latest sequence number over all its slots, 0 for none.
uint32_t lastSequence(const Name& name) {
    uint32_t sequence = 0;
    forEachSlot([&](const Slot& s) {
        if (owns(s, name) && later(s.header.sequence, sequence)) sequence = s.header.sequence;
    });
    return sequence;
}

} // namespace

bool uc_Save::load(const char* program, unsigned long version, void* data, unsigned long size) {
    if (size > MAX_SIZE || version > MAX_VERSION) return false;
    Name name;
    nameOf(program, name);
    Slot slot;
    return findNewest(name, version, size, slot) &&
           eepromRead(slotAddress(slot.page) + sizeof(Header), data, size) == IapStatus::Success;
}

bool uc_Save::store(const char* program, unsigned long version, const void* data, unsigned long size) {
    if (size > MAX_SIZE || version > MAX_VERSION) return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    Name name;
    nameOf(program, name);
    Slot previous;
    const bool hasPrevious = findNewest(name, version, size, previous);
    if (hasPrevious && holds(previous, bytes)) return true;

    const uint32_t pages = pagesFor(size);
    const uint32_t first = target(name, pages, hasPrevious ? previous.page : PAGES);
    if (first == PAGES) return false;

    Header header;
    header.magic = MAGIC;
    std::memcpy(header.name, name, sizeof name);
    header.version = static_cast<uint16_t>(version);
    header.size = uint16_t(size);
    header.sequence = lastSequence(name) + 1;
    header.dataCheck = crc32(0, bytes, size);
    header.check = headerCheck(header);

    // The slot as one run of bytes, header first, written a page at a time
    // from the last page back.
    for (uint32_t p = pages; p-- > 0;) {
        uint8_t page[EEPROM_PAGE_SIZE];
        std::memset(page, EEPROM_ERASED, sizeof page);
        for (uint32_t i = 0; i < EEPROM_PAGE_SIZE; ++i) {
            const uint32_t at = p * EEPROM_PAGE_SIZE + i;
            if (at < sizeof header)
                page[i] = reinterpret_cast<const uint8_t*>(&header)[at];
            else if (at - sizeof header < size)
                page[i] = bytes[at - sizeof header];
        }
        if (eepromWrite(slotAddress(first + p), page, sizeof page) != IapStatus::Success) return false;
    }
    return true;
}

} // namespace up_nivra::up_save
