#include "platform/CharacterFolder.h"
#include "platform/DataHome.h"
#include "platform/ProgramPath.h"
#include "rules/Character.h"
#include "tests/TempDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// Saving as the installed Windows program saves (MURKHOLLOW_SAVE_TO_DATA_HOME): into %APPDATA%\Murkhollow. This
// test program is linked with that build's choice of folder, whatever the build's own option says. It runs in
// a Wine prefix of the tests' own, whose roaming application data folder it may use.

namespace {

TEST(CharacterFolderDataHome, FirstSaveMakesMurkhollowInTheRoamingAppData) {
    const char* const appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr) << "Windows names the roaming application data folder in APPDATA";
    const std::string folder = std::string(appData) + "\\Murkhollow";
    std::filesystem::remove_all(pathOf(folder));
    // Asking where characters go makes nothing; the save does.
    EXPECT_EQ(characterFolder(), folder);
    EXPECT_FALSE(std::filesystem::exists(pathOf(folder)));

    TCharacter bob;
    bob.Name = "Bob";
    bob.Str = 12;
    bob.Gold = 1100;
    bob.SaveToFile();
    TCharacter loaded;
    loaded.LoadFromFile(folder + "\\Bob.mkh");
    EXPECT_EQ(loaded.Name, "Bob");
    EXPECT_EQ(loaded.Str, 12);
    EXPECT_EQ(loaded.Gold, 1100);
    EXPECT_FALSE(std::filesystem::exists(pathOf(*programDirectory() + "\\Bob.mkh")));
    std::filesystem::remove_all(pathOf(folder));
}

// Parents are made from the top down, past the old path limit too; a file in the way is no folder.
TEST(CharacterFolderDataHome, MakesTheFolderAndItsParents) {
    TempDirectory dir;
    const std::string folder = dir / std::string(200, 'p') + "\\" + std::string(100, 'q') + "/Murkhollow";
    EXPECT_TRUE(makeFolder(folder));
    EXPECT_TRUE(std::filesystem::is_directory(pathOf(folder)));
    EXPECT_TRUE(makeFolder(folder)) << "a folder that is there already";

    writeBytes(dir / "file", "");
    EXPECT_FALSE(makeFolder(dir / "file"));
    EXPECT_FALSE(makeFolder(dir / "file/Murkhollow"));
}

} // namespace
