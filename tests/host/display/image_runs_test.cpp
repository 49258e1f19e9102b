// The pixels an image puts on the screen against the rules of images
// (tests/support/image_rules.hpp), on generated images of every depth placed
// at and past every edge, in every mirroring.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "display/image_runs.hpp"
#include "image_rules.hpp"
#include "tests/tile_scenes.hpp"

using up_nivra::up_image::uc_Image;

namespace {

// Built on the first call and kept for the whole run, because the images hold a bare pointer to
// these entries.
const std::vector<uint16_t>& palette() {
    static const std::vector<uint16_t> colours = [] {
        std::vector<uint16_t> c(256);
        for (int i = 0; i < 256; ++i) c[i] = tile_scenes::paletteColour(i);
        return c;
    }();
    return colours;
}

// The generated sheets with a palette: the 8-bit one shorter than its
// indices reach, so that some are past it.
std::vector<uc_Image> images() {
    std::vector<uc_Image> out;
    for (int i = 0; i < 5; ++i) {
        // A copy, so the shared sheets keep their own palette fields.
        uc_Image im = tile_scenes::sheets[i];
        im.palette = palette().data();
        // An 8-bit sheet gets 50 entries, so its indices from 50 up lie past the palette; the
        // other depths get one entry for each possible index, 16 for 4 bits.
        im.paletteSize = static_cast<uint16_t>(im.bitsPerPixel == 8 ? 50 : 1u << im.bitsPerPixel);
        out.push_back(im);
    }
    return out;
}

// A 16-bit image of 2 frames of 5 x 3, colour 0x0841 transparent.
const uc_Image& colourImage() {
    static const std::vector<uint16_t> pixels = [] {
        std::vector<uint16_t> p;
        // 30 pixels are 2 frames of 15. Every fourth one is transparent, and as a row is 5 wide
        // the gaps shift from row to row and differ between the frames. The other colours run from
        // 0x1000 to 0x1AFD, so none equals the key by chance.
        for (int i = 0; i < 30; ++i)
            p.push_back(i % 4 == 1 ? 0x0841 : static_cast<uint16_t>(0x1000 + 97 * i));
        return p;
    }();
    static const uc_Image image{5,
                                3,
                                2,
                                16,
                                uc_Image::hasTransparent,
                                0x0841,
                                0,
                                nullptr,
                                reinterpret_cast<const uint8_t*>(pixels.data())};
    return image;
}

// What the walk hands over, against the rules; an empty text when they agree.
std::string compare(const uc_Image& im, const image_rules::Placement& p) {
    // Screen position to the colour plotted there and whether that pixel was said to start a run.
    std::map<std::pair<long, long>, std::pair<uint16_t, bool>> plotted;
    std::string problem;
    const uint8_t mirror =
        (p.mirrorX ? up_nivra::up_image::mirrorX : 0) | (p.mirrorY ? up_nivra::up_image::mirrorY : 0);
    up_nivra::up_image::forEachImagePixel(
        im, p.x, p.y, p.frame, mirror, 220, 176, [&](long x, long y, uint32_t colour, bool startsRun) {
            // emplace refuses a position that is already taken, which is how a second plot of the
            // same pixel shows.
            if (!plotted.emplace(std::pair(x, y), std::pair(uint16_t(colour), startsRun)).second)
                problem = "a pixel plotted twice";
        });
    if (!problem.empty()) return problem;
    for (long y = 0; y < 176; ++y) {
        for (long x = 0; x < 220; ++x) {
            const auto expected = image_rules::colourAt(im, p, x, y);
            const auto found = plotted.find({x, y});
            // The order of the tests matters: found is dereferenced only once the pixel is known
            // to be both expected and plotted. A run must start exactly where the rules draw
            // nothing one column to the left.
            const char* what = nullptr;
            if (expected && found == plotted.end())
                what = "not drawn";
            else if (!expected && found != plotted.end())
                what = "drawn";
            else if (expected && found->second.first != *expected)
                what = "wrong colour";
            else if (expected && found->second.second != !image_rules::colourAt(im, p, x - 1, y).has_value())
                what = "run start wrong";
            if (what) return std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
        }
    }
    return "";
}

TEST(ImageRuns, EveryDepthAtAndPastEveryEdgeInEveryMirroring) {
    std::vector<uc_Image> all = images();
    all.push_back(colourImage());
    for (const uc_Image& im : all) {
        const long w = im.width, h = im.height;
        // Bit 0 of m mirrors across, bit 1 down.
        for (int m = 0; m < 4; ++m) {
            // For a width of 5, -5 is just off the left edge and -4 leaves one column; 215 ends
            // flush with the right edge, 216 loses a column and 220 is just off.
            for (const long x : {-w, -w + 1, -1L, 0L, 100L, 219 - w, 220 - w, 221 - w, 219L, 220L}) {
                for (const long y : {-h, -h + 1, -1L, 0L, 60L, 175 - h, 176 - h, 177 - h, 175L, 176L}) {
                    // The frame varies with the position. The remainder of a negative sum can be
                    // negative, as -3 % 2 is -1, and frame 0 stands in then.
                    const image_rules::Placement p{x, y, (x + y) % im.frames < 0 ? 0 : (x + y) % im.frames,
                                                   (m & 1) != 0, (m & 2) != 0};
                    EXPECT_EQ(compare(im, p), "")
                        << int(im.bitsPerPixel) << " bits at " << x << "," << y << " mirror " << m;
                }
            }
        }
    }
}

TEST(ImageRuns, AFrameTheSheetLacksDrawsNothing) {
    const uc_Image im = images()[0];
    // Frames count from 0, so the frame count itself is the first number past the end.
    for (const long frame : {-1L, long(im.frames), 1000L}) {
        bool any = false;
        up_nivra::up_image::forEachImagePixel(im, 10, 10, frame, 0, 220, 176,
                                              [&](long, long, uint32_t, bool) { any = true; });
        EXPECT_FALSE(any) << frame;
    }
}

} // namespace
