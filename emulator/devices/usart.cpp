/*
 * Turns register accesses into a serial port that sends at once and receives nothing. Reads and
 * writes first reject offsets that name no register, then handle a few registers specially and
 * keep the rest in regs_, indexed by offset / 4. The divisor latch bit of the stored LCR decides
 * whether offsets 0 and 4 reach dll_ and dlm_ or the data and interrupt enable registers.
 */
#include "devices/usart.hpp"

namespace emu {

namespace {
using enum Usart::Register;
constexpr uint32_t kTransmitterEmpty = 0x60; // LSR: THRE | TEMT
constexpr uint32_t kNoInterruptPending = 0x01;
constexpr uint32_t kTransmitEnable = 0x01; // TER.TXEN

// An unaligned offset such as 0x02 matches no case, and the highest one accepted, SYNCCTRL, gives
// index 0x58 / 4 = 22, the last word of regs_.
bool isRegister(uint32_t offset) {
    switch (offset) {
    case THR:
    case IER:
    case IIR:
    case LCR:
    case MCR:
    case LSR:
    case MSR:
    case SCR:
    case ACR:
    case ICR:
    case FDR:
    case OSR:
    case TER:
    case HDEN:
    case SCICTRL:
    case RS485CTRL:
    case RS485ADRMATCH:
    case RS485DLY:
    case SYNCCTRL:
        return true;
    default:
        return false;
    }
}
} // namespace

void Usart::reset() {
    regs_ = {};
    regs_[FDR / 4] = 0x10;
    regs_[OSR / 4] = 0xF0;
    regs_[TER / 4] = kTransmitEnable;
    dll_ = 1;
    dlm_ = 0;
}

bool Usart::read(uint32_t offset, uint32_t& value) {
    if (!isRegister(offset)) return false;
    switch (offset) {
    case THR:
        value = divisorLatch() ? dll_ : 0;
        break; // RBR: nothing received
    case IER:
        value = divisorLatch() ? dlm_ : regs_[IER / 4];
        break;
    case IIR:
        value = kNoInterruptPending;
        break;
    case LSR:
        value = kTransmitterEmpty;
        break;
    case MSR:
        value = 0;
        break;
    default:
        value = regs_[offset / 4];
        break;
    }
    return true;
}

void Usart::capture(char byte) {
    // The echo comes before the limit check, so bytes past the capture limit are still echoed.
    if (echo_) echo_->put(byte).flush();
    if (transmitted_.size() < kCaptureLimit)
        transmitted_.push_back(byte);
    else
        ++cut_;
}

bool Usart::write(uint32_t offset, uint32_t value) {
    if (!isRegister(offset)) return false;
    switch (offset) {
    case THR:
        if (divisorLatch())
            dll_ = value & 0xFF;
        else if (regs_[TER / 4] & kTransmitEnable)
            capture(static_cast<char>(value & 0xFF));
        break;
    case IER:
        if (divisorLatch())
            dlm_ = value & 0xFF;
        else
            regs_[IER / 4] = value;
        break;
    case IIR: // FCR: FIFO control, nothing to keep
    case LSR:
    case MSR:
        break;
    default:
        regs_[offset / 4] = value;
        break;
    }
    return true;
}

} // namespace emu
