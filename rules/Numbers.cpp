// Number texts: the "0" format, the strict integer reading, integer to text.
#include "rules/Numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace rules {

EConvertError::EConvertError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a valid integer value")
{
}

namespace {

// A non-negative integer of any size, in base 10^9 limbs, least significant first.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t value)
    {
        do {
            m_limbs.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    // this *= factor ^ count, for factor 2 or 5.
    void multiplyByPower(std::uint32_t factor, int count)
    {
        // The largest power of factor whose product with a limb still fits in 64 bits.
        const int step = factor == 2 ? 30 : 13;
        while (count > 0) {
            const int now = count < step ? count : step;
            std::uint64_t multiplier = 1;
            for (int i = 0; i < now; ++i)
                multiplier *= factor;
            multiply(multiplier);
            count -= now;
        }
    }

    std::string digits() const
    {
        std::string text = std::to_string(m_limbs.back());
        for (auto it = m_limbs.rbegin() + 1; it != m_limbs.rend(); ++it) {
            const std::string limb = std::to_string(*it);
            text.append(9 - limb.size(), '0');
            text += limb;
        }
        return text;
    }

private:
    static constexpr std::uint64_t kBase = 1000000000u;

    void multiply(std::uint64_t multiplier)
    {
        std::uint64_t carry = 0;
        for (auto& limb : m_limbs) {
            const std::uint64_t product = limb * multiplier + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            m_limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    std::vector<std::uint32_t> m_limbs;
};

// Adds one to a string of decimal digits; gives true when the carry ran off the front ("99" -> "00").
bool incrementDigits(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string formatZero(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    // |value| = mantissa * 2^exponent exactly, mantissa a 53-bit whole number.
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;

    // The exact decimal expansion: digits, with the decimal point after `point` of them.
    BigDecimal exact(mantissa);
    if (exponent >= 0)
        exact.multiplyByPower(2, exponent);
    else
        exact.multiplyByPower(5, -exponent);  // m * 2^-k = m * 5^k / 10^k
    std::string digits = exact.digits();
    long point = static_cast<long>(digits.size()) + (exponent < 0 ? exponent : 0);

    // To 18 significant digits, ties to even.
    constexpr std::size_t kSignificant = 18;
    if (digits.size() > kSignificant) {
        const char first = digits[kSignificant];
        bool beyond = false;
        for (std::size_t i = kSignificant + 1; i < digits.size() && !beyond; ++i)
            beyond = digits[i] != '0';
        const bool odd = (digits[kSignificant - 1] - '0') % 2 == 1;
        const bool up = first > '5' || (first == '5' && (beyond || odd));
        digits.resize(kSignificant);
        if (up && incrementDigits(digits)) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++point;
        }
    }

    // Then cut to a whole number, halves away from zero.
    std::string whole;
    char firstCut = '0';
    if (point <= 0) {
        whole = "0";
        if (point == 0)
            firstCut = digits[0];
    } else {
        const auto integerDigits = static_cast<std::size_t>(point);
        if (digits.size() >= integerDigits) {
            whole = digits.substr(0, integerDigits);
            if (digits.size() > integerDigits)
                firstCut = digits[integerDigits];
        } else {
            whole = digits + std::string(integerDigits - digits.size(), '0');
        }
    }
    if (firstCut >= '5' && incrementDigits(whole))
        whole.insert(whole.begin(), '1');

    if (whole == "0")
        return whole;
    return value < 0 ? "-" + whole : whole;
}

std::int32_t strToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i == text.size())
        throw EConvertError(text);

    // Hexadecimal: "$", "x", "X", "0x" or "0X", then hex digits whose value fits in 32 bits.
    std::size_t hexStart = std::string_view::npos;
    if (text[i] == '$' || text[i] == 'x' || text[i] == 'X')
        hexStart = i + 1;
    else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        hexStart = i + 2;
    if (hexStart != std::string_view::npos) {
        if (hexStart == text.size())
            throw EConvertError(text);
        std::uint64_t value = 0;
        for (std::size_t k = hexStart; k < text.size(); ++k) {
            const int digit = hexValue(text[k]);
            if (digit < 0)
                throw EConvertError(text);
            value = value * 16 + static_cast<std::uint64_t>(digit);
            if (value > 0xFFFFFFFFu)
                throw EConvertError(text);
        }
        // The 32-bit pattern read as signed.
        const auto pattern = static_cast<std::uint32_t>(value);
        return pattern <= 0x7FFFFFFFu ? static_cast<std::int32_t>(pattern)
                                      : static_cast<std::int32_t>(static_cast<std::int64_t>(pattern) - 0x100000000LL);
    }

    // Decimal: an optional sign, then digits within the 32-bit range.
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        throw EConvertError(text);
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            throw EConvertError(text);
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit)
            throw EConvertError(text);
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string intToStr(std::int32_t value)
{
    return std::to_string(value);
}

std::int32_t saturate(std::int64_t value)
{
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace rules
