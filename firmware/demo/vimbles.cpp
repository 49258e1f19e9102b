// Creation and motion of the demo's blob sources.

#include "demo/main_state.hpp"
#include "demo/vimble_motion.hpp"
#include "runtime/math.hpp"

using up_core::up_lang::nullCheck;

// Must run before moveVimbles, which dereferences the array and each element.
void uc_Main::createVimbles() {
    using up_core::up_lang::uc_Math;
    vimbleCount = 4;
    vimbles = new uc_Array<uc_Vimble, true>(vimbleCount);
    for (long i = 0; i < vimbleCount; ++i) {
        uc_Vimble* v = new uc_Vimble();
        vimbles->set(i, v);
        const vimble_motion::Vector position = vimble_motion::startPosition(i, vimbleCount);
        v->x = position.x;
        v->y = position.y;
        const vimble_motion::Vector velocity =
            vimble_motion::startVelocity(uc_Math::sharedRandom()->nextFloat());
        // px and py stay 0 until the first moveVimbles.
        v->vx = velocity.x;
        v->vy = velocity.y;
    }
}

void uc_Main::moveVimbles() {
    uc_Array<uc_Vimble, true>& sources = *nullCheck(vimbles);
    for (long i = 0; i < vimbleCount; ++i) {
        uc_Vimble& v = *nullCheck(sources.get(i));
        // For example, x 219 with vx 2 reaches 221, reflects to 440 − 221 = 219 and leaves vx at
        // −2.
        vimble_motion::moveAlongAxis(v.x, v.vx, vimble_motion::screenWidth);
        vimble_motion::moveAlongAxis(v.y, v.vy, vimble_motion::screenHeight);
        // A position of 219.5 or more rounds to 220, so px can equal the screen width.
        v.px = vimble_motion::nearestPixel(v.x);
        v.py = vimble_motion::nearestPixel(v.y);
    }
}
