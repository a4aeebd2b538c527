#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Integer conversion of text, the one rule used for every number the user types or a file holds:
//
//   * leading blanks (code 32 only) are skipped;
//   * then either "$" and one or more hexadecimal digits of either case whose value is at most FFFFFFFF,
//     taken as the 32 bits of a signed integer (so "$FFFFFFFF" is -1),
//   * or an optional "+" or "-" and one or more decimal digits whose value lies in -2147483647..2147483647;
//   * leading zeros are allowed, no sign may stand before "$", and nothing may follow the digits.
//
// Anything else, the empty text included, is not an integer.
std::optional<std::int32_t> tryStrToInt(std::string_view text);

// As tryStrToInt, but raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// Decimal text: no leading zeros, "-" for negatives.
std::string IntToStr(std::int32_t value);

// Removes the characters with codes 0 to 32 from both ends.
std::string_view trimControlsAndBlanks(std::string_view text);

// The value of an entry field or grid cell: trimmed as above, nothing left reads as 0, anything else goes
// through StrToInt, whose error names the trimmed text.
std::int32_t ReadIntegerEntry(std::string_view text);

// ReadIntegerEntry for UTF-16 text other than one to nine plain digits.
std::int32_t readOtherIntegerEntry(std::u16string_view text);

// The same rule for UTF-16 text, as the window's fields and cells hold it; the error names the trimmed text in
// UTF-8. A text of one to nine plain digits, as a battle's cells hold by the million, is read here without a
// call: up to nine of them always make a valid value below 2^31, which the general rules would give as well.
inline std::int32_t ReadIntegerEntry(std::u16string_view text) {
    if (!text.empty() && text.size() <= 9) {
        std::int32_t value = 0;
        std::size_t digits = 0;
        for (; digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9'; ++digits) {
            value = value * 10 + (text[digits] - u'0');
        }
        if (digits == text.size()) {
            return value;
        }
    }
    return readOtherIntegerEntry(text);
}
