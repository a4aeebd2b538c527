/*
 * Performs profile file work through Win32 calls, turning each UTF-8 path into UTF-16 on the way.
 * A replacing save runs from a hidden, locked temporary file through writing, flushing and copying
 * of attributes to a rename or ReplaceFileW over the target; a rewrite in place uses reserve,
 * writeAt and truncate on the open file instead. The lock on a temporary file is what ties saves
 * and clean-ups together: createTemporary holds it, and removeIfLeftOver deletes only what it can
 * lock itself. Failures come back as return values, often chosen from GetLastError, so that error
 * has to be read before another system call replaces it.
 */
#include "platform/PathName.h"
#include "platform/ProfileFileSystem.h"
#include "platform/WideText.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>
#include <windows.h>

namespace profile_system {

namespace {

HANDLE handleOf(const File& file) {
    return reinterpret_cast<HANDLE>(file.handle());
}

std::intptr_t asHandle(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// Every path reaches Windows through here, so a long one gets its prefix wherever it is used.
std::wstring wide(const std::string& path) {
    // A path that cannot be converted becomes an empty one, which the file calls refuse, so
    // callers see an ordinary failure.
    return toSystemPath(path).value_or(std::wstring());
}

// Adds a separator only where directory lacks one: "C:\" and "a.ini" give "C:\a.ini", "C:\dir" and
// "a.ini" give "C:\dir\a.ini".
std::string joined(const std::string& directory, const std::string& name) {
    return !directory.empty() && (directory.back() == '\\' || directory.back() == '/') ? directory + name
                                                                                       : directory + "\\" + name;
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Names Windows gives its devices in every folder ("NUL", "C:\dir\com1.txt"), and paths into the device
// namespace ("\\.\pipe\x"): opening them may block, or do something.
bool namesADevice(const std::string& path) {
    if (path.starts_with("\\\\.\\") || path.starts_with("//./")) {
        return true;
    }
    std::string_view name = fileNameOf(path);
    // The extension and blanks before it do not stop a name from meaning a device: "nul .txt" is
    // cut to "nul ", then "nul", and matches as "NUL".
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string upper;
    std::transform(name.begin(), name.end(), std::back_inserter(upper), upperAscii);
    static constexpr std::array<std::string_view, 6> kDevices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) {
        return true;
    }
    // Exactly one digit from 1 to 9 may follow, so "COM1" is a device while "COM0" and "COM10" are
    // ordinary names.
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

// A file on disk, not a directory, a console, a printer port or a pipe, whose reading could block or never end.
bool isRegularFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& information) {
    // The type is asked first, so a pipe or console is turned away before its file information is
    // requested. information is only meaningful when this returns true.
    return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Includes deletion, without which nobody could rename or delete the file while one of these
// handles is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Byte-range locks on Windows are mandatory, so a lock over the whole file also keeps other programs from
// writing it meanwhile, which is the point.
bool lockWhole(HANDLE file, DWORD flags) {
    // The range starts at offset 0 and has the largest 64-bit length, so it also covers bytes
    // added after the lock was taken. The lock belongs to this handle: a second handle is held off
    // even within the same process.
    OVERLAPPED start{};
    return ::LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &start) != 0;
}

// The attributes a replacement takes over from the file it replaces; the rest belong to the file system.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool sizeOf(HANDLE file, std::uint64_t& size) {
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(file, &value) || value.QuadPart < 0) {
        return false;
    }
    size = static_cast<std::uint64_t>(value.QuadPart);
    return true;
}

} // namespace

File::~File() {
    if (isOpen()) {
        ::CloseHandle(handleOf(*this));
    }
}

// Takes ownership of handle and closes the one held before. Both 0 and INVALID_HANDLE_VALUE, which
// is -1 like kClosed, leave the object closed, so the result of CreateFileW can be passed in
// unchecked and tested with isOpen() afterwards.
void File::reset(std::intptr_t handle) {
    if (isOpen()) {
        ::CloseHandle(handleOf(*this));
    }
    m_handle = handle == 0 ? kClosed : handle;
}

// Call it only on an open file. The member is cleared before the system call, so the destructor
// does not close the handle a second time even when closing reports an error.
bool File::close() {
    const HANDLE handle = handleOf(*this);
    m_handle = kClosed;
    return ::CloseHandle(handle) != 0;
}

bool isUsablePath(const std::string& path) {
    const std::optional<std::wstring> converted = toWide(path);
    // An embedded NUL would end the path early once it is passed on as a C string, and the calls
    // would then act on a different file.
    return converted && !converted->empty() && converted->find(L'\0') == std::wstring::npos;
}

Kind kindOf(const std::string& path) {
    if (namesADevice(path)) {
        return Kind::Other;
    }
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Only a missing last component counts as Missing; a missing folder on the way gives
        // ERROR_PATH_NOT_FOUND and therefore Other.
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Kind::Missing : Kind::Other;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? Kind::Regular : Kind::Other;
}

// A path that does not exist yet, or is no reparse point, comes back unchanged. Otherwise the file
// is opened with links followed and Windows is asked for the final name of what was opened; a link
// to nowhere already fails at the opening.
std::optional<std::string> writeTarget(const std::string& path) {
    const std::wstring name = wide(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    File file;
    file.reset(asHandle(
        ::CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(
            handleOf(file), target.data(), static_cast<DWORD>(target.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::nullopt;
        }
        // On success length leaves out the terminating NUL and is smaller than the buffer. If the
        // buffer was too small, length is the size needed with the NUL, so the next round fits
        // unless the name grew meanwhile.
        if (length < target.size()) {
            target.resize(length);
            return toUtf8(target);
        }
        target.resize(length);
    }
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// info is filled only when the result is Regular. When the opened object turns out not to be a
// regular file, file stays open until its owner resets or destroys it.
Kind openExisting(const std::string& path, bool forWriting, File& file, FileInfo& info) {
    if (namesADevice(path)) {
        return Kind::Other;
    }
    // Others may go on reading, writing and renaming it meanwhile, as they may while an editor has it open.
    file.reset(asHandle(::CreateFileW(wide(path).c_str(), GENERIC_READ | (forWriting ? GENERIC_WRITE : 0), kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    if (!file.isOpen()) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Kind::Missing : Kind::Other;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!isRegularFile(handleOf(file), information)) {
        return Kind::Other;
    }
    info.device = information.dwVolumeSerialNumber;
    // Both halves are needed to tell files apart: high 1 and low 2 give 0x100000002. The index is
    // unique only within a volume, hence the serial number in device.
    info.index = (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    info.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    // A read-only file is not written to, as Windows itself refuses to replace one.
    info.mayBeWritten = (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    return Kind::Regular;
}

std::optional<std::string> readAll(File& file, std::size_t limit) {
    std::uint64_t size = 0;
    LARGE_INTEGER start{};
    // The size check refuses a large file before anything is read, and rewinding makes the result
    // independent of earlier reads through this handle.
    if (!sizeOf(handleOf(file), size) || size > limit ||
        !::SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    for (;;) {
        // Asks for at most one byte beyond the limit, in case the file grew after its size was
        // taken. With a limit of 100 and 90 bytes read, room is 11; if all 11 arrive, the text has
        // 101 bytes and is refused. room never reaches 0, which would look like the end of the
        // file.
        const std::size_t room = limit + 1 - text.size();
        DWORD count = 0;
        if (!::ReadFile(handleOf(file), buffer, static_cast<DWORD>(std::min(sizeof buffer, room)), &count, nullptr)) {
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, count);
        if (text.size() > limit) {
            return std::nullopt;
        }
    }
}

bool lock(File& file, bool exclusive) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!lockWhole(handleOf(file), (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY)) {
        // Only a lock held by someone else is worth waiting for; any other error ends the attempt
        // at once. The steady clock keeps the two seconds unaffected by changes to the system
        // time.
        if (::GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool directoryTakesNewFiles(const std::string&) {
    return true;
}

Outcome createTemporary(const std::string& directory, bool unnamed, const std::string& name, bool, File& file) {
    // Unnamed files are not offered here; NoName tells the caller to try again with a name.
    if (unnamed) {
        return Outcome::NoName;
    }
    // Shared with everyone, so that the rename and a clean-up may open it; the lock is what keeps them off.
    file.reset(asHandle(::CreateFileW(wide(joined(directory, name)).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      kShareAll, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr)));
    if (!file.isOpen()) {
        const DWORD error = ::GetLastError();
        return error == ERROR_ACCESS_DENIED                                  ? Outcome::NoPermission
               : error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Outcome::Taken
                                                                             : Outcome::Failed;
    }
    // A clean-up elsewhere may have found the file in the moment before it was locked, and deleted it.
    FILE_STANDARD_INFO standard{};
    // The lock comes before the question about deletion: once it is held, removeIfLeftOver can no
    // longer start deleting the file, so the answer stays valid. Asked the other way round, a
    // clean-up could slip in between.
    if (!lock(file, true) ||
        !::GetFileInformationByHandleEx(handleOf(file), FileStandardInfo, &standard, sizeof standard) ||
        standard.DeletePending) {
        file.reset(asHandle(INVALID_HANDLE_VALUE));
        return Outcome::Taken;
    }
    return Outcome::Done;
}

bool writeAll(File& file, std::string_view text) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN)) {
        return false;
    }
    while (!text.empty()) {
        // Pieces of at most 1 MiB keep the length within a DWORD: 2.5 MiB of text takes at least
        // three calls. A call that writes fewer bytes just leaves more for the next round, while
        // one that writes none ends the loop as a failure.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(handleOf(file), text.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    // The file position is now the end of the text, so this cuts off whatever a longer earlier
    // content left behind.
    return ::SetEndOfFile(handleOf(file)) != 0;
}

bool flush(File& file) {
    return ::FlushFileBuffers(handleOf(file)) != 0;
}

Outcome keepMetadata(File& old, File& temporary) {
    // The security descriptor and the streams come over with ReplaceFileW; the attributes are set here, hidden
    // only while it is a temporary file.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handleOf(old), &information)) {
        return Outcome::Failed;
    }
    FILE_BASIC_INFO basic{};
    const DWORD kept = information.dwFileAttributes & kKeptAttributes;
    // Zero would mean "leave the attributes alone" and keep the temporary file hidden, so a file
    // with none of the kept attributes gets NORMAL. The times stay zero for just that effect: they
    // are not changed.
    basic.FileAttributes = kept ? kept : FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(handleOf(temporary), FileBasicInfo, &basic, sizeof basic) ? Outcome::Done
                                                                                                  : Outcome::Failed;
}

// On success and failure alike temporary ends up closed, and its lock with it. Content and
// attributes must therefore be finished before this call.
Outcome replaceWith(File& temporary, bool, const std::string& directory, const std::string& name,
                    const std::string& target) {
    const std::wstring from = wide(joined(directory, name));
    const std::wstring to = wide(target);
    bool replaced;
    DWORD error = ERROR_SUCCESS;
    if (::GetFileAttributesW(to.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // A new file: a plain one.
        FILE_BASIC_INFO basic{};
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        replaced = ::SetFileInformationByHandle(handleOf(temporary), FileBasicInfo, &basic, sizeof basic) &&
                   ::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    } else {
        // Keeps the replaced file's security descriptor and its streams. It wants the file closed (Wine
        // refuses it open); a clean-up that takes the file in that moment makes us start again under another
        // name.
        temporary.close();
        replaced = ::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr);
    }
    if (!replaced) {
        // Saved before the deletion below, which may set an error of its own.
        error = ::GetLastError();
        ::DeleteFileW(from.c_str());
        temporary.reset(asHandle(INVALID_HANDLE_VALUE));
        if (error == ERROR_FILE_NOT_FOUND) {
            return Outcome::Taken;
        }
        return error == ERROR_ACCESS_DENIED || error == ERROR_UNABLE_TO_REMOVE_REPLACED ? Outcome::NoPermission
                                                                                        : Outcome::Failed;
    }
    if (temporary.isOpen()) {
        temporary.close();
    }
    return Outcome::Done;
}

void removeTemporary(File& temporary, const std::string& directory, const std::string& name) {
    ::DeleteFileW(wide(joined(directory, name)).c_str());
    // Closing comes last, so the lock keeps clean-ups away until the deletion has been requested.
    temporary.reset(asHandle(INVALID_HANDLE_VALUE));
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(wide(joined(directory, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        // Names that have no UTF-8 form are left out. Folders are listed as well, "." and ".."
        // among them, so callers have to filter.
        if (std::optional<std::string> name = toUtf8(found.cFileName)) {
            names.push_back(std::move(*name));
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

void removeIfLeftOver(const std::string& directory, const std::string& name) {
    File file;
    // Opens a link itself rather than its target, so the check below can turn it away and the file
    // it points to is left alone.
    file.reset(asHandle(::CreateFileW(wide(joined(directory, name)).c_str(), GENERIC_READ | DELETE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file.isOpen() || !isRegularFile(handleOf(file), information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        !lockWhole(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY)) {
        return;
    }
    // Deleted through the handle that holds the lock, so it is this very file.
    FILE_DISPOSITION_INFO disposition{};
    // This only marks the file; it disappears when the handles to it are closed, ours at the end
    // of this function.
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(handleOf(file), FileDispositionInfo, &disposition, sizeof disposition);
}

std::size_t atomicWriteUnit() {
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    return system.dwPageSize > 0 ? system.dwPageSize : 4096;
}

// Sets disk space aside without moving the end of the file, so later writes up to size are less
// likely to run out of room.
bool reserve(File& file, std::uint64_t size) {
    std::uint64_t current = 0;
    if (!sizeOf(handleOf(file), current)) {
        return false;
    }
    if (size <= current) {
        return true; // a smaller allocation would cut the file
    }
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (::SetFileInformationByHandle(handleOf(file), FileAllocationInfo, &allocation, sizeof allocation)) {
        return true;
    }
    const DWORD error = ::GetLastError();
    // Only a full disk counts as a failure; a file system that cannot reserve space must not
    // prevent the save.
    return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL;
}

bool mayGrowTo(std::uint64_t) {
    return true;
}

// The offset travels in two halves: 0x100000010 becomes Offset 0x10 and OffsetHigh 1. A result
// smaller than bytes.size() means a partial write, and 0 also stands for failure. The length is
// passed as a DWORD, so bytes must stay below 4 GiB.
std::size_t writeAt(File& file, std::uint64_t at, std::string_view bytes) {
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD written = 0;
    if (!::WriteFile(handleOf(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written, &where)) {
        return 0;
    }
    return written;
}

// Moves the file position to size and ends the file there; a size beyond the current end lengthens
// the file.
bool truncate(File& file, std::uint64_t size) {
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFilePointerEx(handleOf(file), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handleOf(file));
}

// Windows has no SIGXFSZ signal, so there is nothing to set up.
void prepareForWriting() {}

} // namespace profile_system
