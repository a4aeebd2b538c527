/*
 * Round trips of a character through its file: saveCharacterTo or SaveToFile writes it, loaded
 * reads it back, and valuesOf turns the result into an array of nine numbers that compares in one
 * step. Tables of cases drive the checks on names, number formats, file layouts and paths, with
 * SCOPED_TRACE naming the row that failed. Loading is expected to give zeros instead of an error
 * for whatever it can't read, while a save that can't be done must raise an Exception naming the
 * path. Apart from the two tests on the program's directory, the files go into a TempDirectory.
 */
#include "platform/Errors.h"
#include "platform/ProgramPath.h"
#include "rules/Character.h"
#include "rules/CharacterFile.h"
#include "tests/CharacterFileSupport.h"
#include "tests/TempDirectory.h"
#include "tests/Utf16Bytes.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <string>

// The character file on every system; test_CharacterFilePosix.cpp and test_CharacterFileWin32.cpp hold what
// only one system has.

namespace {

// One name on its way out and back. The save appends ".mkh" to the whole name, but the load stops
// at the first dot of the file name, so "Sir.Bob" is written to Sir.Bob.mkh and comes back as
// "Sir".
struct NameCase {
    const char* name;
    std::string characterName;
    std::string fileName;
    std::string loadedName;
};

const NameCase kNames[] = {
    {"plain name", "Bob", "Bob.mkh", "Bob"},
    {"empty name", "", ".mkh", ""},
    {"blanks kept", " Sir Bob ", " Sir Bob .mkh", " Sir Bob "},
    {"dot in the name", "Sir.Bob", "Sir.Bob.mkh", "Sir"},
    {"non-ASCII name", "Zo\xC3\xAB", "Zo\xC3\xAB.mkh", "Zo\xC3\xAB"},
};

TEST(CharacterFile, SaveThenLoadGivesTheValuesBack) {
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        // All nine numbers differ, so two keys swapped on either side would show, and the extremes
        // check that no digit or sign is lost.
        const Values values{3, -18, INT32_MAX, 0, -INT32_MAX, 9, 11, -1, 1700};
        saveCharacterTo(characterWith(c.characterName, values), dir.path());
        const auto files = snapshot(dir.path());
        // This has to be an ASSERT, because the next line dereferences files.begin().
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files.begin()->first, "/" + c.fileName);
        const TCharacter back = loaded(dir / c.fileName);
        EXPECT_EQ(valuesOf(back), values);
        EXPECT_EQ(back.Name, c.loadedName);
    }
}

TEST(CharacterFile, NewFileMatchesTheGoldenFile) {
    TempDirectory dir;
    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    // Compared byte for byte, so key order, spacing and line ends count as well as the values.
    EXPECT_EQ(readBytes(dir / "Bob.mkh"), readBytes(kData + "/Bob.mkh"));
}

// The file was edited by hand: other sections and keys, comments, lower-case names, blanks, LF line ends, a
// value left empty, two keys missing and a second ATTR section at the end without a final line end.
TEST(CharacterFile, SavingOverAnEditedFileKeepsEverythingElse) {
    TempDirectory dir;
    const std::string path = dir / "Bob.mkh";
    writeBytes(path, readBytes(kData + "/Bob-edited.mkh"));
    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    EXPECT_EQ(readBytes(path), readBytes(kData + "/Bob-edited-saved.mkh"));
    // A temporary file left beside Bob.mkh would raise this count.
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    EXPECT_EQ(valuesOf(loaded(path)), kBob);
}

TEST(CharacterFile, SaveToFileWritesNextToTheProgram) {
    // The program's directory is shared between runs, so a random number in the name keeps them
    // off each other's files.
    const std::string name = "murkhollow-test-" + std::to_string(std::random_device()());
    ASSERT_TRUE(programDirectory());
    const std::string path = *programDirectory() + "/" + name + ".mkh";
    std::filesystem::remove(pathOf(path));
    characterWith(name, kBob).SaveToFile();
    const TCharacter back = loaded(path);
    // Removed before the checks, which only need the copy already in memory.
    std::filesystem::remove(pathOf(path));
    EXPECT_EQ(valuesOf(back), kBob);
    EXPECT_EQ(back.Name, name);
    try {
        characterWith("sub/" + name, kBob).SaveToFile();
        // Reached only if nothing was thrown; without it a save that wrongly succeeds would pass
        // unnoticed.
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + *programDirectory() + "/sub/" + name + ".mkh");
    }
}

TEST(CharacterFile, SaveWithoutTheProgramsDirectoryWritesNothing) {
    const std::string cwdFile = "Bob.mkh";
    // The relative path means the working directory. A leftover there would make the exists check
    // below fail without this save having written anything.
    std::filesystem::remove(cwdFile);
    try {
        saveCharacterTo(characterWith("Bob", kBob), std::nullopt);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unable to write to Bob.mkh");
    }
    EXPECT_FALSE(std::filesystem::exists(cwdFile));
    // Joining a missing directory as if it were empty text would give "/Bob.mkh", in the root.
    EXPECT_FALSE(std::filesystem::exists("/Bob.mkh"));
}

struct ValueCase {
    const char* name;
    std::string text;
    std::int32_t expected;
};

// A value counts only if the whole text is a number; "12abc" gives 0, not 12. Hexadecimal fills
// the 32 bits, so $FFFFFFFF is -1, while decimal 2147483648 doesn't fit and gives 0. In the last
// row the x is character 1024 and is cut off, leaving 7; had it been read, the result would be 0.
const ValueCase kValues[] = {
    {"C hexadecimal", "0x1F", 31},
    {"C hexadecimal, capital X", "0X1f", 31},
    {"dollar hexadecimal", "$1F", 31},
    {"blank before the value", " 12", 12},
    {"plus sign", "+7", 7},
    {"minus sign", "-42", -42},
    {"leading zeros", "007", 7},
    {"dollar FFFFFFFF", "$FFFFFFFF", -1},
    {"C FFFFFFFF", "0xFFFFFFFF", -1},
    {"0x alone", "0x", 0},
    {"0x then a sign", "0x-1", 0},
    {"0x twice", "0x0x1", 0},
    {"x without 0", "x1F", 0},
    {"digits then letters", "12abc", 0},
    {"sign before dollar", "-$1F", 0},
    {"sign before 0x", "-0x1F", 0},
    {"one past the largest", "2147483648", 0},
    {"empty value", "", 0},
    // Values are read up to 1023 characters.
    {"longest value read whole", std::string(1022, '0') + "7", 7},
    {"characters past the longest are dropped", std::string(1022, '0') + "7x", 7},
};

TEST(CharacterFile, LoadConvertsEveryValue) {
    TempDirectory dir;
    for (const auto& c : kValues) {
        SCOPED_TRACE(c.name);
        writeBytes(dir / "Case.mkh", fileWithEveryKey(c.text));
        Values expected;
        expected.fill(c.expected);
        EXPECT_EQ(valuesOf(loaded(dir / "Case.mkh")), expected);
    }
}

TEST(CharacterFile, MissingKeysAndSectionsReadAsZero) {
    TempDirectory dir;
    writeBytes(dir / "NoStr.mkh", "[ATTR]\r\nIQ=2\r\nLCK=3\r\nCON=4\r\nDEX=5\r\nCHR=6\r\nPWR=7\r\nSPD=8\r\nGLD=9\r\n");
    // Only the first value is 0: a missing STR must not shift the others along.
    EXPECT_EQ(valuesOf(loaded(dir / "NoStr.mkh")), (Values{0, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The keys are right but the section is not, so neither counts.
    writeBytes(dir / "Other.mkh", "[OTHER]\r\nSTR=1\r\nIQ=2\r\n");
    EXPECT_EQ(valuesOf(loaded(dir / "Other.mkh")), Values{});
    writeBytes(dir / "Empty.mkh", "");
    EXPECT_EQ(valuesOf(loaded(dir / "Empty.mkh")), Values{});
}

struct LayoutCase {
    const char* name;
    std::string section;
    bool lowerCaseKeys;
    std::string separator;
    std::string lineEnd;
    bool finalLineEnd;
};

const LayoutCase kLayouts[] = {
    {"CR LF", "[ATTR]", false, "=", "\r\n", true},
    {"CR LF without final line end", "[ATTR]", false, "=", "\r\n", false},
    {"LF", "[ATTR]", false, "=", "\n", true},
    {"LF without final line end", "[ATTR]", false, "=", "\n", false},
    {"lower-case section and keys", "[attr]", true, "=", "\r\n", true},
    {"blanks around =", "[ATTR]", false, " \t= \t", "\n", true},
    {"blanks inside the brackets", "[ ATTR\t]", false, "=", "\r\n", true},
};

TEST(CharacterFile, LoadReadsEveryLayout) {
    TempDirectory dir;
    const Values values{1, -2, 3, 4, 5, 6, 7, 8, 900};
    for (const auto& c : kLayouts) {
        SCOPED_TRACE(c.name);
        // The keys are written last to first, so a value found by position rather than by key shows.
        std::string text = "; written by hand" + c.lineEnd + c.section + c.lineEnd;
        for (int i = 8; i >= 0; --i) {
            std::string key = kKeys[i];
            if (c.lowerCaseKeys) {
                for (char& letter : key) {
                    // Works for capital letters only, so the entries of kKeys must hold nothing
                    // else.
                    letter = static_cast<char>(letter - 'A' + 'a');
                }
            }
            // The loop ends with i at 0, so only the last line written can lack its line end.
            text += key + c.separator + std::to_string(values[i]) + (i > 0 || c.finalLineEnd ? c.lineEnd : "");
        }
        writeBytes(dir / "Layout.mkh", text);
        EXPECT_EQ(valuesOf(loaded(dir / "Layout.mkh")), values);
        // The same file as a Windows editor saves it as "Unicode".
        writeBytes(dir / "Layout.mkh", utf16Bytes(std::u16string(text.begin(), text.end())));
        // Widening char by char above is enough because the text is pure ASCII.
        EXPECT_EQ(valuesOf(loaded(dir / "Layout.mkh")), values);
    }
}

TEST(CharacterFile, NameComesFromTheFileName) {
    TempDirectory dir;
    writeBytes(dir / "Sir.Bob.mkh", readBytes(kData + "/Bob.mkh"));
    const TCharacter sir = loaded(dir / "Sir.Bob.mkh");
    EXPECT_EQ(sir.Name, "Sir");
    EXPECT_EQ(valuesOf(sir), kBob);

    // The name runs from the last separator to the first dot after it, so "a.b/Bob.x.mkh" gives
    // "Bob". With no dot in the file name it is empty.
    struct PathCase {
        const char* name;
        std::string path;
        std::string expected;
    };
    // None of these files exists: the values read as 0 and the name still comes from the path.
    const PathCase paths[] = {
        {"extension", dir / "Bob.mkh", "Bob"},
        {"no dot", dir / "Bob", ""},
        {"only an extension", dir / ".mkh", ""},
        {"dot at the end", dir / "Bob.", "Bob"},
        {"dot in the directory only", dir / "a.b/Bob", ""},
        {"dot in the directory and the file", dir / "a.b/Bob.x.mkh", "Bob"},
        {"no directory", "murkhollow-absent-Bob.mkh", "murkhollow-absent-Bob"},
        {"empty path", "", ""},
    };
    for (const auto& c : paths) {
        SCOPED_TRACE(c.name);
        const TCharacter character = loaded(c.path);
        EXPECT_EQ(character.Name, c.expected);
        EXPECT_EQ(valuesOf(character), Values{});
    }
}

// A quadratic pass over 10 MiB would take hours; a linear one takes milliseconds.
TEST(CharacterFile, JunkAndDirectoriesLoadAsZeroAtOnce) {
    TempDirectory dir;
    // Two long runs for a parser to trip on: 3 MiB of blanks before a value that is no number,
    // then a bracket that is followed by 2 MiB of tabs and not closed on its line.
    std::string junk = "[ATTR]\nSTR=" + std::string(3 << 20, ' ') + "x\n[" + std::string(2 << 20, '\t') + "\n";
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(2024);
    while (junk.size() < (10u << 20)) {
        junk += static_cast<char>(random());
    }
    writeBytes(dir / "Junk.mkh", junk);
    ASSERT_TRUE(std::filesystem::create_directory(pathOf(dir / "Folder.mkh")));
    for (const char* name : {"Junk.mkh", "Folder.mkh"}) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        const TCharacter character = loaded(dir / name);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(valuesOf(character), Values{});
    }
}

// A file chosen by mistake can be huge; a sparse one costs no disk. It loads as a file without the values.
TEST(CharacterFile, HugeFileLoadsAsZeroAtOnce) {
    TempDirectory dir;
    const std::string path = dir / "Huge.mkh";
    writeBytes(path, fileWithEveryKey("7"));
    // Growing the file keeps its start, so every key still says 7 there, and the zeros expected
    // below show that the file was refused as a whole. The uintmax_t matters, since 2 << 30 is one
    // past the largest 32-bit int.
    std::filesystem::resize_file(pathOf(path), std::uintmax_t{2} << 30);
    const TCharacter back = loaded(path);
    EXPECT_EQ(valuesOf(back), Values{});
    EXPECT_EQ(back.Name, "Huge");
}

} // namespace
