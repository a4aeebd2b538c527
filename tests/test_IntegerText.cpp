#include "platform/Errors.h"
#include "platform/IntegerText.h"

#include <climits>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct ConversionCase {
    const char* name;
    std::string text;
    std::optional<std::int32_t> expected;
};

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
        FAIL() << "no error raised";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'12abc' is not a valid integer value");
    }
}

TEST(IntegerConversion, DecimalTextRoundTrips) {
    for (std::int32_t value : {0, 1, -1, 42, -300, INT32_MAX, -INT32_MAX}) {
        EXPECT_EQ(StrToInt(IntToStr(value)), value);
    }
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(-7), "-7");
}

struct EntryCase {
    const char* name;
    std::string text;
    std::int32_t expected;
};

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

} // namespace
