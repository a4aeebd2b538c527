// ReadIntegerEntry on arbitrary bytes: trimmed of codes 0 to 32 by hand here, then read by the plain reading in
// ReferenceInteger.h, nothing left reading as 0. The same bytes are read as UTF-16 text too, once a character
// per byte and once a UTF-16 unit per two bytes, which must read as the reference reads their UTF-8 text: the
// UTF-16 reading has a short cut for plain digits that must never give anything else.

#include "fuzz/Check.h"
#include "fuzz/ReferenceInteger.h"
#include "platform/Errors.h"
#include "platform/IntegerText.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <iconv.h>
#include <optional>
#include <string>

namespace {

// Value or error message.
struct Outcome {
    std::optional<std::int32_t> value;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

template <typename Text> Outcome outcomeOf(Text text) {
    try {
        return {ReadIntegerEntry(text), {}};
    } catch (const EConvertError& error) {
        return {std::nullopt, error.message()};
    }
}

// UTF-8 of UTF-16 units, a unit without its surrogate pair as U+FFFD, written by the C library's iconv: the
// pairs are joined into code points here, and iconv encodes them from UTF-32.
std::string referenceUtf8(std::u16string_view units) {
    std::u32string points;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        const char32_t next = i + 1 < units.size() ? units[i + 1] : 0;
        if (unit >= 0xD800 && unit < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            points += static_cast<char32_t>(0x10000 + (unit - 0xD800) * 0x400 + (next - 0xDC00));
            ++i;
        } else {
            points += unit >= 0xD800 && unit < 0xE000 ? U'\uFFFD' : unit;
        }
    }
    static const iconv_t converter =
        ::iconv_open("UTF-8", std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE");
    FUZZ_CHECK(converter != reinterpret_cast<iconv_t>(-1));
    std::string out(points.size() * 4, '\0');
    char* in = reinterpret_cast<char*>(points.data());
    std::size_t inLeft = points.size() * sizeof(char32_t);
    char* at = out.data();
    std::size_t outLeft = out.size();
    FUZZ_CHECK(::iconv(converter, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0);
    out.resize(out.size() - outLeft);
    return out;
}

// What the rules give for UTF-16 text: trimmed of codes 0 to 32, nothing left reading as 0; a character beyond
// ASCII is never part of an integer.
Outcome expectedFor(std::u16string_view units) {
    while (!units.empty() && units.front() <= 32) {
        units.remove_prefix(1);
    }
    while (!units.empty() && units.back() <= 32) {
        units.remove_suffix(1);
    }
    if (units.empty()) {
        return {0, {}};
    }
    const std::string utf8 = referenceUtf8(units);
    const std::optional<std::int32_t> value = reference::toInteger(utf8);
    return value ? Outcome{value, {}} : Outcome{std::nullopt, reference::conversionError(utf8)};
}

} // namespace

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

    const std::u16string perByte(data, data + size);
    FUZZ_CHECK(outcomeOf(std::u16string_view(perByte)) == expectedFor(perByte));
    std::u16string perPair;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        perPair += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    }
    FUZZ_CHECK(outcomeOf(std::u16string_view(perPair)) == expectedFor(perPair));
    return 0;
}
