// The collector's passes against a model of the collection they must be
// indistinguishable from: the root pass that scans the whole range for every
// white object without handles, calling __sizeof__ for every word; the
// propagation passes; the newest-first sweep. On generated heaps and stacks
// both must make the same __mark__ calls in the same order, run the same
// destructors in the same order and keep the same list.
//
// The objects live in an arena mapped at the device's RAM base, so that short
// references work as on the device; the scan range is an array of words.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "runtime/allocation.hpp"
#include "runtime/collector.hpp"
#include "runtime/object.hpp"

using up_core::up_lang::RAM_BASE;
using up_core::up_lang::uc_Object;

namespace {

constexpr uint32_t ArenaBytes = 0x10000;

// Blocks come one after the other with the gaps the case asks for; nothing is
// reused, and every release is noted.
struct Arena {
    Arena() {
        void* at = mmap(reinterpret_cast<void*>(uintptr_t(RAM_BASE)), ArenaBytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        mapped = at == reinterpret_cast<void*>(uintptr_t(RAM_BASE));
    }
    bool mapped = false;
    uint32_t next = RAM_BASE + 16;
    uint32_t gap = 0; // bytes left free before the next block
    std::vector<uint32_t> released;
};

Arena& arena() {
    static Arena a;
    return a;
}

using Call = std::pair<int, int>; // (object id, mode)
std::vector<Call> markCalls;
std::vector<int> destroyed;

} // namespace

namespace up_core::up_lang {

void* allocate(std::size_t size) {
    Arena& a = arena();
    const uint32_t at = (a.next + a.gap + 7) & ~7u;
    a.next = at + uint32_t(size);
    if (a.next > RAM_BASE + ArenaBytes) throw std::bad_alloc();
    return reinterpret_cast<void*>(uintptr_t(at));
}

void release(void* block) {
    if (block != nullptr) arena().released.push_back(uint32_t(reinterpret_cast<uintptr_t>(block)));
}

} // namespace up_core::up_lang

namespace {

// What a generated heap is made of, in the order of creation.
struct Layout {
    uint32_t gap;          // free bytes before the object's block
    uint32_t size;         // what its __sizeof__ answers
    uint16_t handles;      // its handles count
    std::vector<int> refs; // ids of up to three objects it refers to, -1 for null
    bool scansElements;    // an array of references: scans its elements
};

// A managed object that notes its __mark__ calls and its destruction.
class Node : public uc_Object {
public:
    Node(int id, const Layout& layout) : id(id), size(layout.size), scansElements(layout.scansElements) {}
    ~Node() override { destroyed.push_back(id); }
    long __sizeof__() override { return long(size); }
    void __mark__(int mode) override {
        markCalls.emplace_back(id, mode);
        if (!markSelf(mode)) return;
        for (Node* referent : refs) {
            if (referent == nullptr) continue; // null, or no reference in the slot
            if (scansElements)
                referent->__mark__(mode);
            else
                shade(referent);
        }
    }

    int id;
    uint32_t size;
    bool scansElements;
    Node* refs[3] = {};
};

// The collection as it is described, over plain records.
struct Model {
    struct Object {
        uint32_t address;
        Layout layout;
        int colour = 0;
    };
    std::vector<Object> objects; // by id
    std::vector<int> list;       // ids, newest first
    std::vector<Call> markCalls; //
    std::vector<int> destroyed;  //

    void mark(int id, int mode) {
        markCalls.emplace_back(id, mode);
        Object& o = objects[id];
        if (mode == 2) {
            if (o.colour == 0) o.colour = 2;
            return;
        }
        if (o.colour == 3) return;
        o.colour = 3;
        for (int ref : o.layout.refs)
            if (ref >= 0) mark(ref, o.layout.scansElements ? mode : 2);
    }

    void collect(const std::vector<uint32_t>& range) {
        if (list.empty()) return;
        for (int id : list) {
            Object& o = objects[id];
            if (o.colour == 0 && o.layout.handles == 0) {
                for (uint32_t w : range) {
                    if (w >= o.address && w <= o.address + o.layout.size) {
                        mark(id, 3);
                        break;
                    }
                }
            } else if (o.colour == 0 || o.colour == 2) {
                mark(id, 3);
            }
        }
        for (bool metGray = true; metGray;) {
            metGray = false;
            for (int id : list) {
                if (objects[id].colour == 2) {
                    mark(id, 3);
                    metGray = true;
                }
            }
        }
        std::vector<int> kept;
        for (int id : list) {
            if (objects[id].colour == 3) {
                objects[id].colour = 0;
                kept.push_back(id);
            } else {
                destroyed.push_back(id);
            }
        }
        list = kept;
    }
};

struct Case {
    std::vector<Layout> layouts;
    std::vector<uint32_t> range;
    uint32_t arenaLow = RAM_BASE, arenaHigh = RAM_BASE + ArenaBytes - 1;
};

std::vector<int> listedIds() {
    std::vector<int> ids;
    for (uc_Object* o = uc_Object::fromShortRef(uc_Object::__first__); o != nullptr; o = o->next())
        ids.push_back(static_cast<Node*>(o)->id);
    return ids;
}

// Builds the heap, collects with the runtime's passes and with the model, and
// compares everything either of them did.
void expectSameCollection(const Case& c) {
    ASSERT_TRUE(arena().mapped) << "the arena could not be mapped at 0x10000000";
    Arena& a = arena();
    a.next = RAM_BASE + 16;
    a.released.clear();
    uc_Object::__first__ = 0;
    markCalls.clear();
    destroyed.clear();

    Model model;
    std::vector<Node*> nodes;
    for (std::size_t id = 0; id < c.layouts.size(); ++id) {
        a.gap = c.layouts[id].gap;
        Node* node = new Node(int(id), c.layouts[id]);
        node->handles = c.layouts[id].handles;
        nodes.push_back(node);
        model.objects.push_back({uint32_t(reinterpret_cast<uintptr_t>(node)), c.layouts[id]});
        model.list.insert(model.list.begin(), int(id));
    }
    for (std::size_t id = 0; id < c.layouts.size(); ++id)
        for (std::size_t r = 0; r < c.layouts[id].refs.size(); ++r)
            if (const int ref = c.layouts[id].refs[r]; ref >= 0) nodes[id]->refs[r] = nodes[std::size_t(ref)];

    std::vector<uint32_t> range = c.range;
    up_core::up_lang::collect(range.data(), range.data() + range.size(), c.arenaLow, c.arenaHigh);
    model.collect(range);

    EXPECT_EQ(markCalls, model.markCalls);
    EXPECT_EQ(destroyed, model.destroyed);
    EXPECT_EQ(listedIds(), model.list);
    for (uc_Object* o = uc_Object::fromShortRef(uc_Object::__first__); o != nullptr; o = o->next())
        EXPECT_EQ(o->colour(), uc_Object::WHITE);
    std::vector<uint32_t> expectedReleases;
    for (int id : model.destroyed) expectedReleases.push_back(model.objects[std::size_t(id)].address);
    EXPECT_EQ(a.released, expectedReleases);
}

// A heap of up to `most` objects, mostly small and close together, with a few
// handles, references to anything, and now and then an object larger than any
// page of the range's bitmap or a size whose end wraps around.
Case generatedCase(std::mt19937& random, int most) {
    auto below = [&](uint32_t n) { return uint32_t(random() % n); };
    Case c;
    const int count = int(below(uint32_t(most) + 1));
    for (int id = 0; id < count; ++id) {
        Layout s;
        s.gap = below(4) == 0 ? below(200) : 0;
        static constexpr uint32_t sizes[] = {8, 12, 16, 20, 36, 56};
        s.size = sizes[below(6)];
        if (below(40) == 0) s.size = 64 + below(3000);
        if (below(200) == 0) s.size = 0xFFFFFFF0u + below(16);
        s.handles = below(12) == 0 ? uint16_t(1 + below(3)) : 0;
        s.scansElements = below(6) == 0;
        const uint32_t refs = below(4);
        for (uint32_t r = 0; r < refs && count > 0; ++r)
            s.refs.push_back(below(5) == 0 ? -1 : int(below(uint32_t(count))));
        c.layouts.push_back(s);
    }
    // The objects' addresses are known once the heap is laid out; lay it out
    // the way allocate() will.
    std::vector<std::pair<uint32_t, uint32_t>> extents; // address, size
    uint32_t next = RAM_BASE + 16;
    for (const Layout& s : c.layouts) {
        const uint32_t at = (next + s.gap + 7) & ~7u;
        extents.emplace_back(at, s.size);
        next = at + uint32_t(sizeof(Node));
    }
    const uint32_t words = below(120);
    for (uint32_t i = 0; i < words; ++i) {
        const uint32_t pick = below(10);
        if (pick < 4 && !extents.empty()) {
            const auto [at, size] = extents[below(uint32_t(extents.size()))];
            const uint32_t reach = std::min<uint32_t>(size, 4000);
            c.range.push_back(at - 8 + below(reach + 17)); // before, inside, at and past the end
        } else if (pick < 7) {
            c.range.push_back(RAM_BASE + below(next - RAM_BASE + 64));
        } else {
            c.range.push_back(uint32_t(random()));
        }
    }
    // Now and then an arena that leaves some objects outside it.
    if (below(8) == 0 && !extents.empty()) {
        c.arenaLow = extents[below(uint32_t(extents.size()))].first;
        c.arenaHigh = std::max(c.arenaLow, next - below(256));
    }
    return c;
}

TEST(Collector, EmptyListTouchesNothing) {
    expectSameCollection(Case{{}, {RAM_BASE + 16, RAM_BASE + 24}});
    EXPECT_TRUE(markCalls.empty());
}

// A word from one byte below an object to one byte past its end: the object
// survives from its first byte up to and including the address just past its
// __sizeof__, also when the arena ends right there or one byte before, where
// the word past the end lies outside the arena.
TEST(Collector, AWordKeepsTheObjectItPointsIntoUpToOnePastItsEnd) {
    const uint32_t first = RAM_BASE + 16; // the only object's address
    for (uint32_t arenaHigh : {RAM_BASE + ArenaBytes - 1, first + 12, first + 11}) {
        for (uint32_t offset : {0u, 5u, 12u, 13u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(offset);
            expectSameCollection(
                Case{{Layout{0, 12, 0, {}, false}}, {0, first + offset, 7}, arenaHigh - 0x2000, arenaHigh});
            EXPECT_EQ(destroyed.empty(), offset <= 12);
        }
    }
}

TEST(Collector, HandlesChainsAgainstListOrderAndCycles) {
    // The oldest object, held, refers to the next newer one and so on up to 3:
    // every link points back up the list. 4 and 5 refer to each other; 6, an
    // array of references, refers to 0 and 4; neither is reachable.
    Case c;
    c.layouts = {Layout{0, 16, 1, {1}, false},     Layout{0, 16, 0, {2}, false}, Layout{0, 16, 0, {3}, false},
                 Layout{0, 16, 0, {}, false},      Layout{0, 16, 0, {5}, false}, Layout{0, 16, 0, {4}, false},
                 Layout{0, 8, 0, {0, 4, -1}, true}};
    expectSameCollection(c);
    EXPECT_EQ(listedIds(), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(destroyed, (std::vector<int>{6, 5, 4}));
}

TEST(Collector, MatchesTheDescribedCollectionOnGeneratedHeaps) {
    std::mt19937 random(16);
    for (int n = 0; n < 3000; ++n) {
        const Case c = generatedCase(random, n < 2000 ? 24 : 200);
        SCOPED_TRACE("case " + std::to_string(n));
        expectSameCollection(c);
        if (HasFailure()) break;
    }
}

} // namespace
