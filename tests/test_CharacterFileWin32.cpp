#include "platform/Errors.h"
#include "platform/ProfileFile.h"
#include "rules/Character.h"
#include "rules/CharacterFile.h"
#include "tests/CharacterFileSupport.h"
#include "tests/TempDirectory.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

// The character file where Windows attributes, file names, devices and processes come into it.

namespace {

struct FailureCase {
    const char* name;
    std::string characterName;
    // Prepares the temporary directory and returns the directory to save into.
    std::function<std::string(const TempDirectory&)> prepare;
};

std::string withOldFile(const TempDirectory& dir) {
    writeBytes(dir / "Bob.mkh", kOldText);
    return dir.path();
}

const FailureCase kFailures[] = {
    {"read-only file", "Bob",
     [](const TempDirectory& dir) {
         withOldFile(dir);
         std::filesystem::permissions(pathOf(dir / "Bob.mkh"), std::filesystem::perms::all,
                                      std::filesystem::perm_options::remove);
         return dir.path();
     }},
    {"missing directory", "Bob", [](const TempDirectory& dir) { return dir / "missing"; }},
    {"name leading into a folder with \\", "sub\\Bob",
     [](const TempDirectory& dir) {
         std::filesystem::create_directory(pathOf(dir / "sub"));
         return dir.path();
     }},
    {"name leading into a folder with /", "sub/Bob",
     [](const TempDirectory& dir) {
         std::filesystem::create_directory(pathOf(dir / "sub"));
         return dir.path();
     }},
    {"name leading out of the folder", "..\\Bob",
     [](const TempDirectory& dir) {
         withOldFile(dir);
         std::filesystem::create_directory(pathOf(dir / "inner"));
         return dir / "inner";
     }},
    {"name holding a NUL", std::string("Bob\0.txt", 8), [](const TempDirectory& dir) { return withOldFile(dir); }},
    {"name that is not UTF-8", "Bob\xFF", [](const TempDirectory& dir) { return dir.path(); }},
    {"folder in the file's place", "Bob",
     [](const TempDirectory& dir) {
         std::filesystem::create_directory(pathOf(dir / "Bob.mkh"));
         writeBytes(dir / "Bob.mkh/inside.txt", "kept");
         return dir.path();
     }},
    {"file larger than any character file", "Bob",
     [](const TempDirectory& dir) {
         writeBytes(dir / "Bob.mkh", kOldText + std::string(kProfileFileMax, ';'));
         return dir.path();
     }},
};

TEST(CharacterFile, FailedSaveRaisesAndChangesNothing) {
    for (const auto& c : kFailures) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string directory = c.prepare(dir);
        const auto before = snapshot(dir.path());
        try {
            saveCharacterTo(characterWith(c.characterName, kBob), directory);
            ADD_FAILURE() << "no error raised";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), "Unable to write to " + characterFilePath(directory, c.characterName));
        }
        EXPECT_EQ(snapshot(dir.path()), before) << "the folder changed";
    }
}

// Characters that Windows allows in no file name. A ":" is refused before Windows sees it: there it would
// name a stream of the file "Bob".
TEST(CharacterFile, NamesWindowsRefusesFailToSave) {
    for (const char* name : {"Bob?", "Bob*", "a<b", "a>b", "a|b", "a\"b", "Bob:x"}) {
        SCOPED_TRACE(name);
        TempDirectory dir;
        EXPECT_THROW(saveCharacterTo(characterWith(name, kBob), dir.path()), Exception);
        EXPECT_TRUE(snapshot(dir.path()).empty());
    }
}

TEST(CharacterFile, NameComesFromTheFileNameAfterAnySeparatorOrDrive) {
    struct PathCase {
        const char* path;
        const char* expected;
    };
    const PathCase paths[] = {
        {"C:\\Games\\Sir.Bob.mkh", "Sir"},
        {"C:/Games\\Bob.mkh", "Bob"},
        {"C:\\Games/Bob.mkh", "Bob"},
        {"C:Bob.mkh", "Bob"},
        {"C:\\a.b\\Bob", ""},
        {"\\\\server\\share\\Bob.mkh", "Bob"},
    };
    for (const auto& c : paths) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(loaded(c.path).Name, c.expected);
    }
}

TEST(CharacterFile, DevicesAndPipesLoadAsZeroAtOnce) {
    const std::string pipeName = "\\\\.\\pipe\\murkhollow-load-" + std::to_string(::GetCurrentProcessId());
    const HANDLE pipe = ::CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                                           4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    for (const std::string& path : {pipeName, std::string("NUL"), std::string("CON")}) {
        SCOPED_TRACE(path);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(valuesOf(loaded(path)), Values{});
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    ::CloseHandle(pipe);
}

// Leftovers of killed saves carry the exact name the program makes, and nothing holds their lock; a save still
// running holds the lock of its file. A process id says nothing under Wine, where every session's program
// may have the same one: names with one in them are someone else's files.
TEST(CharacterFile, NoTemporaryFileOutlivesTheNextSave) {
    TempDirectory dir;
    writeBytes(dir / "Bob.mkh", kOldText);
    const std::string leftover = "/.murkhollow-save-0123456789abcdef.tmp";
    const std::string stillSaving = "/.murkhollow-save-fedcba9876543210.tmp";
    writeBytes(dir.path() + leftover, "half");
    writeBytes(dir.path() + stillSaving, "a save still running");
    const std::vector<std::string> notOurs{"/.murkhollow-save-32-0.tmp", "/.murkhollow-save-notes.tmp",
                                           "/.profile-4242-backup.tmp"};
    for (const std::string& name : notOurs) {
        writeBytes(dir.path() + name, "someone else's");
    }
    const HANDLE held = ::CreateFileW(pathOf(dir.path() + stillSaving).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    OVERLAPPED start{};
    ASSERT_TRUE(::LockFileEx(held, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &start));

    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    ::CloseHandle(held);
    std::vector<std::string> names;
    for (const auto& [name, description] : snapshot(dir.path())) {
        names.push_back(name);
    }
    std::vector<std::string> expected = notOurs;
    expected.push_back(stillSaving);
    expected.push_back("/Bob.mkh");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_EQ(valuesOf(loaded(dir / "Bob.mkh")), kBob);
}

// A name near Windows' limit of 255 characters for one name, which takes the whole path past 260.
TEST(CharacterFile, LongNameSavesAndLoadsPastTheOldPathLimit) {
    TempDirectory dir;
    const std::string name(247, 'L');
    const std::string path = characterFilePath(dir.path(), name);
    ASSERT_GT(path.size(), 260u);
    saveCharacterTo(characterWith(name, kBob), dir.path());
    saveCharacterTo(characterWith(name, Values{1, 2, 3, 4, 5, 6, 7, 8, 9}), dir.path());
    const TCharacter character = loaded(path);
    EXPECT_EQ(character.Name, name);
    EXPECT_EQ(valuesOf(character), (Values{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

BY_HANDLE_FILE_INFORMATION informationOf(const std::string& path) {
    BY_HANDLE_FILE_INFORMATION information{};
    const HANDLE file = ::CreateFileW(pathOf(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::GetFileInformationByHandle(file, &information);
        ::CloseHandle(file);
    }
    return information;
}

// A folder that takes no new file from us, holding a file we may write: the file is rewritten where it is.
// Windows makes such a folder with access rights, which Wine keeps but does not enforce, and Wine leaves a
// folder's read-only attribute to Explorer, as Windows does; so scripts/test-windows makes the folder with
// POSIX permissions, names it in MURKHOLLOW_READ_ONLY_FOLDER (holding Bob.mkh with the old text) and runs
// this test as an ordinary user.
TEST(CharacterFile, ReadOnlyFolderRewritesTheFileInPlace) {
    const char* const folder = std::getenv("MURKHOLLOW_READ_ONLY_FOLDER");
    if (!folder) {
        GTEST_SKIP() << "needs a read-only folder made by scripts/test-windows";
    }
    const std::string directory = folder;
    const std::string path = directory + "/Bob.mkh";
    ASSERT_EQ(readBytes(path), kOldText);
    // The folder takes no new file: a new character cannot be saved there.
    EXPECT_THROW(saveCharacterTo(characterWith("Alice", kBob), directory), Exception);
    ASSERT_EQ(snapshot(directory).size(), 1u);

    const BY_HANDLE_FILE_INFORMATION before = informationOf(path);
    saveCharacterTo(characterWith("Bob", kBob), directory);
    const BY_HANDLE_FILE_INFORMATION after = informationOf(path);
    EXPECT_EQ(after.nFileIndexLow, before.nFileIndexLow);
    EXPECT_EQ(after.nFileIndexHigh, before.nFileIndexHigh);
    EXPECT_EQ(valuesOf(loaded(path)), kBob);
    EXPECT_NE(readBytes(path).find("; old file\r\n"), std::string::npos);
    EXPECT_EQ(snapshot(directory).size(), 1u);
}

// Saves of other processes into the same read-only folder (so, rewrites in place) wait for each other's lock:
// every load in the meantime sees one whole save, nine equal values. The savers are this program again.
const std::int32_t kSaved[] = {7, 1234567, -42, 2147483647};

TEST(CharacterFile, ReadOnlyFolderTakesConcurrentSavesWhole) {
    const char* const folder = std::getenv("MURKHOLLOW_READ_ONLY_FOLDER");
    if (!folder) {
        GTEST_SKIP() << "needs a read-only folder made by scripts/test-windows";
    }
    const std::string path = std::string(folder) + "/Bob.mkh";
    wchar_t self[MAX_PATH];
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::vector<PROCESS_INFORMATION> savers;
    for (int seed = 0; seed < 3; ++seed) {
        ::SetEnvironmentVariableW(L"MURKHOLLOW_SAVER_SEED", std::to_wstring(seed).c_str());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring commandLine = L"saver --gtest_filter=CharacterFile.SavesOverAndOverWhenAsked";
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                     &process));
        savers.push_back(process);
    }
    ::SetEnvironmentVariableW(L"MURKHOLLOW_SAVER_SEED", nullptr);
    int loads = 0;
    int torn = 0;
    for (bool running = true; running;) {
        running = false;
        for (const PROCESS_INFORMATION& saver : savers) {
            running = running || ::WaitForSingleObject(saver.hProcess, 0) == WAIT_TIMEOUT;
        }
        const Values values = valuesOf(loaded(path));
        ++loads;
        const bool allSaved = std::all_of(values.begin(), values.end(), [&](std::int32_t v) {
            return v == values[0] && std::find(std::begin(kSaved), std::end(kSaved), v) != std::end(kSaved);
        });
        const bool whole = allSaved || values == kBob;
        torn += whole ? 0 : 1;
    }
    for (const PROCESS_INFORMATION& saver : savers) {
        DWORD code = 1;
        ::GetExitCodeProcess(saver.hProcess, &code);
        EXPECT_EQ(code, 0u) << "a saver failed";
        ::CloseHandle(saver.hThread);
        ::CloseHandle(saver.hProcess);
    }
    EXPECT_EQ(torn, 0) << "of " << loads << " loads";
    EXPECT_EQ(snapshot(folder).size(), 1u);
}

// One of the savers above; skipped when the test suite runs by itself.
TEST(CharacterFile, SavesOverAndOverWhenAsked) {
    const char* const folder = std::getenv("MURKHOLLOW_READ_ONLY_FOLDER");
    const char* const seed = std::getenv("MURKHOLLOW_SAVER_SEED");
    if (!folder || !seed) {
        GTEST_SKIP() << "run by ReadOnlyFolderTakesConcurrentSavesWhole";
    }
    for (int i = 0; i < 40; ++i) {
        const std::int32_t value = kSaved[(i + std::atoi(seed)) % 4];
        saveCharacterTo(characterWith("Bob", {value, value, value, value, value, value, value, value, value}), folder);
    }
}

} // namespace
