// Binary floating-point rounding done with whole numbers, so the handicaps come out the same everywhere.
#include "rules/Extended.h"

#include <bit>
#include <cmath>
#include <stdexcept>

namespace rules {

namespace {

// An unsigned 128-bit whole number, enough for a 64-bit significand times 100.
struct U128 {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;

    bool isZero() const { return hi == 0 && lo == 0; }

    // Index of the highest set bit; -1 for zero.
    int topBit() const
    {
        if (hi != 0)
            return 127 - std::countl_zero(hi);
        return 63 - std::countl_zero(lo);  // -1 for zero
    }

    bool bit(int i) const { return i >= 64 ? ((hi >> (i - 64)) & 1u) != 0 : ((lo >> i) & 1u) != 0; }

    // True when any of the bits below index i is set.
    bool anyBelow(int i) const
    {
        if (i <= 0)
            return false;
        if (i < 64)
            return (lo & ((1ull << i) - 1)) != 0;
        if (lo != 0)
            return true;
        const int j = i - 64;
        if (j >= 64)
            return hi != 0;
        return j > 0 && (hi & ((1ull << j) - 1)) != 0;
    }

    U128 shiftedRight(int n) const
    {
        if (n == 0)
            return *this;
        if (n >= 64)
            return {0, n >= 128 ? 0 : hi >> (n - 64)};
        return {hi >> n, (lo >> n) | (hi << (64 - n))};
    }

    U128 shiftedLeftOr(std::uint64_t bit0) const { return {(hi << 1) | (lo >> 63), (lo << 1) | bit0}; }
};

U128 multiply(std::uint64_t a, std::uint64_t b)
{
    const std::uint64_t aLo = a & 0xFFFFFFFFu, aHi = a >> 32;
    const std::uint64_t bLo = b & 0xFFFFFFFFu, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFFu)};
}

// A positive binary value significand * 2^exponent.
struct Binary {
    std::uint64_t significand = 0;
    int exponent = 0;
};

// value * 2^exponent (plus a nonzero tail below it when sticky) rounded to `bits` significant bits,
// to nearest, ties to even.
Binary roundToBits(U128 value, int exponent, int bits, bool sticky)
{
    const int top = value.topBit();
    if (top < bits) {
        // Fits already; a tail below can only exist when the caller produced enough bits, so none here.
        return {value.lo, exponent};
    }
    const int shift = top - bits + 1;
    std::uint64_t significand = value.shiftedRight(shift).lo;
    const bool guard = value.bit(shift - 1);
    const bool rest = sticky || value.anyBelow(shift - 1);
    int resultExponent = exponent + shift;
    if (guard && (rest || (significand & 1u) != 0)) {
        const std::uint64_t largest = bits == 64 ? ~0ull : (1ull << bits) - 1;
        if (significand == largest) {
            significand = 1ull << (bits - 1);
            ++resultExponent;
        } else {
            ++significand;
        }
    }
    return {significand, resultExponent};
}

// numerator / denominator rounded to `bits` significant bits (both below 2^63, numerator > 0).
Binary divide(std::uint64_t numerator, std::uint64_t denominator, int bits)
{
    U128 quotient{0, numerator / denominator};
    std::uint64_t remainder = numerator % denominator;
    int exponent = 0;
    // Long division, one bit at a time, until the quotient holds the kept bits and a guard bit.
    int top = quotient.topBit();
    while (top < bits) {
        remainder <<= 1;  // below 2^64: the remainder stays below the denominator, itself below 2^63
        std::uint64_t next = 0;
        if (remainder >= denominator) {
            remainder -= denominator;
            next = 1;
        }
        quotient = quotient.shiftedLeftOr(next);
        top = top >= 0 ? top + 1 : (next != 0 ? 0 : -1);
        --exponent;
    }
    return roundToBits(quotient, exponent, bits, remainder != 0);
}

constexpr int kDoubleBits = 53;
constexpr int kExtendedBits = 64;
constexpr int kQuotientScale = 55;  // ratio / 5 >= 0.2, so a double quotient is a whole multiple of 2^-55

}  // namespace

std::uint64_t quotientUnits(std::int32_t ratio)
{
    if (ratio < 1 || ratio > 100)
        throw std::invalid_argument("a horse's ratio must be 1 to 100");
    const Binary q = divide(static_cast<std::uint64_t>(ratio), 5, kDoubleBits);
    return q.significand << (q.exponent + kQuotientScale);
}

double sharePercentage(std::uint64_t quotient, std::uint64_t sum)
{
    if (quotient == 0 || sum < quotient || sum >= (1ull << 63))
        throw std::invalid_argument("a share needs 0 < quotient <= sum < 2^63");
    const Binary share = divide(quotient, sum, kExtendedBits);
    const Binary percent = roundToBits(multiply(share.significand, 100), share.exponent, kExtendedBits, false);
    const Binary asDouble = roundToBits(U128{0, percent.significand}, percent.exponent, kDoubleBits, false);
    return std::ldexp(static_cast<double>(asDouble.significand), asDouble.exponent);
}

std::array<double, 5> handicapPercentages(const std::array<std::int32_t, 5>& ratios)
{
    std::array<std::uint64_t, 5> quotients{};
    std::uint64_t sum = 0;
    for (std::size_t h = 0; h < ratios.size(); ++h) {
        quotients[h] = quotientUnits(ratios[h]);
        sum += quotients[h];  // exact: below 5 * 2^60
    }
    std::array<double, 5> percentages{};
    for (std::size_t h = 0; h < ratios.size(); ++h)
        percentages[h] = sharePercentage(quotients[h], sum);
    return percentages;
}

}  // namespace rules
