#include "platform/ProfileFile.h"
#include "tests/TempDirectory.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The rewrite in place of a file in a folder that takes no new file, where kills, other saves and a full disk
// come into it. Root writes anything, so the folders here are read-only for everyone.

namespace {

const char* const kKeys[] = {"A", "B", "C"};

std::string textFor(const std::string& value, const std::string& tail) {
    std::string text = "[S]\r\n; head\r\n";
    for (const char* key : kKeys) {
        text += std::string(key) + "=" + value + "\r\n";
    }
    return text + "; tail\r\n" + tail;
}

std::vector<ProfileEntry> entriesFor(const std::string& value) {
    std::vector<ProfileEntry> entries;
    for (const char* key : kKeys) {
        entries.push_back({key, value});
    }
    return entries;
}

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The bytes of a file, read with plain system calls: fast in a build with sanitizers too, and apart from the
// code under test.
std::string fileBytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[1 << 16];
    for (ssize_t count; fd >= 0 && (count = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return bytes;
}

// One whole version of the file: the text for one of the values followed by the tail, give or take the blanks
// a shorter value leaves before its line end. The tail is compared as it is, so that a large one costs little.
class WholeVersions {
public:
    WholeVersions(const std::vector<std::string>& values, std::string tail) : m_tail(std::move(tail)) {
        for (const std::string& value : values) {
            m_heads.push_back(withoutSpaces(textFor(value, "")));
        }
    }

    bool holds(std::string_view bytes) const {
        static constexpr std::string_view kTailStart = "; tail\r\n";
        const std::size_t headEnd = bytes.find(kTailStart);
        if (headEnd == std::string_view::npos || bytes.substr(headEnd + kTailStart.size()) != m_tail) {
            return false;
        }
        const std::string head = withoutSpaces(std::string(bytes.substr(0, headEnd + kTailStart.size())));
        return std::find(m_heads.begin(), m_heads.end(), head) != m_heads.end();
    }

private:
    std::vector<std::string> m_heads;
    std::string m_tail;
};

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// A small file system of its own, mounted on a folder: btrfs in a file (copy-on-write, so even overwriting
// needs free space) where this machine allows and it is asked for, else a tmpfs.
class SmallFileSystem {
public:
    SmallFileSystem(const TempDirectory& dir, bool copyOnWrite, const char* tmpfsSize) : m_mountPoint(dir / "mnt") {
        if (::geteuid() != 0 || ::mkdir(m_mountPoint.c_str(), 0700) != 0) {
            return;
        }
        const std::string image = dir / "btrfs.img";
        if (copyOnWrite && run("truncate -s 120M " + image) && run("mkfs.btrfs -q " + image) &&
            run("mount -o loop " + image + " " + m_mountPoint)) {
            m_kind = "btrfs";
        } else if (::mount("tmpfs", m_mountPoint.c_str(), "tmpfs", 0, tmpfsSize) == 0) {
            m_kind = "tmpfs";
        }
    }
    ~SmallFileSystem() {
        if (!m_kind.empty()) {
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
        }
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    const std::string& kind() const { return m_kind; }
    const std::string& path() const { return m_mountPoint; }

    // Writes a file until the file system takes no more, down to the last byte, then gives back room bytes:
    // room for a part of a large write, not for all of it.
    void fill(std::size_t room) const {
        const int fd = ::open((m_mountPoint + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::string chunk(1 << 16, 'x');
        for (std::size_t size = chunk.size(); size > 0; size /= 2) {
            while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
            }
        }
        struct stat status = {};
        ::fstat(fd, &status);
        const off_t kept = status.st_size > static_cast<off_t>(room) ? status.st_size - static_cast<off_t>(room) : 0;
        ::ftruncate(fd, kept);
        ::fsync(fd);
        ::syncfs(fd);
        ::close(fd);
    }

private:
    std::string m_mountPoint;
    std::string m_kind;
};

// The values the saves cycle through: their lengths differ, so that a torn save shows.
const std::vector<std::string> kValues{"7", "1234567", "-42", "2147483647"};

// A folder nobody may write to, holding the file, whose text is the first value's.
std::string readOnlyFolderWithFile(const std::string& directory, const std::string& tail) {
    ::mkdir((directory + "/ro").c_str(), 0700);
    writeBytes(directory + "/ro/file.ini", textFor(kValues[1], tail));
    ::chmod((directory + "/ro").c_str(), 0555);
    return directory + "/ro/file.ini";
}

// A child that saves the values over path, one after the other, until it is killed. A save that is refused
// (a change too large to make in one step) leaves the file as it was, and the child goes on.
pid_t startSaving(const std::string& path, unsigned seed) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (unsigned i = seed;; ++i) {
            writeProfileStrings(path, "S", entriesFor(kValues[i % kValues.size()]));
        }
    }
    return child;
}

// On a tmpfs where root may mount one: a flush costs nothing there, so the kills land in the steps that
// change the file rather than mostly in waiting for the disk.
void killLoop(const std::string& tail, int rounds, int shortestDelay, int longestDelay) {
    TempDirectory dir;
    const SmallFileSystem memory(dir, false, "size=64m");
    const std::string folder = memory.kind().empty() ? dir.path() : memory.path();
    const std::string path = readOnlyFolderWithFile(folder, tail);
    const WholeVersions versions(kValues, tail);
    std::mt19937 random(12345); // the moments differ from round to round, and from run to run they are the same
    std::uniform_int_distribution<int> delay(shortestDelay, longestDelay);
    int wholeAfterKill = 0;
    for (int round = 0; round < rounds; ++round) {
        const pid_t child = startSaving(path, static_cast<unsigned>(round));
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string bytes = fileBytes(path);
        ASSERT_TRUE(versions.holds(bytes)) << "round " << round << ": " << bytes.substr(0, 200);
        ++wholeAfterKill;
    }
    EXPECT_EQ(wholeAfterKill, rounds);
    EXPECT_EQ(snapshot(folder + "/ro").size(), 1u) << "something besides the file appeared";
}

TEST(ProfileRewrite, KillAtAnyMomentLeavesAWholeSmallFile) {
    killLoop("", 200, 500, 20000);
}

// A large file's changes near its start still fit one step; a change that would move its whole tail does not,
// and is refused.
TEST(ProfileRewrite, KillAtAnyMomentLeavesAWholeLargeFile) {
    std::string filler;
    for (int line = 0; filler.size() < (3u << 20); ++line) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "; filler line %08d\r\n", line);
        filler += buffer;
    }
    // A save of it takes tens of milliseconds: the kills come after the first.
    killLoop(filler, 100, 10000, 50000);
}

// Three processes saving the same file at once, while another reads it: every read is one whole version.
TEST(ProfileRewrite, ConcurrentSavesDoNotInterleave) {
    TempDirectory dir;
    const std::string path = readOnlyFolderWithFile(dir.path(), "");
    const WholeVersions versions(kValues, "");
    std::vector<pid_t> writers;
    for (unsigned w = 0; w < 3; ++w) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failed = 0;
            for (unsigned i = 0; i < 200; ++i) {
                failed += writeProfileStrings(path, "S", entriesFor(kValues[(i + w) % kValues.size()])) ? 0 : 1;
            }
            ::_exit(failed == 0 ? 0 : 1);
        }
        writers.push_back(child);
    }
    int samples = 0;
    int torn = 0;
    int failedWriters = 0;
    std::string example;
    for (std::size_t running = writers.size(); running > 0;) {
        for (pid_t& writer : writers) {
            int status = 0;
            if (writer > 0 && ::waitpid(writer, &status, WNOHANG) == writer) {
                failedWriters += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
                writer = 0;
                --running;
            }
        }
        const std::optional<std::string> bytes = readProfileText(path);
        ++samples;
        if (!bytes || !versions.holds(*bytes)) {
            ++torn;
            example = bytes.value_or("(unreadable)");
        }
    }
    EXPECT_EQ(failedWriters, 0) << "a save failed";
    EXPECT_EQ(torn, 0) << "of " << samples << " samples, e.g. " << example;
    EXPECT_GT(samples, 10);
    EXPECT_TRUE(versions.holds(fileBytes(path)));
    EXPECT_EQ(snapshot(dir.path()).size(), 2u);
}

// A full disk: every save either writes its whole text or fails and leaves the file byte for byte as it was,
// in place and when replaced.
TEST(ProfileRewrite, FullDiskChangesNothingOrAll) {
    TempDirectory dir;
    const SmallFileSystem disk(dir, true, "size=256k");
    if (disk.kind().empty()) {
        GTEST_SKIP() << "needs root to mount a small file system";
    }
    RecordProperty("file_system", disk.kind());
    // Large enough that writing it whole, as a careless rewrite would, runs out of space halfway.
    const std::string tail(1 << 20, ';');
    ASSERT_EQ(::mkdir((disk.path() + "/ro").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((disk.path() + "/rw").c_str(), 0700), 0);
    const std::vector<std::string> paths{disk.path() + "/ro/file.ini", disk.path() + "/rw/file.ini"};
    for (const std::string& path : paths) {
        writeBytes(path, textFor(kValues[0], tail));
    }
    ASSERT_EQ(::chmod((disk.path() + "/ro").c_str(), 0555), 0);
    disk.fill(512 << 10);
    int saved = 0;
    int refused = 0;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        for (std::size_t i = 1; i <= 12; ++i) {
            const std::string before = fileBytes(path);
            const std::string& value = kValues[i % kValues.size()];
            if (writeProfileStrings(path, "S", entriesFor(value))) {
                ++saved;
                EXPECT_TRUE(withoutSpaces(fileBytes(path)) == withoutSpaces(textFor(value, tail)))
                    << "not the new text";
            } else {
                ++refused;
                const std::string after = fileBytes(path);
                EXPECT_TRUE(after == before) << "a refused save changed the file: " << after.substr(0, 80) << "... ("
                                             << after.size() << " bytes, " << before.size() << " before)";
            }
        }
    }
    EXPECT_GT(refused, 0) << "the disk was not full";
    std::cout << disk.kind() << ": " << saved << " saves made, " << refused << " refused\n";
}

} // namespace
