#include "platform/DataHome.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramPath.h"
#include "platform/WideText.h"
#include "tests/TempDirectory.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

// Profile files and the program's directory where Windows drives, attributes, devices and UTF-16 names come
// into it.

namespace {

std::wstring wide(const std::string& utf8) {
    return pathOf(utf8).native();
}

// A failed query returns INVALID_FILE_ATTRIBUTES, which has every bit set. A check for clear bits
// then fails, but a check for a set bit would pass, so it needs other proof that the file exists.
DWORD attributesOf(const std::string& path) {
    return ::GetFileAttributesW(wide(path).c_str());
}

// The names in a folder as Windows spells them.
std::vector<std::wstring> wideNamesIn(const std::string& directory) {
    std::vector<std::wstring> names;
    // The iteration order is unspecified; the callers compare folders that hold a single entry.
    for (const auto& entry : std::filesystem::directory_iterator(pathOf(directory))) {
        names.push_back(entry.path().filename().native());
    }
    return names;
}

TEST(ProgramPath, DirectoryOfTheProgram) {
    struct Case {
        const char* path;
        std::optional<std::string> directory;
    };
    // The drive root keeps its backslash because "C:" alone means the current folder on that
    // drive. A network path needs both server and share before the program's name; with one part
    // missing, the name would stand where the share belongs.
    const Case cases[] = {
        {"C:\\Games\\Murkhollow\\Murkhollow.exe", "C:\\Games\\Murkhollow"},
        {"C:\\Murkhollow.exe", "C:\\"},
        {"d:/games/Murkhollow.exe", "d:/games"},
        {"\\\\server\\share\\Murkhollow.exe", "\\\\server\\share"},
        {"\\\\server\\share\\games\\Murkhollow.exe", "\\\\server\\share\\games"},
        // Paths that are not absolute: no directory, rather than one the save would aim at by mistake.
        {"", std::nullopt},
        {"Murkhollow.exe", std::nullopt},
        {"C:Murkhollow.exe", std::nullopt},
        {"\\Murkhollow.exe", std::nullopt},
        {"\\\\server\\Murkhollow.exe", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(directoryOfProgram(c.path), c.directory);
    }
    const std::optional<std::string> directory = programDirectory();
    ASSERT_TRUE(directory);
    // Ties this test to the file name test_platform.exe, which must change here if the program is
    // renamed.
    EXPECT_TRUE(std::filesystem::exists(pathOf(*directory + "/test_platform.exe"))) << *directory;
}

// Windows refuses a path of 260 characters or more (a folder to make: 248) without the "\\?\" prefix, unless
// long paths are turned on; the prefix also turns off Windows' own tidying of the path, so it must come tidied.
TEST(SystemPath, LongPathsTakeThePrefixAndAreTidied) {
    const std::string name(240, 'n');
    const std::wstring wideName(240, L'n');
    struct Case {
        const char* row;
        std::string path;
        std::wstring expected;
    };
    const Case cases[] = {
        {"short path only converted", "C:\\Games/Bob.mkh", L"C:\\Games/Bob.mkh"},
        {"247 characters only converted", "C:\\" + name + "\\abc", L"C:\\" + wideName + L"\\abc"},
        {"248 characters prefixed", "C:\\" + name + "\\abcd", L"\\\\?\\C:\\" + wideName + L"\\abcd"},
        {"slashes and dots tidied", "C:/Games/./x/../" + name + "/Bob.mkh",
         L"\\\\?\\C:\\Games\\" + wideName + L"\\Bob.mkh"},
        {"share", "\\\\server\\share\\" + name + "\\Bob.mkh", L"\\\\?\\UNC\\server\\share\\" + wideName + L"\\Bob.mkh"},
        {"already prefixed kept", "\\\\?\\C:\\" + name + "/Bob.mkh", L"\\\\?\\C:\\" + wideName + L"/Bob.mkh"},
        {"device namespace kept", "\\\\.\\pipe\\" + name, L"\\\\.\\pipe\\" + wideName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(toSystemPath(c.path), c.expected);
    }
    EXPECT_EQ(toSystemPath("C:\\" + name + "\\\xFF" + name), std::nullopt);
}

// The names in a folder, read past 260 characters, where the C++ library's own calls give up under Wine.
std::vector<std::string> longNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(toSystemPath(folder + "\\*").value().c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = toUtf8(found.cFileName).value_or("?");
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

// A file made by a plain write, as a save killed half-way leaves its temporary file.
bool writeLeftover(const std::string& path) {
    const HANDLE file = ::CreateFileW(toSystemPath(path).value().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool wrote = ::WriteFile(file, "[S]\r\n", 5, &written, nullptr) && written == 5;
    return ::CloseHandle(file) && wrote;
}

// Every call of a save works past 260 characters: making the file, replacing it, listing the folder for
// leftovers, deleting one. The leftover is there before the first save into the folder, which is the save
// that cleans up.
TEST(ProfileFile, SavesAndReplacesPastTheOldPathLimit) {
    TempDirectory dir;
    const std::string outer = dir / std::string(150, 'a');
    const std::string folder = outer + "/" + std::string(150, 'b');
    ASSERT_TRUE(makeFolder(folder));
    const std::string path = folder + "/file.ini";
    ASSERT_GT(path.size(), 300u);
    const std::vector<ProfileEntry> first{{"A", "1"}};
    ASSERT_TRUE(writeLeftover(folder + "/.murkhollow-save-0123456789abcdef.tmp"));
    ASSERT_TRUE(writeProfileStrings(path, "S", first));
    const std::vector<ProfileEntry> second{{"A", "2"}};
    ASSERT_TRUE(writeProfileStrings(path, "S", second));
    EXPECT_EQ(readProfileText(path), "[S]\r\nA=2\r\n");
    EXPECT_EQ(longNamesIn(folder), std::vector<std::string>{"file.ini"});

    EXPECT_TRUE(::DeleteFileW(toSystemPath(path).value().c_str()));
    EXPECT_TRUE(::RemoveDirectoryW(toSystemPath(folder).value().c_str()));
    EXPECT_TRUE(::RemoveDirectoryW(toSystemPath(outer).value().c_str()));
}

TEST(ProfileFile, ReadsNoDeviceOrPipe) {
    // The process id keeps runs at the same time from meeting on one pipe name.
    const std::wstring pipeName = L"\\\\.\\pipe\\murkhollow-test-" + std::to_wstring(::GetCurrentProcessId());
    // The server end only sends and nothing is ever written, so a reader that opened the pipe
    // would wait for data.
    const HANDLE pipe = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                           4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(readProfileText("\\\\.\\pipe\\murkhollow-test-" + std::to_string(::GetCurrentProcessId())), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ::CloseHandle(pipe);
    // NUL opens and reads as empty, so the expected nullopt tells a refused device from an empty
    // file.
    EXPECT_EQ(readProfileText("NUL"), std::nullopt);
    TempDirectory dir;
    EXPECT_EQ(readProfileText(dir / "NUL"), std::nullopt);
}

TEST(ProfileFile, NewFileIsPlainAndReplacingKeepsTheAttributes) {
    TempDirectory dir;
    const std::string path = dir / "file.ini";
    const std::vector<ProfileEntry> first{{"A", "1"}};
    ASSERT_TRUE(writeProfileStrings(path, "S", first));
    EXPECT_EQ(attributesOf(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM), 0u);

    ASSERT_TRUE(::SetFileAttributesW(wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_EQ(attributesOf(path) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN})
        << "the file system keeps no hidden attribute";
    // The lower-case names must match the existing section and key, whose spelling stays: A=1
    // becomes A=2 with no second entry.
    const std::vector<ProfileEntry> second{{"a", "2"}};
    ASSERT_TRUE(writeProfileStrings(path, "s", second));
    EXPECT_EQ(readBytes(path), "[S]\r\nA=2\r\n");
    EXPECT_EQ(attributesOf(path) & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

TEST(ProfileFile, NamesAreUtf8InsideAndUtf16OnDisk) {
    TempDirectory dir;
    // "Zoë" and a die, which UTF-16 writes as two units.
    const std::string folder = dir / "Zo\xC3\xAB";
    // These four bytes are U+1F3B2, stored on disk as the surrogates D83C DFB2.
    const std::string file = folder + "/\xF0\x9F\x8E\xB2.ini";
    ASSERT_TRUE(std::filesystem::create_directory(pathOf(folder)));
    const std::vector<ProfileEntry> entries{{"A", "1"}};
    ASSERT_TRUE(writeProfileStrings(file, "S", entries));
    EXPECT_EQ(wideNamesIn(dir.path()), std::vector<std::wstring>{L"Zo\u00EB"});
    EXPECT_EQ(wideNamesIn(folder), std::vector<std::wstring>{L"\U0001F3B2.ini"});
    EXPECT_EQ(readProfileText(file), "[S]\r\nA=1\r\n");

    // Bytes that are not UTF-8 name no file: nothing is read or made.
    EXPECT_EQ(readProfileText(dir / "\xFF.ini"), std::nullopt);
    EXPECT_FALSE(writeProfileStrings(dir / "\xFF.ini", "S", entries));
    // Counts the folder and the file inside it, so the refused name left nothing behind.
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);
}

TEST(ProfileFile, WritesThroughASymbolicLink) {
    TempDirectory dir;
    ASSERT_TRUE(std::filesystem::create_directory(pathOf(dir / "real")));
    writeBytes(dir / "real/target.ini", "[S]\nA=1\n");
    // Windows makes links only for administrators or in developer mode; Wine 8 says it made one and makes none.
    if (!::CreateSymbolicLinkW(wide(dir / "link.ini").c_str(), L"real\\target.ini",
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        !std::filesystem::is_symlink(pathOf(dir / "link.ini"))) {
        GTEST_SKIP() << "this system makes no symbolic link here";
    }
    const std::vector<ProfileEntry> entries{{"A", "2"}};
    ASSERT_TRUE(writeProfileStrings(dir / "link.ini", "S", entries));
    // The bare line feeds stay, although a newly made file gets CRLF.
    EXPECT_EQ(readBytes(dir / "real/target.ini"), "[S]\nA=2\n");
    // Renaming a new file over the link's own path would have replaced the link with an ordinary
    // file.
    EXPECT_TRUE(std::filesystem::is_symlink(pathOf(dir / "link.ini")));
    // The three are the folder, its target file and the link.
    EXPECT_EQ(snapshot(dir.path()).size(), 3u);
}

} // namespace
