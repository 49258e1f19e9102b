// The collector under constant pressure in a small heap: rounds of strings
// (literals, concatenations, numbers), arrays of integers and of references,
// reference cycles and objects held through handles, most of it garbage at
// once, in a heap cut down to a few KiB, so that the allocation loop
// collects again and again. After every collection, the automatic ones
// included (the image wraps the collector's entry), every survivor is white
// and the heap's byte count is what the listed objects account for, less at
// most the one block whose owner is being made. At the end, with the handles
// cleared, every object made is gone and the count is back where it began.
#include <malloc.h>

#include <cstdint>

#include "runtime/allocation.hpp"
#include "runtime/array.hpp"
#include "runtime/object.hpp"
#include "runtime/ref.hpp"
#include "runtime/string.hpp"
#include "tests/support/check.hpp"
#include "tests/support/heap_census.hpp"

using namespace up_core::up_lang;
using test_support::HeapCensus;

extern "C" void* __real_malloc(std::size_t size);
extern "C" void __real__ZN7up_core7up_lang9uc_Object6__gc__Ev();

namespace {

// Heap left to the rounds once the rest is taken.
constexpr long kFreeHeapBytes = 2048;
constexpr long kRounds = 2000;
// The largest block a round makes before its owner exists: a string's text.
constexpr long kLargestUnownedBlock = 40;

class Probe : public uc_Object {
public:
    Probe() { made = made + 1; }
    ~Probe() override { destroyed = destroyed + 1; }
    long __sizeof__() override { return sizeof(Probe); }
    void __mark__(int mode) override {
        if (!markSelf(mode)) return;
        shade(other);
    }

    Probe* other = nullptr;
    // Volatile: the collections run from assembly, out of the compiler's sight.
    static volatile long made;
    static volatile long destroyed;
};

volatile long Probe::made = 0;
volatile long Probe::destroyed = 0;

using ShortArray = uc_Array<short, false>;
using LongArray = uc_Array<long, false>;
using ProbeArray = uc_Array<Probe, true>;

HeapCensus* census = nullptr;
uc_StaticRef<uc_Object> held[6];
volatile long collections = 0;
volatile long largestUnowned = 0;

void checkBookkeeping() {
    CHECK(HeapCensus::allWhite());
    const long unowned = __allocated_memory__ - census->expectedAllocated();
    if (unowned > largestUnowned) largestUnowned = unowned;
    if (unowned < 0 || unowned > kLargestUnownedBlock)
        CHECK_EQUAL(__allocated_memory__, census->expectedAllocated());
}

// Takes all of the heap but kFreeHeapBytes, outside the allocation loop's
// count; the block is never given back.
void shrinkHeap() {
    long largest = 0;
    for (long size = 32 * 1024; size > 0 && largest == 0; size -= 64) {
        void* block = __real_malloc(std::size_t(size));
        if (block == nullptr) continue;
        largest = size;
        free(block);
    }
    CHECK(largest > kFreeHeapBytes);
    CHECK(__real_malloc(std::size_t(largest - kFreeHeapBytes)) != nullptr);
}

__attribute__((noinline)) void makeCycle() {
    Probe* a = new Probe();
    Probe* b = new Probe();
    a->other = b;
    b->other = a;
}

__attribute__((noinline)) void round(long n) {
    // Strings: a literal, a concatenation and a number, the last one kept.
    new uc_String("a literal string");
    held[0] = *(*new uc_String("round ") + n) + *new uc_String(" done");
    // Arrays of integers, one of them kept for a while.
    new ShortArray(1 + n % 24);
    static const long values[] = {5, 6, 7};
    if (n % 8 == 0) held[1] = LongArray::fromTable(values, 3);
    // An array of references holding probes, one of them in a cycle with the
    // probe a handle keeps.
    ProbeArray* probes = new ProbeArray(3);
    probes->set(0, new Probe());
    probes->set(2, new Probe());
    if (n % 5 == 0) held[2] = probes;
    Probe* kept = new Probe();
    kept->other = new Probe();
    kept->other->other = kept;
    held[3 + n % 3] = kept;
    // Garbage cycles.
    makeCycle();
    makeCycle();
}

// The three array classes, registered by instances made here, out of main's
// frame.
__attribute__((noinline)) void countArrayElements(HeapCensus& heap) {
    heap.countElementsOf(new ShortArray(1));
    heap.countElementsOf(new LongArray(1));
    heap.countElementsOf(new ProbeArray(0));
}

// The exception support's reserve as the allocator sizes it; the probe
// block's address stays in this frame.
__attribute__((noinline)) long reserveBytes() {
    void* reserve = __real_malloc(test_support::kExceptionReserveBytes);
    const long bytes = test_support::usable(reserve);
    free(reserve);
    return bytes;
}

// A collection with the scratch registers cleared, so that no stale
// address in them keeps an object.
__attribute__((noinline)) void collectWithClearRegisters() {
    __asm__ volatile("movs r0, #0\n\t"
                     "movs r1, #0\n\t"
                     "movs r2, #0\n\t"
                     "movs r3, #0\n\t"
                     "mov r12, r0\n\t"
                     "bl _ZN7up_core7up_lang9uc_Object6__gc__Ev" ::
                         : "r0", "r1", "r2", "r3", "r12", "lr", "cc", "memory");
}

} // namespace

extern "C" void __wrap__ZN7up_core7up_lang9uc_Object6__gc__Ev() {
    __real__ZN7up_core7up_lang9uc_Object6__gc__Ev();
    collections = collections + 1;
    if (census != nullptr) checkBookkeeping();
}

int main() {
    HeapCensus heapCensus(reserveBytes());
    countArrayElements(heapCensus);
    collectWithClearRegisters();
    census = &heapCensus;
    CHECK_EQUAL(__allocated_memory__, census->expectedAllocated());
    const long objectsBefore = HeapCensus::listLength();
    const long allocatedBefore = __allocated_memory__;

    shrinkHeap();
    for (long n = 0; n < kRounds; ++n) round(n);
    for (auto& h : held) h = nullptr;
    collectWithClearRegisters();

    CHECK_EQUAL(HeapCensus::listLength(), objectsBefore);
    CHECK_EQUAL(__allocated_memory__, allocatedBefore);
    CHECK_EQUAL(Probe::destroyed, Probe::made);
    CHECK(collections > kRounds / 10);
    test_support::print("collections: ");
    test_support::printNumber(collections);
    test_support::print(", probes made: ");
    test_support::printNumber(Probe::made);
    test_support::print(", largest unowned block at a collection: ");
    test_support::printNumber(largestUnowned);
    test_support::print(" bytes\n");
    test_support::finish();
}
