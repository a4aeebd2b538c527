#pragma once

#include "rules/Character.h"

#include <optional>
#include <string>

// The character file of a character called name that lives in directory: "<directory>/<name>.mkh".
std::string characterFilePath(const std::string& directory, const std::string& name);

// TCharacter::SaveToFile with the file in directory instead of the program's directory.
// Raises Exception "Unable to write to <path>" when it cannot be written, and when the name holds a directory
// separator ("/"; on Windows "\", "/" or ":"), which would put the file somewhere else; the file is then
// unchanged.
// Without a directory (the program's own could not be found) nothing is written and the message names
// "<name>.mkh".
void saveCharacterTo(const TCharacter& character, const std::optional<std::string>& directory);
