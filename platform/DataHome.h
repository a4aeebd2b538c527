#pragma once

#include <optional>
#include <string>

// The player's data folder for Murkhollow, as freedesktop.org's base directories define it: "<dataHome>/murkhollow"
// when dataHome (the value of XDG_DATA_HOME) is an absolute path, otherwise "<home>/.local/share/murkhollow".
// A relative XDG_DATA_HOME is ignored, as the definition asks. Nothing without an absolute home either.
// Either argument may be nullptr (the variable is not set).
std::optional<std::string> dataHomeFolder(const char* dataHome, const char* home);

// dataHomeFolder() of this process: XDG_DATA_HOME, and HOME or, without it, the home of the user in the
// password database.
std::optional<std::string> dataHomeFolder();

// Makes folder and any missing parents, each new one readable only by its owner (mode 0700, as the base
// directories ask). True when folder is a directory afterwards.
bool makeFolder(const std::string& folder);
