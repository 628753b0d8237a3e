// A slow, plainly exact version of the "0" number format, to check the fast one against.
#pragma once

#include <string>

namespace reference {

// The exact decimal value of the double by schoolbook doubling and halving of a digit string,
// rounded to 18 significant digits (ties to even), then to a whole number (halves away from zero).
std::string formatZero(double value);

}  // namespace reference
