#pragma once

#include <optional>
#include <string>
#include <string_view>

// Windows only. Paths are UTF-8 inside the program and UTF-16 in the Windows API; these convert at that
// boundary. Text that is not valid UTF-8 (or, the other way, UTF-16 with an unpaired surrogate) converts to
// nothing rather than to a different name.
std::optional<std::wstring> toWide(std::string_view utf8);
std::optional<std::string> toUtf8(std::wstring_view wide);
