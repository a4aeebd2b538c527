#pragma once

#include <optional>
#include <string>

// The full path of the running executable (UTF-8), e.g. "/opt/murkhollow/murkhollow"; empty when the system
// does not tell it.
std::string programFilePath();

// The directory that holds the running executable, without a trailing separator ("/" for the root), or
// nothing when the program's path is not known.
std::optional<std::string> programDirectory();

// The directory part of an absolute executable path, as programDirectory gives it; nothing for a path that
// is empty or not absolute.
std::optional<std::string> directoryOfProgram(const std::string& programPath);
