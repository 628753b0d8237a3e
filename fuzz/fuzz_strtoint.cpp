// Fuzzes the strict integer reading and the stake reading with arbitrary texts.
#include "rules/Numbers.h"
#include "rules/Odds.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
        // The message quotes the whole text (what() ends at the text's first NUL byte, if it has one).
        const std::string expected = "'" + text + "' is not a valid integer value";
        if (stake != 0 || std::strcmp(e.what(), expected.c_str()) != 0)
            std::abort();
    }
    return 0;
}
