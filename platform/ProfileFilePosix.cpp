#include "platform/ProfileFileSystem.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace profile_system {

namespace {

int fdOf(const File& file) {
    return static_cast<int>(file.handle());
}

bool hasWriteBit(const struct stat& status) {
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool isPermissionError(int error) {
    return error == EACCES || error == EPERM;
}

std::string joined(const std::string& directory, const std::string& name) {
    return directory.ends_with('/') ? directory + name : directory + "/" + name;
}

bool isSameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void flushDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The extended attributes a saved file takes over: the user's own, and the access control list. The system's
// other namespaces (security labels, trusted attributes) belong to the system, which sets them for new files.
bool isKeptAttribute(std::string_view name) {
    return name.starts_with("user.") || name == "system.posix_acl_access";
}

bool copyAttributes(int from, int to) {
    std::string names(256, '\0');
    ssize_t length;
    while ((length = ::flistxattr(from, names.data(), names.size())) < 0 && errno == ERANGE) {
        names.resize(names.size() * 4);
    }
    if (length < 0) {
        return errno == ENOTSUP;
    }
    names.resize(static_cast<std::size_t>(length));
    for (std::size_t begin = 0; begin < names.size();) {
        const std::size_t end = names.find('\0', begin);
        const std::string name = names.substr(begin, end - begin);
        begin = end == std::string::npos ? names.size() : end + 1;
        if (!isKeptAttribute(name)) {
            continue;
        }
        std::string value(256, '\0');
        ssize_t size;
        while ((size = ::fgetxattr(from, name.c_str(), value.data(), value.size())) < 0 && errno == ERANGE) {
            value.resize(value.size() * 4);
        }
        if (size < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(size), 0) != 0) {
            return false;
        }
    }
    return true;
}

// Whether a file of mode and group gives no one more than a file of old gave: no permission bit it lacked,
// and, should the group differ, no more for that group than old gave everyone.
bool isNoWider(const struct stat& now, const struct stat& old) {
    if ((now.st_mode & 07777 & ~old.st_mode) != 0) {
        return false;
    }
    return now.st_gid == old.st_gid || ((now.st_mode >> 3) & 07 & ~old.st_mode) == 0;
}

} // namespace

File::~File() {
    if (isOpen()) {
        ::close(fdOf(*this));
    }
}

void File::reset(std::intptr_t handle) {
    if (isOpen()) {
        ::close(fdOf(*this));
    }
    m_handle = handle;
}

bool File::close() {
    const int fd = fdOf(*this);
    m_handle = kClosed;
    return ::close(fd) == 0;
}

bool isUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

Kind kindOf(const std::string& path) {
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0) {
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    }
    return S_ISREG(status.st_mode) ? Kind::Regular : Kind::Other;
}

std::optional<std::string> writeTarget(const std::string& path) {
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    char* const resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) {
        return std::nullopt;
    }
    std::string target(resolved);
    ::free(resolved);
    return target;
}

bool isDirectory(const std::string& path) {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

Kind openExisting(const std::string& path, bool forWriting, File& file, FileInfo& info) {
    // Non-blocking, so that a pipe put in the file's place since kindOf looked returns at once.
    file.reset(::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    }
    struct stat status = {};
    if (::fstat(fdOf(file), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        return Kind::Other;
    }
    info.device = status.st_dev;
    info.index = status.st_ino;
    info.size = static_cast<std::uint64_t>(status.st_size);
    // The permission bits are checked as well as access(), which lets the superuser write anything: a file
    // that nobody may write to is not written to, whoever asks.
    info.mayBeWritten = hasWriteBit(status) && ::access(path.c_str(), W_OK) == 0;
    return Kind::Regular;
}

std::optional<std::string> readAll(File& file, std::size_t limit) {
    struct stat status = {};
    if (::fstat(fdOf(file), &status) != 0 || status.st_size < 0 ||
        static_cast<unsigned long long>(status.st_size) > limit) {
        return std::nullopt;
    }
    // The size is only a hint: the file may grow while it is read.
    std::string text;
    text.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t room = limit + 1 - text.size();
        const ssize_t count =
            ::pread(fdOf(file), buffer, std::min(sizeof buffer, room), static_cast<off_t>(text.size()));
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
        if (text.size() > limit) {
            return std::nullopt;
        }
    }
}

bool lock(File& file, bool exclusive) {
    // flock belongs to the open file, not the process: it holds across PID namespaces and threads alike.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (::flock(fdOf(file), (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool directoryTakesNewFiles(const std::string& directory) {
    struct stat status = {};
    return ::stat(directory.c_str(), &status) == 0 && hasWriteBit(status) &&
           ::access(directory.c_str(), W_OK | X_OK) == 0;
}

Outcome createTemporary(const std::string& directory, bool unnamed, const std::string& name, bool replacement,
                        File& file) {
    const mode_t mode = replacement ? 0600 : 0666;
    if (unnamed) {
        // Whatever stops an unnamed file (an old kernel, a file system without them, a rule of some security
        // module), a named one gets the final say.
        file.reset(::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
        return file.isOpen() && ::flock(fdOf(file), LOCK_EX) == 0 ? Outcome::Done : Outcome::NoName;
    }
    const std::string path = joined(directory, name);
    file.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!file.isOpen()) {
        return isPermissionError(errno) ? Outcome::NoPermission : errno == EEXIST ? Outcome::Taken : Outcome::Failed;
    }
    // A clean-up elsewhere may have found the file in the moment before it was locked, and removed it.
    struct stat mine = {};
    struct stat named = {};
    if (::flock(fdOf(file), LOCK_EX) != 0 || ::fstat(fdOf(file), &mine) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        !isSameFile(mine, named)) {
        file.reset(-1);
        return Outcome::Taken;
    }
    return Outcome::Done;
}

bool writeAll(File& file, std::string_view text) {
    for (off_t offset = 0; !text.empty();) {
        const ssize_t count = ::pwrite(fdOf(file), text.data(), text.size(), offset);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(count));
        offset += count;
    }
    return true;
}

bool flush(File& file) {
    return ::fsync(fdOf(file)) == 0;
}

Outcome keepMetadata(File& old, File& temporary) {
    struct stat before = {};
    if (::fstat(fdOf(old), &before) != 0) {
        return Outcome::Failed;
    }
    const int fd = fdOf(temporary);
    // Only the superuser, or an owner staying in their own groups, may keep the owner; anyone else who saves
    // over a file they may write gets a file of their own, as any editor would give them.
    const bool ownerKept = ::fchown(fd, before.st_uid, before.st_gid) == 0;
    static_cast<void>(ownerKept);
    if (!copyAttributes(fdOf(old), fd)) {
        return Outcome::Failed;
    }
    // Last, after the text is written (a write clears the set-id bits) and after the access control list, whose
    // mask this sets back from the old group bits. A file system without chmod may still give an acceptable file.
    const bool modeKept = ::fchmod(fd, before.st_mode & 07777) == 0;
    static_cast<void>(modeKept);
    struct stat after = {};
    return ::fstat(fd, &after) == 0 && isNoWider(after, before) ? Outcome::Done : Outcome::Failed;
}

Outcome replaceWith(File& temporary, bool unnamed, const std::string& directory, const std::string& name,
                    const std::string& target) {
    const std::string path = joined(directory, name);
    if (unnamed) {
        // Without /proc (some sandboxes and chroots) there is no way to name it: a named file is made instead.
        const std::string procPath = "/proc/self/fd/" + std::to_string(fdOf(temporary));
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            return errno == EEXIST ? Outcome::Failed : Outcome::NoName;
        }
    }
    if (::rename(path.c_str(), target.c_str()) != 0) {
        // A sticky folder refuses to replace another user's file, which we may still write.
        const Outcome outcome = isPermissionError(errno) ? Outcome::NoPermission : Outcome::Failed;
        ::unlink(path.c_str());
        return outcome;
    }
    // The new text is in place; making the rename itself durable is all that is left, and a failure there
    // cannot be undone, so it is not reported.
    flushDirectory(directory);
    temporary.close();
    return Outcome::Done;
}

void removeTemporary(File& temporary, const std::string& directory, const std::string& name) {
    ::unlink(joined(directory, name).c_str());
    temporary.reset(-1);
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* const listing = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(listing);
    }
    return names;
}

void removeIfLeftOver(const std::string& directory, const std::string& name) {
    File folder;
    folder.reset(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        return;
    }
    // Looked at before it is opened: a device of that name is no leftover, and opening it could do something.
    struct stat status = {};
    if (::fstatat(fdOf(folder), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
        return;
    }
    File file;
    file.reset(::openat(fdOf(folder), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen() || ::fstat(fdOf(file), &status) != 0 || !S_ISREG(status.st_mode) ||
        ::flock(fdOf(file), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    // Ours now: no save holds it. Removed only if the name still leads to the file we hold.
    struct stat named = {};
    if (::fstatat(fdOf(folder), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && isSameFile(status, named)) {
        ::unlinkat(fdOf(folder), name.c_str(), 0);
    }
}

std::size_t atomicWriteUnit() {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

bool reserve(File& file, std::uint64_t size) {
    const int result = ::fallocate(fdOf(file), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size));
    return result == 0 || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
}

bool mayGrowTo(std::uint64_t size) {
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur;
}

std::size_t writeAt(File& file, std::uint64_t at, std::string_view bytes) {
    ssize_t count;
    while ((count = ::pwrite(fdOf(file), bytes.data(), bytes.size(), static_cast<off_t>(at))) < 0 && errno == EINTR) {
    }
    return count < 0 ? 0 : static_cast<std::size_t>(count);
}

bool truncate(File& file, std::uint64_t size) {
    return ::ftruncate(fdOf(file), static_cast<off_t>(size)) == 0;
}

void prepareForWriting() {
    struct sigaction current = {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) {
        return;
    }
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

} // namespace profile_system
