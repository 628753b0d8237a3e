// Fuzzes the strict integer reading and the stake reading with arbitrary texts.
#include "rules/Numbers.h"
#include "rules/Odds.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::int32_t stake = rules::TextToBet(text);
    try {
        const std::int32_t value = rules::strToInt(text);
        // An accepted decimal text reads back the same after writing it out again.
        if (value != stake || rules::strToInt(rules::intToStr(value)) != value)
            std::abort();
    } catch (const rules::EConvertError& e) {
        if (stake != 0 || std::string(e.what()) != "'" + text + "' is not a valid integer value")
            std::abort();
    }
    return 0;
}
