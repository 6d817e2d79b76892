// The file written beside its target: the target changes only on a complete commit, nothing is
// left beside it either way, the fresh file gets the ordinary mode of a new file or the mode of the
// file it replaces, a save through a symbolic link replaces the file linked to, and a commit puts
// the file on the disk before its name and the name after.
#include "support/octest.h"

#include "services/ocPreviousFile.h"
#include "services/ocSafeFile.h"
#include "services/ocSettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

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

mode_t Mode(const std::string& path)
{
    struct stat st = {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// The file writers that replace a file through ocSafeFile: true when the write was committed.
bool WriteFileOf(const std::string& path, const std::string& bytes)
{
    ocSafeFile file{wxString::FromUTF8(path)};
    return file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool WriteSettingsOf(const std::string& path, const std::string& value)
{
    ocSettingsStore store(wxString::FromUTF8(path));
    store.Write("Group/value", wxString::FromUTF8(value));
    return store.Flush();
}

std::string SettingOf(const std::string& path)
{
    return ocSettingsStore(wxString::FromUTF8(path)).Read("Group/value", wxString()).utf8_string();
}

// A run that replaces the file OCTEST_TARGET as OCTEST_WRITER ("file" or "settings") does.
const char kReplace[] = "replace-a-file";
const octest::Routine kReplaceRoutine(kReplace, [] {
    const std::string target = getenv("OCTEST_TARGET");
    const bool settings = std::string(getenv("OCTEST_WRITER")) == "settings";
    return (settings ? WriteSettingsOf(target, "new") : WriteFileOf(target, "new")) ? 0 : 1;
});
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

TEST(SafeFile, AReplacedFileKeepsItsPermissionsAndTheLinksToIt)
{
    const std::string folder = octest::MakeTempDir("safefile-links");
    const std::string elsewhere = octest::MakeTempDir("safefile-linked");
    const std::string file = elsewhere + "/oculith.conf";
    // Links as a user makes them: relative, absolute, and a link to a link.
    fs::create_symlink("../" + fs::path(elsewhere).filename().string() + "/oculith.conf", folder + "/relative");
    fs::create_symlink(file, folder + "/absolute");
    fs::create_symlink("absolute", folder + "/chain");
    const struct
    {
        const char* writer;
        bool (*write)(const std::string&, const std::string&);
        std::string (*read)(const std::string&);
    } writers[] = {{"file", WriteFileOf, octest::ReadFile}, {"settings", WriteSettingsOf, SettingOf}};
    for (const auto& w : writers)
        for (const mode_t mode : {0600, 0640})
            for (const std::string& name : {file, folder + "/relative", folder + "/absolute", folder + "/chain"})
            {
                SCOPED_TRACE(testing::Message() << w.writer << " through " << name << " mode 0" << std::oct << mode);
                fs::remove(file);
                ASSERT_TRUE(w.write(file, "old"));
                ASSERT_EQ(chmod(file.c_str(), mode), 0);
                ASSERT_TRUE(w.write(name, "new"));
                EXPECT_EQ(w.read(file), "new");
                EXPECT_EQ(Mode(file), mode);
                EXPECT_TRUE(name == file || fs::is_symlink(name));
            }
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"absolute", "chain", "relative"}));
    EXPECT_EQ(FolderNames(elsewhere), std::vector<std::string>{"oculith.conf"});

    // A link to a file not made yet makes that file, with the ordinary mode of a new file.
    fs::create_symlink("later.conf", folder + "/dangling");
    ASSERT_TRUE(WriteFileOf(folder + "/dangling", "first"));
    EXPECT_TRUE(fs::is_symlink(folder + "/dangling"));
    EXPECT_EQ(octest::ReadFile(folder + "/later.conf"), "first");
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(Mode(folder + "/later.conf"), 0666 & ~mask);
}

TEST(SafeFile, ACommitPutsTheFileOnTheDiskBeforeItsNameAndTheNameAfter)
{
    for (const char* writer : {"file", "settings"})
    {
        SCOPED_TRACE(writer);
        const std::string folder = fs::canonical(octest::MakeTempDir("safefile-durable")).string();
        const std::string target = folder + "/oculith.conf";
        octest::WriteFile(target, "");
        const std::string log = folder + ".calls";
        ASSERT_EQ(octest::RunRoutine(kReplace, octest::WithFileCalls({{"OCTEST_TARGET", target},
                                                                       {"OCTEST_WRITER", writer},
                                                                       {"OCTEST_FILE_CALLS", log}})),
                  0);
        // The calls on this folder, in order.
        std::vector<std::string> calls;
        std::istringstream lines(octest::ReadFile(log));
        for (std::string line; std::getline(lines, line);)
            if (line.find(folder) != std::string::npos)
                calls.push_back(line);
        ASSERT_EQ(calls.size(), 3u) << octest::ReadFile(log);
        const std::string staged = calls[0].substr(5);
        EXPECT_EQ(staged.rfind(folder + "/.oculith.conf.", 0), 0u) << calls[0];
        EXPECT_EQ(calls[0], "sync " + staged);
        EXPECT_EQ(calls[1], "rename " + staged + " " + target);
        EXPECT_EQ(calls[2], "sync " + folder);
    }
}

// The program's own staging and scratch files: a link or a file already under such a name is
// never written through; the file is made anew under that name, and nothing outside changes.
TEST(SafeFile, TheProgramsOwnFilesAreNeverWrittenThroughALink)
{
    const std::string folder = octest::MakeTempDir("safefile-own");
    const std::string elsewhere = octest::MakeTempDir("safefile-precious") + "/precious.bmp";
    octest::WriteFile(elsewhere, "precious");
    for (const std::string name : {"imported_4.bmp$", "imported_5$.bmp$", "_oc_archive1.bmp#"})
    {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        fs::create_symlink(elsewhere, path);
        ASSERT_TRUE(WriteFileOf(path, "staged"));
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(octest::ReadFile(path), "staged");
        EXPECT_EQ(octest::ReadFile(elsewhere), "precious");
        // One that fails part way leaves nothing under the name.
        {
            ocSafeFile file{wxString::FromUTF8(path)};
            ASSERT_TRUE(file.Write("x", 1));
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    }
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
}

// An own file written where its name is already taken (by the empty file that claimed the name
// for it) takes the name over in one step: killed at any moment, the run never leaves the name
// free for another running copy of the program to claim.
TEST(SafeFile, AnOwnFileTakesItsNameOverWithoutEverLeavingItFree)
{
    const std::string folder = octest::MakeTempDir("safefile-takeover");
    const std::string target = folder + "/warped_1$.tiff$";
    const std::map<std::string, std::string> env{{"OCTEST_TARGET", target}, {"OCTEST_WRITER", "file"}};
    octest::WriteFile(target, "");
    const octest::ChangeRun whole = octest::RunKilledAtChange(kReplace, env, folder, 0);
    ASSERT_EQ(whole.status, 0);
    EXPECT_EQ(octest::ReadFile(target), "new");
    for (int change = 1; change <= whole.changes; ++change)
    {
        fs::remove(target);
        octest::WriteFile(target, "");
        EXPECT_TRUE(octest::RunKilledAtChange(kReplace, env, folder, change).killed) << change;
        EXPECT_TRUE(fs::exists(fs::symlink_status(target))) << "killed before change " << change;
    }
}

// A target whose name takes all the 255 bytes a folder's names may have is written, its previous
// file kept meanwhile, and what a write of it cut short is known by its name: the names the
// program gives its files beside it are cut short and marked by the whole name, so that two long
// names alike in their first bytes keep apart.
TEST(SafeFile, ATargetOfTheLongestNameIsWrittenBesideNamesThatFit)
{
    const std::string dir = octest::MakeTempDir("longest");
    std::string name;
    while (name.size() + 3 <= 251)
        name += "\xe5\x85\xa8";
    const std::string first = name + std::string(251 - name.size(), 'a') + ".jpg";
    const std::string second = name + std::string(251 - name.size(), 'b') + ".jpg";
    ASSERT_EQ(first.size(), 255u);
    const std::string target = dir + "/" + first;
    octest::WriteFile(target, "before");
    {
        ocPreviousFile previous(wxString::FromUTF8(target));
        ASSERT_TRUE(previous.Safe());
        ocSafeFile file(wxString::FromUTF8(target));
        ASSERT_TRUE(file.IsOpen());
        ASSERT_TRUE(file.Write("after", 5));
        for (const std::string& entry : FolderNames(dir))
            EXPECT_LE(entry.size(), 255u) << entry;
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(octest::ReadFile(target), "after");
    EXPECT_EQ(FolderNames(dir), std::vector<std::string>{first});

    const wxString firstName = wxString::FromUTF8(first), secondName = wxString::FromUTF8(second);
    const wxString fresh = wxS(".") + ocSafeFile::NameWithin(firstName, 13) + wxS(".1a2b3c.part");
    EXPECT_LE(strlen(fresh.fn_str()), 255u);
    EXPECT_TRUE(ocSafeFile::IsFreshFileOf(fresh, firstName));
    EXPECT_FALSE(ocSafeFile::IsFreshFileOf(fresh, secondName));
}
