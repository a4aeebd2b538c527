#include "platform/ProfileFile.h"
#include "rules/CharacterFile.h"
#include "tests/CharacterFileSupport.h"
#include "tests/TempDirectory.h"
#include "tests/Utf16Bytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

// Our profile files against Windows' own profile calls, GetPrivateProfileStringA and WritePrivateProfileStringA,
// on files as players edit them by hand: every value must read as the calls read it, and a new character file
// must be the bytes they write. Wine rewrites a whole file on every write, unlike Windows, so updates of
// existing files are compared by the values they hold afterwards, not by their bytes.

namespace {

constexpr const char* kNone = "<none>";

struct FileCase {
    const char* name;
    std::string bytes;
};

const FileCase kFiles[] = {
    {"written by the program",
     "[ATTR]\r\nSTR=12\r\nIQ=-3\r\nLCK=0\r\nCON=18\r\nDEX=7\r\nCHR=9\r\nPWR=1\r\nSPD=5\r\nGLD=1800\r\n"},
    {"LF line ends, no final one", "[ATTR]\nSTR=12\nIQ=-3\nGLD=1800"},
    {"lower-case names", "[attr]\r\nstr=12\r\nIq=-3\r\n"},
    {"blanks around names, = and values", "  [ATTR]  \r\n  STR  =  12  \r\n\tIQ\t=\t-3\t\r\n"},
    {"blanks inside the brackets", "[ ATTR ]\r\nSTR=12\r\n[\tOTHER\t]\r\nA=1\r\n"},
    {"text after the ]", "[ATTR] ; main\r\nSTR=12\r\n"},
    {"section name holding ]", "[AT]TR]\r\nSTR=1\r\n[ATTR]x]\r\nSTR=2\r\n[ATTR]\r\nSTR=3\r\n"},
    {"duplicate keys", "[ATTR]\r\nSTR=1\r\nstr=2\r\nIQ=3\r\n"},
    {"duplicate sections", "[ATTR]\r\nIQ=1\r\n[OTHER]\r\nA=1\r\n[attr]\r\nSTR=2\r\nIQ=4\r\n"},
    {"comments", "; a note\r\n[ATTR]\r\n;STR=1\r\n  ; STR=2\r\n# STR=3\r\nSTR=4 ; strong\r\nIQ=5;6\r\n"},
    {"other sections around", "[OTHER]\r\nSTR=1\r\nA=x\r\n[ATTR]\r\nIQ=2\r\n[B]\r\nSTR=3\r\n"},
    {"entries before any section", "STR=1\r\nA=2\r\n[ATTR]\r\nIQ=3\r\n"},
    {"empty and blank values", "[ATTR]\r\nSTR=\r\nIQ=   \r\nLCK =\r\n"},
    {"line without =", "[ATTR]\r\nSTR\r\nSTR=4\r\nIQ\r\n"},
    {"values in double quotes", "[ATTR]\r\nSTR=\"12\"\r\nIQ= \"-3\" \r\nLCK=\"\"\r\nCON=\"\r\nDEX=\"7\r\nCHR=9\"\r\n"},
    {"values in single quotes", "[ATTR]\r\nSTR='12'\r\nIQ='-3\"\r\nLCK='\r\n"},
    {"quotes inside a value", "[ATTR]\r\nSTR=1\"2\"\r\nA=\"x\" \"y\"\r\n"},
    {"lone CR line ends", "[ATTR]\rSTR=12\rIQ=-3\r[OTHER]\rA=1\r"},
    {"mixed line ends", "[ATTR]\r\nSTR=12\rIQ=-3\nLCK=4\n\rCON=5\r\n"},
    {"CR before the last LF only", "[ATTR]\rSTR=12\rIQ=-3\r\n"},
    {"section header without ]", "[OTHER]\r\nSTR=5\r\n[ATTR\r\nSTR=1\r\nIQ=2\r\n"},
    {"control characters around values",
     "[ATTR]\r\nSTR=\v12\f\r\nIQ=\x01-3\x02\r\nLCK=\x1a\x34\x1a\r\nCON=\x7f\x35\r\n"},
    {"control characters around names", "[\vATTR\f]\r\n\vSTR\f=12\r\n"},
    {"end-of-file mark", "[ATTR]\r\nSTR=12\r\nIQ=-3\r\n\x1a"},
    {"NUL in a value", std::string("[ATTR]\r\nSTR=1\0002\r\nIQ=3\r\n", 23)},
    {"byte order mark, UTF-8", "\xEF\xBB\xBF[ATTR]\r\nSTR=12\r\nIQ=-3\r\n"},
    {"byte order mark, UTF-16 little-endian", utf16Bytes(u"[ATTR]\r\nSTR=12\r\nIQ=-3\r\n", false)},
    {"byte order mark, UTF-16 big-endian", utf16Bytes(u"[ATTR]\r\nSTR=12\r\nIQ=-3\r\n", true)},
    {"byte order mark, UTF-16 LF", utf16Bytes(u"[attr]\nstr = 12\n", false)},
    {"non-ASCII value, UTF-8 with byte order mark", "\xEF\xBB\xBF[ATTR]\r\nA=Zo\xC3\xAB\r\nSTR=12\r\n"},
    {"non-ASCII value, UTF-16", utf16Bytes(u"[ATTR]\r\nA=Zo\u00EB\r\nSTR=12\r\n")},
    {"characters of the code page", "[ATTR]\r\nA=Zo\xEB \x80\r\nSTR=12\r\n"},
    {"long values", "[ATTR]\r\nSTR=" + std::string(1022, '0') + "7\r\nIQ=" + std::string(1023, '0') +
                        "7\r\nA=" + std::string(3000, 'a') + "\r\n"},
    {"long line before the section", std::string(5000, ';') + "\r\n[ATTR]\r\nSTR=12\r\n"},
    {"empty file", ""},
    {"no section at all", "just some text\r\n"},
};

const char* const kSections[] = {"ATTR", "attr", "OTHER", "B"};
const char* const kQueryKeys[] = {"STR", "str", "IQ", "LCK", "CON", "DEX", "CHR", "PWR", "SPD", "GLD", "A"};

struct KeptDifference {
    const char* file;
    const char* section;
    const char* key;
};

// Where our reader keeps reading otherwise than the calls, and why: a text that is not ASCII in a file marked
// as UTF-8 or UTF-16 reads as UTF-8, the program's text everywhere, where the A calls give it in the ANSI code
// page (here "Zo\xEB"). No value of a character file is anything but ASCII digits and signs.
const std::vector<KeptDifference> kReadDifferences = {
    {"non-ASCII value, UTF-8 with byte order mark", "ATTR", "A"},
    {"non-ASCII value, UTF-8 with byte order mark", "attr", "A"},
    {"non-ASCII value, UTF-16", "ATTR", "A"},
    {"non-ASCII value, UTF-16", "attr", "A"},
};

bool isKept(const FileCase& file, const char* section, const char* key) {
    for (const auto& kept : kReadDifferences) {
        if (std::string(kept.file) == file.name && std::string(kept.section) == section &&
            std::string(kept.key) == key) {
            return true;
        }
    }
    return false;
}

std::string apiString(const std::string& path, const char* section, const char* key) {
    std::vector<char> buffer(kProfileValueMax + 1);
    const DWORD length =
        ::GetPrivateProfileStringA(section, key, kNone, buffer.data(), static_cast<DWORD>(buffer.size()), path.c_str());
    return std::string(buffer.data(), length);
}

std::string ourString(const std::string& path, const char* section, const char* key) {
    return profileString(readProfileText(path).value_or(""), section, key, kNone);
}

// The calls keep files open in a cache by their names, so every file gets a name of its own.
std::string fileFor(const TempDirectory& dir, int index, const char* what) {
    return dir / (std::string(what) + "-" + std::to_string(index) + ".ini");
}

// Paths for the A calls: this folder's in the ANSI code page. The test folder's name is ASCII.
TEST(ProfileApi, ReadsEveryValueAsTheCallsDo) {
    TempDirectory dir;
    int index = 0;
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.name);
        const std::string path = fileFor(dir, index++, "read");
        writeBytes(path, file.bytes);
        for (const char* section : kSections) {
            for (const char* key : kQueryKeys) {
                SCOPED_TRACE(std::string(section) + "/" + key);
                if (isKept(file, section, key)) {
                    EXPECT_NE(ourString(path, section, key), apiString(path, section, key)) << "no longer differs";
                } else {
                    EXPECT_EQ(ourString(path, section, key), apiString(path, section, key));
                }
            }
        }
    }
}

TEST(ProfileApi, NewCharacterFileIsWhatTheCallsWrite) {
    TempDirectory dir;
    const TCharacter bob = characterWith("Bob", kBob);
    saveCharacterTo(bob, dir.path());
    const std::string apiPath = dir / "api.mkh";
    const Values values = valuesOf(bob);
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_TRUE(::WritePrivateProfileStringA("ATTR", kKeys[i], std::to_string(values[i]).c_str(), apiPath.c_str()));
    }
    EXPECT_EQ(readBytes(dir / "Bob.mkh"), readBytes(apiPath));
}

// Saving a character over each file, once with our writer and once with the calls: afterwards every value
// must read the same in both, as the calls read them.
TEST(ProfileApi, SavingOverAFileLeavesTheValuesTheCallsLeave) {
    TempDirectory dir;
    const Values values{3, -18, INT32_MAX, 0, -INT32_MAX, 9, 11, -1, 1700};
    int index = 0;
    for (const auto& file : kFiles) {
        SCOPED_TRACE(file.name);
        const std::string ours = fileFor(dir, index, "ours");
        const std::string api = fileFor(dir, index++, "api");
        writeBytes(ours, file.bytes);
        writeBytes(api, file.bytes);
        std::vector<ProfileEntry> entries;
        for (std::size_t i = 0; i < values.size(); ++i) {
            entries.push_back({kKeys[i], std::to_string(values[i])});
            ASSERT_TRUE(::WritePrivateProfileStringA("ATTR", kKeys[i], entries.back().value.c_str(), api.c_str()));
        }
        ASSERT_TRUE(writeProfileStrings(ours, "ATTR", entries));
        for (const char* section : kSections) {
            for (const char* key : kQueryKeys) {
                SCOPED_TRACE(std::string(section) + "/" + key);
                EXPECT_EQ(apiString(ours, section, key), apiString(api, section, key));
            }
        }
    }
}

} // namespace
