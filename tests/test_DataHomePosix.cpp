/*
 * Checks how the data folder is chosen and how it is made: dataHomeFolder takes both variables as
 * arguments, so its cases leave the environment alone, while makeFolder works on real directories
 * under a TempDirectory.
 */
#include "platform/DataHome.h"
#include "tests/TempDirectory.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

// The player's data folder of an installed program, as XDG_DATA_HOME and HOME give it, and its making.

namespace {

struct DataHomeCase {
    const char* dataHome;
    const char* home;
    // Empty when neither variable holds an absolute path, as with "data" and "home".
    std::optional<std::string> folder;
};

TEST(DataHome, FollowsXdgDataHomeElseHome) {
    const DataHomeCase cases[] = {
        {"/srv/data", "/home/pat", "/srv/data/murkhollow"},
        {"/srv/data/", "/home/pat", "/srv/data/murkhollow"},
        {"/", "/home/pat", "/murkhollow"},
        {nullptr, "/home/pat", "/home/pat/.local/share/murkhollow"},
        {"", "/home/pat", "/home/pat/.local/share/murkhollow"},
        // A relative XDG_DATA_HOME is not valid and is ignored.
        {"data", "/home/pat", "/home/pat/.local/share/murkhollow"},
        {nullptr, "/home/pat//", "/home/pat/.local/share/murkhollow"},
        {nullptr, "/", "/.local/share/murkhollow"},
        {nullptr, nullptr, std::nullopt},
        {"data", "home", std::nullopt},
    };
    for (const DataHomeCase& c : cases) {
        EXPECT_EQ(dataHomeFolder(c.dataHome, c.home), c.folder)
            << "XDG_DATA_HOME=" << (c.dataHome ? c.dataHome : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

TEST(DataHome, MakesTheFolderAndItsParentsForTheOwnerAlone) {
    TempDirectory dir;
    // With no mask, the bits checked below are those makeFolder asks for; a mask of 077 would turn
    // even 0777 into 0700.
    const mode_t mask = ::umask(0);
    const std::string folder = dir / "home/.local/share/murkhollow";
    // The result is kept until the mask is back, because a failing ASSERT_TRUE returns at once and
    // would leave later tests with mask 0.
    const bool made = makeFolder(folder);
    ::umask(mask);
    ASSERT_TRUE(made);
    EXPECT_EQ(permissionBits(folder), 0700u);
    EXPECT_EQ(permissionBits(dir / "home/.local"), 0700u);

    // A folder that is there already is left as it is.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    writeBytes(folder + "/Bob.mkh", "[ATTR]\r\n");
    EXPECT_TRUE(makeFolder(folder));
    EXPECT_EQ(permissionBits(folder), 0755u);
    EXPECT_EQ(readBytes(folder + "/Bob.mkh"), "[ATTR]\r\n");
}

TEST(DataHome, NoFolderWhereAFileStands) {
    TempDirectory dir;
    writeBytes(dir / "share", "");
    // The plain file "share" fails both as a parent and as the folder itself, so a path that
    // merely exists is not enough.
    EXPECT_FALSE(makeFolder(dir / "share/murkhollow"));
    EXPECT_FALSE(makeFolder(dir / "share"));
    EXPECT_FALSE(makeFolder(""));
}

} // namespace
