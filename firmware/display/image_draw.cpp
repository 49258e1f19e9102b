#include "display/image_draw.hpp"

#include "display/lcd_bus.hpp"

namespace up_nivra::up_image {

using namespace up_hardware;

// Each run of drawn pixels is one address set-up and then its pixels; the
// address advances along x by itself.
void drawImage(const uc_Image& image, long x, long y, long frame, uint8_t mirror) {
    bool drew = false;
    forEachImagePixel(image, x, y, frame, mirror, LCDWIDTH, LCDHEIGHT,
                      [&drew](long px, long py, uint32_t colour, bool startsRun) {
                          if (startsRun) {
                              lcdSetAddress(px, py);
                              lcdBeginPixels();
                          }
                          lcdPixel(colour);
                          drew = true;
                      });
    if (drew) lcdParkAddress();
}

} // namespace up_nivra::up_image
