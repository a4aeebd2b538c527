// tryStrToInt, StrToInt and IntToStr on arbitrary bytes, held against the plain reading in ReferenceInteger.h.

#include "fuzz/Check.h"
#include "fuzz/ReferenceInteger.h"
#include "platform/Errors.h"
#include "platform/IntegerText.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = inputText(data, size);
    const std::optional<std::int32_t> value = tryStrToInt(text);
    FUZZ_CHECK(value == reference::toInteger(text));

    // StrToInt raises exactly when tryStrToInt gives nothing.
    std::optional<std::int32_t> converted;
    try {
        converted = StrToInt(text);
    } catch (const EConvertError& error) {
        FUZZ_CHECK(error.message() == reference::conversionError(text));
    }
    FUZZ_CHECK(converted == value);

    if (value) {
        const std::string decimal = IntToStr(*value);
        FUZZ_CHECK(decimal == reference::decimalText(*value));
        // Every value reads back from its decimal text, except the one whose magnitude is outside the
        // decimal range: -2147483648 is only reachable as "$80000000".
        FUZZ_CHECK(tryStrToInt(decimal) == (*value == INT32_MIN ? std::nullopt : value));
        FUZZ_CHECK(tryStrToInt(reference::hexText(*value)) == value);
    }
    return 0;
}
