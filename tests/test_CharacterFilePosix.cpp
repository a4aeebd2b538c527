#include "platform/Errors.h"
#include "platform/ProfileFile.h"
#include "rules/Character.h"
#include "rules/CharacterFile.h"
#include "tests/CharacterFileSupport.h"
#include "tests/TempDirectory.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The character file where POSIX permissions, pipes, processes and file size limits come into it.

namespace {

TEST(CharacterFile, SavingOverAnEditedFileKeepsItsMode) {
    TempDirectory dir;
    const std::string path = dir / "Bob.mkh";
    writeBytes(path, readBytes(kData + "/Bob-edited.mkh"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    EXPECT_EQ(readBytes(path), readBytes(kData + "/Bob-edited-saved.mkh"));
    EXPECT_EQ(permissionBits(path), 0640u);
}

// Only "/" separates directories here: a name may hold "\" and ":", which Windows refuses.
TEST(CharacterFile, BackslashAndColonAreOrdinaryInNames) {
    TempDirectory dir;
    saveCharacterTo(characterWith("Sir\\Bob:1", kBob), dir.path());
    EXPECT_EQ(snapshot(dir.path()).begin()->first, "/Sir\\Bob:1.mkh");
    const TCharacter back = loaded(dir / "Sir\\Bob:1.mkh");
    EXPECT_EQ(back.Name, "Sir\\Bob:1");
    EXPECT_EQ(valuesOf(back), kBob);
}

TEST(CharacterFile, PipesLoadAsZeroAtOnce) {
    TempDirectory dir;
    ASSERT_EQ(::mkfifo((dir / "Pipe.mkh").c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const TCharacter character = loaded(dir / "Pipe.mkh");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(valuesOf(character), Values{});
    EXPECT_EQ(character.Name, "Pipe");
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
    struct stat before = {};
    ASSERT_EQ(::stat((dir / "Bob.mkh").c_str(), &before), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    saveCharacterTo(characterWith("Bob", kBob), path);
    struct stat after = {};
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

// Saves over a large file, again and again, in a child that is killed in the middle of its saves: once it says it
// has begun save number saves (the first is 1), so that the kill lands in a save under way, later in each round.
void killSavingChild(const std::string& directory, int saves) {
    int begun[2];
    ASSERT_EQ(::pipe(begun), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(begun[0]);
        for (std::int32_t i = 0;; ++i) {
            if (::write(begun[1], "s", 1) != 1) {
                ::_exit(1);
            }
            try {
                saveCharacterTo(characterWith("Bob", {i, i, i, i, i, i, i, i, i}), directory);
            } catch (...) {
                ::_exit(1);
            }
        }
    }
    ::close(begun[1]);
    // A child that stops on its own closes the pipe, which ends the wait.
    char said = 0;
    for (int told = 0; told < saves && ::read(begun[0], &said, 1) == 1; ++told) {
    }
    ::kill(child, SIGKILL);
    ::close(begun[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own";
}

TEST(CharacterFile, NoTemporaryFileOutlivesTheNextSave) {
    TempDirectory dir;
    writeBytes(dir / "Bob.mkh", kOldText + std::string(kProfileFileMax / 2, ';'));
    for (int round = 1; round <= 5; ++round) {
        killSavingChild(dir.path(), round);
    }
    // A leftover of a killed save, named as the program names them, and files that only look like one: the
    // names older versions used, with process ids of no process, are someone else's now.
    const std::string leftover = "/.murkhollow-save-0123456789abcdef.tmp";
    writeBytes(dir.path() + leftover, "half");
    const std::vector<std::string> notOurs{"/.murkhollow-save-99999-mynotes.tmp",
                                           "/.murkhollow-save-99999-0.tmp",
                                           "/.murkhollow-save-0123456789ABCDEF.tmp",
                                           "/.profile-+31337-x.tmp",
                                           "/.profile-4242-backup.tmp",
                                           "/.profile-4242-7.tmp"};
    for (const std::string& name : notOurs) {
        writeBytes(dir.path() + name, "someone else's");
    }

    saveCharacterTo(characterWith("Bob", kBob), dir.path());
    std::vector<std::string> names;
    for (const auto& [name, description] : snapshot(dir.path())) {
        names.push_back(name);
    }
    std::vector<std::string> expected = notOurs;
    expected.push_back("/Bob.mkh");
    std::sort(expected.begin(), expected.end());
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

} // namespace
