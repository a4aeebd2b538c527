#include "platform/CharacterFolder.h"
#include "platform/Errors.h"
#include "platform/ProgramPath.h"
#include "rules/Character.h"
#include "tests/TempDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// Saving as a program built for a system-wide install saves (MURKHOLLOW_SAVE_TO_DATA_HOME): this test program
// is linked with that build's choice of folder, whatever the build's own option says.

namespace {

// Sets an environment variable for one test, and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_hadOld = true;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (m_hadOld) {
            ::setenv(m_name, m_old.c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_hadOld = false;
};

TCharacter bob() {
    TCharacter character;
    character.Name = "Bob";
    character.Str = 12;
    character.Gold = 1100;
    return character;
}

TEST(CharacterFolderDataHome, FirstSaveMakesTheFolderInXdgDataHome) {
    TempDirectory dir;
    const ScopedVariable dataHome("XDG_DATA_HOME", (dir / "data").c_str());
    const std::string folder = dir / "data/murkhollow";
    EXPECT_EQ(characterFolder(), folder);
    // Asking where characters go makes nothing; the save does.
    EXPECT_FALSE(std::filesystem::exists(folder));

    bob().SaveToFile();
    EXPECT_EQ(permissionBits(folder), 0700u);
    TCharacter loaded;
    loaded.LoadFromFile(folder + "/Bob.mkh");
    EXPECT_EQ(loaded.Name, "Bob");
    EXPECT_EQ(loaded.Str, 12);
    EXPECT_EQ(loaded.Gold, 1100);
    EXPECT_FALSE(std::filesystem::exists(*programDirectory() + "/Bob.mkh"));
}

TEST(CharacterFolderDataHome, WithoutXdgDataHomeSavesUnderHome) {
    TempDirectory dir;
    const ScopedVariable dataHome("XDG_DATA_HOME", nullptr);
    const ScopedVariable home("HOME", dir.path().c_str());
    bob().SaveToFile();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / ".local/share/murkhollow/Bob.mkh"));
}

TEST(CharacterFolderDataHome, FolderThatCannotBeMadeFailsWithTheFullPath) {
    TempDirectory dir;
    writeBytes(dir / "data", "");
    const ScopedVariable dataHome("XDG_DATA_HOME", (dir / "data").c_str());
    try {
        bob().SaveToFile();
        FAIL() << "the save did not fail";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "Unable to write to " + dir.path() + "/data/murkhollow/Bob.mkh");
    }
}

} // namespace
