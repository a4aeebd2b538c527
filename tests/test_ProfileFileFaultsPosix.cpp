#include "platform/ProfileFile.h"
#include "tests/SystemCallFaults.h"
#include "tests/TempDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Saving where the system refuses what permissions would allow, or lacks what saving usually uses; and loading
// that must not open what is no file. The refusals go through SystemCallFaults.

namespace {

const std::string kOld = "[S]\r\nA=123\r\n; tail\r\n";

ino_t inodeOf(const std::string& path) {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// A folder that takes no new file, for reasons other than its permission bits, and a file we may write in it:
// the file is changed where it is, exactly, and nothing else appears.
TEST(ProfileFileFaults, RefusedTemporaryFileRewritesInPlace) {
    struct Case {
        const char* name;
        int createError;
        int renameError;
        std::vector<ProfileEntry> entries;
        std::string expected;
    };
    const Case cases[] = {
        // A shorter value keeps the file's size with blanks that reading ignores: the rest of it stays in place.
        {"creating refused with EACCES, value shorter", EACCES, 0, {{"A", "5"}}, "[S]\r\nA=5  \r\n; tail\r\n"},
        {"creating refused with EPERM, value longer", EPERM, 0, {{"A", "12345"}}, "[S]\r\nA=12345\r\n; tail\r\n"},
        {"renaming refused with EPERM, key added", 0, EPERM, {{"B", "7"}}, "[S]\r\nA=123\r\nB=7\r\n; tail\r\n"},
        {"renaming refused with EACCES, same length", 0, EACCES, {{"A", "321"}}, "[S]\r\nA=321\r\n; tail\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string path = dir / "file.ini";
        writeBytes(path, kOld);
        const ino_t before = inodeOf(path);
        bool saved = false;
        {
            SystemCallFaults faults;
            faults.refuseCreatingIn = c.createError ? dir.path() : "";
            faults.createError = c.createError;
            faults.renameError = c.renameError;
            const SystemCallFaults::Scope scope(faults);
            saved = writeProfileStrings(path, "S", c.entries);
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(readBytes(path), c.expected);
        EXPECT_EQ(inodeOf(path), before);
        EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    }
}

// Without /proc an unnamed temporary file cannot be named: a named one is used, and nothing is left of it.
TEST(ProfileFileFaults, SavesWithoutProc) {
    TempDirectory dir;
    const std::string path = dir / "file.ini";
    const std::vector<ProfileEntry> first{{"A", "1"}};
    const std::vector<ProfileEntry> second{{"A", "22"}};
    SystemCallFaults faults;
    faults.noProc = true;
    {
        const SystemCallFaults::Scope scope(faults);
        EXPECT_TRUE(writeProfileStrings(path, "S", first));
        EXPECT_TRUE(writeProfileStrings(path, "S", second));
    }
    EXPECT_EQ(readBytes(path), "[S]\r\nA=22\r\n");
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

// The same in a real mount namespace without /proc, as some sandboxes and chroots are.
TEST(ProfileFileFaults, SavesInAMountNamespaceWithoutProc) {
    TempDirectory dir;
    writeBytes(dir / "old.ini", kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0) {
            ::_exit(77);
        }
        if (::access("/proc/self/fd", F_OK) == 0) {
            ::_exit(78);
        }
        const std::vector<ProfileEntry> entries{{"A", "9"}};
        const bool saved =
            writeProfileStrings(dir / "new.ini", "S", entries) && writeProfileStrings(dir / "old.ini", "S", entries);
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no mount namespace here (needs root or a user namespace)";
    }
    ASSERT_EQ(WEXITSTATUS(status), 0) << "a save failed without /proc";
    EXPECT_EQ(readBytes(dir / "new.ini"), "[S]\r\nA=9\r\n");
    EXPECT_EQ(readBytes(dir / "old.ini"), "[S]\r\nA=9\r\n; tail\r\n");
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);
}

// A save running in another PID namespace (a sandbox, a container sharing the folder) holds the lock of its
// temporary file: its process id means nothing here, its lock does, and the file is left alone.
TEST(ProfileFileFaults, TemporaryFileOfASaveInAnotherPidNamespaceIsKept) {
    TempDirectory dir;
    const std::string held = dir / ".murkhollow-save-0123456789abcdef.tmp";
    const std::string leftover = dir / ".murkhollow-save-fedcba9876543210.tmp";
    writeBytes(leftover, "half");
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWPID) != 0) {
            ::_exit(77);
        }
        const pid_t inner = ::fork();
        if (inner == 0) {
            // Process 1 of its own namespace, holding its temporary file as a save does.
            const int fd = ::open(held.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            const char state = fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::getpid() == 1 ? 'y' : 'n';
            ::write(ready[1], &state, 1);
            char go;
            ::read(done[0], &go, 1);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(inner, &status, 0);
        ::_exit(inner > 0 && WIFEXITED(status) ? 0 : 1);
    }
    char state = 0;
    const bool started = ::read(ready[0], &state, 1) == 1;
    bool saved = false;
    if (started && state == 'y') {
        const std::vector<ProfileEntry> entries{{"A", "1"}};
        saved = writeProfileStrings(dir / "file.ini", "S", entries);
    }
    ::write(done[1], "x", 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no PID namespace here (needs root or a user namespace)";
    }
    ASSERT_EQ(state, 'y') << "the process in the other namespace could not hold its file";
    EXPECT_TRUE(saved);
    EXPECT_EQ(::access(held.c_str(), F_OK), 0) << "a running save's file was removed";
    EXPECT_NE(::access(leftover.c_str(), F_OK), 0) << "a leftover stayed";
}

// Opening some devices does something (a new pseudo-terminal for /dev/ptmx): they are looked at, not opened.
TEST(ProfileFileFaults, OpensNothingButRegularFiles) {
    TempDirectory dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir((dir / "folder.ini").c_str(), 0700), 0);
    const std::vector<std::string> paths{"/dev/ptmx", "/dev/null", dir / "pipe.ini", dir / "folder.ini"};
    const std::vector<ProfileEntry> entries{{"A", "1"}};
    {
        // The seam sees what is opened.
        writeBytes(dir / "file.ini", kOld);
        const SystemCallFaults::Scope scope({});
        EXPECT_EQ(readProfileText(dir / "file.ini"), kOld);
        const std::vector<std::string> opened = scope.opened();
        ASSERT_EQ(std::count(opened.begin(), opened.end(), dir / "file.ini"), 1);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const SystemCallFaults::Scope scope({});
        EXPECT_EQ(readProfileText(path), std::nullopt);
        EXPECT_FALSE(writeProfileStrings(path, "S", entries));
        const std::vector<std::string> opened = scope.opened();
        EXPECT_EQ(std::count(opened.begin(), opened.end(), path), 0);
    }
}

// A file system that refuses chmod (FUSE vfat, bindfs): the save goes on when the new file is no wider open
// than the old one, and otherwise fails, leaving the old file.
TEST(ProfileFileFaults, FileSystemWithoutChmod) {
    struct Case {
        const char* name;
        mode_t mode;
        bool saves;
    };
    const Case cases[] = {
        {"narrower than the old file", 0640, true},
        {"as the old file", 0600, true},
        {"wider than the old file", 0200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string path = dir / "file.ini";
        writeBytes(path, kOld);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        SystemCallFaults faults;
        faults.chmodError = EPERM;
        const std::vector<ProfileEntry> entries{{"A", "5"}};
        bool saved = false;
        {
            const SystemCallFaults::Scope scope(faults);
            saved = writeProfileStrings(path, "S", entries);
        }
        EXPECT_EQ(saved, c.saves);
        EXPECT_EQ(readBytes(path), c.saves ? "[S]\r\nA=5\r\n; tail\r\n" : kOld);
        EXPECT_EQ(permissionBits(path) & ~c.mode & 0777, 0u);
        EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    }
}

// A disk that fails: a flush (EIO), a write (ENOSPC, or one that takes only part of its bytes), on each way a save
// goes. A failed save says so and leaves the folder exactly as it was; one that gets past a short write is whole.
TEST(ProfileFileFaults, FailingDiskChangesNothingOrAll) {
    enum class Way { NewFile, Replacement, NamedTemporary, InPlace };
    struct Case {
        const char* name;
        Way way;
        int fsyncError;
        int pwriteError;
        bool shortPwrite;
        bool saves;
    };
    const Case cases[] = {
        {"flush fails, new file", Way::NewFile, EIO, 0, false, false},
        {"flush fails, replacement", Way::Replacement, EIO, 0, false, false},
        {"flush fails, named temporary file", Way::NamedTemporary, EIO, 0, false, false},
        {"flush fails, in place", Way::InPlace, EIO, 0, false, false},
        {"write fails, replacement", Way::Replacement, 0, ENOSPC, false, false},
        {"write fails, named temporary file", Way::NamedTemporary, 0, ENOSPC, false, false},
        {"write fails, in place", Way::InPlace, 0, ENOSPC, false, false},
        {"short write, replacement goes on writing", Way::Replacement, 0, 0, true, true},
        {"short write, in place puts the old bytes back", Way::InPlace, 0, 0, true, false},
    };
    // Long enough for half of the new bytes to reach past the old file's end.
    const std::string value(60, '7');
    const std::vector<ProfileEntry> entries{{"A", value}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string path = dir / "file.ini";
        if (c.way != Way::NewFile) {
            writeBytes(path, kOld);
        }
        const auto before = snapshot(dir.path());
        SystemCallFaults faults;
        faults.refuseCreatingIn = c.way == Way::InPlace ? dir.path() : "";
        faults.createError = EACCES;
        faults.noUnnamedFiles = c.way == Way::NamedTemporary;
        faults.fsyncError = c.fsyncError;
        faults.pwriteError = c.pwriteError;
        faults.shortPwrite = c.shortPwrite;
        bool saved = false;
        {
            const SystemCallFaults::Scope scope(faults);
            saved = writeProfileStrings(path, "S", entries);
        }
        EXPECT_EQ(saved, c.saves);
        if (c.saves) {
            EXPECT_EQ(readBytes(path), "[S]\r\nA=" + value + "\r\n; tail\r\n");
            EXPECT_EQ(snapshot(dir.path()).size(), 1u);
        } else {
            EXPECT_EQ(snapshot(dir.path()), before);
        }
    }
}

// A file system without extended attributes (ENOTSUP: some FUSE and network file systems) has none to keep, and
// saving over a file goes on; any other failure to read them fails the save and keeps the old file.
TEST(ProfileFileFaults, ExtendedAttributesThatCannotBeListed) {
    struct Case {
        const char* name;
        int error;
        bool saves;
    };
    const Case cases[] = {
        {"not supported", ENOTSUP, true},
        {"input/output error", EIO, false},
    };
    const std::vector<ProfileEntry> entries{{"A", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string path = dir / "file.ini";
        SystemCallFaults faults;
        faults.listAttributesError = c.error;
        const SystemCallFaults::Scope scope(faults);
        ASSERT_TRUE(writeProfileStrings(path, "S", entries)) << "a new file has no attributes to keep";
        const std::string first = readBytes(path);
        const std::vector<ProfileEntry> again{{"A", "66"}};
        EXPECT_EQ(writeProfileStrings(path, "S", again), c.saves);
        EXPECT_EQ(readBytes(path), c.saves ? "[S]\r\nA=66\r\n" : first);
        EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    }
}

// A change in place goes in one write inside one page. The edges: a change that ends on a page's last byte, or
// starts on the next page's first, fits; one that crosses from one page into the next is refused.
TEST(ProfileFileFaults, InPlaceChangeAtAPageBoundary) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    struct Case {
        const char* name;
        std::size_t firstChanged; // where the value's first digit lies
        const char* oldValue;
        const char* newValue;
        bool saves;
    };
    const Case cases[] = {
        {"ends on a page's last byte", page - 1, "1", "2", true},
        {"starts on a page's first byte", page, "1", "2", true},
        {"crosses into the next page", page - 1, "12", "34", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string path = dir / "file.ini";
        const std::string head = "[S]\r\n;";
        std::string old = head + std::string(c.firstChanged - head.size() - 4, 'x') + "\r\nA=";
        ASSERT_EQ(old.size(), c.firstChanged);
        old += std::string(c.oldValue) + "\r\n";
        writeBytes(path, old);
        SystemCallFaults faults;
        faults.refuseCreatingIn = dir.path();
        faults.createError = EACCES;
        const std::vector<ProfileEntry> entries{{"A", c.newValue}};
        bool saved = false;
        {
            const SystemCallFaults::Scope scope(faults);
            saved = writeProfileStrings(path, "S", entries);
        }
        EXPECT_EQ(saved, c.saves);
        std::string expected = old;
        if (c.saves) {
            expected.replace(c.firstChanged, std::strlen(c.newValue), c.newValue);
        }
        EXPECT_EQ(readBytes(path), expected);
    }
}

// Runs save in a child as the user nobody; its exit code is 0 when save returned true.
int asNobody(const std::function<bool()>& save) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(77);
        }
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Real refusals that need a second user: a sticky folder refuses to replace another user's file that we may
// write, and a write clears set-user-id and set-group-id bits for anyone but root.
TEST(ProfileFileFaults, OtherUsersFilesAndSetIdBits) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to set up files of another user";
    }
    {
        TempDirectory dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
        const std::string path = dir / "file.ini";
        writeBytes(path, kOld);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        const ino_t before = inodeOf(path);
        const std::vector<ProfileEntry> entries{{"A", "5"}};
        EXPECT_EQ(asNobody([&] { return writeProfileStrings(path, "S", entries); }), 0);
        EXPECT_EQ(profileString(readBytes(path), "S", "A", ""), "5");
        EXPECT_EQ(inodeOf(path), before);
        EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    }
    TempDirectory dir;
    ASSERT_EQ(::chown(dir.path().c_str(), 65534, 65534), 0);
    const std::string path = dir / "file.ini";
    writeBytes(path, kOld);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(path.c_str(), 06754), 0);
    const std::vector<ProfileEntry> entries{{"A", "5"}};
    EXPECT_EQ(asNobody([&] { return writeProfileStrings(path, "S", entries); }), 0);
    EXPECT_EQ(readBytes(path), "[S]\r\nA=5\r\n; tail\r\n");
    EXPECT_EQ(permissionBits(path), 06754u);
}

} // namespace
