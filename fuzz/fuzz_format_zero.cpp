// Fuzzes the "0" format over arbitrary doubles against the slow exact version.
#include "FormatReference.h"
#include "rules/Numbers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Takes the input's leading bytes as one double and aborts if the two formatters' texts differ,
// which libFuzzer records as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < sizeof(double))
        return 0;
    double value = 0;
    // Copied because data may not be aligned for a double; NaNs and infinities get through too.
    std::memcpy(&value, data, sizeof value);
    const std::string fast = rules::formatZero(value);
    const std::string slow = reference::formatZero(value);
    if (fast != slow) {
        std::fprintf(stderr, "mismatch for %a: %s against %s\n", value, fast.c_str(), slow.c_str());
        std::abort();
    }
    return 0;
}
