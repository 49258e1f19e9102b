/*
 * The timer's clock is switched on before its registers are written, and the counter is held in
 * reset while the match value and action are set. Counting and then the interrupt are enabled
 * last. The direction and clock registers keep their other bits.
 */
#include "tests/support/sound_timer.hpp"

#include "hardware/registers.hpp"

namespace test_support {

using namespace up_nivra::up_hardware;

namespace {
// Registers only the tests touch.
constexpr Register32 CT32B0_TCR{0x40014004};
constexpr Register32 CT32B0_MR1{0x4001401C};
constexpr uint32_t CT32B0_CLOCK = 1u << 9;
constexpr uint32_t TIMER32_0_IRQ = 1u << 18;
constexpr uint32_t MATCH1_INTERRUPT_AND_RESET = (1u << 3) | (1u << 4);
} // namespace

void startSoundTimer(uint32_t cyclesPerSample) {
    LPC_GPIO_PORT_DIR1.write(LPC_GPIO_PORT_DIR1.read() | 0xF0000000);
    LPC_GPIO_PORT_DIR2.write(LPC_GPIO_PORT_DIR2.read() | 0x00F00000);
    LPC_SYSAHBCLKCTRL.write(LPC_SYSAHBCLKCTRL.read() | CT32B0_CLOCK);
    CT32B0_TCR.write(2);
    CT32B0_MR1.write(cyclesPerSample);
    LPC_CT32B0_MCR.write(MATCH1_INTERRUPT_AND_RESET);
    CT32B0_TCR.write(1);
    ARM_NVIC_ISER.write(TIMER32_0_IRQ);
}

} // namespace test_support
