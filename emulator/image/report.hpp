#pragma once
#include "core/cpu.hpp"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace emu {

// What a run leaves behind, for the JSON summary and the fault dump.
struct RunReport {
    uint64_t cycles = 0;
    uint64_t instructions = 0;
    uint64_t emulatedNs = 0;
    std::vector<uint64_t> frames; // cycle at which each frame ended
    std::string uart;
    bool uartCut = false; // the program sent more than the capture keeps
    uint32_t stackMin = 0;
    unsigned resets = 0;
    std::optional<FaultInfo> fault;
    std::string faultSymbol;       // the function at the fault's pc, when known
    std::optional<int> exitStatus; // the program's semihosting exit status
    int exitCode = 0;
};

// The summary as one JSON object:
// {"cycles", "instructions", "emulated_ms", "frames", "uart", "uart_cut",
//  "stack_min", "resets", "fault": null | {"cause", "pc", "address",
//  "symbol", "registers"}, "exit_status": null | status, "exit_code"}
void writeJson(std::ostream& out, const RunReport& report);

// The register dump of a fault, for the error stream.
void writeFaultDump(std::ostream& out, const FaultInfo& fault, const std::string& symbol);

std::string jsonString(const std::string& text);

} // namespace emu
