// The file written beside its target: the target changes only on a complete commit, nothing is
// left beside it either way, and the fresh file gets the ordinary mode of a new file.
#include "support/octest.h"

#include "services/ocSafeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(SafeFile, TheTargetChangesOnlyWhenACompleteFileIsCommitted)
{
    struct Case
    {
        const char* how;
        std::function<bool(ocSafeFile&)> write;
    };
    const std::vector<Case> cases = {
        {"buffered", [](ocSafeFile& f) { return f.Write("new text", 8); }},
        {"through a library's own descriptor",
         [](ocSafeFile& f) {
             const int fd = f.DuplicateDescriptor();
             const bool ok = fd >= 0 && write(fd, "new text", 8) == 8;
             return close(fd) == 0 && ok;
         }},
    };
    for (const Case& c : cases)
    {
        const std::string folder = octest::MakeTempDir("safefile");
        const std::string target = folder + "/picture.oci";
        octest::WriteFile(target, "old");
        {
            ocSafeFile file{wxString(target)};
            ASSERT_TRUE(file.IsOpen()) << c.how;
            ASSERT_TRUE(c.write(file)) << c.how;
            EXPECT_EQ(octest::ReadFile(target), "old") << c.how;
            const std::vector<std::string> during = FolderNames(folder);
            ASSERT_EQ(during.size(), 2u) << c.how;
            EXPECT_EQ(during[0].rfind(".picture.oci.", 0), 0u) << during[0];

            struct stat st;
            ASSERT_EQ(stat((folder + "/" + during[0]).c_str(), &st), 0);
            const mode_t mask = umask(0);
            umask(mask);
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << c.how;

            EXPECT_TRUE(file.Commit()) << c.how;
            EXPECT_FALSE(file.Commit()) << "a second commit has nothing to commit";
        }
        EXPECT_EQ(octest::ReadFile(target), "new text") << c.how;
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"picture.oci"}) << c.how;
    }
}

TEST(SafeFile, AnAbandonedOrImpossibleWriteLeavesEverythingAsItWas)
{
    const std::string folder = octest::MakeTempDir("safefile-abandoned");
    const std::string target = folder + "/picture.tif";
    octest::WriteFile(target, "old");
    {
        ocSafeFile file{wxString(target)};
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_EQ(octest::ReadFile(target), "old");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"picture.tif"});

    // A target that cannot be replaced: the complete file goes away again.
    std::filesystem::create_directory(folder + "/album");
    {
        ocSafeFile file{wxString(folder + "/album")};
        ASSERT_TRUE(file.Write("whole", 5));
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"album", "picture.tif"}));

    // Nowhere to write beside the target, or no target named at all.
    for (const std::string& impossible : {folder + "/missing/picture.tif", folder + "/"})
    {
        ocSafeFile file{wxString(impossible)};
        EXPECT_FALSE(file.IsOpen()) << impossible;
        EXPECT_FALSE(file.Write("x", 1)) << impossible;
        EXPECT_FALSE(file.Commit()) << impossible;
    }
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"album", "picture.tif"}));
}
