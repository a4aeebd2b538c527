/*
 * Both functions return programDirectory() unchanged, so looking and saving agree.
 */
#include "platform/CharacterFolder.h"
#include "platform/ProgramPath.h"

std::optional<std::string> characterFolder() {
    return programDirectory();
}

std::optional<std::string> characterFolderForSaving() {
    return programDirectory();
}
