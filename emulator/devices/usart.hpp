#pragma once
#include "devices/word_device.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace emu {

// USART0 (0x40008000) as the program sees it: every byte written to THR
// (with the divisor latch not selected) is sent at once and captured. The
// transmitter is always ready (LSR reads THRE and TEMT), nothing is ever
// received, and no interrupt is raised. The other registers are stored.
class Usart final : public WordDevice {
public:
    static constexpr uint32_t kBase = 0x40008000;

    Usart() { reset(); }

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;
    // Chip reset: the registers go back to their reset values; the text
    // already sent stays captured.
    void reset();

    const std::string& transmitted() const { return transmitted_; }

private:
    static constexpr unsigned kWords = 0x5C / 4;
    bool divisorLatch() const { return regs_[0x0C / 4] & 0x80; }

    std::array<uint32_t, kWords> regs_{};
    uint32_t dll_ = 1;
    uint32_t dlm_ = 0;
    std::string transmitted_;
};

} // namespace emu
