/*
 * Writes the outcome of a run in two forms: a JSON object for programs and a register dump for
 * people. The JSON gives addresses and registers as decimal numbers, since JSON has no hex, while
 * the dump prints them in hex. Free text such as the UART capture goes through jsonString, which
 * keeps the output plain ASCII whatever bytes the program sent.
 */
#include "image/report.hpp"

#include "core/register_names.hpp"

#include <cstdio>

namespace emu {

namespace {
std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Milliseconds with six decimals, exact from the nanoseconds.
std::string millis(uint64_t ns) {
    char text[32];
    // The padding keeps the leading zeros of the fraction: 5000042 ns gives 5.000042, not 5.42. No
    // floating point is used, so long runs lose no digits.
    std::snprintf(text, sizeof text, "%llu.%06llu", static_cast<unsigned long long>(ns / 1'000'000),
                  static_cast<unsigned long long>(ns % 1'000'000));
    return text;
}
} // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    // Unsigned, so that bytes from 0x80 up stay positive for the comparison and the escape below.
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c >= 0x7F) {
                // Bytes outside printable ASCII are kept as their code points.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

void writeJson(std::ostream& out, const RunReport& report) {
    out << "{\n";
    out << "  \"cycles\": " << report.cycles << ",\n";
    out << "  \"instructions\": " << report.instructions << ",\n";
    out << "  \"emulated_ms\": " << millis(report.emulatedNs) << ",\n";
    out << "  \"frames\": [";
    for (size_t i = 0; i < report.frames.size(); ++i) out << (i ? ", " : "") << report.frames[i];
    out << "],\n";
    out << "  \"uart\": " << jsonString(report.uart) << ",\n";
    out << "  \"uart_cut\": " << (report.uartCut ? "true" : "false") << ",\n";
    out << "  \"stack_min\": " << report.stackMin << ",\n";
    out << "  \"resets\": " << report.resets << ",\n";
    out << "  \"fault\": ";
    if (!report.fault) {
        out << "null";
    } else {
        const FaultInfo& f = *report.fault;
        out << "{\"cause\": " << jsonString(faultText(f.cause)) << ", \"pc\": " << f.pc << ", \"address\": ";
        // A null keeps a fault without an address apart from one at address 0.
        if (f.hasAddress)
            out << f.address;
        else
            out << "null";
        out << ", \"symbol\": ";
        if (report.faultSymbol.empty())
            out << "null";
        else
            out << jsonString(report.faultSymbol);
        out << ", \"registers\": {";
        // Every register can end in a comma because xpsr always follows.
        for (unsigned n = 0; n < 16; ++n) out << '"' << kRegisterNames[n] << "\": " << f.r[n] << ", ";
        out << "\"xpsr\": " << f.xpsr << "}}";
    }
    out << ",\n";
    out << "  \"exit_status\": ";
    // This tests whether a status exists, not its value, so a status of 0 is written as 0 and not
    // as null.
    if (report.exitStatus)
        out << *report.exitStatus;
    else
        out << "null";
    out << ",\n";
    out << "  \"exit_code\": " << report.exitCode << "\n";
    out << "}\n";
}

void writeFaultDump(std::ostream& out, const FaultInfo& fault, const std::string& symbol) {
    out << "console-emu: the program faulted: " << faultText(fault.cause) << " at pc " << hex(fault.pc);
    if (!symbol.empty()) out << " (" << symbol << ")";
    if (fault.hasAddress) out << ", address " << hex(fault.address);
    out << '\n';
    for (unsigned n = 0; n < 16; ++n) {
        char cell[24];
        std::snprintf(cell, sizeof cell, "  %-3s %08x", kRegisterNames[n], fault.r[n]);
        // Four registers to a line: the breaks come after 3, 7, 11 and 15.
        out << cell << ((n % 4 == 3) ? "\n" : "");
    }
    char xpsr[24];
    std::snprintf(xpsr, sizeof xpsr, "  xpsr %08x\n", fault.xpsr);
    out << xpsr;
}

} // namespace emu
