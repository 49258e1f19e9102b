// The system control space (SysTick, NVIC, SCB at 0xE000E000) and the
// special registers of MRS and MSR.
#include "cpu_state.hpp"

namespace emu {
namespace {

namespace reg {
// Offsets from 0xE000E000. ipr0 to ipr7 spans eight words, each with four one-byte priorities, for
// 32 interrupts.
constexpr uint32_t sysTickCtrl = 0x010, sysTickLoad = 0x014, sysTickVal = 0x018, sysTickCalib = 0x01C;
constexpr uint32_t iser = 0x100, icer = 0x180, ispr = 0x200, icpr = 0x280, ipr0 = 0x400, ipr7 = 0x41C;
constexpr uint32_t cpuid = 0xD00, icsr = 0xD04, vtor = 0xD08, aircr = 0xD0C, scr = 0xD10, ccr = 0xD14;
constexpr uint32_t shpr2 = 0xD1C, shpr3 = 0xD20;
} // namespace reg

constexpr uint32_t cpuidValue = 0x410CC601;     // Cortex-M0+ r0p1
constexpr uint32_t ccrValue = 0x208;            // STKALIGN and UNALIGN_TRP, fixed on ARMv6-M
constexpr uint32_t calibValue = 0x4;            // SysTick CALIB as the LPC11U6x reports it (unconfirmed)
constexpr uint32_t aircrReadValue = 0xFA050000; // VECTKEYSTAT, little endian
constexpr uint32_t aircrKey = 0x05FA, sysResetReq = 1u << 2;
// Bits that a write can change: the vector table address keeps its 128-byte alignment, so 0x10A4
// is stored as 0x1080, and writing 0xFF to SCR stores 0x16.
constexpr uint32_t vtorMask = 0xFFFFFF80, scrMask = 0x16;

namespace icsr_bit {
constexpr uint32_t nmiPendSet = 1u << 31, pendSvSet = 1u << 28, pendSvClr = 1u << 27;
constexpr uint32_t pendStSet = 1u << 26, pendStClr = 1u << 25, isrPending = 1u << 22;
} // namespace icsr_bit

} // namespace

// Returns false, with value untouched, for an offset that has no register here. SysTick is synced
// first so that its registers and the pending state are read as of the current cycle count.
bool Cpu::State::readSystemControl(uint32_t offset, uint32_t& value, bool debugger) {
    syncSysTick();
    switch (offset) {
    case reg::sysTickCtrl:
        // Architecturally, a program's read of this register clears COUNTFLAG. The flag passed on
        // tells such a read from a debugger's, which should not disturb the program.
        value = sysTick.readCtrl(!debugger);
        return true;
    case reg::sysTickLoad:
        value = sysTick.reload();
        return true;
    case reg::sysTickVal:
        value = sysTick.value(cycles);
        return true;
    case reg::sysTickCalib:
        value = calibValue;
        return true;
    // The set and clear registers are two ways to write one mask, so both read back the same bits.
    case reg::iser:
    case reg::icer:
        value = exceptions.enabledIrqs();
        return true;
    case reg::ispr:
    case reg::icpr:
        value = exceptions.pendingIrqs();
        return true;
    case reg::cpuid:
        value = cpuidValue;
        return true;
    case reg::icsr:
        value = icsr();
        return true;
    case reg::vtor:
        value = vtor;
        return true;
    case reg::aircr:
        value = aircrReadValue;
        return true;
    case reg::scr:
        value = scr;
        return true;
    case reg::ccr:
        value = ccrValue;
        return true;
    case reg::shpr2:
        value = exceptions.shpr2();
        return true;
    case reg::shpr3:
        value = exceptions.shpr3();
        return true;
    default:
        // Only word-aligned offsets match: 0x408 gives word 2, while 0x402 is refused.
        if (offset >= reg::ipr0 && offset <= reg::ipr7 && offset % 4 == 0) {
            value = exceptions.irqPriorityWord((offset - reg::ipr0) / 4);
            return true;
        }
        return false;
    }
}

// An accepted write ends in refreshEvents(), because it may make an exception ready to take or
// move the next SysTick wrap. Without that, the loop would run on to the old nextEvent. An unknown
// offset returns false before reaching it.
bool Cpu::State::writeSystemControl(uint32_t offset, uint32_t value) {
    syncSysTick();
    switch (offset) {
    case reg::sysTickCtrl:
        sysTick.writeCtrl(cycles, value);
        break;
    case reg::sysTickLoad:
        sysTick.writeReload(cycles, value);
        break;
    case reg::sysTickVal:
        // The written value is not passed on: architecturally, any write to the current value
        // register clears it.
        sysTick.writeValue(cycles);
        break;
    case reg::sysTickCalib:
    case reg::cpuid:
    case reg::ccr:
        // Such a write is dropped but still returns true, unlike one to an unknown offset.
        break; // read-only
    case reg::iser:
        exceptions.enableIrqs(value);
        break;
    case reg::icer:
        exceptions.disableIrqs(value);
        break;
    case reg::ispr:
        exceptions.pendIrqs(value);
        break;
    case reg::icpr:
        exceptions.unpendIrqs(value);
        break;
    case reg::icsr:
        writeIcsr(value);
        break;
    case reg::vtor:
        vtor = value & vtorMask;
        break;
    case reg::aircr:
        // The upper halfword must hold the key, so 0x05FA0004 asks for a reset and 0x00000004 does
        // nothing. The reset itself is left to whoever receives the stop reason.
        if (value >> 16 == aircrKey && (value & sysResetReq)) requestStop(StopReason::ResetRequested, 0);
        break;
    case reg::scr:
        scr = value & scrMask;
        break;
    case reg::shpr2:
        exceptions.setShpr2(value);
        break;
    case reg::shpr3:
        exceptions.setShpr3(value);
        break;
    default:
        if (offset >= reg::ipr0 && offset <= reg::ipr7 && offset % 4 == 0) {
            exceptions.setIrqPriorityWord((offset - reg::ipr0) / 4, value);
            break;
        }
        return false;
    }
    refreshEvents();
    return true;
}

uint32_t Cpu::State::icsr() const {
    uint32_t value = ipsr;                                                          // VECTACTIVE
    // Asks with a fixed level instead of takingPriority(), so the field does not depend on what is
    // running now. A pending SysTick, number 15, shows as 0xF000 if it comes first.
    value |= (exceptions.preempting(Exceptions::threadPriority + 1) & 0x1FF) << 12; // VECTPENDING
    if (exceptions.pendingIrqs()) value |= icsr_bit::isrPending;
    if (exceptions.isPending(exception::sysTick)) value |= icsr_bit::pendStSet;
    if (exceptions.isPending(exception::pendSv)) value |= icsr_bit::pendSvSet;
    if (exceptions.isPending(exception::nmi)) value |= icsr_bit::nmiPendSet;
    return value;
}

// Set bits are handled before clear bits, so a write with both for PendSV or SysTick leaves it not
// pending. The caller refreshes the events afterwards.
void Cpu::State::writeIcsr(uint32_t value) {
    if (value & icsr_bit::nmiPendSet) exceptions.pend(exception::nmi);
    if (value & icsr_bit::pendSvSet) exceptions.pend(exception::pendSv);
    if (value & icsr_bit::pendSvClr) exceptions.unpend(exception::pendSv);
    if (value & icsr_bit::pendStSet) exceptions.pend(exception::sysTick);
    if (value & icsr_bit::pendStClr) exceptions.unpend(exception::sysTick);
}

namespace sysm {
constexpr unsigned msp = 8, psp = 9, primask = 16, control = 20;
}

// For 0 to 3 and 5 to 7, bit 0 of the selector adds IPSR and bit 2 leaves out APSR. Bit 1 would
// add EPSR, which reads as zero, so 2 gives the same as 0, and 6 falls to the default.
uint32_t Cpu::State::readSpecial(unsigned which) const {
    switch (which) {
    case 0:
    case 2:
        return apsr(); // APSR, EAPSR (EPSR reads as zero)
    case 1:
    case 3:
        return apsr() | ipsr; // IAPSR, xPSR
    case 5:
    case 7:
        return ipsr; // IPSR, IEPSR
    case sysm::msp:
        return msp();
    case sysm::psp:
        return psp();
    case sysm::primask:
        return primask;
    case sysm::control:
        return uint32_t(spsel) << 1;
    default:
        return 0; // EPSR
    }
}

void Cpu::State::writeSpecial(unsigned which, uint32_t value) {
    switch (which) {
    case 0:
    case 1:
    case 2:
    case 3: // the xPSR views that include APSR
        setApsr(value);
        break;
    case sysm::msp:
        // The active stack pointer is kept in r13 and the other one in inactiveSp, so usingPsp
        // decides where the value goes. The low two bits are cleared to keep it word aligned:
        // 0x20000FFF becomes 0x20000FFC.
        if (usingPsp)
            inactiveSp = value & ~3u;
        else
            setSp(value & ~3u);
        break;
    case sysm::psp:
        if (usingPsp)
            setSp(value & ~3u);
        else
            inactiveSp = value & ~3u;
        break;
    case sysm::primask:
        primask = value & 1;
        // Clearing PRIMASK can let a pending exception through at once, so nextEvent has to be
        // worked out again.
        refreshEvents();
        break;
    case sysm::control: // SPSEL only; no unprivileged mode. Ignored in Handler mode.
        // An ipsr of 0 means Thread mode. selectStack() follows the change of spsel so that r13
        // matches the chosen stack from the next instruction on.
        if (ipsr == 0) {
            spsel = value & 2;
            selectStack(spsel);
        }
        break;
    default: // IPSR and EPSR are read-only
        break;
    }
}

} // namespace emu
