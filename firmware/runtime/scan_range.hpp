#pragma once
// The scan range of a collection, made ready for the root pass's one question:
// does a word of the range lie in [address, address + size] (unsigned, both
// ends included)? The answer is always the one that looking at every word in
// turn gives; only the time differs.
//
// One pass over the range marks, in a bitmap in the collector's frame (nothing
// is allocated), every page of the heap arena that a word of the range lies in,
// and the page before it, and keeps the words that lie in the arena in a list
// while they fit. An object smaller than a page that ends inside the arena
// lies in its first page and perhaps the next, so an unmarked first page
// answers for it at once, and otherwise the list does, as no word outside the
// arena can point into it; every other object is answered by looking at all
// the words.
#include <cstdint>

namespace up_core::up_lang {

class ScanRange {
public:
    // The words [begin, end); the arena [arenaLow, arenaHigh], both ends
    // included.
    ScanRange(const uint32_t* begin, const uint32_t* end, uint32_t arenaLow, uint32_t arenaHigh)
        : begin_(begin), end_(end), arenaLow_(arenaLow) {
        const uint32_t span = arenaHigh - arenaLow;
        while ((span >> pageShift_) >= Pages) ++pageShift_;
        // An object at an offset below this and smaller than a page ends at
        // least one byte below arenaHigh.
        quickEnd_ = span - ((1u << pageShift_) - 1);
        for (const volatile uint32_t* word = begin_; word < end_; ++word) {
            const uint32_t value = *word;
            const uint32_t offset = value - arenaLow_;
            if (offset > span) continue;
            if (arenaWordCount_ < ArenaWords) arenaWords_[arenaWordCount_] = value;
            ++arenaWordCount_;
            const uint32_t page = offset >> pageShift_;
            mark(page);
            if (page > 0) mark(page - 1);
        }
    }

    // True when a word of the range lies in [address, address + size].
    bool pointsInto(uint32_t address, uint32_t size) const {
        const uint32_t offset = address - arenaLow_;
        if (offset < quickEnd_ && (size >> pageShift_) == 0) {
            if (!marked(offset >> pageShift_)) return false;
            if (arenaWordCount_ <= ArenaWords) {
                for (unsigned i = 0; i < arenaWordCount_; ++i)
                    if (arenaWords_[i] - address <= size) return true;
                return false;
            }
        }
        return anyWordWithin(begin_, end_, address, address + size);
    }

private:
    // 512 pages: 64 bytes each for an arena of up to 32 KiB, where a page
    // holds two or three of the usual small objects. Page p is bit p / 16 of
    // word p % 16, so that a bit is found without masking its number.
    static constexpr unsigned BitmapWords = 16;
    static constexpr unsigned Pages = BitmapWords * 32;

    void mark(uint32_t page) { bitmap_[page % BitmapWords] |= 1u << (page / BitmapWords); }
    bool marked(uint32_t page) const { return bitmap_[page % BitmapWords] >> (page / BitmapWords) & 1; }
    // Static, so that the range's figures stay in registers across the
    // root pass's calls.
    static bool anyWordWithin(const volatile uint32_t* begin, const volatile uint32_t* end, uint32_t low,
                              uint32_t high);

    // At the demo's collections, 9 to 17 words of the range lie in the arena.
    static constexpr unsigned ArenaWords = 32;

    uint32_t bitmap_[BitmapWords] = {};
    uint32_t arenaWords_[ArenaWords]; // the first of them, in range order
    unsigned arenaWordCount_ = 0;     // all of them: above ArenaWords, the list is not used
    const volatile uint32_t* begin_;
    const volatile uint32_t* end_;
    uint32_t arenaLow_;
    unsigned pageShift_ = 0;
    uint32_t quickEnd_;
};

} // namespace up_core::up_lang
