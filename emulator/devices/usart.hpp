#pragma once
#include "devices/word_device.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace emu {

// USART0 (0x40008000) as the program sees it: every byte written to THR
// (with the divisor latch not selected) is sent at once and captured, the
// first kCaptureLimit bytes of them; the rest are counted as cut. The
// transmitter is always ready (LSR reads THRE and TEMT), nothing is ever
// received, and no interrupt is raised. The other registers are stored.
class Usart final : public WordDevice {
public:
    static constexpr uint32_t kBase = 0x40008000;
    static constexpr size_t kCaptureLimit = 64 * 1024;

    // Register offsets from the block's base.
    enum Register : uint32_t {
        THR = 0x00,
        IER = 0x04,
        IIR = 0x08,
        LCR = 0x0C,
        MCR = 0x10,
        LSR = 0x14,
        MSR = 0x18,
        SCR = 0x1C,
        ACR = 0x20,
        ICR = 0x24,
        FDR = 0x28,
        OSR = 0x2C,
        TER = 0x30,
        HDEN = 0x40,
        SCICTRL = 0x48,
        RS485CTRL = 0x4C,
        RS485ADRMATCH = 0x50,
        RS485DLY = 0x54,
        SYNCCTRL = 0x58,
    };

    Usart() { reset(); }

    bool read(uint32_t offset, uint32_t& value) override;
    bool write(uint32_t offset, uint32_t value) override;
    // Chip reset: the registers go back to their reset values; the text
    // already sent stays captured.
    void reset();

    const std::string& transmitted() const { return transmitted_; }
    // Bytes sent after the capture was full.
    uint64_t cutBytes() const { return cut_; }

    // The registers and the text sent so far.
    template <class Archive>
    void state(Archive& a) {
        a(regs_, dll_, dlm_, transmitted_, cut_);
    }

private:
    static constexpr unsigned kWords = 0x5C / 4;
    static constexpr uint32_t kDivisorLatchAccess = 1u << 7; // LCR.DLAB
    bool divisorLatch() const { return regs_[LCR / 4] & kDivisorLatchAccess; }
    void capture(char byte);

    std::array<uint32_t, kWords> regs_{};
    uint32_t dll_ = 1;
    uint32_t dlm_ = 0;
    std::string transmitted_;
    uint64_t cut_ = 0;
};

} // namespace emu
