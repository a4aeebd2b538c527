#include "platform/IntegerText.h"

#include "platform/Errors.h"
#include "platform/TextTrim.h"
#include "platform/Utf16Text.h"

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// The magnitudes are gathered in 64 bits and checked against their 32-bit limit after every digit, so no input can
// overflow, however many digits it has.
bool parseHex(std::string_view digits, std::int32_t& result) {
    if (digits.empty()) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return false;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            return false;
        }
    }
    result = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    return true;
}

bool parseDecimal(std::string_view text, std::int32_t& result) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (!isDecimalDigit(c)) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 2147483647u) {
            return false;
        }
    }
    const auto magnitude = static_cast<std::int32_t>(value);
    result = negative ? -magnitude : magnitude;
    return true;
}

// Reports through an out parameter rather than an optional, which would be handed back through memory: this
// runs for every cell of a battle roll (bench/bench_integer_text.cpp times it).
bool parseInteger(std::string_view text, std::int32_t& result) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    if (text.front() == '$') {
        return parseHex(text.substr(1), result);
    }
    return parseDecimal(text, result);
}

} // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    std::int32_t value = 0;
    return parseInteger(text, value) ? std::optional<std::int32_t>(value) : std::nullopt;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t value = 0;
    if (!parseInteger(text, value)) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}

std::string_view trimControlsAndBlanks(std::string_view text) {
    return trimmedBy(text, [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::int32_t ReadIntegerEntry(std::string_view text) {
    const std::string_view trimmed = trimControlsAndBlanks(text);
    return trimmed.empty() ? 0 : StrToInt(trimmed);
}

std::int32_t readOtherIntegerEntry(std::u16string_view text) {
    // Other short plain-ASCII texts are converted on the stack instead of through a heap-allocated UTF-8 copy.
    // Both give the same bytes.
    constexpr std::size_t kShort = 64;
    if (text.size() <= kShort) {
        char bytes[kShort];
        bool ascii = true;
        for (std::size_t i = 0; i < text.size() && ascii; ++i) {
            ascii = text[i] < 0x80;
            bytes[i] = static_cast<char>(text[i]);
        }
        if (ascii) {
            return ReadIntegerEntry(std::string_view(bytes, text.size()));
        }
    }
    return ReadIntegerEntry(utf8FromUtf16(text));
}
