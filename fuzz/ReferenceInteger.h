#pragma once

#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// A second reading of the integer rules of platform/IntegerText.h, for the fuzz targets to hold the real one
// against, made another way than the real one: that one gathers the value digit by digit and checks its limit as
// it goes; this one checks the text's shape against the characters each part may hold, tells whether the value is
// in range from its digits as a string (without leading zeros, a longer string of digits is a larger number, and
// strings of one length compare as their numbers do), and only then has the standard library's from_chars read
// the value, into 64 bits.
namespace reference {

inline constexpr std::string_view kDecimalDigits = "0123456789";
inline constexpr std::string_view kHexDigits = "0123456789abcdefABCDEF";

inline bool consistsOf(std::string_view text, std::string_view allowed) {
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// Whether digits, without leading zeros, is at most largest, as numbers; both in the same base.
inline bool atMost(std::string_view digits, std::string_view largest, bool caseless) {
    const std::size_t first = digits.find_first_not_of('0');
    std::string significant(first == std::string_view::npos ? std::string_view() : digits.substr(first));
    if (caseless) {
        for (char& c : significant) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return significant.size() < largest.size() || (significant.size() == largest.size() && significant <= largest);
}

inline std::int64_t valueOf(std::string_view digits, int base) {
    std::int64_t value = 0;
    // Leading zeros make no difference to from_chars; the range was checked before.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    return error == std::errc() && end == digits.data() + digits.size() ? value : -1;
}

inline std::optional<std::int32_t> toInteger(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    text = start == std::string_view::npos ? std::string_view() : text.substr(start);

    if (text.starts_with('$')) {
        const std::string_view digits = text.substr(1);
        if (!consistsOf(digits, kHexDigits) || !atMost(digits, "FFFFFFFF", true)) {
            return std::nullopt;
        }
        // The 32 bits as a two's complement number.
        const std::int64_t bits = valueOf(digits, 16);
        return static_cast<std::int32_t>(bits >= 0x80000000LL ? bits - 0x100000000LL : bits);
    }

    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) {
        text.remove_prefix(1);
    }
    if (!consistsOf(text, kDecimalDigits) || !atMost(text, "2147483647", false)) {
        return std::nullopt;
    }
    const std::int64_t value = valueOf(text, 10);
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
