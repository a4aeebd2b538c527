/*
 * Splits paths purely as text, so nothing needs to exist. A Windows drive's colon ends the
 * directory part for fileNameOf(), while directoryOf() handles it apart from the separators.
 */
#include "platform/PathName.h"

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/:";
constexpr std::string_view kDirectorySeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
constexpr std::string_view kDirectorySeparators = "/";
#endif

bool hasDrive(std::string_view path) {
#ifdef _WIN32
    return path.size() >= 2 && path[1] == ':';
#else
    static_cast<void>(path);
    return false;
#endif
}

} // namespace

bool holdsPathSeparator(std::string_view name) {
    return name.find_first_of(kSeparators) != std::string_view::npos;
}

std::string_view fileNameOf(std::string_view path) {
    const std::size_t last = path.find_last_of(kSeparators);
    // A path ending in a separator gives an empty name.
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string directoryOf(std::string_view path) {
    const std::size_t separator = path.find_last_of(kDirectorySeparators);
    if (separator == std::string_view::npos) {
        return std::string(hasDrive(path) ? path.substr(0, 2) : std::string_view("."));
    }
    // Cutting before the separator would leave "/a" with an empty directory, and "C:\a" with "C:",
    // which means the drive's current directory.
    if (separator == 0 || (separator == 2 && hasDrive(path))) {
        return std::string(path.substr(0, separator + 1));
    }
    return std::string(path.substr(0, separator));
}
