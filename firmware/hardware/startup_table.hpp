#pragma once
// The start-up table: clocks, pin functions, GPIO and the LCD's reset and
// set-up, as data for the table interpreter PVCOPY.
//
// Entries begin with an address word A and a value word V. A = 0 ends the
// table. By the low two bits of A: 00 stores V at A; 10 ORs V into the word at
// A (bits cleared), 11 ANDs it in; 01 calls the routine at bits 0-23 of A (a
// 4-byte aligned Thumb routine) with V and then with each of the next n words,
// n being bits 24-31 of A.
#include <cstdint>

namespace up_nivra::up_hardware {

extern const uint32_t PV_INIT_GPIO[];

// Runs a start-up table to its end marker.
extern "C" void PVCOPY(const uint32_t* table);

} // namespace up_nivra::up_hardware
