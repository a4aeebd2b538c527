#include "Character.h"
#include "CharacterFile.h"
#include "Errors.h"
#include "ProfileFile.h"
#include "ProgramPath.h"
#include "TempDirectory.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kData = MURKHOLLOW_TEST_DATA;
const char* const kKeys[] = {"STR", "IQ", "LCK", "CON", "DEX", "CHR", "PWR", "SPD", "GLD"};

using Values = std::array<std::int32_t, 9>;

Values valuesOf(const TCharacter& character) {
    return {character.Str, character.IQ,  character.Lck, character.Con, character.Dex,
            character.Chr, character.Pwr, character.Spd, character.Gold};
}

// Bob, as tests/data/Bob.mkh holds him.
const Values kBob{12, -3, 0, 18, 7, INT32_MAX, -INT32_MAX, 5, 1800};

TCharacter characterWith(const std::string& name, const Values& values) {
    TCharacter character;
    character.Name = name;
    character.Str = values[0];
    character.IQ = values[1];
    character.Lck = values[2];
    character.Con = values[3];
    character.Dex = values[4];
    character.Chr = values[5];
    character.Pwr = values[6];
    character.Spd = values[7];
    character.Gold = values[8];
    return character;
}

TCharacter loaded(const std::string& path) {
    TCharacter character; // rolled, so no attribute starts at 0
    character.LoadFromFile(path);
    return character;
}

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
        const Values values{3, -18, INT32_MAX, 0, -INT32_MAX, 9, 11, -1, 1700};
        saveCharacterTo(characterWith(c.characterName, values), dir.path());
        const auto files = snapshot(dir.path());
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
    EXPECT_EQ(readBytes(dir / "Bob.mkh"), readBytes(kData + "/Bob.mkh"));
}

// The file was edited by hand: other sections and keys, comments, lower-case names, blanks, LF line ends, a
// value left empty, two keys missing and a second ATTR section at the end without a final line end.
TEST(CharacterFile, SavingOverAnEditedFileKeepsEverythingElse) {
    TempDirectory dir;
    const std::string path = dir / "Bob.mkh";
    writeBytes(path, readBytes(kData + "/Bob-edited.mkh"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    EXPECT_EQ(readBytes(path), readBytes(kData + "/Bob-edited-saved.mkh"));
    EXPECT_EQ(permissionBits(path), 0640u);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    EXPECT_EQ(valuesOf(loaded(path)), kBob);
}

TEST(CharacterFile, SaveToFileWritesNextToTheProgram) {
    const std::string name = "murkhollow-test-" + std::to_string(::getpid());
    ASSERT_TRUE(programDirectory());
    const std::string path = *programDirectory() + "/" + name + ".mkh";
    ::unlink(path.c_str());
    characterWith(name, kBob).SaveToFile();
    const TCharacter back = loaded(path);
    ::unlink(path.c_str());
    EXPECT_EQ(valuesOf(back), kBob);
    EXPECT_EQ(back.Name, name);
    try {
        characterWith("sub/" + name, kBob).SaveToFile();
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + *programDirectory() + "/sub/" + name + ".mkh");
    }
}

TEST(CharacterFile, SaveWithoutTheProgramsDirectoryWritesNothing) {
    const std::string cwdFile = "Bob.mkh";
    ::unlink(cwdFile.c_str());
    try {
        saveCharacterTo(characterWith("Bob", kBob), std::nullopt);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unable to write to Bob.mkh");
    }
    EXPECT_NE(::access(cwdFile.c_str(), F_OK), 0);
    EXPECT_NE(::access("/Bob.mkh", F_OK), 0);
}

std::string fileWithEveryKey(const std::string& value) {
    std::string text = "[ATTR]\r\n";
    for (const char* key : kKeys) {
        text += std::string(key) + "=" + value + "\r\n";
    }
    return text;
}

struct ValueCase {
    const char* name;
    std::string text;
    std::int32_t expected;
};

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
    EXPECT_EQ(valuesOf(loaded(dir / "NoStr.mkh")), (Values{0, 2, 3, 4, 5, 6, 7, 8, 9}));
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
                    letter = static_cast<char>(letter - 'A' + 'a');
                }
            }
            text += key + c.separator + std::to_string(values[i]) + (i > 0 || c.finalLineEnd ? c.lineEnd : "");
        }
        writeBytes(dir / "Layout.mkh", text);
        EXPECT_EQ(valuesOf(loaded(dir / "Layout.mkh")), values);
    }
}

TEST(CharacterFile, NameComesFromTheFileName) {
    TempDirectory dir;
    writeBytes(dir / "Sir.Bob.mkh", readBytes(kData + "/Bob.mkh"));
    const TCharacter sir = loaded(dir / "Sir.Bob.mkh");
    EXPECT_EQ(sir.Name, "Sir");
    EXPECT_EQ(valuesOf(sir), kBob);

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
TEST(CharacterFile, JunkDirectoriesAndPipesLoadAsZeroAtOnce) {
    TempDirectory dir;
    std::string junk = "[ATTR]\nSTR=" + std::string(3 << 20, ' ') + "x\n[" + std::string(2 << 20, '\t') + "\n";
    std::mt19937 random(2024);
    while (junk.size() < (10u << 20)) {
        junk += static_cast<char>(random());
    }
    writeBytes(dir / "Junk.mkh", junk);
    ASSERT_EQ(::mkdir((dir / "Folder.mkh").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((dir / "Pipe.mkh").c_str(), 0600), 0);
    for (const char* name : {"Junk.mkh", "Folder.mkh", "Pipe.mkh"}) {
        SCOPED_TRACE(name);
        const auto start = std::chrono::steady_clock::now();
        const TCharacter character = loaded(dir / name);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(valuesOf(character), Values{});
    }
}

// How the save runs in its child process.
enum class Restriction {
    None,
    FileSizeLimit, // RLIMIT_FSIZE far below the file's size
    OrdinaryUser,  // as the user nobody, when the tests run as root
};

struct SaveOutcome {
    std::string report; // the error's text, or how the child ended
    bool raised = false;
};

// Saves in a forked child, so that neither a file size limit nor a change of user reaches the test runner.
// The child starts with SIGXFSZ at its default, which ends the process: saving must cope with it.
SaveOutcome saveInChild(const TCharacter& character, const std::string& directory, Restriction restriction) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return {"no pipe"};
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return {"no fork"};
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_DFL);
        int code = 0;
        std::string report = "saved";
        if (restriction == Restriction::FileSizeLimit) {
            const rlimit limit{32, 32};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                ::_exit(10);
            }
        }
        if (restriction == Restriction::OrdinaryUser && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(11);
            }
        }
        try {
            saveCharacterTo(character, directory);
        } catch (const Exception& error) {
            report = error.message();
            code = 1;
        } catch (...) {
            report = "some other exception";
        }
        const ssize_t written = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? code : 12);
    }
    ::close(pipeFds[1]);
    SaveOutcome outcome;
    std::string report;
    char buffer[4096];
    for (ssize_t count; (count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        report.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        outcome.report = "child killed by signal " + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) > 1) {
        outcome.report = "child could not run, code " + std::to_string(WEXITSTATUS(status));
    } else {
        outcome.report = report;
        outcome.raised = WEXITSTATUS(status) == 1;
    }
    return outcome;
}

const std::string kOldText = "[ATTR]\r\nSTR=1\r\n; old file\r\n";

struct FailureCase {
    const char* name;
    std::string characterName;
    // Prepares the temporary directory and returns the directory to save into.
    std::function<std::string(const TempDirectory&)> prepare;
    Restriction restriction = Restriction::None;
};

void expectSaveFails(const FailureCase& c) {
    SCOPED_TRACE(c.name);
    TempDirectory dir;
    const std::string directory = c.prepare(dir);
    const auto before = snapshot(dir.path());
    const SaveOutcome outcome = saveInChild(characterWith(c.characterName, kBob), directory, c.restriction);
    EXPECT_TRUE(outcome.raised) << outcome.report;
    // The whole path, a NUL in the name and all.
    EXPECT_EQ(outcome.report, "Unable to write to " + characterFilePath(directory, c.characterName));
    EXPECT_EQ(snapshot(dir.path()), before) << "the folder changed";
}

std::string withOldFile(const TempDirectory& dir, unsigned mode = 0644) {
    writeBytes(dir / "Bob.mkh", kOldText);
    ::chmod((dir / "Bob.mkh").c_str(), mode);
    return dir.path();
}

// Root may write anything, but a file or folder with no write permission for anyone is still refused.
const FailureCase kFailures[] = {
    {"read-only file", "Bob", [](const TempDirectory& dir) { return withOldFile(dir, 0444); }},
    {"read-only folder, file size limit reached while rewriting the file in place", "Bob",
     [](const TempDirectory& dir) {
         withOldFile(dir);
         ::chmod(dir.path().c_str(), 0555);
         return dir.path();
     },
     Restriction::FileSizeLimit},
    {"read-only folder without a file", "Bob",
     [](const TempDirectory& dir) {
         ::chmod(dir.path().c_str(), 0555);
         return dir.path();
     }},
    {"missing directory", "Bob", [](const TempDirectory& dir) { return dir / "missing"; }},
    {"name leading into a folder", "sub/Bob",
     [](const TempDirectory& dir) {
         ::mkdir((dir / "sub").c_str(), 0700);
         return dir.path();
     }},
    {"name leading out of the folder", "../Bob",
     [](const TempDirectory& dir) {
         withOldFile(dir);
         ::mkdir((dir / "inner").c_str(), 0700);
         return dir / "inner";
     }},
    {"name holding a NUL", std::string("Bob\0.txt", 8), [](const TempDirectory& dir) { return withOldFile(dir); }},
    {"folder in the file's place", "Bob",
     [](const TempDirectory& dir) {
         ::mkdir((dir / "Bob.mkh").c_str(), 0700);
         writeBytes(dir / "Bob.mkh/inside.txt", "kept");
         return dir.path();
     }},
    {"file larger than any character file", "Bob",
     [](const TempDirectory& dir) {
         writeBytes(dir / "Bob.mkh", kOldText + std::string(kProfileFileMax, ';'));
         return dir.path();
     }},
    {"file size limit reached", "Bob", [](const TempDirectory& dir) { return withOldFile(dir); },
     Restriction::FileSizeLimit},
    {"file size limit reached, new file", "Bob", [](const TempDirectory& dir) { return dir.path(); },
     Restriction::FileSizeLimit},
};

TEST(CharacterFile, FailedSaveRaisesAndChangesNothing) {
    for (const auto& c : kFailures) {
        expectSaveFails(c);
    }
}

// The file and the folder have write permission, but not for us. The folder of the first case is open to all,
// so a rename over the file would succeed: only asking whether we may write the file itself stops it.
TEST(CharacterFile, FilesAndFoldersOfOtherUsersAreRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to set up files owned by another user";
    }
    const FailureCase cases[] = {
        {"another user's file in an open folder", "Bob",
         [](const TempDirectory& dir) {
             ::chmod(dir.path().c_str(), 0777);
             return withOldFile(dir, 0644);
         },
         Restriction::OrdinaryUser},
        {"new file in another user's folder", "Bob",
         [](const TempDirectory& dir) {
             ::chmod(dir.path().c_str(), 0755);
             return dir.path();
         },
         Restriction::OrdinaryUser},
    };
    for (const auto& c : cases) {
        expectSaveFails(c);
    }

    // A file we may write, in a folder that takes no new file from us, is rewritten where it is.
    {
        TempDirectory dir;
        ::chmod(dir.path().c_str(), 0755);
        withOldFile(dir, 0666);
        const SaveOutcome outcome = saveInChild(characterWith("Bob", kBob), dir.path(), Restriction::OrdinaryUser);
        EXPECT_FALSE(outcome.raised) << outcome.report;
        EXPECT_EQ(valuesOf(loaded(dir / "Bob.mkh")), kBob);
        EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    }

    // The same user may save in an open folder: the refusals above are about permissions, not the child.
    TempDirectory dir;
    ::chmod(dir.path().c_str(), 0777);
    const SaveOutcome outcome = saveInChild(characterWith("Bob", kBob), dir.path(), Restriction::OrdinaryUser);
    EXPECT_FALSE(outcome.raised);
    EXPECT_EQ(outcome.report, "saved");
    EXPECT_EQ(readBytes(dir / "Bob.mkh"), readBytes(kData + "/Bob.mkh"));
}

// Root ignores permissions, so the folder is read-only for everyone: no temporary file can be made there.
TEST(CharacterFile, ReadOnlyFolderRewritesTheFileInPlace) {
    TempDirectory dir;
    const std::string path = withOldFile(dir, 0640);
    struct stat before {};
    ASSERT_EQ(::stat((dir / "Bob.mkh").c_str(), &before), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    saveCharacterTo(characterWith("Bob", kBob), path);
    struct stat after {};
    ASSERT_EQ(::stat((dir / "Bob.mkh").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(permissionBits(dir / "Bob.mkh"), 0640u);
    EXPECT_EQ(valuesOf(loaded(dir / "Bob.mkh")), kBob);
    EXPECT_NE(readBytes(dir / "Bob.mkh").find("; old file\r\n"), std::string::npos);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);

    // A new file still needs a folder that takes it.
    TCharacter alice = characterWith("Alice", kBob);
    EXPECT_THROW(saveCharacterTo(alice, path), Exception);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

// Saves over a large file, again and again, in a child that is killed at some point of it.
void killSavingChild(const std::string& directory) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (std::int32_t i = 0;; ++i) {
            try {
                saveCharacterTo(characterWith("Bob", {i, i, i, i, i, i, i, i, i}), directory);
            } catch (...) {
                ::_exit(1);
            }
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own";
}

TEST(CharacterFile, NoTemporaryFileOutlivesTheNextSave) {
    TempDirectory dir;
    writeBytes(dir / "Bob.mkh", kOldText + std::string(kProfileFileMax / 2, ';'));
    for (int round = 0; round < 5; ++round) {
        killSavingChild(dir.path());
    }
    // Leftovers of killed saves, as older versions named them, and files that are not ours.
    pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    writeBytes(dir / (".murkhollow-save-" + dead + "-0.tmp"), "half");
    writeBytes(dir / (".profile-" + dead + "-7.tmp"), "half");
    writeBytes(dir / ".profile-notes.tmp", "someone else's");
    writeBytes(dir / (".murkhollow-save-" + std::to_string(::getppid()) + "-0.tmp"), "a save still running");

    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    std::vector<std::string> names;
    for (const auto& [name, description] : snapshot(dir.path())) {
        names.push_back(name);
    }
    const std::vector<std::string> expected{"/.murkhollow-save-" + std::to_string(::getppid()) + "-0.tmp",
                                            "/.profile-notes.tmp", "/Bob.mkh"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(valuesOf(loaded(dir / "Bob.mkh")), kBob);
}

TEST(CharacterFile, SavingKeepsTheSetGroupIdBit) {
    TempDirectory dir;
    withOldFile(dir, 02640);
    ASSERT_EQ(permissionBits(dir / "Bob.mkh"), 02640u) << "the system refused the bit to start with";
    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    EXPECT_EQ(permissionBits(dir / "Bob.mkh"), 02640u);
}

// A file chosen by mistake can be huge; a sparse one costs no disk. It loads as a file without the values.
TEST(CharacterFile, HugeFileLoadsAsZeroAtOnce) {
    TempDirectory dir;
    const std::string path = dir / "Huge.mkh";
    writeBytes(path, fileWithEveryKey("7"));
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
    const TCharacter back = loaded(path);
    EXPECT_EQ(valuesOf(back), Values{});
    EXPECT_EQ(back.Name, "Huge");
}

} // namespace
