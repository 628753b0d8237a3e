// Numbers as the game writes and reads them: the "0" format, strict text to integer, integer to text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rules {

// A text that is not a valid integer; the message is "'<text>' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(std::string_view text);
};

// A real number as a whole number without decimals: first to 18 significant digits (ties to even),
// then halves away from zero. No "-0", no separators, no locale. NaN and infinities give "NAN", "INF", "-INF".
std::string formatZero(double value);

// Strict text to 32-bit integer: leading blanks, then an optional sign and decimal digits in range,
// or "$", "x", "X", "0x", "0X" and hexadecimal digits fitting 32 bits (read as a signed pattern).
// Nothing may follow. Anything else throws EConvertError.
std::int32_t strToInt(std::string_view text);

// Decimal digits with a leading minus sign for negative values.
std::string intToStr(std::int32_t value);

// The 32-bit range, for sums and products that must not overflow.
std::int32_t saturate(std::int64_t value);

}  // namespace rules
