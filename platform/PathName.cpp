#include "platform/PathName.h"

namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/:";
#else
constexpr std::string_view kSeparators = "/";
#endif

} // namespace

bool holdsPathSeparator(std::string_view name) {
    return name.find_first_of(kSeparators) != std::string_view::npos;
}

std::string_view fileNameOf(std::string_view path) {
    const std::size_t last = path.find_last_of(kSeparators);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}
