#pragma once
// Images on the Direct screen: straight to the panel, like its shapes.
#include "display/image.hpp"
#include "display/image_runs.hpp"

namespace up_nivra::up_image {

// Frame `frame` of the image (0 for a plain one) with its top-left at (x, y),
// clipped at every edge and mirrored by `mirror` (mirrorX, mirrorY). Indexed
// pixels take their palette's colour; transparent pixels and indices past the
// palette are skipped, so what lies under them stays. A frame the image lacks
// draws nothing. The GRAM address is parked at the origin afterwards.
void drawImage(const uc_Image& image, long x, long y, long frame = 0, uint8_t mirror = 0);

} // namespace up_nivra::up_image
