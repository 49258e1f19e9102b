#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace emu {

// The source lines of an ELF image's code, from its DWARF line table
// (elfutils' libdw): which file and line an instruction address was
// compiled from. Empty for an image without one (a raw binary).
class LineTable {
public:
    LineTable() = default;
    // Reads the table of the ELF file at path; empty when the file is no ELF
    // file or carries no line information.
    static LineTable read(const std::string& path);

    struct Line {
        uint32_t file = 0; // index into files(); only meaningful when line != 0
        uint32_t line = 0; // 0: unknown
    };
    // The line the instruction at address belongs to.
    Line at(uint32_t address) const;
    const std::vector<std::string>& files() const { return files_; }
    // Every line that has code, as (file, line) pairs, in file and line order.
    std::vector<Line> linesWithCode() const;

private:
    struct Row {
        uint32_t address;
        Line line; // line 0 ends a sequence
    };
    std::vector<Row> rows_; // by address
    std::vector<std::string> files_;
};

} // namespace emu
