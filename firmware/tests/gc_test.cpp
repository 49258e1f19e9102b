// The collector on the target: roots through handles, stack words and
// registers; unreachable cycles; the sweep's order; chains that run against
// the list order;
// colours and accounting after a collection; strings, concatenation under a
// full heap and arrays of references. Prints the peak heap in use and the
// deepest stack a collection used.
//
// Objects under test are created by functions that return nothing, and their
// addresses are kept in `recorded`, which lies in zero-initialised data: the
// collector does not scan it, so a test holds exactly the references it means
// to hold.
#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "hardware/registers.hpp"
#include "runtime/allocation.hpp"
#include "runtime/array.hpp"
#include "runtime/object.hpp"
#include "runtime/ref.hpp"
#include "runtime/string.hpp"
#include "tests/support/check.hpp"
#include "tests/support/heap_census.hpp"

using namespace up_core::up_lang;
using test_support::HeapCensus;
using test_support::usable;

extern "C" void* __real_malloc(std::size_t size);
extern "C" char _pvHeapStart[];
extern "C" char _pvHeapLimit[];

namespace {

// A managed object with two reference fields that counts its destructions.
class Probe : public uc_Object {
public:
    Probe() : first(nullptr), second(nullptr) {}
    ~Probe() override { destroyed = destroyed + 1; }
    long __sizeof__() override { return sizeof(Probe); }
    void __mark__(int mode) override {
        if (!markSelf(mode)) return;
        shade(first);
        shade(second);
    }

    Probe* first;
    Probe* second;

    // Volatile: the collections run from assembly, out of the compiler's sight.
    static volatile int destroyed;
};

volatile int Probe::destroyed = 0;

using ShortArray = uc_Array<short, false>;
using LongArray = uc_Array<long, false>;
using ProbeArray = uc_Array<Probe, true>;
using StringArray = uc_Array<uc_String, true>;

volatile uintptr_t recorded[16];
uc_StaticRef<uc_Object> held[8];
HeapCensus* census = nullptr;
long peakAllocated = 0;
long deepestCollectionStack = 0;
long lastCollectionCycles = 0;

// The four array classes, registered by instances made here, out of main's
// frame.
__attribute__((noinline)) void countArrayElements(HeapCensus& heap) {
    heap.countElementsOf(new ShortArray(1));
    heap.countElementsOf(new LongArray(1));
    heap.countElementsOf(new ProbeArray(0));
    heap.countElementsOf(new StringArray(0));
}

bool inList(uintptr_t address) { return HeapCensus::inList(reinterpret_cast<const void*>(address)); }

void notePeak() {
    if (__allocated_memory__ > peakAllocated) peakAllocated = __allocated_memory__;
}

// One collection, with r5 holding `value` and r0-r3 and r12 cleared, so that
// no stale scratch register holds an address. Interrupts are masked while it
// runs so that the unused stack below, painted beforehand, shows the depth
// the collection itself reached.
constexpr uint32_t StackPaint = 0x5A17C0DE;

__attribute__((noinline)) void collectHolding(uint32_t value) {
    notePeak();
    __asm__ volatile("cpsid i" ::: "memory");
    uint32_t* const stackLimit = reinterpret_cast<uint32_t*>(_pvHeapLimit);
    uint32_t* sp;
    __asm__ volatile("mov %0, sp" : "=l"(sp));
    for (volatile uint32_t* word = stackLimit; word < sp - 8; ++word) *word = StackPaint;
    using namespace up_nivra::up_hardware;
    const uint32_t startCount = ARM_SYST_VAL.read();
    register uint32_t held5 __asm__("r5") = value;
    __asm__ volatile("movs r0, #0\n\t"
                     "movs r1, #0\n\t"
                     "movs r2, #0\n\t"
                     "movs r3, #0\n\t"
                     "mov r12, r0\n\t"
                     "bl _ZN7up_core7up_lang9uc_Object6__gc__Ev"
                     :
                     : "r"(held5)
                     : "r0", "r1", "r2", "r3", "r12", "lr", "cc", "memory");
    const uint32_t endCount = ARM_SYST_VAL.read();
    // SysTick counts down and wraps from 0 to LOAD at most once in a collection.
    lastCollectionCycles = long(startCount >= endCount ? startCount - endCount
                                                       : startCount + ARM_SYST_LOAD.read() + 1 - endCount);
    const volatile uint32_t* lowest = stackLimit;
    while (lowest < sp && *lowest == StackPaint) ++lowest;
    const long depth = long(reinterpret_cast<uintptr_t>(sp) - reinterpret_cast<uintptr_t>(lowest));
    if (depth > deepestCollectionStack) deepestCollectionStack = depth;
    __asm__ volatile("cpsie i" ::: "memory");
}

void collect() { collectHolding(0); }

__attribute__((noinline)) void makeProbe(int slot) {
    recorded[slot] = reinterpret_cast<uintptr_t>(new Probe());
}

// --- Roots --------------------------------------------------------------

__attribute__((noinline)) void holdNewProbe() {
    Probe* probe = new Probe();
    held[0] = probe;
    recorded[0] = reinterpret_cast<uintptr_t>(probe);
}

void handlesKeepAnObject() {
    holdNewProbe();
    collect();
    CHECK(inList(recorded[0]));
    const int destroyed = Probe::destroyed;
    held[0] = nullptr;
    collect();
    CHECK(!inList(recorded[0]));
    CHECK_EQUAL(Probe::destroyed - destroyed, 1);
}

// The stack word lives in this frame only, for the one collection.
__attribute__((noinline)) void collectWithStackWord(uintptr_t word) {
    volatile uintptr_t slot = word;
    collect();
    static_cast<void>(slot);
}

void aStackWordPointingIntoAnObjectKeepsIt() {
    struct Case {
        long offset;
        bool survives;
    };
    const long size = long(sizeof(Probe));
    for (const Case c : {Case{0, true}, Case{5, true}, Case{size - 1, true}, Case{size, true},
                         Case{size + 1, false}, Case{-1, false}}) {
        makeProbe(1);
        collectWithStackWord(recorded[1] + uintptr_t(c.offset));
        if (inList(recorded[1]) != c.survives) {
            CHECK(inList(recorded[1]) == c.survives);
            test_support::print("  for a stack word at offset ");
            test_support::printNumber(c.offset);
            test_support::print("\n");
        }
        collect();
        CHECK(!inList(recorded[1]));
    }
}

void aRegisterAloneKeepsAnObject() {
    makeProbe(2);
    collectHolding(recorded[2]);
    CHECK(inList(recorded[2]));
    collectHolding(recorded[2] ^ 0x00FF0000);
    CHECK(!inList(recorded[2]));
}

// --- Sweep --------------------------------------------------------------

// Garbage that logs its number when its destructor runs.
constexpr int SweptCount = 6;
volatile long sweptLog[SweptCount + 2];
volatile int sweptLogged = 0;

class Numbered : public uc_Object {
public:
    explicit Numbered(long number) : number(number) {}
    ~Numbered() override {
        if (sweptLogged < SweptCount + 2) sweptLog[sweptLogged] = number;
        sweptLogged = sweptLogged + 1;
    }
    long number;
};

// Numbers 0 to 5 in creation order, 0 the oldest; 2 stays held.
__attribute__((noinline)) void makeNumberedGarbage() {
    for (long n = 0; n < SweptCount; ++n) {
        Numbered* o = new Numbered(n);
        if (n == 2) held[2] = o;
    }
}

void theSweepFreesNewestFirstEachOnce() {
    makeNumberedGarbage();
    sweptLogged = 0;
    collect();
    const long expected[] = {5, 4, 3, 1, 0};
    CHECK_EQUAL(sweptLogged, 5);
    for (int i = 0; i < 5 && i < sweptLogged; ++i) CHECK_EQUAL(sweptLog[i], expected[i]);
    held[2] = nullptr;
    collect();
    CHECK_EQUAL(sweptLogged, 6);
    CHECK_EQUAL(sweptLog[5], 2);
}

// --- Reachability -------------------------------------------------------

__attribute__((noinline)) void makeCycle() {
    Probe* a = new Probe();
    Probe* b = new Probe();
    a->first = b;
    b->first = a;
    recorded[3] = reinterpret_cast<uintptr_t>(a);
    recorded[4] = reinterpret_cast<uintptr_t>(b);
}

void anUnreachableCycleIsFreed() {
    makeCycle();
    const int destroyed = Probe::destroyed;
    collect();
    CHECK(!inList(recorded[3]));
    CHECK(!inList(recorded[4]));
    CHECK_EQUAL(Probe::destroyed - destroyed, 2);
}

constexpr int ChainLength = 6;
constexpr int ChainSlot = 5; // recorded[5 .. 10]; the root in held[1]

// Links run from each object to the next newer one, and the root, newest of
// all, refers to the oldest: every link points back up the list.
__attribute__((noinline)) void makeChainAgainstListOrder() {
    Probe* links[ChainLength];
    for (Probe*& link : links) link = new Probe();
    for (int i = 0; i + 1 < ChainLength; ++i) links[i]->first = links[i + 1];
    Probe* root = new Probe();
    root->second = links[0];
    held[1] = root;
    for (int i = 0; i < ChainLength; ++i) recorded[ChainSlot + i] = reinterpret_cast<uintptr_t>(links[i]);
}

void aChainOlderThanItsReferrerIsKept() {
    makeChainAgainstListOrder();
    collect();
    for (int i = 0; i < ChainLength; ++i) CHECK(inList(recorded[ChainSlot + i]));
    CHECK(HeapCensus::allWhite());
    const int destroyed = Probe::destroyed;
    held[1] = nullptr;
    collect();
    for (int i = 0; i < ChainLength; ++i) CHECK(!inList(recorded[ChainSlot + i]));
    CHECK_EQUAL(Probe::destroyed - destroyed, ChainLength + 1);
}

// --- Colours and accounting ---------------------------------------------

__attribute__((noinline)) void makeMixedPopulation() {
    held[2] = new Probe();
    held[3] = *new uc_String("kept ") + *new uc_String("text");
    held[4] = new uc_String("a literal");
    held[5] = new ShortArray(5);
    static const long values[] = {1, 2, 3};
    held[6] = LongArray::fromTable(values, 3);
    ProbeArray* probes = new ProbeArray(2);
    probes->set(1, new Probe());
    held[7] = probes;
    // Garbage of every kind.
    new Probe();
    *new uc_String("lost ") + *new uc_String("text");
    new uc_String("lost literal");
    new ShortArray(9);
    new StringArray(0);
    (new ProbeArray(3))->set(0, new Probe());
}

void aCollectionLeavesSurvivorsWhiteAndCounted() {
    const long before = HeapCensus::listLength();
    makeMixedPopulation();
    collect();
    CHECK(HeapCensus::allWhite());
    CHECK_EQUAL(HeapCensus::listLength() - before, 7);
    CHECK_EQUAL(__allocated_memory__, census->expectedAllocated());
    for (auto& h : held) h = nullptr;
    collect();
    CHECK_EQUAL(HeapCensus::listLength(), before);
    CHECK_EQUAL(__allocated_memory__, census->expectedAllocated());
}

// --- Strings --------------------------------------------------------------

long garbageBytes = 0;

__attribute__((noinline)) void makeLiteralGarbage() {
    uc_String* s = new uc_String("over a literal");
    garbageBytes = usable(s);
}

__attribute__((noinline)) void makeConcatenationGarbage() {
    held[0] = new uc_String("left ");
    held[1] = new uc_String("right");
    uc_String* s = *static_cast<uc_String*>(held[0].get()) + *static_cast<uc_String*>(held[1].get());
    garbageBytes = usable(s) + usable(s->data);
}

void freeingAStringReleasesOnlyWhatItOwns() {
    collect();
    makeLiteralGarbage();
    long before = __allocated_memory__;
    collect();
    CHECK_EQUAL(before - __allocated_memory__, garbageBytes);

    makeConcatenationGarbage();
    before = __allocated_memory__;
    collect();
    CHECK_EQUAL(before - __allocated_memory__, garbageBytes);
    held[0] = nullptr;
    held[1] = nullptr;
}

bool roomFor(std::size_t objectBytes, std::size_t blockBytes) {
    void* object = __real_malloc(objectBytes);
    void* block = blockBytes != 0 ? __real_malloc(blockBytes) : nullptr;
    const bool room = object != nullptr && (blockBytes == 0 || block != nullptr);
    free(block);
    free(object);
    return room;
}

long allocatedWhenFull = 0;

enum class Appended { String, Long, Fixed };

constexpr int LeftSlot = 13;
constexpr int RightSlot = 14;
constexpr int ResultSlot = 15;

// Garbage whose destructor, run by the sweep of a collection during a
// concatenation, notes the operands' handles at that moment.
volatile bool witnessing = false;
volatile long witnessedHandles[2];

class Witness : public uc_Object {
public:
    ~Witness() override {
        if (!witnessing) return;
        for (int i = 0; i < 2; ++i)
            witnessedHandles[i] = reinterpret_cast<uc_String*>(recorded[LeftSlot + i])->handles;
    }
};

// Garbage until not even the smallest block is left, so that the next
// allocation has to collect.
// Each step first asks the allocator itself whether the blocks fit; a step
// that collected all the same would make the fill go round for ever, so it
// ends the fill as a failure.
__attribute__((noinline)) void fillHeapWithGarbage() {
    new Witness();
    long total = __allocated_memory__;
    for (long elements : {1024l, 128l, 8l}) {
        while (roomFor(sizeof(ShortArray), std::size_t(elements) * 2)) {
            new ShortArray(elements);
            if (__allocated_memory__ < total) break;
            total = __allocated_memory__;
        }
    }
    while (__allocated_memory__ >= total && roomFor(sizeof(Witness), 0)) {
        new Witness();
        if (__allocated_memory__ < total) break;
        total = __allocated_memory__;
    }
    CHECK(__allocated_memory__ >= total);
    allocatedWhenFull = __allocated_memory__;
    notePeak();
}

// The operands are referred to from this frame only, and the heap is full
// when the concatenation starts.
__attribute__((noinline)) void concatenateOnAFullHeap(Appended kind) {
    uc_String* left = new uc_String("Vimbles ");
    uc_String* right = new uc_String("points");
    recorded[LeftSlot] = reinterpret_cast<uintptr_t>(left);
    recorded[RightSlot] = reinterpret_cast<uintptr_t>(right);
    fillHeapWithGarbage();
    witnessedHandles[0] = witnessedHandles[1] = -1;
    witnessing = true;
    uc_String* result = nullptr;
    switch (kind) {
    case Appended::String:
        result = *left + *right;
        break;
    case Appended::Long:
        result = *left + (-2147483647l - 1);
        break;
    case Appended::Fixed:
        result = *left + SFixed(1);
        break;
    }
    witnessing = false;
    held[0] = result;
    recorded[ResultSlot] = reinterpret_cast<uintptr_t>(result);
}

// The garbage went while the blocks of the result came: a collection ran.
__attribute__((noinline)) void checkConcatenation(Appended kind, const char* text) {
    CHECK(__allocated_memory__ < allocatedWhenFull);
    CHECK_EQUAL(witnessedHandles[0], 1);
    CHECK(inList(recorded[LeftSlot]));
    const auto* left = reinterpret_cast<uc_String*>(recorded[LeftSlot]);
    CHECK(std::strcmp(left->data, "Vimbles ") == 0);
    CHECK_EQUAL(left->handles, 0);
    if (kind == Appended::String) {
        CHECK_EQUAL(witnessedHandles[1], 1);
        CHECK(inList(recorded[RightSlot]));
        const auto* right = reinterpret_cast<uc_String*>(recorded[RightSlot]);
        CHECK(std::strcmp(right->data, "points") == 0);
        CHECK_EQUAL(right->handles, 0);
    }
    const auto* result = reinterpret_cast<uc_String*>(recorded[ResultSlot]);
    if (std::strcmp(result->data, text) != 0) {
        CHECK(std::strcmp(result->data, text) == 0);
        test_support::print("  got \"");
        test_support::print(result->data);
        test_support::print("\"\n");
    }
}

void aCollectionDuringAConcatenationKeepsBothOperands() {
    struct Case {
        Appended kind;
        const char* text;
    };
    for (const Case c : {Case{Appended::String, "Vimbles points"},
                         Case{Appended::Long, "Vimbles -2147483648"}, Case{Appended::Fixed, "Vimbles 1."}}) {
        concatenateOnAFullHeap(c.kind);
        checkConcatenation(c.kind, c.text);
        held[0] = nullptr;
        collect();
    }
}

// --- Arrays of references -------------------------------------------------

constexpr int ArraySlot = 0; // the array, its two elements and an object behind one
long arrayGraphBytes = 0;

__attribute__((noinline)) void makeArrayOfProbes() {
    ProbeArray* array = new ProbeArray(3);
    Probe* a = new Probe();
    Probe* b = new Probe();
    Probe* behind = new Probe();
    a->first = behind;
    array->set(0, a);
    array->set(2, b);
    held[2] = array;
    recorded[ArraySlot] = reinterpret_cast<uintptr_t>(array);
    recorded[ArraySlot + 1] = reinterpret_cast<uintptr_t>(a);
    recorded[ArraySlot + 2] = reinterpret_cast<uintptr_t>(b);
    recorded[ArraySlot + 3] = reinterpret_cast<uintptr_t>(behind);
    arrayGraphBytes = usable(array) + usable(array->data) + usable(a) + usable(b) + usable(behind);
}

__attribute__((noinline)) void checkArrayElements() {
    const auto* array = reinterpret_cast<ProbeArray*>(recorded[ArraySlot]);
    CHECK(reinterpret_cast<uintptr_t>(array->get(0)) == recorded[ArraySlot + 1]);
    CHECK(array->get(1) == nullptr);
    CHECK(reinterpret_cast<uintptr_t>(array->get(2)) == recorded[ArraySlot + 2]);
}

void aReferenceArrayKeepsItsElementsUntilItIsUnreachable() {
    collect();
    makeArrayOfProbes();
    collect();
    for (int i = 0; i < 4; ++i) CHECK(inList(recorded[ArraySlot + i]));
    checkArrayElements();
    held[2] = nullptr;
    const long before = __allocated_memory__;
    collect();
    for (int i = 0; i < 4; ++i) CHECK(!inList(recorded[ArraySlot + i]));
    CHECK_EQUAL(before - __allocated_memory__, arrayGraphBytes);
}

long fullHeapObjects = 0;
long fullHeapCollectionCycles = 0;

__attribute__((noinline)) void fillHeapWithSmallObjects() {
    while (roomFor(sizeof(uc_Object), 0)) new uc_Object();
}

// The time of one collection that finds the heap full of the smallest
// garbage objects: the root pass scans the stack once for each of them.
void timeACollectionOfAFullHeap() {
    fillHeapWithSmallObjects();
    fullHeapObjects = HeapCensus::listLength();
    collect();
    fullHeapCollectionCycles = lastCollectionCycles;
    CHECK_EQUAL(__allocated_memory__, census->expectedAllocated());
}

void printFigures() {
    using test_support::print;
    using test_support::printNumber;
    print("a collection of a full heap (");
    printNumber(fullHeapObjects);
    print(" objects) took ");
    printNumber(fullHeapCollectionCycles);
    print(" cycles\n");
    print("peak heap in use: ");
    printNumber(peakAllocated);
    print(" bytes of ");
    printNumber(long(_pvHeapLimit - _pvHeapStart));
    print(" (heap grew to ");
    printNumber(long(static_cast<char*>(__wrap__sbrk(0)) - _pvHeapStart));
    print(" bytes)\n");
    print("deepest stack a collection used: ");
    printNumber(deepestCollectionStack);
    print(" bytes\n");
}

} // namespace

int main() {
    void* reserve = __real_malloc(test_support::kExceptionReserveBytes);
    HeapCensus heapCensus(usable(reserve));
    free(reserve);
    countArrayElements(heapCensus);
    census = &heapCensus;
    collect();
    CHECK_EQUAL(__allocated_memory__, census->expectedAllocated());

    handlesKeepAnObject();
    aStackWordPointingIntoAnObjectKeepsIt();
    aRegisterAloneKeepsAnObject();
    anUnreachableCycleIsFreed();
    theSweepFreesNewestFirstEachOnce();
    aChainOlderThanItsReferrerIsKept();
    aCollectionLeavesSurvivorsWhiteAndCounted();
    freeingAStringReleasesOnlyWhatItOwns();
    aCollectionDuringAConcatenationKeepsBothOperands();
    aReferenceArrayKeepsItsElementsUntilItIsUnreachable();
    timeACollectionOfAFullHeap();

    collect();
    CHECK(HeapCensus::allWhite());
    CHECK_EQUAL(__allocated_memory__, census->expectedAllocated());
    printFigures();
    test_support::finish();
}
