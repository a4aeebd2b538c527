#pragma once

#include <string>
#include <vector>

// Refusals that real permissions cannot provoke (a security module or a network file system saying no past the
// permission bits, a sandbox without /proc, a file system without chmod), put into the system calls of a test
// program that links SystemCallFaults.cpp. Set for the life of a Scope; a program without a Scope runs as
// always. POSIX only.
struct SystemCallFaults {
    std::string refuseCreatingIn; // open() that creates a file under this path fails with createError
    int createError = 0;
    int renameError = 0;             // rename() fails with this
    bool noProc = false;             // linkat() from /proc fails as without /proc
    bool noUnnamedFiles = false;     // open() with O_TMPFILE fails with EOPNOTSUPP, as on file systems without it
    int chmodError = 0;              // fchmod() fails with this
    int fsyncError = 0;              // fsync() fails with this
    int pwriteError = 0;             // pwrite() fails with this
    bool shortPwrite = false;        // the next pwrite() writes half its bytes (at least one), once
    int listAttributesError = 0;     // flistxattr() fails with this
    std::vector<std::string> opened; // every path open() was called with, while the scope lasts

    class Scope {
    public:
        explicit Scope(SystemCallFaults faults);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        std::vector<std::string> opened() const;
    };
};
