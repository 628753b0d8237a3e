// The handicaps, decided by whole numbers except on an exact half.
#include "rules/Handicaps.h"

#include "rules/Extended.h"
#include "rules/Numbers.h"

#include <array>
#include <stdexcept>

namespace rules {

namespace {

constexpr int kQuotientScale = 55;  // quotients are whole numbers of 2^-55 units

// quotientUnits of every ratio 1..100, index = ratio.
const std::array<std::uint64_t, 101>& quotientTable()
{
    static const std::array<std::uint64_t, 101> table = [] {
        std::array<std::uint64_t, 101> t{};
        for (std::int32_t r = 1; r <= 100; ++r)
            t[static_cast<std::size_t>(r)] = quotientUnits(r);
        return t;
    }();
    return table;
}

std::uint64_t quotientOf(std::int32_t ratio)
{
    if (ratio < 1 || ratio > 100)
        throw std::invalid_argument("a horse's ratio must be 1 to 100");
    return quotientTable()[static_cast<std::size_t>(ratio)];
}

// The whole ratio sum behind a quotient sum: each quotient is within 2^-53 of ratio / 5 relative, so
// 5 * sum lies within a few thousand units of ratioSum * 2^55, far inside half a step (2^54).
std::uint64_t ratioSumOf(std::uint64_t sum)
{
    return (5 * sum + (1ull << (kQuotientScale - 1))) >> kQuotientScale;
}

std::int32_t decide(std::int32_t ratio, std::uint64_t quotient, std::uint64_t sum, std::uint64_t ratioSum)
{
    // round(100 * r / R) = floor((200 * r + R) / (2 * R)), and the share is a half exactly when that
    // division leaves no remainder. Away from a half the exact share is at least 1 / (2 * R) >= 0.001
    // from it, while the computed percentage is within 1e-13 of the exact share.
    const std::uint64_t twice = 200 * static_cast<std::uint64_t>(ratio) + ratioSum;
    const std::uint64_t step = 2 * ratioSum;
    const auto rounded = static_cast<std::int32_t>(twice / step);
    if (twice % step != 0)
        return rounded;
    // On a half: which side of it the extended-precision percentage came out. Its 18-digit decimal
    // form cannot reach the half from another double, so the "0" format agrees with this comparison.
    const double half = static_cast<double>(rounded) - 0.5;
    return sharePercentage(quotient, sum) < half ? rounded - 1 : rounded;
}

void checkSum(std::uint64_t quotient, std::uint64_t sum)
{
    // At most five quotients of ratio 100.
    if (sum < quotient || sum > 5 * quotientOf(100))
        throw std::invalid_argument("not a sum of five quotients");
}

}  // namespace

std::uint64_t quotientSum(const PerHorse& ratios)
{
    std::uint64_t sum = 0;
    for (std::int32_t ratio : ratios)
        sum += quotientOf(ratio);
    return sum;
}

std::int32_t exactHandicap(std::int32_t ratio, std::uint64_t sum)
{
    const std::uint64_t quotient = quotientUnits(ratio);
    checkSum(quotient, sum);
    return strToInt(formatZero(sharePercentage(quotient, sum)));
}

std::int32_t fastHandicap(std::int32_t ratio, std::uint64_t sum)
{
    const std::uint64_t quotient = quotientOf(ratio);
    checkSum(quotient, sum);
    return decide(ratio, quotient, sum, ratioSumOf(sum));
}

PerHorse handicaps(const PerHorse& ratios)
{
    std::array<std::uint64_t, kHorses> quotients{};
    std::uint64_t sum = 0;
    std::uint64_t ratioSum = 0;
    for (std::size_t h = 0; h < ratios.size(); ++h) {
        quotients[h] = quotientOf(ratios[h]);
        sum += quotients[h];
        ratioSum += static_cast<std::uint64_t>(ratios[h]);
    }
    PerHorse result{};
    for (std::size_t h = 0; h < ratios.size(); ++h)
        result[h] = decide(ratios[h], quotients[h], sum, ratioSum);
    return result;
}

}  // namespace rules
