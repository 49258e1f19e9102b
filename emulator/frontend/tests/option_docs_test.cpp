// --help and the READMEs' option tables against the parser's option table.
#include "frontend/console_emu.hpp"
#include "frontend/options.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace emu {
namespace {

// Each option's usage ("--ms T") by its name, as the parser has them.
std::map<std::string, std::string> parserUsages() {
    std::map<std::string, std::string> usages;
    for (const OptionEntry& entry : optionTable()) usages[entry.name] = entry.usage();
    return usages;
}

// The first column of the table headed "| Option | Meaning |", by option
// name; a cell that is not one `code span` is kept whole under its text.
std::map<std::string, std::string> readmeUsages(const std::string& path) {
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::map<std::string, std::string> usages;
    std::string line;
    while (std::getline(file, line) && line != "| Option | Meaning |") {}
    std::getline(file, line); // |---|---|
    while (std::getline(file, line) && line.rfind("|", 0) == 0) {
        const std::string cell = line.substr(1, line.find('|', 1) - 1);
        const auto open = cell.find('`');
        const auto close = cell.rfind('`');
        if (open == std::string::npos || close == open) {
            usages[cell] = cell;
            continue;
        }
        const std::string usage = cell.substr(open + 1, close - open - 1);
        usages[usage.substr(0, usage.find(' '))] = usage;
    }
    return usages;
}

// The options one side lists and the other lacks, and those listed with a
// different value; empty when the two agree.
std::string differences(const std::string& readme, const std::map<std::string, std::string>& documented) {
    const std::map<std::string, std::string> parser = parserUsages();
    std::string lacking, extra, differing;
    for (const auto& [name, usage] : parser) {
        const auto found = documented.find(name);
        if (found == documented.end())
            lacking += " " + name;
        else if (found->second != usage)
            differing += " `" + found->second + "` (the parser: `" + usage + "`)";
    }
    for (const auto& [name, usage] : documented)
        if (!parser.contains(name)) extra += " " + name;
    std::string text;
    if (!lacking.empty()) text += readme + " lacks" + lacking + ". ";
    if (!extra.empty()) text += readme + " has options the parser lacks:" + extra + ". ";
    if (!differing.empty()) text += readme + " writes" + differing + ". ";
    return text;
}

TEST(OptionDocsTest, BothReadmesListEveryOptionOfTheParserAndNoOther) {
    for (const char* readme : {"README.md", "emulator/README.md"}) {
        const auto documented = readmeUsages(std::string(SOURCE_ROOT) + "/" + readme);
        EXPECT_EQ(differences(readme, documented), "");
    }
}

// The check above is only as good as its reading of a table: a missing row,
// an unknown option and a changed value are each told.
TEST(OptionDocsTest, TheReadmeCheckNamesWhatDiffers) {
    std::map<std::string, std::string> documented = parserUsages();
    EXPECT_EQ(differences("R", documented), "");
    documented.erase("--wav");
    documented["--frobnicate"] = "--frobnicate";
    documented["--ms"] = "--ms MS";
    EXPECT_EQ(differences("R", documented), "R lacks --wav. R has options the parser lacks: --frobnicate. "
                                            "R writes `--ms MS` (the parser: `--ms T`). ");
}

std::vector<std::string> helpLines() {
    std::ostringstream out, err;
    const std::vector<std::string> args{"--help"};
    EXPECT_EQ(runConsoleEmu(args, out, err), 0);
    EXPECT_EQ(err.str(), "");
    std::vector<std::string> lines;
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Every option of the table has a line "  USAGE  help" in the table's order,
// its help's further lines below it, all the help text starting in one
// column; no other line names an option.
TEST(OptionDocsTest, HelpListsEveryOptionWithItsWholeText) {
    const std::vector<std::string> lines = helpLines();
    size_t next = 0;
    size_t column = 0;
    size_t optionLines = 0;
    for (const std::string& line : lines) optionLines += line.rfind("  -", 0) == 0;
    EXPECT_EQ(optionLines, optionTable().size());
    for (const OptionEntry& entry : optionTable()) {
        const std::string start = "  " + entry.usage() + " ";
        while (next < lines.size() && lines[next].rfind(start, 0) != 0) ++next;
        ASSERT_LT(next, lines.size()) << entry.usage() << " is missing or out of order";
        std::istringstream help(entry.help);
        size_t lead = start.size();
        for (std::string part; std::getline(help, part); ++next, lead = 0) {
            ASSERT_LT(next, lines.size()) << entry.usage();
            const std::string& line = lines[next];
            const size_t at = line.find(part, lead);
            ASSERT_NE(at, std::string::npos) << entry.usage() << ": '" << part << "' missing";
            EXPECT_EQ(line.find_first_not_of(' ', lead), at) << line;
            EXPECT_EQ(line.size(), at + part.size()) << line;
            if (column == 0) column = at;
            EXPECT_EQ(at, column) << line;
        }
    }
}

} // namespace
} // namespace emu
