#pragma once
// Reporting of target test images through ARM semihosting: text to the
// debugger's console, and an exit whose status is the number of failures.
namespace test_support {

// SYS_WRITE0: writes a NUL-terminated text.
void print(const char* text);
void printNumber(long value);

// SYS_EXIT_EXTENDED with ADP_Stopped_ApplicationExit and `status`.
[[noreturn]] void exitWith(int status);

} // namespace test_support
