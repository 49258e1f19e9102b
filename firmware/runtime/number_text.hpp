#pragma once

#include <cstdint>

#include "runtime/fixed_point.hpp"

// Decimal text of numbers, written into a buffer the caller provides and
// ended by a NUL. 11 bytes hold any result of either routine in radix 10.

// The digits of value in the given radix, most significant first.
void miniitoa(uint32_t value, char* out, unsigned char radix);

// The value as "-", integer digits, "." and the exact fraction digits,
// cut off (not rounded) at 10 characters. A whole number keeps its point.
void miniftoa(SFixed value, char* out);
