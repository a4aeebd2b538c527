#include "platform/ProfileFile.h"
#include "platform/WideText.h"

#include <algorithm>
#include <new>
#include <windows.h>

namespace {

// Closes a handle when it goes out of scope, unless it was closed (and checked) already.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : m_handle(handle) {}
    ~Handle() {
        if (isOpen()) {
            ::CloseHandle(m_handle);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return m_handle; }
    bool isOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    void reset(HANDLE handle) {
        if (isOpen()) {
            ::CloseHandle(m_handle);
        }
        m_handle = handle;
    }
    bool close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return ::CloseHandle(handle) != 0;
    }

private:
    HANDLE m_handle;
};

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Opens an existing file to read it. Others may go on reading, writing and renaming it meanwhile, as they may
// while an editor has it open.
HANDLE openForReading(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file on disk, not a directory, a console, a printer port or a pipe ("NUL", "COM1", "\\.\pipe\x"), whose
// reading could block or never end.
bool isRegularFile(HANDLE file, BY_HANDLE_FILE_INFORMATION& information) {
    return ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The rest of an open regular file, or nothing when it cannot be read or holds more than kProfileFileMax bytes.
std::optional<std::string> readBounded(HANDLE file, const BY_HANDLE_FILE_INFORMATION& information) {
    const unsigned long long size =
        (static_cast<unsigned long long>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (size > kProfileFileMax) {
        return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t room = kProfileFileMax + 1 - text.size();
        DWORD count = 0;
        if (!::ReadFile(file, buffer, static_cast<DWORD>(std::min(sizeof buffer, room)), &count, nullptr)) {
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, count);
        if (text.size() > kProfileFileMax) {
            return std::nullopt;
        }
    }
}

bool writeAllAt(HANDLE file, std::string_view text) {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        return false;
    }
    while (!text.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 20));
        DWORD written = 0;
        if (!::WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return ::SetEndOfFile(file) != 0;
}

// The file a write to path lands in: path itself, or where the symbolic link or junction at path leads;
// nothing for a link to nowhere.
std::optional<std::wstring> writeTarget(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    Handle file(openForReading(path));
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::wstring target(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(file.get(), target.data(), static_cast<DWORD>(target.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < target.size()) {
            target.resize(length);
            return target;
        }
        target.resize(length);
    }
}

// The directory part of path, "." for a bare name. A drive's root keeps its separator: "C:\".
std::wstring directoryOf(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L".";
    }
    if (separator == 2 && path[1] == L':') {
        return path.substr(0, 3);
    }
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

std::wstring joined(const std::wstring& directory, const std::wstring& name) {
    return !directory.empty() && isSeparator(directory.back()) ? directory + name : directory + L"\\" + name;
}

// Temporary files are hidden, so that the Load dialog does not offer them, and carry the saving process's id,
// so that a later save can tell the leftovers of a save that was killed from the file of a save still running.
constexpr std::wstring_view kTemporaryPrefix = L".murkhollow-save-";

std::wstring temporaryName(unsigned serial) {
    return std::wstring(kTemporaryPrefix) + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(serial) +
           L".tmp";
}

// The id of the process that made the temporary file called name, or 0 when name is no temporary file of ours.
DWORD temporaryOwner(std::wstring_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(L".tmp")) {
        return 0;
    }
    name.remove_prefix(kTemporaryPrefix.size());
    DWORD id = 0;
    std::size_t digits = 0;
    for (; digits < name.size() && name[digits] >= L'0' && name[digits] <= L'9' && digits < 10; ++digits) {
        id = id * 10 + static_cast<DWORD>(name[digits] - L'0');
    }
    return digits > 0 && digits < name.size() && name[digits] == L'-' ? id : 0;
}

bool isRunning(DWORD processId) {
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (!process) {
        // Access denied means a process of someone else's that still runs.
        return ::GetLastError() != ERROR_INVALID_PARAMETER;
    }
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

// Removes what saves that were killed midway left in directory: temporary files of ours whose process is gone.
void removeStaleTemporaries(const std::wstring& directory) {
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileW(joined(directory, std::wstring(kTemporaryPrefix) + L"*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const DWORD owner = temporaryOwner(found.cFileName);
        if (owner != 0 && owner != ::GetCurrentProcessId() && !isRunning(owner) &&
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
            ::DeleteFileW(joined(directory, found.cFileName).c_str());
        }
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
}

enum class Outcome { Done, Failed, NoPermission };

// The attributes a replacement takes over from the file it replaces; the rest belong to the file system.
constexpr DWORD kKeptAttributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Writes text to a new hidden file in directory, flushes it and moves it over target in one step. attributes
// are those of the file being replaced, or 0 for a new file.
Outcome replaceFile(const std::wstring& target, const std::wstring& directory, std::string_view text,
                    DWORD attributes) {
    static unsigned serial = 0;
    std::wstring temporary;
    Handle file;
    for (int attempt = 0; attempt < 100 && !file.isOpen(); ++attempt) {
        temporary = joined(directory, temporaryName(serial++));
        file.reset(
            ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        if (!file.isOpen()) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_ACCESS_DENIED) {
                return Outcome::NoPermission;
            }
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
                return Outcome::Failed;
            }
        }
    }
    if (!file.isOpen()) {
        return Outcome::Failed;
    }
    if (!writeAllAt(file.get(), text) || !::FlushFileBuffers(file.get()) || !file.close()) {
        file.reset(INVALID_HANDLE_VALUE);
        ::DeleteFileW(temporary.c_str());
        return Outcome::Failed;
    }
    // Hidden only while it is a temporary file: a new file is a plain one, a replacement looks as the old did.
    const DWORD kept = attributes & kKeptAttributes;
    if (!::SetFileAttributesW(temporary.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL) ||
        !::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary.c_str());
        return Outcome::Failed;
    }
    return Outcome::Done;
}

// For a file that may be written in a folder that takes no new file: rewrites the file itself, which is not
// atomic. A failure puts the old bytes back as far as the system lets it.
bool rewriteInPlace(const std::wstring& target, const BY_HANDLE_FILE_INFORMATION& old, std::string_view oldText,
                    std::string_view text) {
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE | GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION now{};
    if (!file.isOpen() || !isRegularFile(file.get(), now) || now.dwVolumeSerialNumber != old.dwVolumeSerialNumber ||
        now.nFileIndexHigh != old.nFileIndexHigh || now.nFileIndexLow != old.nFileIndexLow) {
        return false;
    }
    if (writeAllAt(file.get(), text) && ::FlushFileBuffers(file.get())) {
        return file.close();
    }
    if (writeAllAt(file.get(), oldText)) {
        ::FlushFileBuffers(file.get());
    }
    return false;
}

// writeProfileStrings once its arguments are checked.
bool replaceProfile(const std::wstring& path, std::string_view section, std::span<const ProfileEntry> entries) {
    const std::optional<std::wstring> target = writeTarget(path);
    if (!target) {
        return false;
    }
    const std::wstring directory = directoryOf(*target);
    const DWORD directoryAttributes = ::GetFileAttributesW(directory.c_str());
    if (directoryAttributes == INVALID_FILE_ATTRIBUTES || (directoryAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }

    std::string oldText;
    BY_HANDLE_FILE_INFORMATION old{};
    bool exists = false;
    {
        Handle file(openForReading(*target));
        if (file.isOpen()) {
            // A read-only file is not written to, as Windows itself refuses to replace one.
            if (!isRegularFile(file.get(), old) || (old.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
                return false;
            }
            std::optional<std::string> text = readBounded(file.get(), old);
            if (!text) {
                return false;
            }
            oldText = std::move(*text);
            exists = true;
        } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
            return false;
        }
    }
    const std::string text = updatedProfileText(oldText, section, entries);
    removeStaleTemporaries(directory);
    const Outcome replaced = replaceFile(*target, directory, text, exists ? old.dwFileAttributes : 0);
    if (replaced != Outcome::NoPermission) {
        return replaced == Outcome::Done;
    }
    return exists && rewriteInPlace(*target, old, oldText, text);
}

} // namespace

std::optional<std::string> readProfileText(const std::string& path) {
    const std::optional<std::wstring> wide = toWide(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos) {
        return std::nullopt;
    }
    try {
        Handle file(openForReading(*wide));
        BY_HANDLE_FILE_INFORMATION information{};
        if (!file.isOpen() || !isRegularFile(file.get(), information)) {
            return std::nullopt;
        }
        return readBounded(file.get(), information);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool writeProfileStrings(const std::string& path, std::string_view section, std::span<const ProfileEntry> entries) {
    if (!isValidProfileUpdate(section, entries)) {
        return false;
    }
    const std::optional<std::wstring> wide = toWide(path);
    if (!wide || wide->empty() || wide->find(L'\0') != std::wstring::npos) {
        return false;
    }
    try {
        return replaceProfile(*wide, section, entries);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
