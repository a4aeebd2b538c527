#include "platform/ProfileFile.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// Closes a descriptor when it goes out of scope, unless it was closed (and checked) already.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool isUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

// The rest of an open regular file, or nothing when it cannot be read or holds more than kProfileFileMax
// bytes. The size the file had when it was opened is only a hint: it may grow while it is read.
std::optional<std::string> readBounded(int fd, const struct stat& status) {
    if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > kProfileFileMax) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t room = kProfileFileMax + 1 - text.size();
        const ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, room));
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(count));
        if (text.size() > kProfileFileMax) {
            return std::nullopt;
        }
    }
}

bool writeAllAt(int fd, std::string_view text, off_t offset) {
    while (!text.empty()) {
        const ssize_t count = ::pwrite(fd, text.data(), text.size(), offset);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

bool hasWriteBit(const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

void ignoreFileSizeSignal() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) {
        return;
    }
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

// The file a write to path lands in: path itself, or where the symbolic link at path leads.
std::optional<std::string> writeTarget(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) {
        return std::nullopt;
    }
    return target.string();
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Temporary files are hidden, so that the Load dialog does not offer them, and carry the saving process's
// id, so that a later save can tell the leftovers of a save that was killed from the file of a save still
// running in another process.
constexpr std::string_view kTemporaryPrefixes[] = {".murkhollow-save-", ".profile-"};

std::string temporaryName(unsigned serial) {
    return std::string(kTemporaryPrefixes[0]) + std::to_string(::getpid()) + "-" + std::to_string(serial) + ".tmp";
}

// The id of the process that made the temporary file called name, or 0 when name is no temporary file of ours.
pid_t temporaryOwner(std::string_view name) {
    if (!name.ends_with(".tmp")) {
        return 0;
    }
    for (std::string_view prefix : kTemporaryPrefixes) {
        if (name.starts_with(prefix)) {
            const std::string rest(name.substr(prefix.size()));
            char* end = nullptr;
            const long pid = std::strtol(rest.c_str(), &end, 10);
            return end != rest.c_str() && *end == '-' && pid > 0 ? static_cast<pid_t>(pid) : 0;
        }
    }
    return 0;
}

// Removes what saves that were killed midway left in directory: temporary files of ours whose process is gone.
void removeStaleTemporaries(const std::string& directory) {
    DIR* const listing = ::opendir(directory.c_str());
    if (!listing) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t owner = temporaryOwner(entry->d_name);
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat status {};
        if (::fstatat(::dirfd(listing), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
            ::unlinkat(::dirfd(listing), entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

enum class Outcome { Done, Failed, NoPermission };

// A new file in directory that nobody can see until it is given a name: an unnamed file where the file
// system has them, so that a save killed midway leaves nothing behind, otherwise a hidden temporary file.
// name stays empty for an unnamed file.
Outcome createTemporary(const std::string& directory, Descriptor& file, std::string& name) {
    static unsigned serial = 0;
    const int unnamed = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        file.reset(unnamed);
        return Outcome::Done;
    }
    if (isPermissionError(errno) || errno == EROFS) {
        return isPermissionError(errno) ? Outcome::NoPermission : Outcome::Failed;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = directory + "/" + temporaryName(serial++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            file.reset(fd);
            return Outcome::Done;
        }
        if (errno != EEXIST) {
            return isPermissionError(errno) ? Outcome::NoPermission : Outcome::Failed;
        }
    }
    return Outcome::Failed;
}

// Gives the finished unnamed file fd a hidden name in directory; the name is empty when that fails.
std::string nameUnnamedFile(int fd, const std::string& directory) {
    static unsigned serial = 0;
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = directory + "/" + temporaryName(serial++);
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

void flushDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes text to a new file in directory and renames it to target. old describes the file being replaced, if
// any, whose mode bits and owner the new one takes.
Outcome replaceFile(const std::string& target, const std::string& directory, std::string_view text,
                    const struct stat* old) {
    Descriptor file;
    std::string temporary;
    const Outcome created = createTemporary(directory, file, temporary);
    if (created != Outcome::Done) {
        return created;
    }
    const auto fail = [&] {
        file.close();
        if (!temporary.empty()) {
            ::unlink(temporary.c_str());
        }
        return Outcome::Failed;
    };
    if (old) {
        // Only the superuser, or an owner staying in their own groups, may keep the owner; anyone else who
        // saves over a file they may write gets a file of their own, as any editor would give them. So a
        // failure here is expected and not an error.
        const bool ownerKept = ::fchown(file.get(), old->st_uid, old->st_gid) == 0;
        static_cast<void>(ownerKept);
        // After fchown, which clears the set-id bits.
        if (::fchmod(file.get(), old->st_mode & 07777) != 0) {
            return fail();
        }
    }
    if (!writeAllAt(file.get(), text, 0) || ::fsync(file.get()) != 0) {
        return fail();
    }
    if (temporary.empty()) {
        temporary = nameUnnamedFile(file.get(), directory);
        if (temporary.empty()) {
            return fail();
        }
    }
    if (!file.close()) {
        ::unlink(temporary.c_str());
        return Outcome::Failed;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Outcome::Failed;
    }
    // The new text is in place; making the rename itself durable is all that is left, and a failure there
    // cannot be undone, so it is not reported.
    flushDirectory(directory);
    return Outcome::Done;
}

// For a file that may be written in a directory that takes no new file: rewrites the file itself, which is
// not atomic. A failure puts the old bytes back as far as the system lets it.
bool rewriteInPlace(const std::string& target, const struct stat& old, std::string_view oldText,
                    std::string_view text) {
    Descriptor file(::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || status.st_dev != old.st_dev ||
        status.st_ino != old.st_ino) {
        return false;
    }
    if (writeAllAt(file.get(), text, 0) && ::ftruncate(file.get(), static_cast<off_t>(text.size())) == 0 &&
        ::fsync(file.get()) == 0) {
        return file.close();
    }
    if (writeAllAt(file.get(), oldText, 0) && ::ftruncate(file.get(), static_cast<off_t>(oldText.size())) == 0) {
        ::fsync(file.get());
    }
    return false;
}

// writeProfileStrings once its arguments are checked.
bool replaceProfile(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries) {
    const std::optional<std::string> target = writeTarget(path);
    if (!target) {
        return false;
    }
    const std::string directory = directoryOf(*target);
    struct stat directoryStatus {};
    if (::stat(directory.c_str(), &directoryStatus) != 0 || !S_ISDIR(directoryStatus.st_mode)) {
        return false;
    }

    std::string oldText;
    struct stat oldStatus {};
    bool exists = false;
    {
        Descriptor old(::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (old.get() >= 0) {
            // The permission bits are checked as well as access(), which lets the superuser write anything: a
            // file or folder that nobody may write to is not written to, whoever asks.
            if (::fstat(old.get(), &oldStatus) != 0 || !S_ISREG(oldStatus.st_mode) || !hasWriteBit(oldStatus) ||
                ::access(target->c_str(), W_OK) != 0) {
                return false;
            }
            std::optional<std::string> text = readBounded(old.get(), oldStatus);
            if (!text) {
                return false;
            }
            oldText = std::move(*text);
            exists = true;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    const std::string text = updatedProfileText(oldText, section, entries);
    if (hasWriteBit(directoryStatus) && ::access(directory.c_str(), W_OK | X_OK) == 0) {
        removeStaleTemporaries(directory);
        const Outcome replaced = replaceFile(*target, directory, text, exists ? &oldStatus : nullptr);
        if (replaced != Outcome::NoPermission) {
            return replaced == Outcome::Done;
        }
    }
    return exists && rewriteInPlace(*target, oldStatus, oldText, text);
}

} // namespace

std::optional<std::string> readProfileText(const std::string& path) {
    if (!isUsablePath(path)) {
        return std::nullopt;
    }
    // Non-blocking, so that opening a pipe returns at once; it is then refused as not a regular file.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    try {
        return readBounded(file.get(), status);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool writeProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries) {
    if (!isUsablePath(path) || !isValidProfileUpdate(section, entries)) {
        return false;
    }
    ignoreFileSizeSignal();
    try {
        return replaceProfile(path, section, entries);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
