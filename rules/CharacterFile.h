#pragma once

#include "Character.h"

#include <string>

// The character file of a character called name that lives in directory: "<directory>/<name>.mkh".
std::string characterFilePath(const std::string& directory, const std::string& name);

// TCharacter::SaveToFile with the file in directory instead of the program's directory.
// Raises Exception "Unable to write to <path>" when it cannot be written, and when the name holds a "/",
// which would put the file somewhere else; the file is then unchanged.
void saveCharacterTo(const TCharacter& character, const std::string& directory);
