#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows only. Paths are UTF-8 inside the program and UTF-16 in the Windows API; these convert at that
// boundary. Text that is not valid UTF-8 (or, the other way, UTF-16 with an unpaired surrogate) converts to
// nothing rather than to a different name.
std::optional<std::wstring> toWide(std::string_view utf8);
std::optional<std::string> toUtf8(std::wstring_view wide);

// A path as the Windows API takes it: UTF-16, and, when it is long, absolute with the "\\?\" prefix
// ("\\?\UNC\server\share\..." for a share), its "/" turned into "\" and its "." and ".." resolved, as
// Windows does that for a path only without the prefix. Without the prefix the file calls refuse 260 characters
// or more, and making a folder 248 or more, unless Windows has long paths turned on; so a path of 248 or more
// is given it. Shorter paths, and paths that already name the "\\?\" or "\\.\" namespace, are only converted.
std::optional<std::wstring> toSystemPath(std::string_view utf8);
