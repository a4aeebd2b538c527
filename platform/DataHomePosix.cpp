#include "platform/DataHome.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An absolute path without the separators at its end ("/" stays), so that names join it with one "/".
std::optional<std::string> absoluteFolder(const char* path) {
    if (path == nullptr || path[0] != '/') {
        return std::nullopt;
    }
    std::string folder(path);
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

// Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "/" + a temporary string.
std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder == "/" ? std::string() : folder;
    path += '/';
    path += name;
    return path;
}

// Empty when the lookup fails, finds no entry or needs more than the buffer holds;
// absoluteFolder() then turns the empty text down.
std::string homeOfUser() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return {};
    }
    // Copied into the result here, since pw_dir points into buffer, which ends with this function.
    return found->pw_dir;
}

bool isDirectory(const std::string& path) {
    struct stat status = {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

std::optional<std::string> dataHomeFolder(const char* dataHome, const char* home) {
    if (const auto folder = absoluteFolder(dataHome)) {
        return joined(*folder, "murkhollow");
    }
    if (const auto folder = absoluteFolder(home)) {
        return joined(*folder, ".local/share/murkhollow");
    }
    return std::nullopt;
}

std::optional<std::string> dataHomeFolder() {
    const char* home = std::getenv("HOME");
    // A named string, so that user.c_str() stays valid through the call below. A HOME that is set
    // but empty does not bring in the database.
    const std::string user = home ? std::string() : homeOfUser();
    return dataHomeFolder(std::getenv("XDG_DATA_HOME"), home ? home : user.c_str());
}

bool makeFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Each parent from the top down; one that exists already is left as it is.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
        // The search starts at 1, so "/" is never made: "/a/b" makes "/a" here and "/a/b" after
        // the loop.
        const std::string parent = folder.substr(0, slash);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    // EEXIST also comes back when a plain file has the name, so the type decides.
    return isDirectory(folder);
}
