#pragma once
// A fault the program cannot go on from: a one-line report on USART0, then the
// main flow stops for good, as after an uncaught exception.
namespace up_core::up_lang {

// Writes `text` to USART0 (line control 3: 8 data bits, no parity, 1 stop
// bit), one byte per transmit-register write without waiting for room, then
// stops the main flow; interrupts go on.
[[noreturn]] void stopWithReport(const char* text);

} // namespace up_core::up_lang
