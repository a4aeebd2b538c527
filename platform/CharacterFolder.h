#pragma once

#include <optional>
#include <string>

// The folder characters are saved into, chosen when the program is built. By default it is the program's own
// directory (programDirectory()), so that a portable folder keeps its characters beside the program. A build
// for a system-wide install (the CMake option MURKHOLLOW_SAVE_TO_DATA_HOME) saves into the player's data folder,
// dataHomeFolder(), since nobody may write beside a program installed for everyone. Nothing when the folder is
// not known.
std::optional<std::string> characterFolder();

// characterFolder() for a save: the player's data folder is made here when it does not exist yet, so that the
// first save creates it. A folder that cannot be made is left to the save, which then fails with its full path.
// The program's own directory is never made.
std::optional<std::string> characterFolderForSaving();
