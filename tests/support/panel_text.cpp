/*
 * Lays out text by the shared placement rules with the built-in font, then looks up the resulting
 * pixels in a panel.
 */
#include "panel_text.hpp"

#include <limits>

#include "display/font.hpp"
#include "display/tic80_font.hpp"
#include "text_rules.hpp"

namespace panel_text {

namespace {

constexpr int kWidth = 220;

const up_nivra::up_font::FontTable font(up_nivra::up_font::uc_TIC80::font());

} // namespace

// The wrap limit is never reached, so a long text stays on its line.
std::vector<std::pair<int, int>> pixels(const std::string& text, int x, int y) {
    std::vector<std::pair<int, int>> set;
    text_rules::place([](uint8_t code) { return font.glyph(code); }, font.height(), x, y, text, x,
                      std::numeric_limits<long>::max(),
                      [&](long px, long py) {
                          set.push_back({int(px), int(py)});
                      });
    return set;
}

int width(const std::string& text) {
    int total = 0;
    for (char c : text) total += font.glyph(uint8_t(c))[0] + 1;
    return total;
}

// Compares only the set pixels, not the background. Rows are not clipped here, so the text must
// end above the panel's bottom edge.
bool shows(const emulator_run::Panel& panel, const std::string& text, int x, int y, uint16_t colour) {
    for (auto [px, py] : pixels(text, x, y))
        if (panel[py * kWidth + px] != colour) return false;
    return true;
}

// The width counts the blank column after the last glyph: 21 columns start at (220 - 21) / 2 = 99.
bool showsCentred(const emulator_run::Panel& panel, const std::string& text, int y, uint16_t colour) {
    return shows(panel, text, (kWidth - width(text)) / 2, y, colour);
}

} // namespace panel_text
