/*
 * Runs saving and loading against what POSIX adds to a file: its type, mode bits, symbolic links,
 * access control list and extended attributes. Most tests set up such a file, save through
 * writeProfileStrings, and then ask the system itself whether the property survived next to the
 * new content. Counting the folder's entries afterwards shows that no temporary file stayed
 * behind. The last test checks how a program's path is reduced to its directory.
 */
#include "platform/ProfileFile.h"
#include "platform/ProgramPath.h"
#include "tests/TempDirectory.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

// Profile files and the program's directory where POSIX modes, pipes and symbolic links come into it.

namespace {

// Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test instead
// of failing it.
TEST(ProfileFile, ReadsNoPipe) {
    TempDirectory dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(readProfileText(dir / "pipe"), std::nullopt);
}

TEST(ProfileFile, NewFileFollowsTheUmaskAndReplacingKeepsTheMode) {
    TempDirectory dir;
    const std::string path = dir / "new.ini";
    // The umask belongs to the whole process. It is put back before the result is asserted, since
    // a failing ASSERT leaves the function at once. With 022, the usual 0666 for new files becomes
    // 0644.
    const mode_t mask = ::umask(022);
    const std::vector<ProfileEntry> first{{"A", "1"}};
    const bool created = writeProfileStrings(path, "S", first);
    ::umask(mask);
    ASSERT_TRUE(created);
    EXPECT_EQ(readBytes(path), "[S]\r\nA=1\r\n");
    EXPECT_EQ(permissionBits(path), 0644u);

    // A mode that the umask would not produce, sticky bit included, so it can only have come from
    // the old file.
    ASSERT_EQ(::chmod(path.c_str(), 01640), 0);
    // Section and key differ in case from the file's: the entry is found all the same and keeps
    // the spelling A.
    const std::vector<ProfileEntry> second{{"a", "2"}, {"B", "3"}};
    ASSERT_TRUE(writeProfileStrings(path, "s", second));
    EXPECT_EQ(readBytes(path), "[S]\r\nA=2\r\nB=3\r\n");
    EXPECT_EQ(permissionBits(path), 01640u);
    EXPECT_EQ(snapshot(dir.path()).size(), 1u);
}

TEST(ProfileFile, WritesThroughASymbolicLink) {
    TempDirectory dir;
    ASSERT_EQ(::mkdir((dir / "real").c_str(), 0700), 0);
    writeBytes(dir / "real/target.ini", "[S]\nA=1\n");
    // The target is relative to the link's folder, not to the current directory, so a save has to
    // resolve it from there.
    ASSERT_EQ(::symlink("real/target.ini", (dir / "link.ini").c_str()), 0);
    const std::vector<ProfileEntry> entries{{"A", "2"}};
    ASSERT_TRUE(writeProfileStrings(dir / "link.ini", "S", entries));
    EXPECT_EQ(readBytes(dir / "real/target.ini"), "[S]\nA=2\n");
    // Replacing the link itself would leave a regular file here and the target with its old value.
    EXPECT_EQ(std::filesystem::read_symlink(dir / "link.ini"), "real/target.ini");

    // A link to nowhere is not turned into a file.
    ASSERT_EQ(::symlink("real/absent.ini", (dir / "dangling.ini").c_str()), 0);
    const auto before = snapshot(dir.path());
    EXPECT_FALSE(writeProfileStrings(dir / "dangling.ini", "S", entries));
    EXPECT_EQ(snapshot(dir.path()), before);
}

// Returns what the command prints, with "(failed) " in front when its exit status is not 0. The
// output is read to its end before pclose, which waits for the command and yields that status.
std::string commandOutput(const std::string& command) {
    std::string output;
    if (FILE* const pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, count);
        }
        if (::pclose(pipe) != 0) {
            output = "(failed) " + output;
        }
    }
    return output;
}

// The saved file has the old one's access control list (not its mask turned into group bits) and extended
// attributes, whether it is replaced or rewritten in place.
TEST(ProfileFile, SavingKeepsTheAccessControlListAndExtendedAttributes) {
    // The second round takes write permission from the folder, so an ordinary user cannot create a
    // temporary file there and the save must change the file where it is.
    for (const bool readOnlyFolder : {false, true}) {
        SCOPED_TRACE(readOnlyFolder ? "rewritten in place" : "replaced");
        TempDirectory dir;
        const std::string path = dir / "file.ini";
        writeBytes(path, "[S]\r\nA=1\r\n");
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        if (commandOutput("setfacl -m u:nobody:rw " + path + " 2>&1").starts_with("(failed)") ||
            ::setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0) {
            GTEST_SKIP() << "no setfacl, or no access control lists or user attributes here";
        }
        const std::string acl = commandOutput("getfacl -c " + path);
        // The named user's rw raises the mask, and stat then shows that mask as the group bits,
        // 0660, though the group's own entry is still r--. Carrying over the mode alone would give
        // the group write access.
        ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;
        ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
        if (readOnlyFolder) {
            ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
        }
        const std::vector<ProfileEntry> entries{{"A", "2"}};
        ASSERT_TRUE(writeProfileStrings(path, "S", entries));
        EXPECT_EQ(profileString(readBytes(path), "S", "A", ""), "2");
        EXPECT_EQ(commandOutput("getfacl -c " + path), acl);
        // The attribute is stored as 4 bytes without a NUL; the zeroed buffer supplies the end
        // that EXPECT_STREQ needs.
        char value[16] = {};
        EXPECT_EQ(::getxattr(path.c_str(), "user.note", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
        EXPECT_EQ(snapshot(dir.path()).size(), 1u);
    }
}

TEST(ProgramPath, DirectoryOfTheProgram) {
    EXPECT_EQ(directoryOfProgram("/opt/murkhollow/murkhollow"), "/opt/murkhollow");
    // Directly under the root the slash stays, as an empty string would name no directory.
    EXPECT_EQ(directoryOfProgram("/murkhollow"), "/");
    // What an unreadable link gives: no directory, rather than one the save would aim at by mistake.
    EXPECT_EQ(directoryOfProgram(""), std::nullopt);
    EXPECT_EQ(directoryOfProgram("murkhollow"), std::nullopt);
    // Only success is checked, since the directory depends on where the tests are built.
    EXPECT_TRUE(programDirectory());
}

} // namespace
