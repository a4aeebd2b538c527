#pragma once

#include <optional>
#include <string>

// The player's data folder for Murkhollow, where an installed program saves characters. On Windows it is
// "<the roaming application data folder>\Murkhollow" (%APPDATA%\Murkhollow). On Linux it is freedesktop.org's
// data home: see the overload below, taking XDG_DATA_HOME, and HOME or, without it, the home of the user in
// the password database. Nothing when the system names no such folder.
std::optional<std::string> dataHomeFolder();

#ifndef _WIN32
// Linux's rule: "<dataHome>/murkhollow" when dataHome (the value of XDG_DATA_HOME) is an absolute path,
// otherwise "<home>/.local/share/murkhollow". A relative XDG_DATA_HOME is ignored, as the definition asks.
// Nothing without an absolute home either. Either argument may be nullptr (the variable is not set).
std::optional<std::string> dataHomeFolder(const char* dataHome, const char* home);
#endif

// Makes folder and any missing parents (on Linux each new one readable only by its owner, mode 0700, as the
// base directories ask; on Windows with the access its parent hands down). True when folder is a directory
// afterwards.
bool makeFolder(const std::string& folder);
