/*
 * Asks the shell for the roaming application data folder and creates folders parent by parent,
 * converting UTF-8 paths for the wide Win32 calls. Single creation failures are ignored; a final
 * attribute check decides the result. A path that toSystemPath cannot convert counts as no
 * directory.
 */
#include "platform/DataHome.h"
#include "platform/WideText.h"

#include <shlobj.h>
#include <windows.h>

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isDirectory(const std::string& path) {
    const std::optional<std::wstring> name = toSystemPath(path);
    if (!name) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(name->c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would accept a missing
    // path.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool makeOne(const std::string& path) {
    const std::optional<std::wstring> name = toSystemPath(path);
    // An existing plain file also gives ERROR_ALREADY_EXISTS, so true does not prove a directory.
    return name && (::CreateDirectoryW(name->c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
}

} // namespace

std::optional<std::string> dataHomeFolder() {
    // The roaming one, as for a game's saves: it follows the player to another machine of the same domain.
    PWSTR appData = nullptr;
    const HRESULT found = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &appData);
    std::optional<std::string> folder = SUCCEEDED(found) ? toUtf8(appData) : std::nullopt;
    ::CoTaskMemFree(appData);
    if (!folder || folder->empty()) {
        return std::nullopt;
    }
    return isSeparator(folder->back()) ? *folder + "Murkhollow" : *folder + "\\Murkhollow";
}

bool makeFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Each missing parent from the top down, after the root ("C:\", "\\server\share\"), which cannot be made.
    std::size_t from = 0;
    if (folder.size() >= 2 && isSeparator(folder[0]) && isSeparator(folder[1])) {
        // For "\\server\share\a" the inner search gives 8 and from becomes 14, the separator after
        // the share.
        from = folder.find_first_of("\\/", folder.find_first_of("\\/", 2) + 1);
    } else if (folder.size() >= 3 && folder[1] == ':') {
        from = 3;
    }
    for (std::size_t separator = folder.find_first_of("\\/", from); separator != std::string::npos;
         separator = folder.find_first_of("\\/", separator + 1)) {
        // Doubled separators are skipped, since they would name the same parent again.
        if (separator > 0 && !isSeparator(folder[separator - 1]) && !isDirectory(folder.substr(0, separator))) {
            makeOne(folder.substr(0, separator));
        }
    }
    makeOne(folder);
    return isDirectory(folder);
}
