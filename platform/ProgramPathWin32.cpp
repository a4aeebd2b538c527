#include "platform/PathName.h"
#include "platform/ProgramPath.h"
#include "platform/WideText.h"

#include <windows.h>

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of the root of an absolute path: "C:\" (3), or "\\server\share" up to the separator after the
// share; 0 for a path that is not absolute ("prog.exe", "C:prog.exe", "\prog.exe").
std::size_t rootLength(const std::string& path) {
    if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == ':' && isSeparator(path[2])) {
        return 3;
    }
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        const std::size_t server = path.find_first_of("\\/", 2);
        if (server == std::string::npos || server == 2) {
            return 0;
        }
        const std::size_t share = path.find_first_of("\\/", server + 1);
        if (share == std::string::npos || share == server + 1) {
            return 0;
        }
        return share;
    }
    return 0;
}

// A path started as "\\?\C:\..." or "\\?\UNC\server\share\..." in its ordinary spelling, to which a name can
// be added with "/" as everywhere else.
std::string withoutLongPathPrefix(std::string path) {
    if (path.starts_with("\\\\?\\UNC\\")) {
        return "\\" + path.substr(7);
    }
    if (path.starts_with("\\\\?\\")) {
        return path.substr(4);
    }
    return path;
}

} // namespace

std::string programFilePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
    return withoutLongPathPrefix(toUtf8(buffer).value_or(std::string()));
}

std::optional<std::string> directoryOfProgram(const std::string& programPath) {
    const std::size_t root = rootLength(programPath);
    if (root == 0) {
        return std::nullopt;
    }
    const std::size_t separator = programPath.find_last_of("\\/");
    if (separator == std::string::npos || separator + 1 < root) {
        return std::nullopt; // "\\server\share" alone names no file
    }
    // A drive's root keeps its separator ("C:\"); any other directory has none at its end.
    return directoryOf(programPath);
}

std::optional<std::string> programDirectory() {
    return directoryOfProgram(programFilePath());
}
