/*
 * Checks path splitting, relative links, the reservation of temporary names and the listing of a
 * folder. The temporary name tests work on real files in a new folder for each test, because a
 * name counts as reserved only once its file exists. The number in such a name comes from a
 * counter shared by the whole process, so these tests compare numbers with one they obtained first
 * instead of expecting fixed values. Tests that need another user or an untouched counter run in a
 * child process and report through its exit status.
 */
#include "services/Cor_Path.h"
#include "support/octest.h"

#include <gtest/gtest.h>
#include <wx/dir.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

using octest::Str;

namespace
{
// The number at the end of a temporary name such as ".../x_12".
long TrailingNumber(const wxString& name, const wxString& prefix)
{
    // Stays -1 when no digits follow the prefix. For ".../x_12" the last component is "x_12", and
    // skipping the two characters of the prefix leaves 12. The prefix is skipped by length and not
    // compared.
    long n = -1;
    name.AfterLast('/').Mid(prefix.length()).ToLong(&n);
    return n;
}
}  // namespace

TEST(CorSplitPath, FolderNameAndExtension)
{
    // In each row folder, name and extension joined together give the path again. The extension
    // starts at the last dot of the last component, so "archive.tar.gz" gives ".gz"; a dot in a
    // folder name or at the start of a file name does not begin one.
    struct Case
    {
        const char *path, *folder, *name, *ext;
    } cases[] = {
        {"/Users/user/pano/site.web/index.html", "/Users/user/pano/site.web/", "index", ".html"},
        {"archive.tar.gz", "", "archive.tar", ".gz"},
        {"/photo.jpg", "/", "photo", ".jpg"},
        {".profile", "", ".profile", ""},
        {"/home/me/.profile", "/home/me/", ".profile", ""},
        {"notes.", "", "notes", "."},
        {"folder.d/readme", "folder.d/", "readme", ""},
        {"/a/b/", "/a/b/", "", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases)
    {
        // The question marks reveal a part that the call leaves unwritten, which an empty string
        // would hide.
        wxString folder = "?", name = "?", ext = "?";
        Cor_SplitPath(c.path, &folder, &name, &ext);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
    wxString ext;
    Cor_SplitPath("/x/y.png", nullptr, nullptr, &ext);  // parts not asked for are skipped
    EXPECT_EQ(ext, ".png");
}

TEST(CorRelativePath, LinksBetweenFilesAndFolders)
{
    // The link starts from the folder that holds the first path, or from the path itself if it is
    // flagged as a folder. From "/web/site/a/b/page.html" to "/other/p.jpg" nothing is shared
    // below the root, so four levels go up before "other/p.jpg". The flag marks a folder even
    // without a trailing slash, and a link to a folder ends in one.
    struct Case
    {
        const char* from;
        bool fromIsFolder;
        const char* to;
        bool toIsFolder;
        const char* expected;
    } cases[] = {
        {"/web/site/page.html", false, "/web/site/images/p.jpg", false, "images/p.jpg"},
        {"/web/site/sub/page.html", false, "/web/site/images/p.jpg", false, "../images/p.jpg"},
        {"/web/site/page.html", false, "/web/site/p.jpg", false, "p.jpg"},
        {"/web/site/a/b/page.html", false, "/other/p.jpg", false, "../../../../other/p.jpg"},
        {"/web/site", true, "/web/site/images", true, "images/"},
        {"/web/site/", true, "/web/site/images/", true, "images/"},
        {"/web/site", true, "/web/site", true, "./"},
        {"/web/site", true, "/web/Site/p.jpg", false, "../Site/p.jpg"},  // case is kept apart
        {"/web/./site/x/../page.html", false, "/web/site/p.jpg", false, "p.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cor_RelativePath(c.from, c.fromIsFolder, c.to, c.toIsFolder, true), c.expected)
            << c.from << " -> " << c.to;
}

// Gives each test a folder of its own, so files left by one test cannot occupy numbers another
// expects to be free.
class CorTempNam : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = octest::MakeTempDir("tempnam"); }

    wxString Folder() const { return wxString::FromUTF8(m_folder.c_str()); }

    std::string m_folder;
};

TEST_F(CorTempNam, SkipsEveryExistingNameAndClaimsTheNewOne)
{
    const wxString first = Cor_TempNam(Folder().wc_str(), L"x_");
    const long n = TrailingNumber(first, "x_");
    ASSERT_GT(n, 0) << first;
    // Rebuilding the whole name shows that the number is written without padding and that nothing
    // follows it.
    EXPECT_EQ(first, Folder() + "/x_" + wxString::Format("%ld", n));
    struct stat st;
    ASSERT_EQ(lstat(Str(first).c_str(), &st), 0) << "the name is claimed by creating the file";
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ(st.st_mode & 0111, 0u) << "a temporary file is never executable";

    // The next numbers are taken by a file, a folder and a dangling symbolic link: a name that
    // was only tested for absence would hand out the link, and writing it would create the
    // link's target.
    const std::string stem = m_folder + "/x_";
    octest::WriteFile(stem + std::to_string(n + 1), "taken");
    fs::create_directory(stem + std::to_string(n + 2));
    // This file is deliberately not created, so the link to it dangles. If it exists later,
    // something was written through the link.
    const std::string victim = m_folder + "/victim";
    fs::create_symlink(victim, stem + std::to_string(n + 3));
    // A link to a file that exists is taken too, and the file is never written through it.
    octest::WriteFile(m_folder + "/kept", "kept");
    fs::create_symlink(m_folder + "/kept", stem + std::to_string(n + 4));
    const wxString next = Cor_TempNam(Folder().wc_str(), L"x_");
    // The numbers n+1 to n+4 are occupied, so the search has to end at n+5.
    EXPECT_EQ(TrailingNumber(next, "x_"), n + 5);
    // symlink_status does not follow links, so a link handed out as the new name would fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Str(next))));
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_EQ(octest::ReadFile(stem + std::to_string(n + 1)), "taken");
    EXPECT_EQ(octest::ReadFile(m_folder + "/kept"), "kept");

    // The counter belongs to the process, not to a folder or prefix.
    const std::string other = octest::MakeTempDir("tempnam-other");
    // Nothing occupies n+6 in this new folder, nor any lower number, so getting n+6 shows that the
    // count carried on from the other folder.
    const wxString elsewhere = Cor_TempNam(wxString::FromUTF8(other.c_str()).wc_str(), L"y_");
    EXPECT_EQ(TrailingNumber(elsewhere, "y_"), n + 6);
}

TEST_F(CorTempNam, AFolderThatCannotBeWrittenGivesNoName)
{
    // A name that was never created would be written later as if it were reserved.
    const wxString folder = wxString::FromUTF8(octest::OthersFolder("tempnam-others").c_str());
    // The change of user happens in the child only, so the test process keeps its own rights. If
    // the change fails the child exits with 1, because an empty name would then prove nothing. The
    // brackets make an empty name visible in the output.
    EXPECT_EXIT(
        {
            const bool other = octest::BecomeOtherUser();
            const wxString name = Cor_TempNam(folder.wc_str(), L"x_");
            fprintf(stderr, "[%s]\n", Str(name).c_str());
            _exit(other && name.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "\\[\\]");
}

TEST_F(CorTempNam, SeparatorIsInsertedOnceAndExtensionFollowsTheNumber)
{
    const wxString without = Cor_TempNam(Folder().wc_str(), L"_oclayer_");
    const wxString with = Cor_TempNam((Folder() + "/").wc_str(), L"_oclayer_");
    EXPECT_EQ(without.BeforeLast('/'), Folder());
    EXPECT_EQ(with.BeforeLast('/'), Folder());
    // The two calls follow each other in one folder, so their numbers differ by exactly one.
    EXPECT_EQ(TrailingNumber(with, "_oclayer_"), TrailingNumber(without, "_oclayer_") + 1);

    // The caller supplies the dot of the extension; the function appends the text after the
    // number.
    const wxString png = Cor_TempNam(Folder().wc_str(), L"_ocscrn", L".png");
    EXPECT_TRUE(png.EndsWith(".png")) << png;
    EXPECT_TRUE(fs::is_regular_file(Str(png)));
}

TEST_F(CorTempNam, FirstNumberOfAFreshProcessIsOne)
{
    // A death-test child is a fresh process: nothing has counted there yet.
    const wxString folder = Folder();
    // The child prints both names so that a failure shows them, while the exit status carries the
    // verdict.
    EXPECT_EXIT(
        {
            const wxString a = Cor_TempNam(folder.wc_str(), L"fresh_");
            const wxString b = Cor_TempNam((folder + "/").wc_str(), L"fresh_");
            const bool ok = a == folder + "/fresh_1" && b == folder + "/fresh_2";
            fprintf(stderr, "%s %s\n", Str(a).c_str(), Str(b).c_str());
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(CorTempNam, WithoutFolderUsesThePrivateTemporaryFolder)
{
    // Taken before the call without a folder, as the reference for the counter check at the end.
    const wxString first = Cor_TempNam(Folder().wc_str(), L"c_");
    const wxString name = Cor_TempNam(L"", L"octrace");
    // TMPDIR must be set when this runs, since a string is built from it directly. The user id in
    // the folder name keeps the folders of different users apart.
    const std::string expectedFolder = std::string(getenv("TMPDIR")) + "/oculith-" + std::to_string(getuid());
    wxString folder;
    Cor_SplitPath(name, &folder, nullptr, nullptr);
    EXPECT_EQ(Str(folder), expectedFolder + "/");
    EXPECT_TRUE(name.AfterLast('/').StartsWith("octrace")) << name;
    EXPECT_TRUE(fs::is_regular_file(Str(name)));
    struct stat st;
    ASSERT_EQ(lstat(expectedFolder.c_str(), &st), 0);
    // Mode 0700 gives the owner full access and everyone else none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TrailingNumber(Cor_TempNam(Folder().wc_str(), L"c_"), "c_"), TrailingNumber(first, "c_") + 1)
        << "a name without folder leaves the counter alone";
}

TEST_F(CorTempNam, RefusesAPrivateFolderThatIsNotPrivate)
{
    // Copied into a string before setenv, because the pointer from getenv may not outlive a change
    // of the variable.
    const std::string saved = getenv("TMPDIR");
    const std::string target = octest::MakeTempDir("elsewhere");
    const std::string privateFolder = m_folder + "/oculith-" + std::to_string(getuid());
    // With TMPDIR moved into the test's own folder, the private folder's name is still free and
    // can be occupied by something unsuitable.
    setenv("TMPDIR", m_folder.c_str(), 1);

    // Someone placed a link where the private folder belongs.
    fs::create_symlink(target, privateFolder);
    EXPECT_EQ(Cor_TempNam(L"", L"octrace"), "");
    // An empty target shows that no file was created through the link before the refusal.
    EXPECT_TRUE(fs::is_empty(target));

    // A folder others may write to is no private folder either.
    fs::remove(privateFolder);
    fs::create_directory(privateFolder);
    // Set explicitly because the umask would otherwise remove write permission from a newly
    // created folder.
    chmod(privateFolder.c_str(), 0777);
    EXPECT_EQ(Cor_UserTempFolder(), "");
    chmod(privateFolder.c_str(), 0700);
    // The same folder is accepted once its mode is 0700, so the mode alone caused the refusal. The
    // returned path ends in a slash.
    EXPECT_EQ(Cor_UserTempFolder(), wxString::FromUTF8((privateFolder + "/").c_str()));

    // The environment belongs to the whole process, so later tests would otherwise keep using this
    // folder.
    setenv("TMPDIR", saved.c_str(), 1);
}

TEST(CorGetAllFiles, PlainFilesOfOneFolderAddedToTheList)
{
    const std::string folder = octest::MakeTempDir("listing");
    octest::WriteFile(folder + "/a.html", "");
    octest::WriteFile(folder + "/b.htm", "");
    octest::WriteFile(folder + "/.hidden.html", "");
    fs::create_directory(folder + "/sub");
    octest::WriteFile(folder + "/sub/c.html", "");

    wxArrayString files;
    files.Add("already listed");
    // The result is the length of the list after the call, not the number of files added: one
    // entry was there and one is new. The pattern leaves out "b.htm", and wxDIR_FILES alone brings
    // in neither hidden files nor subfolders.
    EXPECT_EQ(Cor_GetAllFiles(folder, &files, "*.html", wxDIR_FILES), 2u);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "already listed");
    EXPECT_EQ(files[1], folder + "/a.html");

    // A missing folder adds nothing, so the result is still the two entries already listed.
    EXPECT_EQ(Cor_GetAllFiles(folder + "/missing", &files, "*", wxDIR_FILES), 2u);
}
