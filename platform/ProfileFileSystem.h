#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The system calls that reading and saving profile files (ProfileFile.cpp, the same on every system) are made
// of: ProfileFilePosix.cpp and ProfileFileWin32.cpp implement them and hold no rule of their own. Paths are
// UTF-8 here; the Windows side turns them into UTF-16 for each call.
namespace profile_system {

// An open file, closed when it goes out of scope unless it was closed (and checked) already.
class File {
public:
    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return m_handle != kClosed; }
    std::intptr_t handle() const { return m_handle; }
    void reset(std::intptr_t handle);
    bool close();

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t m_handle = kClosed;
};

enum class Kind { Missing, Regular, Other };

enum class Outcome {
    Done,
    Failed,       // give up, nothing changed
    NoPermission, // the folder or file system refused us: the file may still be rewritten in place
    NoName,       // an unnamed temporary file could not be made or named: a named one may still do
    Taken,        // the temporary file was taken from us (by a clean-up, before we held it): try another name
};

// What identifies an open file, and whether it may be written.
struct FileInfo {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    // The system's own rule: POSIX, a write bit for someone and access() for us; Windows, not read-only.
    bool mayBeWritten = false;

    bool isSameFile(const FileInfo& other) const { return device == other.device && index == other.index; }
};

// A path the system can take at all: not empty, no NUL, and on Windows valid UTF-8.
bool isUsablePath(const std::string& path);

// What path names, links followed, before anything opens it: opening a device or a pipe can have effects.
Kind kindOf(const std::string& path);

// The file a write to path lands in: path itself, or where the symbolic link at path leads; nothing for a
// link to nowhere.
std::optional<std::string> writeTarget(const std::string& path);

bool isDirectory(const std::string& path);

// Opens the existing regular file at path, to read, or to read and write, and checks again on the open file
// that it is one. Missing when there is none, Other when it is no regular file or cannot be opened.
Kind openExisting(const std::string& path, bool forWriting, File& file, FileInfo& info);

// All of file from its start, or nothing when it cannot be read or holds more than limit bytes.
std::optional<std::string> readAll(File& file, std::size_t limit);

// A lock on the whole of file that other saves and loads respect, across processes and PID namespaces. Waits a
// little for a lock held by someone else, and gives up rather than hang.
bool lock(File& file, bool exclusive);

// Whether directory takes new files from us, going by its permission bits (Windows: always, and the system
// answers when the file is made).
bool directoryTakesNewFiles(const std::string& directory);

// Makes a new file in directory that nobody else can see or take: unnamed where the system allows (unnamed
// true), otherwise called name, and locked as long as it is open, so that a clean-up knows it for a save that
// still runs. A replacement lets only us at it until keepMetadata; a new file gets what the system gives new
// files (the umask, a folder's default access control list).
Outcome createTemporary(const std::string& directory, bool unnamed, const std::string& name, bool replacement,
                        File& file);

bool writeAll(File& file, std::string_view text);
bool flush(File& file);

// Gives the finished temporary file temporary the owner, permissions, access control list and extended
// attributes of the open file old; fails when it would end up with wider permissions than old.
Outcome keepMetadata(File& old, File& temporary);

// Puts the finished temporary file in target's place in one step: first naming an unnamed one name (NoName
// when that is impossible). On failure no new name is left behind; NoPermission when the system refused the
// step although the file may be written (a sticky folder and another user's file).
Outcome replaceWith(File& temporary, bool unnamed, const std::string& directory, const std::string& name,
                    const std::string& target);

// Removes our own named temporary file (held by temporary) after a failed save.
void removeTemporary(File& temporary, const std::string& directory, const std::string& name);

// Removes the temporary file called name in directory if it is a regular file and no save holds its lock.
void removeIfLeftOver(const std::string& directory, const std::string& name);

// The names of the entries of directory; empty when it cannot be read.
std::vector<std::string> namesIn(const std::string& directory);

// For the rewrite in place.
std::size_t atomicWriteUnit();                // a write within one such block is all or nothing
bool reserve(File& file, std::uint64_t size); // room for size bytes; true where unsupported
bool mayGrowTo(std::uint64_t size);           // the file size limit allows size bytes
std::size_t writeAt(File& file, std::uint64_t at, std::string_view bytes); // one system call: bytes written
bool truncate(File& file, std::uint64_t size);

// Lets a write that reaches the file size limit fail, rather than end the program (SIGXFSZ).
void prepareForWriting();

// Names of temporary files, the same on every system (ProfileFile.cpp).
std::string newTemporaryName();
bool isTemporaryName(std::string_view name);

} // namespace profile_system
