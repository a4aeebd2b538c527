// ReadIntegerEntry on arbitrary bytes: trimmed of codes 0 to 32 by hand here, then read by the plain reading in
// ReferenceInteger.h, nothing left reading as 0.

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
    std::size_t begin = 0;
    std::size_t end = size;
    while (begin < end && data[begin] <= 32) {
        ++begin;
    }
    while (end > begin && data[end - 1] <= 32) {
        --end;
    }
    const std::string_view trimmed = text.substr(begin, end - begin);
    FUZZ_CHECK(trimControlsAndBlanks(text) == trimmed);

    const std::optional<std::int32_t> expected =
        trimmed.empty() ? std::optional<std::int32_t>(0) : reference::toInteger(trimmed);
    std::optional<std::int32_t> value;
    try {
        value = ReadIntegerEntry(text);
    } catch (const EConvertError& error) {
        // The message names the trimmed text, NUL characters and all.
        FUZZ_CHECK(error.message() == reference::conversionError(trimmed));
    }
    FUZZ_CHECK(value == expected);

    // A value reads back from its decimal text among blanks, but for -2147483648, outside the decimal range.
    if (value) {
        const std::string entry = "\t " + IntToStr(*value) + " \r\n";
        if (*value == INT32_MIN) {
            FUZZ_CHECK(!tryStrToInt(trimControlsAndBlanks(entry)));
        } else {
            FUZZ_CHECK(ReadIntegerEntry(entry) == *value);
        }
    }
    return 0;
}
