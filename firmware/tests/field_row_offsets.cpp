// The renderer's rowOffset of every source after a frame, drawn or not: the
// table offset of the last row, 175. The sources start on their circle with
// the velocities a generator seeded with 1 gives them, so that the first
// frame is the renderer's worked example.
#include "demo/main_state.hpp"
#include "tests/support/check.hpp"

namespace {

struct Start {
    long x, y, vx, vy; // raw
};
constexpr Start starts[4] = {
    {38360, 22528, 765, 0},
    {28160, 32728, -765, 0},
    {17960, 22528, -183, 744},
    {28160, 12328, 543, 540},
};

constexpr long lastRow = 175;
constexpr long tableColumns = 512;

// Every source holds the offset of row 175: |py - 175| table rows down and
// the column of pixel 0, 255 - px.
void checkLastRowOffsets(uc_Main& demo, long scene) {
    for (long i = 0; i < demo.vimbleCount; ++i) {
        const uc_Vimble& v = *demo.vimbles->get(i);
        const long dy = v.py > lastRow ? v.py - lastRow : lastRow - v.py;
        if (v.rowOffset == dy * tableColumns + 255 - v.px) continue;
        ++test_support::failures;
        test_support::print("FAIL scene ");
        test_support::printNumber(scene);
        test_support::print(", source ");
        test_support::printNumber(i);
        test_support::print(": rowOffset ");
        test_support::printNumber(v.rowOffset);
        test_support::print("\n");
    }
}

} // namespace

int main() {
    uc_Main* demo = new uc_Main();
    demo->init();
    for (long i = 0; i < 4; ++i) {
        uc_Vimble& v = *demo->vimbles->get(i);
        v.x = SFixed::fromRaw(starts[i].x);
        v.y = SFixed::fromRaw(starts[i].y);
        v.vx = SFixed::fromRaw(starts[i].vx);
        v.vy = SFixed::fromRaw(starts[i].vy);
    }
    // Scene 0 draws sources 0 and 1; 2 and 3 only get their rowOffset.
    demo->update();
    const uc_Vimble& first = *demo->vimbles->get(0);
    CHECK_EQUAL(first.x.raw(), 39125);
    CHECK_EQUAL(first.px, 153);
    CHECK_EQUAL(first.py, 88);
    CHECK_EQUAL(first.rowOffset, 44646);
    checkLastRowOffsets(*demo, 0);
    // Three sources drawn, then four, then two of the other palette pair.
    for (long scene : {1, 2, 3}) {
        demo->scene = scene;
        demo->update();
        checkLastRowOffsets(*demo, scene);
    }
    test_support::finish();
}
