#pragma once
// The scan range of a collection, made ready for the root pass's one question:
// does a word of the range lie in [address, address + size] (unsigned, both
// ends included)? The answer is always the one that looking at every word in
// turn gives; only the time differs.
//
// One pass over the range marks, in a bitmap in the collector's frame (nothing
// is allocated), every page of the heap arena that a word of the range lies in,
// and the page before it. An object inside the arena smaller than a page lies
// in its first page and perhaps the next, so an unmarked first page answers
// for it at once; every other object is answered by looking at the words.
#include <cstdint>

namespace up_core::up_lang {

class ScanRange {
public:
    // The words [begin, end); the arena [arenaLow, arenaHigh], both ends
    // included.
    ScanRange(const uint32_t* begin, const uint32_t* end, uint32_t arenaLow, uint32_t arenaHigh)
        : begin_(begin), end_(end), arenaLow_(arenaLow), span_(arenaHigh - arenaLow) {
        while ((span_ >> pageShift_) >= Pages) ++pageShift_;
        for (const volatile uint32_t* word = begin_; word < end_; ++word) {
            const uint32_t offset = *word - arenaLow_;
            if (offset > span_) continue;
            const uint32_t page = offset >> pageShift_;
            mark(page);
            if (page > 0) mark(page - 1);
        }
    }

    // True when a word of the range lies in [address, address + size].
    bool pointsInto(uint32_t address, uint32_t size) const {
        const uint32_t offset = address - arenaLow_;
        if (offset <= span_ && size >> pageShift_ == 0 && size <= span_ - offset) {
            const uint32_t page = offset >> pageShift_;
            if (!(bitmap_[page / 32] >> (page % 32) & 1)) return false;
        }
        return anyWordWithin(address, address + size);
    }

private:
    // 512 pages: 64 bytes each for an arena of up to 32 KiB, where a page
    // holds two or three of the usual small objects.
    static constexpr unsigned BitmapWords = 16;
    static constexpr unsigned Pages = BitmapWords * 32;

    void mark(uint32_t page) { bitmap_[page / 32] |= 1u << (page % 32); }
    bool anyWordWithin(uint32_t low, uint32_t high) const;

    const volatile uint32_t* begin_;
    const volatile uint32_t* end_;
    uint32_t arenaLow_;
    uint32_t span_; // arenaHigh - arenaLow
    unsigned pageShift_ = 0;
    uint32_t bitmap_[BitmapWords] = {};
};

} // namespace up_core::up_lang
