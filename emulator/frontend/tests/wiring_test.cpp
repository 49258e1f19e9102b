/*
 * Checks the wiring tables in the code against the README's section on board wiring.
 * readmeWiring() picks out that section's lines; one test reads its button table into a map from
 * name to pin, the other builds the expected LCD and sound lines from the constants and looks for
 * them.
 */
#include "devices/wiring.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace emu {
namespace {

std::string pinName(wiring::Pin p) { return "PIO" + std::to_string(p.port) + "_" + std::to_string(p.pin); }

// The lines of the README's section on the board's wiring.
std::vector<std::string> readmeWiring() {
    std::ifstream readme(EMULATOR_README);
    EXPECT_TRUE(readme) << EMULATOR_README;
    std::vector<std::string> lines;
    bool inWiring = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("#")) inWiring = line == "### Board wiring";
        if (inWiring) lines.push_back(line);
    }
    return lines;
}

// Splits at commas and drops leading spaces. Trailing spaces stay, so callers cut them first, and
// an item must hold something other than spaces, or substr throws.
std::vector<std::string> cells(const std::string& list) {
    std::vector<std::string> items;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item.substr(item.find_first_not_of(' ')));
    return items;
}

TEST(Wiring, ReadmeButtonsAgree) {
    std::map<std::string, std::string> readmePins; // button → pin
    for (const std::string& line : readmeWiring()) {
        std::istringstream row(line);
        std::string empty, names, pins;
        // The text before the first bar is empty, so the names are in the second field and the
        // pins in the third. Rows without a PIO name, such as the header, are passed over.
        if (!line.starts_with("| ") || !std::getline(row, empty, '|') || !std::getline(row, names, '|') ||
            !std::getline(row, pins, '|') || pins.find("PIO") == std::string::npos)
            continue;
        // Cuts the one space before the closing bar.
        const std::vector<std::string> n = cells(names.substr(0, names.size() - 1)),
                                       p = cells(pins.substr(0, pins.size() - 1));
        // Names and pins pair up by position, so a row must list as many of one as of the other.
        ASSERT_EQ(n.size(), p.size()) << line;
        for (size_t i = 0; i < n.size(); ++i) readmePins[n[i]] = p[i];
    }
    // Compared before the lookups below, because operator[] adds an empty entry for a button the
    // README lacks.
    EXPECT_EQ(readmePins.size(), wiring::kButtons.size());
    for (const wiring::ButtonLine& b : wiring::kButtons)
        EXPECT_EQ(readmePins[std::string(b.name)], pinName(b.pin)) << b.name;
}

TEST(Wiring, ReadmeLcdAndSoundAgree) {
    // The data lines sit on consecutive pins of one port: with 16 lines, the last is D0's pin plus
    // 15.
    const wiring::Pin last{wiring::kLcdD0.port, wiring::kLcdD0.pin + wiring::kLcdDataLines - 1};
    const std::string lcd = "- LCD: CD " + pinName(wiring::kLcdCd) + ", WR " + pinName(wiring::kLcdWr) +
                            ", RD " + pinName(wiring::kLcdRd) + ", RES " + pinName(wiring::kLcdRes) +
                            ", D0..D15 " + pinName(wiring::kLcdD0) + ".." + pinName(last) + ".";
    const std::string sound = "- Sound: " + pinName(wiring::kSoundLow) + ".." +
                              std::to_string(wiring::kSoundLow.pin + 3) + " (bits 0..3) and " +
                              pinName(wiring::kSoundHigh) + ".." +
                              std::to_string(wiring::kSoundHigh.pin + 3) + " (bits 4..7)";
    bool lcdFound = false, soundFound = false;
    for (const std::string& line : readmeWiring()) {
        // The LCD line must match whole, while the sound line may go on after the pins.
        lcdFound |= line == lcd;
        soundFound |= line.starts_with(sound);
    }
    EXPECT_TRUE(lcdFound) << "the README has no line \"" << lcd << "\"";
    EXPECT_TRUE(soundFound) << "the README has no line starting \"" << sound << "\"";
}

} // namespace
} // namespace emu
