#include "debug/line_table.hpp"

#include <algorithm>
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <unistd.h>
#include <utility>

namespace emu {

LineTable LineTable::read(const std::string& path) {
    LineTable table;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return table;
    Dwarf* dwarf = dwarf_begin(fd, DWARF_C_READ);
    std::map<std::string, uint32_t> fileIndex;
    Dwarf_Off offset = 0, next;
    size_t headerSize;
    while (dwarf && dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        Dwarf_Lines* lines;
        size_t count;
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) && dwarf_getsrclines(&unit, &lines, &count) == 0) {
            for (size_t i = 0; i < count; ++i) {
                Dwarf_Line* line = dwarf_onesrcline(lines, i);
                Dwarf_Addr address;
                int number;
                bool end;
                const char* file = dwarf_linesrc(line, nullptr, nullptr);
                // A row lacking an address, a line, an end flag or a file name is dropped; the
                // rest of the unit is still used.
                if (dwarf_lineaddr(line, &address) != 0 || dwarf_lineno(line, &number) != 0 ||
                    dwarf_lineendsequence(line, &end) != 0 || !file)
                    continue;
                // A new name gets the next free index, which is the position it is then pushed to.
                const auto [it, added] = fileIndex.try_emplace(file, uint32_t(table.files_.size()));
                if (added) table.files_.push_back(file);
                table.rows_.push_back({uint32_t(address), {it->second, end ? 0u : uint32_t(number)}});
            }
        }
        offset = next;
    }
    if (dwarf) dwarf_end(dwarf);
    ::close(fd);
    // By address; where a sequence ends at the address another starts, the
    // start wins.
    std::stable_sort(table.rows_.begin(), table.rows_.end(), [](const Row& a, const Row& b) {
        return a.address != b.address ? a.address < b.address : a.line.line == 0 && b.line.line != 0;
    });
    return table;
}

LineTable::Line LineTable::at(uint32_t address) const {
    // Finds the first row above the address; the one before it covers the address. Below the first
    // row the line is unknown.
    auto after = std::upper_bound(rows_.begin(), rows_.end(), address,
                                  [](uint32_t a, const Row& row) { return a < row.address; });
    if (after == rows_.begin()) return {};
    return (after - 1)->line;
}

std::vector<LineTable::Line> LineTable::linesWithCode() const {
    // The set removes duplicates, as one line often has several rows.
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const Row& row : rows_)
        if (row.line.line != 0) seen.insert({row.line.file, row.line.line});
    std::vector<Line> lines;
    for (const auto& [file, line] : seen) lines.push_back({file, line});
    // The set is ordered by file index, so a second sort puts the files in order of name.
    std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        return files_[a.file] != files_[b.file] ? files_[a.file] < files_[b.file] : a.line < b.line;
    });
    return lines;
}

} // namespace emu
