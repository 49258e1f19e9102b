// The vector table at flash address 0, and the handlers that have nothing to do.

extern "C" {

[[noreturn]] void ResetISR();
void SysTick_Handler();

void IntDefaultHandler() {}
void NMI_Handler() {}
void HardFault_Handler() {}
void SVC_Handler() {}
void PendSV_Handler() {}

// The pin interrupts of Flash and Reset, and the sound timer.
void PIN_INT0_IRQHandler();
void PIN_INT1_IRQHandler();
void TIMER32_0_IRQHandler();

// Top of the 32 KiB RAM, from the linker script.
extern char _vStackTop[];

using Vector = void (*)();

extern const Vector g_pfnVectors[48];
__attribute__((section(".isr_vector"), used)) const Vector g_pfnVectors[48] = {
    reinterpret_cast<Vector>(_vStackTop), ResetISR, NMI_Handler, HardFault_Handler, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, SVC_Handler, nullptr, nullptr, PendSV_Handler, SysTick_Handler,
    // Interrupts 0-31.
    PIN_INT0_IRQHandler,  // 0
    PIN_INT1_IRQHandler,  // 1
    IntDefaultHandler,    // 2
    IntDefaultHandler,    // 3
    IntDefaultHandler,    // 4
    IntDefaultHandler,    // 5
    IntDefaultHandler,    // 6
    IntDefaultHandler,    // 7
    IntDefaultHandler,    // 8
    IntDefaultHandler,    // 9
    IntDefaultHandler,    // 10
    IntDefaultHandler,    // 11
    IntDefaultHandler,    // 12
    IntDefaultHandler,    // 13
    IntDefaultHandler,    // 14
    IntDefaultHandler,    // 15
    IntDefaultHandler,    // 16
    IntDefaultHandler,    // 17
    TIMER32_0_IRQHandler, // 18
    IntDefaultHandler,    // 19
    IntDefaultHandler,    // 20
    IntDefaultHandler,    // 21
    IntDefaultHandler,    // 22
    IntDefaultHandler,    // 23
    IntDefaultHandler,    // 24
    IntDefaultHandler,    // 25
    IntDefaultHandler,    // 26
    IntDefaultHandler,    // 27
    IntDefaultHandler,    // 28
    IntDefaultHandler,    // 29
    IntDefaultHandler,    // 30
    nullptr,              // 31
};

} // extern "C"
