/*
 * Runs small profile texts through the parsing and editing functions, which work on strings in
 * memory, then does the same with real files in a temporary folder. Tables pair an input text with
 * the exact value or bytes that must come out, and one loop per table checks them. Edited texts
 * are also read back through profileString, so writer and reader are held to the same rules. The
 * file tests cover the size limit, refused input and what a save leaves in its folder; each has
 * its own TempDirectory, so they share no state and can run in any order.
 */
#include "platform/ProfileFile.h"
#include "platform/ProfileFileSystem.h"
#include "tests/TempDirectory.h"
#include "tests/Utf16Bytes.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// The profile text rules, and the files on every system; test_ProfileFilePosix.cpp and
// test_ProfileFileWin32.cpp hold what only one system has.

namespace {

// Passed as the default, this tells a key that was not found from one whose value is empty: "STR="
// must give "", a missing STR must give this text. No case may use it as a real value.
constexpr const char* kNone = "<none>";

struct ReadCase {
    const char* name;
    // A std::string, not a char pointer, because some texts hold a NUL; those are built with an
    // explicit length, as a plain literal would end at the NUL.
    std::string text;
    std::string expected; // kNone: the default comes back
};

// Every text is asked for STR in ATTR, so a case about another key or section expects kNone.
// Several cases hold a decoy, such as a second STR=2 after STR=1, so that picking the wrong entry
// gives a wrong value and not just a missing one.
const ReadCase kReads[] = {
    {"CR LF", "[ATTR]\r\nSTR=5\r\n", "5"},
    {"LF without final line end", "[ATTR]\nSTR=5", "5"},
    {"blanks around key, = and value", "[ATTR]\n \tSTR \t=\t 5 7 \t\n", "5 7"},
    {"blanks before CR LF", "[ATTR]\r\nSTR=5 \t\r\n", "5"},
    {"case of names ignored", "[aTtR]\nsTr=5\n", "5"},
    {"blanks inside brackets", "  [ \tATTR ]\nSTR=5\n", "5"},
    {"text after ] ignored", "[ATTR] ; main\nSTR=5\n", "5"},
    {"section name runs to the last ]", "[ATTR] ; [main]\nSTR=5\n", kNone},
    {"header without ] is no section", "[ATTR\nSTR=5\n", kNone},
    {"comment lines skipped", "[ATTR]\n;STR=1\n \t; STR=2\nSTR=3\n", "3"},
    {"line without = is a key without a value", "[ATTR]\nSTR\nSTR=4\n", kNone},
    {"value holds =", "[ATTR]\nSTR=a=b\n", "a=b"},
    {"empty value is not the default", "[ATTR]\nSTR=\n", ""},
    {"blanks-only value is empty", "[ATTR]\nSTR= \t \n", ""},
    {"first entry with the key wins", "[ATTR]\nSTR=1\nstr=2\n", "1"},
    {"byte order mark skipped", "\xEF\xBB\xBF[ATTR]\r\nSTR=5", "5"},
    {"lone CR line ends", "[ATTR]\rIQ=1\rSTR=5\r", "5"},
    {"a CR ends a line among LF lines", "[ATTR]\nIQ=1\rSTR=5\n", "5"},
    {"double quotes dropped", "[ATTR]\nSTR= \"5 7\" \n", "5 7"},
    {"single quotes dropped", "[ATTR]\nSTR='5'\n", "5"},
    {"only one pair of quotes dropped", "[ATTR]\nSTR=\"\"5\"\"\n", "\"5\""},
    {"quotes that do not match kept", "[ATTR]\nSTR=\"5'\n", "\"5'"},
    {"a lone quote kept", "[ATTR]\nSTR=\"\n", "\""},
    {"value ends at a NUL", std::string("[ATTR]\nSTR=5\0 6\n", 16), "5"},
    {"vertical tab, form feed and Ctrl+Z are blanks", "[\vATTR\f]\n\x1aSTR\v=\f5\x1a\n", "5"},
    {"other control characters are kept", "[ATTR]\nSTR=\x01\x35\x7f\n", "\x01\x35\x7f"},
    {"UTF-16 little-endian", utf16Bytes(u"[ATTR]\r\nSTR=5\r\n"), "5"},
    {"UTF-16 big-endian, read as UTF-8", utf16Bytes(u"[attr]\nstr=Zo\u00EB \U0001F3B2\n", true),
     "Zo\xC3\xAB \xF0\x9F\x8E\xB2"},
    {"key of another section", "[OTHER]\nSTR=1\n[ATTR]\nIQ=2\n", kNone},
    {"key before any section", "STR=1\n[ATTR]\nIQ=2\n", kNone},
    {"section ends at the next one", "[ATTR]\n[NEXT]\nSTR=1\n", kNone},
    {"only the first section with the name", "[ATTR]\nIQ=1\n[ATTR]\nSTR=2\n", kNone},
    {"longer key does not match", "[ATTR]\nSTRX=1\nST=2\n", kNone},
    {"longer section does not match", "[ATTRS]\nSTR=1\n", kNone},
    {"section missing", "; nothing here\n", kNone},
    {"empty text", "", kNone},
};

TEST(ProfileRead, FindsTheValue) {
    for (const auto& c : kReads) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(profileString(c.text, "ATTR", "STR", kNone), c.expected);
    }
}

TEST(ProfileRead, LongValuesAreCut) {
    // One below the limit, at it, one above and far above: the first two must come back whole, the
    // others cut to kProfileValueMax characters.
    for (std::size_t length : {kProfileValueMax - 1, kProfileValueMax, kProfileValueMax + 1, std::size_t{100000}}) {
        SCOPED_TRACE(length);
        std::string value(length, '7');
        // A first character unlike the rest shows which end is kept: a cut that dropped the front
        // would return only sevens.
        value.front() = 'a';
        // Trailing blanks go before the value is cut.
        const std::string text = "[ATTR]\r\nSTR=" + value + "   \r\n";
        // substr gives the whole value when it is shorter than the limit. In that case, at one
        // below the limit, a cut made before the three blanks were dropped could let one blank
        // into the result.
        EXPECT_EQ(profileString(text, "ATTR", "STR", ""), value.substr(0, kProfileValueMax));
    }
}

struct UpdateCase {
    const char* name;
    std::string text;
    // The whole text, byte for byte, so a changed line end, blank or comment anywhere fails the
    // case.
    std::string expected;
};

// Every case sets STR=12 and IQ=-3 in ATTR.
const UpdateCase kUpdates[] = {
    {"empty text gets a CR LF section", "", "[ATTR]\r\nSTR=12\r\nIQ=-3\r\n"},
    {"section added after the others, LF kept", "[X]\nA=1\n", "[X]\nA=1\n[ATTR]\nSTR=12\nIQ=-3\n"},
    {"section added after a last line without line end", "[X]\r\nA=1", "[X]\r\nA=1\r\n[ATTR]\r\nSTR=12\r\nIQ=-3\r\n"},
    {"single line without line end means CR LF", "; note", "; note\r\n[ATTR]\r\nSTR=12\r\nIQ=-3\r\n"},
    {"values replaced in place, spelling and blanks kept", "[attr]\r\n  str =\t5 \r\niq=9\r\n",
     "[attr]\r\n  str =\t12 \r\niq=-3\r\n"},
    {"empty values filled after the blanks", "[ATTR]\nSTR=\nIQ = \n", "[ATTR]\nSTR=12\nIQ = -3\n"},
    {"missing key goes after the last entry", "[ATTR]\nSTR=1\nX=2\n; tail\n\n[NEXT]\nIQ=7\n",
     "[ATTR]\nSTR=12\nX=2\nIQ=-3\n; tail\n\n[NEXT]\nIQ=7\n"},
    {"section without entries fills from its header", "[ATTR]\n; nothing\n[NEXT]\n",
     "[ATTR]\nSTR=12\nIQ=-3\n; nothing\n[NEXT]\n"},
    {"header is the last line, without line end", "[X]\n[ATTR]", "[X]\n[ATTR]\nSTR=12\nIQ=-3\n"},
    {"last entry without line end", "[ATTR]\r\nSTR=1", "[ATTR]\r\nSTR=12\r\nIQ=-3\r\n"},
    {"nothing added, missing final line end stays missing", "[ATTR]\nIQ=0\nSTR=1", "[ATTR]\nIQ=-3\nSTR=12"},
    {"only the first of two keys and of two sections", "[ATTR]\nSTR=1\nSTR=2\n[ATTR]\nIQ=3\n",
     "[ATTR]\nSTR=12\nSTR=2\nIQ=-3\n[ATTR]\nIQ=3\n"},
    {"comments and other sections untouched", "; STR=1\n[OTHER]\nSTR=1\n[ATTR]\n;IQ=1\nIQ=2\n",
     "; STR=1\n[OTHER]\nSTR=1\n[ATTR]\n;IQ=1\nIQ=-3\nSTR=12\n"},
    {"added lines end as the first line does", "[ATTR]\nSTR=1\r\n", "[ATTR]\nSTR=12\r\nIQ=-3\n"},
    {"byte order mark kept", "\xEF\xBB\xBF[ATTR]\r\nSTR=1\r\n", "\xEF\xBB\xBF[ATTR]\r\nSTR=12\r\nIQ=-3\r\n"},
    {"lone CR line ends kept", "[ATTR]\rSTR=1\r", "[ATTR]\rSTR=12\rIQ=-3\r"},
    {"keys without a value get one", "[ATTR]\nSTR\nIQ \n", "[ATTR]\nSTR=12\nIQ=-3 \n"},
    {"quoted value replaced with its quotes", "[ATTR]\nSTR=\"5\"\n", "[ATTR]\nSTR=12\nIQ=-3\n"},
    {"header without ] is no section", "[ATTR\nSTR=1\n", "[ATTR\nSTR=1\n[ATTR]\nSTR=12\nIQ=-3\n"},
    {"UTF-16 stays UTF-16", utf16Bytes(u"[ATTR]\r\nSTR=1\r\n", true),
     utf16Bytes(u"[ATTR]\r\nSTR=12\r\nIQ=-3\r\n", true)},
    // Units without their surrogate pair, and an odd last byte, are bytes outside the values like any other.
    {"UTF-16 lone surrogates and odd last byte kept",
     utf16Bytes(u"\xD800;\xDC01\r\n[ATTR]\r\nSTR=1\r\n;\xDBFF") + "\x7F",
     utf16Bytes(u"\xD800;\xDC01\r\n[ATTR]\r\nSTR=12\r\nIQ=-3\r\n;\xDBFF") + "\x7F"},
    {"UTF-16 big-endian lone surrogate before a line end", utf16Bytes(u"[ATTR]\nSTR=1\n\xDFFF\n", true),
     utf16Bytes(u"[ATTR]\nSTR=12\n\xDFFF\nIQ=-3\n", true)},
};

TEST(ProfileUpdate, ChangesOnlyTheEntries) {
    // The order counts: keys the section lacks are added in this order, so an empty text gets STR
    // before IQ. Where only IQ exists, as in "comments and other sections untouched", STR lands
    // after it.
    const std::vector<ProfileEntry> entries{{"STR", "12"}, {"IQ", "-3"}};
    for (const auto& c : kUpdates) {
        SCOPED_TRACE(c.name);
        const std::string updated = updatedProfileText(c.text, "ATTR", entries);
        EXPECT_EQ(updated, c.expected);
        // The bytes alone would not show that the reader finds the new entries, for instance in
        // front of a duplicate key or in UTF-16 text.
        for (const auto& entry : entries) {
            EXPECT_EQ(profileString(updated, "ATTR", entry.key, kNone), entry.value);
        }
    }
}

TEST(ProfileUpdate, WhatCanBeWritten) {
    struct NameCase {
        const char* text;
        bool valid;
    };
    // One rule serves section names and keys. Blanks inside a name are fine, but outer ones are
    // dropped on reading, and '=', brackets, a leading ';' or a line end would make the line mean
    // something else.
    for (const auto& c : std::vector<NameCase>{{"STR", true},
                                               {"two words", true},
                                               {"", false},
                                               {" STR", false},
                                               {"STR\t", false},
                                               {"A=B", false},
                                               {"A]", false},
                                               {"[A", false},
                                               {";A", false},
                                               {"A\nB", false},
                                               {"A\rB", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isValidProfileName(c.text), c.valid);
    }
    // An empty value is allowed because it reads back as empty, not as the default.
    EXPECT_TRUE(isValidProfileValue(""));
    // The key ends at the first '=', so later ones, like ';' and brackets, are plain text inside a
    // value.
    EXPECT_TRUE(isValidProfileValue("a = b ; [c]"));
    EXPECT_FALSE(isValidProfileValue(" 1"));
    EXPECT_FALSE(isValidProfileValue("1\t"));
    EXPECT_FALSE(isValidProfileValue("1\r\n"));
    // Quotes around a value and what follows a NUL do not read back.
    EXPECT_FALSE(isValidProfileValue("\"1\""));
    EXPECT_FALSE(isValidProfileValue("'1'"));
    EXPECT_FALSE(isValidProfileValue(std::string("1\0", 2)));
    // Reading drops quotes only as a matching pair around the whole value, so a lone one, or a
    // pair further in, comes back unchanged.
    EXPECT_TRUE(isValidProfileValue("\"1"));
    EXPECT_TRUE(isValidProfileValue("1 \"2\""));
}

TEST(ProfileFile, ReadsOnlyRegularFiles) {
    TempDirectory dir;
    // The length of 16 keeps the NUL and the line end after it. Reading a file must return all 16
    // bytes; ending a value at a NUL is left to profileString.
    const std::string bytes = std::string("[ATTR]\r\nSTR=1\0\r\n", 16);
    writeBytes(dir / "plain.ini", bytes);
    EXPECT_EQ(readProfileText(dir / "plain.ini"), bytes);
    // Nothing to read gives nullopt, which callers can tell from the empty text of an empty file.
    EXPECT_EQ(readProfileText(dir / "missing.ini"), std::nullopt);
    EXPECT_EQ(readProfileText(dir.path()), std::nullopt);
    EXPECT_EQ(readProfileText(""), std::nullopt);
}

TEST(ProfileFile, ReadsNoFileLargerThanTheLimit) {
    TempDirectory dir;
    std::string text = "[ATTR]\r\nSTR=5\r\n";
    // The filler follows a line end, so it forms one long comment line and the text stays a valid
    // profile of exactly kProfileFileMax bytes, the largest size still read.
    text.resize(kProfileFileMax, ';');
    writeBytes(dir / "largest.ini", text);
    EXPECT_EQ(readProfileText(dir / "largest.ini"), text);
    writeBytes(dir / "larger.ini", text + ";");
    EXPECT_EQ(readProfileText(dir / "larger.ini"), std::nullopt);
}

// Blanks go where reading ignores them: before the line end of the line that holds the offset.
TEST(ProfileUpdate, PaddingReadsAsTheText) {
    struct Case {
        const char* name;
        std::string text;
        // A byte offset into the text. In the CR LF cases 7 is the digit 5, 8 the CR and 9 the LF;
        // all three belong to the line "A=5", so the blanks go in at 8. An offset equal to the
        // text's size is allowed too.
        std::size_t at;
        // Counts bytes, not characters: in UTF-16 a count of 4 adds two blanks, and an odd count
        // cannot be met.
        std::size_t count;
        // nullopt where no padding of that size is possible.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"before CR LF", "[S]\r\nA=5\r\nB=1\r\n", 7, 2, "[S]\r\nA=5  \r\nB=1\r\n"},
        {"offset on the CR", "[S]\r\nA=5\r\nB=1\r\n", 8, 1, "[S]\r\nA=5 \r\nB=1\r\n"},
        {"offset between CR and LF", "[S]\r\nA=5\r\nB=1\r\n", 9, 1, "[S]\r\nA=5 \r\nB=1\r\n"},
        {"last line without line end", "[S]\nA=5", 5, 3, "[S]\nA=5   "},
        {"at the very end", "[S]\nA=5\n", 8, 1, "[S]\nA=5\n "},
        {"UTF-16", utf16Bytes(u"[S]\r\nA=5\r\n"), 14, 4, utf16Bytes(u"[S]\r\nA=5  \r\n")},
        {"UTF-16 big-endian, odd last byte stays last", utf16Bytes(u"[S]\nA=5", true) + "!", 13, 2,
         utf16Bytes(u"[S]\nA=5 ", true) + "!"},
        {"UTF-16 takes no odd count", utf16Bytes(u"[S]\r\nA=5\r\n"), 14, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> padded = profileTextPadded(c.text, c.at, c.count);
        EXPECT_EQ(padded, c.expected);
        if (padded) {
            EXPECT_EQ(profileString(*padded, "S", "A", kNone), "5");
            // Compared with the unpadded text because only some cases have a B; in the others both
            // sides give kNone.
            EXPECT_EQ(profileString(*padded, "S", "B", kNone), profileString(c.text, "S", "B", kNone));
        }
    }
}

// Saving never makes a file that loading would refuse: past the size limit the save fails, the file as it was.
TEST(ProfileFile, SavesNoFileLargerThanTheLimit) {
    TempDirectory dir;
    const std::string path = dir / "largest.ini";
    std::string text = "[ATTR]\r\nSTR=5\r\n";
    text.resize(kProfileFileMax, ';');
    writeBytes(path, text);
    // As long as the old value, so the file stays exactly at the limit and the save must succeed.
    const std::vector<ProfileEntry> same{{"STR", "6"}};
    ASSERT_TRUE(writeProfileStrings(path, "ATTR", same));
    EXPECT_EQ(readProfileText(path)->size(), kProfileFileMax);
    // One byte more than the value it replaces is already too much.
    const std::vector<ProfileEntry> longer{{"STR", "60"}};
    EXPECT_FALSE(writeProfileStrings(path, "ATTR", longer));
    const std::vector<ProfileEntry> added{{"IQ", "1"}};
    EXPECT_FALSE(writeProfileStrings(path, "ATTR", added));
    // Offset 12 is the digit after "STR=": eight bytes of header line, then four of key and '='.
    // The file must hold the first save's result, untouched by the two that failed.
    text[12] = '6';
    EXPECT_EQ(readBytes(path), text);
    // The failed saves must not leave a temporary file beside it either.
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

TEST(ProfileFile, RefusesWhatWouldNotReadBack) {
    TempDirectory dir;
    const std::string path = dir / "file.ini";
    // In turn: a value whose line end would start a new section, a key holding '=', an empty key,
    // and two keys that are the same once case is ignored.
    const std::vector<std::vector<ProfileEntry>> refused{
        {{"A", "1\r\n[B]"}}, {{"A=", "1"}}, {{"", "1"}}, {{"A", "1"}, {"a", "2"}}};
    for (const auto& entries : refused) {
        EXPECT_FALSE(writeProfileStrings(path, "S", entries));
    }
    const std::vector<ProfileEntry> fine{{"A", "1"}};
    EXPECT_FALSE(writeProfileStrings(path, "S]", fine));
    // A path with a NUL inside: system calls that take C strings would stop there and write
    // file.ini instead of the name given.
    EXPECT_FALSE(writeProfileStrings(path + std::string("\0x", 2), "S", fine));
    // A refusal leaves nothing behind, neither the target nor a temporary file.
    EXPECT_TRUE(snapshot(dir.path()).empty());
}

// What a save killed halfway leaves behind carries a name the save made: the clean-up of the next save must know
// every such name for its own, and remove it.
TEST(ProfileFile, NextSaveRemovesWhatKilledSavesLeft) {
    TempDirectory dir;
    // Many names rather than one, so that a form the check fails to recognise only now and then
    // has a chance to show up.
    for (int i = 0; i < 64; ++i) {
        const std::string name = profile_system::newTemporaryName();
        ASSERT_TRUE(profile_system::isTemporaryName(name)) << name;
        writeBytes(dir / name, "half");
    }
    const std::vector<ProfileEntry> entries{{"A", "1"}};
    ASSERT_TRUE(writeProfileStrings(dir / "file.ini", "S", entries));
    const auto left = snapshot(dir.path());
    // Stops the test here if the count is wrong, since the next line reads the first element.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->first, "/file.ini");
}

} // namespace
