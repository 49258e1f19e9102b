/*
 * Tallies executions per halfword while the program runs, then folds the tallies into source lines
 * through the line table and prints them as lcov records.
 */
#include "debug/coverage.hpp"

#include "board/board.hpp"

#include <algorithm>
#include <map>

namespace emu {

Coverage::Coverage() : flash_(Board::kFlashSize / 2), ram_(Board::kRamSize / 2) {}

bool Coverage::beforeInstruction(uint32_t pc, uint64_t) {
    // Other addresses go uncounted; in the RAM test the unsigned subtraction wraps for a pc below
    // the base, so one comparison checks both ends.
    if (pc < Board::kFlashSize)
        ++flash_[pc / 2];
    else if (pc - Board::kRamBase < Board::kRamSize)
        ++ram_[(pc - Board::kRamBase) / 2];
    return true;
}

void Coverage::writeLcov(std::ostream& out, const LineTable& lines) const {
    std::map<std::pair<uint32_t, uint32_t>, uint64_t> runs; // (file, line) -> count
    for (const auto& [counts, base] : {std::pair{&flash_, 0u}, std::pair{&ram_, Board::kRamBase}}) {
        for (size_t i = 0; i < counts->size(); ++i) {
            if ((*counts)[i] == 0) continue;
            const LineTable::Line line = lines.at(base + uint32_t(2 * i));
            if (line.line == 0) continue;
            uint64_t& count = runs[{line.file, line.line}];
            count = std::max(count, (*counts)[i]);
        }
    }
    const std::vector<LineTable::Line> code = lines.linesWithCode();
    // The inner loop advances i; a file gets a single record only if its lines are adjacent in the
    // list.
    for (size_t i = 0; i < code.size();) {
        const uint32_t file = code[i].file;
        unsigned found = 0, hit = 0;
        out << "TN:\nSF:" << lines.files()[file] << '\n';
        for (; i < code.size() && code[i].file == file; ++i, ++found) {
            const auto it = runs.find({file, code[i].line});
            const uint64_t count = it == runs.end() ? 0 : it->second;
            hit += count != 0;
            out << "DA:" << code[i].line << ',' << count << '\n';
        }
        out << "LF:" << found << "\nLH:" << hit << "\nend_of_record\n";
    }
}

} // namespace emu
