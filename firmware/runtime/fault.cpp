/*
 * Sets the line format before the first byte goes out, sends the text without its NUL, then
 * aborts.
 */
#include "runtime/fault.hpp"

#include <cstdlib>

#include "hardware/registers.hpp"

namespace up_core::up_lang {

using namespace up_nivra::up_hardware;

void stopWithReport(const char* text) {
    LPC_USART0_LCR.write(USART_LCR_8N1);
    for (const char* c = text; *c != '\0'; ++c) LPC_USART0_THR.write(uint8_t(*c));
    std::abort();
}

} // namespace up_core::up_lang
