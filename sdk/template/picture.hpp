#pragma once
// Drawing a picture of the asset step (display/image.hpp) on the screen.
#include "display/direct.hpp"
#include "display/image.hpp"

// Draws frame 0 of `image` with its top left corner at (left, top), pixel by
// pixel; its transparent pixels are left as they are.
void drawPicture(up_nivra::up_mode::uc_Direct& screen, const up_nivra::up_image::uc_Image& image, long left,
                 long top);
