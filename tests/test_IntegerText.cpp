/*
 * Checks how text becomes a 32-bit integer and back, mostly from tables of cases run in a loop.
 * The strict conversion is tested in its two forms, one giving an empty optional and one throwing,
 * which must agree on every row. The entry reader is tested apart because it is more lenient: it
 * trims both ends and reads nothing as 0. Its UTF-16 form is then held to the results of its UTF-8
 * form.
 */
#include "platform/Errors.h"
#include "platform/IntegerText.h"
#include "platform/Utf16Text.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct ConversionCase {
    const char* name;
    std::string text;
    // An empty optional marks text that must be rejected, which keeps a failure apart from a valid
    // 0.
    std::optional<std::int32_t> expected;
};

// Decimal text is limited to plus or minus 2147483647, so "-2147483648" is rejected although 32
// bits could hold it. Hex is read as a bit pattern instead: "$80000000" gives that minimum and
// "$FFFFFFFF" gives -1. The NUL case passes its length of 3, as the string would otherwise end at
// the NUL, and splits the literal so that the 2 does not join the octal escape.
const ConversionCase kConversions[] = {
    {"plain decimal", "42", 42},
    {"leading blanks skipped", " 12", 12},
    {"several leading blanks", "   7", 7},
    {"trailing blank rejected", "12 ", std::nullopt},
    {"tab is not a blank", "\t12", std::nullopt},
    {"plus sign", "+7", 7},
    {"minus sign", "-3", -3},
    {"leading zeros", "007", 7},
    {"zero", "0", 0},
    {"minus zero", "-0", 0},
    {"largest", "2147483647", INT32_MAX},
    {"smallest", "-2147483647", -INT32_MAX},
    {"one past largest", "2147483648", std::nullopt},
    {"minimum of 32 bits rejected", "-2147483648", std::nullopt},
    {"huge decimal", "99999999999999999999", std::nullopt},
    {"leading zeros before largest", "0002147483647", INT32_MAX},
    {"hex", "$1F", 31},
    {"hex lower case", "$ff", 255},
    {"hex FFFFFFFF is -1", "$FFFFFFFF", -1},
    {"hex 80000000 is the minimum", "$80000000", INT32_MIN},
    {"hex leading zeros", "$0000000001F", 31},
    {"hex too large", "$100000000", std::nullopt},
    {"hex after blanks", "  $10", 16},
    {"dollar alone", "$", std::nullopt},
    {"sign before dollar", "-$1F", std::nullopt},
    {"plus before dollar", "+$1F", std::nullopt},
    {"C hex prefix", "0x1F", std::nullopt},
    {"hex with junk", "$1G", std::nullopt},
    {"empty", "", std::nullopt},
    {"blanks only", "   ", std::nullopt},
    {"sign alone", "-", std::nullopt},
    {"digit then minus", "1-", std::nullopt},
    {"plus then minus", "+-", std::nullopt},
    {"double sign", "--1", std::nullopt},
    {"digits then letters", "12abc", std::nullopt},
    {"embedded NUL",
     std::string("1\0"
                 "2",
                 3),
     std::nullopt},
};

TEST(IntegerConversion, FollowsTheRules) {
    for (const auto& c : kConversions) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tryStrToInt(c.text), c.expected);
        if (c.expected) {
            EXPECT_EQ(StrToInt(c.text), *c.expected);
        } else {
            EXPECT_THROW(StrToInt(c.text), EConvertError);
        }
    }
}

TEST(IntegerConversion, ErrorNamesTheText) {
    try {
        StrToInt("12abc");
        // Reached only when nothing was thrown; without it a conversion that accepted the text
        // would pass unnoticed.
        FAIL() << "no error raised";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'12abc' is not a valid integer value");
    }
}

TEST(IntegerConversion, DecimalTextRoundTrips) {
    // INT32_MIN is left out because its decimal text does not convert back; only its formatting is
    // checked below.
    for (std::int32_t value : {0, 1, -1, 42, -300, INT32_MAX, -INT32_MAX}) {
        EXPECT_EQ(StrToInt(IntToStr(value)), value);
    }
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(-7), "-7");
}

struct EntryCase {
    const char* name;
    std::string text;
    // A plain number is enough here, since no row of this table is expected to fail.
    std::int32_t expected;
};

// Trailing blanks and empty text, both refused by the strict conversion, are accepted here. The
// hex rule still holds after trimming: " $10 " reads as 16.
const EntryCase kEntries[] = {
    {"empty reads 0", "", 0},      {"blanks read 0", "  ", 0},    {"controls read 0", "\t\r\n", 0},
    {"blank then digit", " 5", 5}, {"digit then blank", "5 ", 5}, {"control characters around", "\x01\t-3\x1f ", -3},
    {"hex", " $10 ", 16},
};

TEST(ReadIntegerEntry, TrimsBlanksAndControls) {
    for (const auto& c : kEntries) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadIntegerEntry(c.text), c.expected);
    }
}

// The message quotes what is left after trimming, a lone minus sign, not the text as typed. In the
// second check the literal is split so that the hex escape does not take in the 1.
TEST(ReadIntegerEntry, ErrorNamesTheTrimmedText) {
    try {
        ReadIntegerEntry("  - \t");
        FAIL() << "no error raised";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'-' is not a valid integer value");
    }
    // Characters above code 32 are not trimmed.
    EXPECT_THROW(ReadIntegerEntry("\x7f"
                                  "1"),
                 EConvertError);
}

// Value or error message, whichever a reading gives.
template <typename Text> std::string entryOutcome(Text text) {
    // Giving both outcomes as a string lets one comparison cover them, so two readings that fail
    // must also fail with the same message.
    try {
        return std::to_string(ReadIntegerEntry(text));
    } catch (const EConvertError& error) {
        return error.message();
    }
}

// UTF-16 text, with its short cut for one to nine plain digits, reads as its UTF-8 text does, value or error
// alike. A short cut that went on past the first other character overflowed on nine characters.
TEST(ReadIntegerEntry, Utf16TextReadsByTheSameRules) {
    // The lengths sit around the limit of the short cut: "999999999" is the longest text it can
    // take, while "0000000000" has one digit too many. Several texts of exactly nine characters
    // hold something other than plain digits at the start, at the end or throughout. Digits of
    // other scripts, a surrogate pair and a lone surrogate cover what is not ASCII.
    const std::u16string texts[] = {u"0",
                                    u"7",
                                    u"000000007",
                                    u"999999999",
                                    u"0000000000",
                                    u"1234567890",
                                    u"2147483647",
                                    u"2147483648",
                                    u"99999999999",
                                    u" 5",
                                    u"5\t",
                                    u"-5",
                                    u"+5",
                                    u"$1F",
                                    u"",
                                    u"12a",
                                    u"1 2",
                                    u"a12345678",
                                    u"twentytwo",
                                    u"Strength!",
                                    u"12345678x",
                                    u"\u0663",
                                    u"\uff11\uff12",
                                    u"\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18\uff19",
                                    u"\u00e9",
                                    u"\U0001F3B2",
                                    u"\xd800",
                                    u" \u00a0"
                                    u"5"};
    for (const std::u16string& text : texts) {
        const std::string utf8 = utf8FromUtf16(text);
        SCOPED_TRACE(utf8);
        // The explicit view types choose which form of the reader is called.
        EXPECT_EQ(entryOutcome(std::u16string_view(text)), entryOutcome(std::string_view(utf8)));
    }
    // Agreement alone would also hold if both forms were wrong in the same way, so two values are
    // checked outright.
    EXPECT_EQ(ReadIntegerEntry(u"\t42\r\n"), 42);
    EXPECT_EQ(ReadIntegerEntry(u"999999999"), 999999999);
}

} // namespace
