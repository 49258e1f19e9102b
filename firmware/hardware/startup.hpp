#pragma once
// From reset to the program entry.

// The reset entry: clocks and pins, RAM, static initialisers, SysTick,
// interrupts on, then main. Never returns.
extern "C" [[noreturn]] void ResetISR();

// Clock and pin set-up; runs before RAM is initialised.
extern "C" void SystemInit();
