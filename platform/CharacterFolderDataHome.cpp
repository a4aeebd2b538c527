/*
 * Both functions work out the same folder afresh on each call; only the saving one may create it.
 */
#include "platform/CharacterFolder.h"
#include "platform/DataHome.h"

std::optional<std::string> characterFolder() {
    return dataHomeFolder();
}

std::optional<std::string> characterFolderForSaving() {
    std::optional<std::string> folder = dataHomeFolder();
    if (folder) {
        makeFolder(*folder);
    }
    return folder;
}
