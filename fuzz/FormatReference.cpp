// The slow "0" format: exact decimal digits by repeated doubling and halving.
#include "FormatReference.h"

#include <cmath>
#include <cstdint>

namespace reference {

namespace {

// A decimal number as its digits with the point after `point` of them.
struct Decimal {
    std::string digits;  // most significant first, no sign
    long point = 0;
};

void doubleIt(Decimal& d)
{
    int carry = 0;
    for (auto it = d.digits.rbegin(); it != d.digits.rend(); ++it) {
        const int v = (*it - '0') * 2 + carry;
        *it = static_cast<char>('0' + v % 10);
        carry = v / 10;
    }
    if (carry != 0) {
        d.digits.insert(d.digits.begin(), static_cast<char>('0' + carry));
        ++d.point;
    }
}

void halveIt(Decimal& d)
{
    std::string out;
    int remainder = 0;
    for (char c : d.digits) {
        const int v = remainder * 10 + (c - '0');
        out.push_back(static_cast<char>('0' + v / 2));
        remainder = v % 2;
    }
    if (remainder != 0)
        out.push_back('5');
    d.digits = out;
}

// Drops leading zeros (moving the point) and trailing zeros after the point.
void tidy(Decimal& d)
{
    std::size_t lead = 0;
    while (lead + 1 < d.digits.size() && d.digits[lead] == '0')
        ++lead;
    d.digits.erase(0, lead);
    d.point -= static_cast<long>(lead);
}

}  // namespace

std::string formatZero(double value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    if (mantissa == 0)
        return "0";

    Decimal d{std::to_string(mantissa), 0};
    d.point = static_cast<long>(d.digits.size());
    for (int i = 0; i < exponent; ++i)
        doubleIt(d);
    for (int i = 0; i < -exponent; ++i)
        halveIt(d);
    tidy(d);

    // Pad so there is always a digit at every place we look at.
    auto digitAt = [&](long i) -> int {
        return i >= 0 && i < static_cast<long>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)] - '0' : 0;
    };

    // 18 significant digits, ties to even: keep places 0..17 of the significant digits.
    std::string kept;
    for (long i = 0; i < 18; ++i)
        kept.push_back(static_cast<char>('0' + digitAt(i)));
    long point = d.point;
    const int next = digitAt(18);
    bool tail = false;
    for (long i = 19; i < static_cast<long>(d.digits.size()); ++i)
        tail = tail || d.digits[static_cast<std::size_t>(i)] != '0';
    if (next > 5 || (next == 5 && (tail || (kept.back() - '0') % 2 == 1))) {
        long i = 17;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i < 0) {
            kept.insert(kept.begin(), '1');
            kept.pop_back();
            ++point;
        } else {
            ++kept[static_cast<std::size_t>(i)];
        }
    }

    // Whole part and the first digit cut off.
    std::string whole;
    for (long i = 0; i < point; ++i)
        whole.push_back(i < 18 ? kept[static_cast<std::size_t>(i)] : '0');
    const int cut = point >= 0 && point < 18 ? kept[static_cast<std::size_t>(point)] - '0' : 0;
    if (whole.empty())
        whole.push_back('0');  // not `= "0"`: GCC 12 warns there of an overlapping copy that cannot happen
    if (cut >= 5) {
        long i = static_cast<long>(whole.size()) - 1;
        while (i >= 0 && whole[static_cast<std::size_t>(i)] == '9')
            whole[static_cast<std::size_t>(i--)] = '0';
        if (i < 0)
            whole.insert(whole.begin(), '1');
        else
            ++whole[static_cast<std::size_t>(i)];
    }
    if (whole == "0")
        return whole;
    return value < 0 ? "-" + whole : whole;
}

}  // namespace reference
