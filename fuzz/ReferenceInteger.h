#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A second, deliberately plain reading of the integer rules of platform/IntegerText.h, for the fuzz targets
// to hold the real one against. It checks the shape of the text first, then drops the leading zeros, refuses
// more digits than the largest value has, and only then computes the value in 64 bits, where nothing can
// overflow.
namespace reference {

inline bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}

inline int hexValue(char c) {
    if (isDecimal(c)) {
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

inline std::string_view withoutLeadingZeros(std::string_view digits) {
    while (!digits.empty() && digits.front() == '0') {
        digits.remove_prefix(1);
    }
    return digits;
}

inline std::optional<std::int32_t> toInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    text.remove_prefix(at);

    if (!text.empty() && text.front() == '$') {
        const std::string_view digits = text.substr(1);
        if (digits.empty()) {
            return std::nullopt;
        }
        for (char c : digits) {
            if (hexValue(c) < 0) {
                return std::nullopt;
            }
        }
        const std::string_view significant = withoutLeadingZeros(digits);
        if (significant.size() > 8) { // FFFFFFFF has eight
            return std::nullopt;
        }
        std::uint64_t value = 0;
        for (char c : significant) {
            value = value * 16 + static_cast<std::uint64_t>(hexValue(c));
        }
        // The 32 bits as a two's complement number.
        const auto bits = static_cast<std::int64_t>(value);
        return static_cast<std::int32_t>(bits >= 0x80000000LL ? bits - 0x100000000LL : bits);
    }

    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    for (char c : text) {
        if (!isDecimal(c)) {
            return std::nullopt;
        }
    }
    const std::string_view significant = withoutLeadingZeros(text);
    if (significant.size() > 10) { // 2147483647 has ten
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (char c : significant) {
        value = value * 10 + (c - '0');
    }
    if (value > 2147483647) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Decimal text of a value, digit by digit: no leading zeros, "-" before negatives.
inline std::string decimalText(std::int32_t value) {
    std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return value < 0 ? "-" + digits : digits;
}

// "$" and the eight hexadecimal digits of the value's 32 bits.
inline std::string hexText(std::int32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto bits = static_cast<std::uint32_t>(value);
    std::string text = "$";
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += kDigits[(bits >> shift) & 0xF];
    }
    return text;
}

// The message StrToInt raises for text.
inline std::string conversionError(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

} // namespace reference
