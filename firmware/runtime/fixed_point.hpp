#pragma once

#include <cstdint>

// Signed fixed-point number in one 32-bit two's-complement word (the raw
// value); the number it stands for is raw / 2^Fraction. Every operation is
// inline and wraps modulo 2^32: overflow is not detected. Only products and
// quotients widen to 64 bits.
namespace FixedPoints {

template <unsigned Integer, unsigned Fraction>
class SFixed {
    static_assert(Integer + Fraction + 1 == 32, "the raw value is one 32-bit word");

public:
    static constexpr unsigned FractionBits = Fraction;

    constexpr SFixed() = default;

    // From a whole number: raw = n × 2^Fraction.
    constexpr SFixed(int32_t n) : raw_(wrap(static_cast<uint32_t>(n) << Fraction)) {}

    static constexpr SFixed fromRaw(int32_t raw) {
        SFixed value;
        value.raw_ = raw;
        return value;
    }

    constexpr int32_t raw() const { return raw_; }

    // The floor of the value: an arithmetic shift, so -1.5 gives -2.
    constexpr int32_t toInteger() const { return raw_ >> Fraction; }

    friend constexpr SFixed operator+(SFixed a, SFixed b) {
        return fromRaw(wrap(static_cast<uint32_t>(a.raw_) + static_cast<uint32_t>(b.raw_)));
    }
    friend constexpr SFixed operator-(SFixed a, SFixed b) {
        return fromRaw(wrap(static_cast<uint32_t>(a.raw_) - static_cast<uint32_t>(b.raw_)));
    }
    friend constexpr SFixed operator-(SFixed a) { return fromRaw(wrap(0u - static_cast<uint32_t>(a.raw_))); }

    // The 64-bit product shifted right with the sign copied in: rounds
    // towards minus infinity.
    friend constexpr SFixed operator*(SFixed a, SFixed b) {
        const int64_t product = static_cast<int64_t>(a.raw_) * b.raw_;
        return fromRaw(static_cast<int32_t>(product >> Fraction));
    }
    // By a whole number: a single 32-bit multiply.
    friend constexpr SFixed operator*(SFixed a, int32_t n) {
        return fromRaw(wrap(static_cast<uint32_t>(a.raw_) * static_cast<uint32_t>(n)));
    }
    friend constexpr SFixed operator*(int32_t n, SFixed a) { return a * n; }

    // The dividend widened and shifted left, then a 64-bit signed division
    // that rounds towards zero.
    friend constexpr SFixed operator/(SFixed a, SFixed b) {
        const int64_t dividend = static_cast<int64_t>(a.raw_) * (int64_t{1} << Fraction);
        return fromRaw(static_cast<int32_t>(dividend / b.raw_));
    }

    friend constexpr bool operator==(SFixed a, SFixed b) { return a.raw_ == b.raw_; }
    friend constexpr bool operator!=(SFixed a, SFixed b) { return a.raw_ != b.raw_; }
    friend constexpr bool operator<(SFixed a, SFixed b) { return a.raw_ < b.raw_; }
    friend constexpr bool operator<=(SFixed a, SFixed b) { return a.raw_ <= b.raw_; }
    friend constexpr bool operator>(SFixed a, SFixed b) { return a.raw_ > b.raw_; }
    friend constexpr bool operator>=(SFixed a, SFixed b) { return a.raw_ >= b.raw_; }

    // The raw value with its sign removed; the most negative raw stays as it is.
    friend constexpr SFixed abs(SFixed a) { return a.raw_ < 0 ? -a : a; }

    constexpr SFixed& operator+=(SFixed b) { return *this = *this + b; }
    constexpr SFixed& operator-=(SFixed b) { return *this = *this - b; }
    constexpr SFixed& operator*=(SFixed b) { return *this = *this * b; }
    constexpr SFixed& operator*=(int32_t n) { return *this = *this * n; }
    constexpr SFixed& operator/=(SFixed b) { return *this = *this / b; }

private:
    static constexpr int32_t wrap(uint32_t bits) { return static_cast<int32_t>(bits); }

    int32_t raw_ = 0;
};

} // namespace FixedPoints

// The one fractional number type of the system: 23 integer bits, 8 fraction
// bits. (Do not bring namespace FixedPoints into scope beside this name.)
using SFixed = FixedPoints::SFixed<23, 8>;
