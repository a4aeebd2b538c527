/*
 * Makes chosen system calls fail on demand: functions with the C library's names consult one
 * shared set of faults, then forward to the library's definition. A Scope's constructor installs
 * the set and starts the recording of opened paths; its destructor puts back an empty set, under
 * which calls are forwarded unchanged. One mutex guards the set and the recording flag, and is
 * released before a call is forwarded. The set belongs to the whole process, so Scopes must not
 * overlap: a second would replace the first one's faults and paths, and whichever ended first
 * would clear them.
 */
#include "tests/SystemCallFaults.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

// Defined in the test program, these come before the C library's own: every call of the program under test
// passes through them, and goes on to the real call unless a fault is set for it.

namespace {

std::mutex& guard() {
    static std::mutex mutex;
    return mutex;
}

// Built on first use, because the initializer of a global elsewhere may open a file before main
// runs.
SystemCallFaults& faults() {
    static SystemCallFaults current;
    return current;
}

// Read and written under guard(); false outside a Scope, so that the list of paths does not grow.
bool recording = false;

// RTLD_NEXT searches only the objects loaded after this one; an ordinary lookup could find the
// function defined here, which would then call itself without end. The cast is unchecked, so
// Function must match the library's signature.
template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// An empty prefix matches nothing, so a default set refuses no path. The comparison is plain text:
// "/tmp/a" also matches "/tmp/ab", and a relative path is not resolved first.
bool startsWith(const char* text, const std::string& prefix) {
    return !prefix.empty() && text && std::string_view(text).starts_with(prefix);
}

// The error to fail an open with, or 0 to let it through; notes the path either way.
int openFault(const char* path, int flags) {
    const std::lock_guard lock(guard());
    SystemCallFaults& f = faults();
    if (recording && path) {
        f.opened.emplace_back(path);
    }
    // O_TMPFILE includes the bit of O_DIRECTORY, so all its bits are compared; a test for any bit
    // would take the opening of a directory for an unnamed file.
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if (unnamed && f.noUnnamedFiles) {
        return EOPNOTSUPP;
    }
    // O_TMPFILE creates a file without O_CREAT, so it is counted here too.
    const bool creates = (flags & O_CREAT) != 0 || unnamed;
    return creates && startsWith(path, f.refuseCreatingIn) ? f.createError : 0;
}

int fail(int error) {
    errno = error;
    return -1;
}

// The error set for a call, read under the lock.
using ErrorOfCall = int SystemCallFaults::*;
int errorOf(ErrorOfCall error) {
    const std::lock_guard lock(guard());
    return faults().*error;
}

// How many of count bytes a pwrite may write: -1 for a failure (errno set), else count or fewer.
ssize_t pwriteAllowance(std::size_t count) {
    const std::lock_guard lock(guard());
    SystemCallFaults& f = faults();
    if (f.pwriteError) {
        errno = f.pwriteError;
        return -1;
    }
    // A count of 9 gives 4 and clears the flag; a count of 0 or 1 passes whole and leaves the flag
    // set for a later call.
    if (f.shortPwrite && count > 1) {
        f.shortPwrite = false;
        return static_cast<ssize_t>(count / 2);
    }
    return static_cast<ssize_t>(count);
}

// A pwrite through next, the C library's, as far as the faults let it.
template <typename Offset>
ssize_t faultedPwrite(ssize_t (*next)(int, const void*, std::size_t, Offset), int fd, const void* bytes,
                      std::size_t count, Offset at) {
    // A shortened write really puts its first bytes in the file, and the caller gets the smaller
    // count back.
    const ssize_t allowed = pwriteAllowance(count);
    return allowed < 0 ? -1 : next(fd, bytes, static_cast<std::size_t>(allowed), at);
}

} // namespace

SystemCallFaults::Scope::Scope(SystemCallFaults set) {
    const std::lock_guard lock(guard());
    faults() = std::move(set);
    recording = true;
}

SystemCallFaults::Scope::~Scope() {
    const std::lock_guard lock(guard());
    faults() = SystemCallFaults{};
    recording = false;
}

std::vector<std::string> SystemCallFaults::Scope::opened() const {
    const std::lock_guard lock(guard());
    return faults().opened;
}

extern "C" {

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    // The caller passes a mode only with these flags; reading an absent argument would be
    // undefined.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (const int error = openFault(path, flags)) {
        return fail(error);
    }
    static const auto next = real<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    if (const int error = openFault(path, flags)) {
        return fail(error);
    }
    static const auto next = real<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

// Built with _FORTIFY_SOURCE, as Debian's packages are, an open whose flags the compiler cannot see calls these.
int __open_2(const char* path, int flags) {
    if (const int error = openFault(path, flags)) {
        return fail(error);
    }
    static const auto next = real<int (*)(const char*, int)>("__open_2");
    return next(path, flags);
}

int __open64_2(const char* path, int flags) {
    if (const int error = openFault(path, flags)) {
        return fail(error);
    }
    static const auto next = real<int (*)(const char*, int)>("__open64_2");
    return next(path, flags);
}

int rename(const char* from, const char* to) noexcept {
    int error = 0;
    {
        const std::lock_guard lock(guard());
        error = faults().renameError;
    }
    if (error) {
        return fail(error);
    }
    static const auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags) noexcept {
    bool refuse = false;
    {
        // With noProc, linking from "/proc/self/fd/5" gives ENOENT, while a source elsewhere goes
        // through.
        const std::lock_guard lock(guard());
        refuse = faults().noProc && startsWith(from, "/proc/");
    }
    if (refuse) {
        return fail(ENOENT);
    }
    static const auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return next(fromDirectory, from, toDirectory, to, flags);
}

int fchmod(int fd, mode_t mode) noexcept {
    int error = 0;
    {
        const std::lock_guard lock(guard());
        error = faults().chmodError;
    }
    if (error) {
        return fail(error);
    }
    static const auto next = real<int (*)(int, mode_t)>("fchmod");
    return next(fd, mode);
}

int fsync(int fd) {
    if (const int error = errorOf(&SystemCallFaults::fsyncError)) {
        return fail(error);
    }
    static const auto next = real<int (*)(int)>("fsync");
    return next(fd);
}

ssize_t pwrite(int fd, const void* bytes, std::size_t count, off_t at) {
    static const auto next = real<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
    return faultedPwrite(next, fd, bytes, count, at);
}

ssize_t pwrite64(int fd, const void* bytes, std::size_t count, off64_t at) {
    static const auto next = real<ssize_t (*)(int, const void*, std::size_t, off64_t)>("pwrite64");
    return faultedPwrite(next, fd, bytes, count, at);
}

ssize_t flistxattr(int fd, char* names, std::size_t size) noexcept {
    // This also fails a call of size 0, which only asks how long the list is.
    if (const int error = errorOf(&SystemCallFaults::listAttributesError)) {
        return fail(error);
    }
    static const auto next = real<ssize_t (*)(int, char*, std::size_t)>("flistxattr");
    return next(fd, names, size);
}

} // extern "C"
