// Where projects go on disk: project folders, single project files and their image files, ZIP
// packages checked by an independent reader and opened again, packages refused for what they
// hold, and saves that fail or are declined without touching the project already on disk.
#include "project_support.h"
#include "dialogs/dialog_driver.h"

#include "services/Cor_Path.h"
#include "support/fifo_release.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <set>

using namespace projtest;

namespace
{
// Saves with "v4_no_folder_projects" on or off.
bool SaveAs(ocPanoramaDoc& doc, const std::string& path, bool singleFiles = false)
{
    app->m_v4NoFolderProjects = singleFiles;
    const bool saved = doc.OnSaveDocument(W(path));
    app->m_v4NoFolderProjects = false;
    return saved;
}

void ExpectPhotosOf(ocPanoramaDoc& doc)
{
    ASSERT_EQ(doc.m_ImportedImages.GetCount(), 3u);
    for (int n = 0; n < 3; ++n)
    {
        ocImage* photo = doc.m_ImportedImages.Item(n)->GetData();
        photo->ComputeRaster(20, 10, 1, 1, 1, 1);
        const unsigned char* p = photo->m_Raster + (10 * photo->m_Width + 20) * 4;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p[k], PhotoByte(n, 20, 10, k)) << n;
    }
}

// The private temporary folders that packages were unpacked into.
std::vector<std::string> UnpackFolders()
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(S(Cor_UserTempFolder())))
        if (entry.path().filename().string().rfind("_oc_archive", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}
} // namespace

TEST(ProjectStorage, ANewNameBecomesAProjectFolder)
{
    Project p;
    const std::string folder = p.dir + "/Pano.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, folder));
    EXPECT_TRUE(p.doc->m_FolderProject);
    EXPECT_EQ(p.doc->GetFilename(), W(folder));
    EXPECT_FALSE(p.doc->IsModified());
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"OCP.ocp", "imported_1.bmp", "imported_2.bmp",
                                                          "imported_3.bmp"}));
    auto back = Open(folder);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->m_FolderProject);
    EXPECT_EQ(back->GetTitle(), "Pano.ocp");
    ExpectPhotosOf(*back);
    EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "project", wxString()), W(folder + "/"));

    // An existing folder is a project folder whatever its name.
    const std::string plain = p.dir + "/plain";
    fs::create_directory(plain);
    ASSERT_TRUE(SaveAs(*p.doc, plain, true));
    EXPECT_TRUE(fs::is_regular_file(plain + "/OCP.ocp"));
}

TEST(ProjectStorage, SingleProjectFilesKeepTheirImagesBesideThem)
{
    Project p;
    const std::string file = p.dir + "/single.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, file, true));
    EXPECT_FALSE(p.doc->m_FolderProject);
    EXPECT_TRUE(fs::is_regular_file(file));
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(fs::is_regular_file(p.dir + "/single_imported_" + std::to_string(n) + ".bmp")) << n;

    // An existing file stays a single project file without the option.
    ASSERT_TRUE(SaveAs(*p.doc, file));
    EXPECT_FALSE(p.doc->m_FolderProject);
    auto back = Open(file);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->m_FolderProject);
    ExpectPhotosOf(*back);
}

TEST(ProjectStorage, TheStreamFileInsideAProjectFolderStandsForTheFolder)
{
    Project p;
    for (const char* name : {"Pano.ocp", "Other.OCP"})
    {
        SCOPED_TRACE(name);
        const std::string folder = p.dir + "/" + name;
        fs::create_directory(folder);
        octest::WriteFile(folder + "/OCP.ocp", "");
        ASSERT_TRUE(SaveAs(*p.doc, folder + "/OCP.ocp"));
        // The folder's extension counts in any letter case, saving as opening.
        EXPECT_TRUE(p.doc->m_FolderProject);
        EXPECT_EQ(p.doc->GetTitle(), W(name));
        auto back = Open(folder + "/OCP.ocp");
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->m_FolderProject);
        EXPECT_EQ(back->GetTitle(), W(name));
    }
}

TEST(ProjectStorage, APackageHoldsTheProjectFirstAndOpensAgain)
{
    Project p;
    const std::string own = p.dir + "/Own.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, own));
    p.doc->Modify(true);
    const std::string zip = p.dir + "/Trip.zip";
    EXPECT_FALSE(SaveAs(*p.doc, zip));
    // A package is a copy.
    EXPECT_EQ(p.doc->GetFilename(), W(own));
    EXPECT_TRUE(p.doc->IsModified());
    EXPECT_FALSE(p.doc->m_SavingArchive);

    std::string listing, errors;
    ASSERT_EQ(octest::Run({"unzip", "-t", zip}, &listing, &errors), 0) << listing << errors;
    listing.clear();
    ASSERT_EQ(octest::Run({"unzip", "-Z1", zip}, &listing), 0);
    EXPECT_EQ(listing, "Trip.ocp\nimported_1.bmp\nimported_2.bmp\nimported_3.bmp\n");
    // No file made only for the package is left behind.
    for (const auto& entry : fs::directory_iterator(S(Cor_UserTempFolder())))
        EXPECT_NE(entry.path().string().back(), '#') << entry.path();

    {
        auto back = Open(zip);
        ASSERT_TRUE(back);
        ExpectPhotosOf(*back);
        const wxString unpacked = back->m_UnpackFolder;
        ASSERT_FALSE(unpacked.empty());
        EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "project", wxString()), unpacked);
        struct stat st;
        ASSERT_EQ(stat(S(unpacked).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_TRUE(fs::is_regular_file(S(unpacked) + "Trip.ocp"));
    }
    EXPECT_TRUE(UnpackFolders().empty());
}

// A package is a package in any letter case, and so is whatever an archive save writes: the
// document never counts as saved by it, so its recovery copy stays and closing still asks.
TEST(ProjectStorage, APackageNamedInAnyLetterCaseOrSavedAsAnArchiveIsAlwaysAPackage)
{
    const std::string recovery = octest::MakeTempDir("recovery");
    Recovery on(recovery);
    Project p;
    const std::string own = p.dir + "/Own.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, own));
    const struct
    {
        const char* name;
        bool archive;
    } cases[] = {{"TRIP.ZIP", false}, {"Trip.Zip", false}, {"Arch", true}, {"Arch.ocp", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        p.doc->Modify(true);
        p.doc->SaveInTempFile();
        const wxString copy = p.doc->m_AutoSaveName;
        ASSERT_FALSE(copy.empty());
        const std::string package = p.dir + "/" + c.name;
        p.doc->m_SavingArchive = c.archive;
        EXPECT_FALSE(SaveAs(*p.doc, package));
        p.doc->m_SavingArchive = false;
        ASSERT_TRUE(fs::is_regular_file(package));
        std::string listing, errors;
        EXPECT_EQ(octest::Run({"unzip", "-t", package}, &listing, &errors), 0) << listing << errors;
        EXPECT_EQ(p.doc->GetFilename(), W(own));
        EXPECT_TRUE(p.doc->IsModified());
        EXPECT_EQ(p.doc->m_AutoSaveName, copy);
        EXPECT_TRUE(fs::exists(S(copy) + ".ocp"));
        if (!c.archive)
        {
            auto back = Open(package);
            ASSERT_TRUE(back);
            ExpectPhotosOf(*back);
        }
    }
}

TEST(ProjectStorage, PackagesThatCannotBeUnpackedSafelyAreRefused)
{
    Project p;
    const std::string projectFile = p.dir + "/p.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, projectFile, true));
    const std::string project = octest::ReadFile(projectFile);
    const std::string outside = p.dir + "/escaped.bmp";
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, unsigned>> entries;
        const char* message;
    } cases[] = {
        {"no project", {{"a.bmp", 0}}, "does not contain any project files."},
        {"two projects", {{"a.ocp", 0}, {"sub/B.OCP", 0}}, "contains multiple project files."},
        {"project in a folder", {{"sub/a.ocp", 0}}, "contains subdirectories."},
        {"absolute", {{"a.ocp", 0}, {outside, 0}}, "cannot be unpacked safely"},
        {"parent", {{"a.ocp", 0}, {"../escaped.bmp", 0}}, "cannot be unpacked safely"},
        {"deeper parent", {{"a.ocp", 0}, {"sub/../../escaped.bmp", 0}}, "cannot be unpacked safely"},
        {"bare parent", {{"a.ocp", 0}, {"..", 0}}, "cannot be unpacked safely"},
        {"drive", {{"a.ocp", 0}, {"C:\\escaped.bmp", 0}}, "cannot be unpacked safely"},
        {"link", {{"a.ocp", 0}, {"link.bmp", S_IFLNK | 0777}}, "cannot be unpacked safely"},
        {"same name twice", {{"a.ocp", 0}, {"x.bmp", 0}, {"x.bmp", 0}}, "cannot be unpacked safely"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Zip zip;
        for (const auto& [name, mode] : c.entries)
            zip.Add(name, name.find(".ocp") != std::string::npos || name.find(".OCP") != std::string::npos
                              ? project
                              : (mode ? outside : std::string("pixels")),
                    mode);
        const std::string path = p.dir + "/hostile.zip";
        zip.Write(path);
        Messages m;
        EXPECT_FALSE(Open(path));
        EXPECT_NE(m.Text().find(c.message), std::string::npos) << m.Text();
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_TRUE(UnpackFolders().empty());
    }
}

TEST(ProjectStorage, ADamagedPackageIsRefusedAndCleanedUp)
{
    Project p;
    const std::string projectFile = p.dir + "/p.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, projectFile, true));
    Zip zip;
    zip.Add("p.ocp", octest::ReadFile(projectFile));
    zip.Add("p_imported_1.bmp", "not what the checksum says", 0, true);
    const std::string path = p.dir + "/damaged.zip";
    zip.Write(path);
    Messages m;
    EXPECT_FALSE(Open(path));
    EXPECT_NE(m.Text().find("damaged.zip is damaged and cannot be unpacked."), std::string::npos) << m.Text();
    EXPECT_TRUE(UnpackFolders().empty());

    // A file that is no archive at all is read as a project file, and refused as one.
    octest::WriteFile(path, "no archive");
    Messages again;
    EXPECT_FALSE(Open(path));
    EXPECT_NE(again.Text().find("damaged.zip is not a valid project file."), std::string::npos);
}

// What a package unpacks to is checked against the temporary folder's free space before a byte
// is written; an entry that inflates past the size its directory declares is damaged.
TEST(ProjectStorage, APackageLargerThanTheTemporaryFolderOrInflatingPastItsSizesIsRefused)
{
    Project p;
    const std::string projectFile = p.dir + "/p.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, projectFile, true));
    const std::string project = octest::ReadFile(projectFile);
    struct statvfs fs;
    ASSERT_EQ(statvfs(S(Cor_UserTempFolder()).c_str(), &fs), 0);
    const unsigned long long free = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    const std::string path = p.dir + "/claims.zip";
    {
        Zip zip;
        zip.Add("p.ocp", project);
        for (unsigned long long i = 0; i <= free / 0xFFFFFFFFu + 1; ++i)
            zip.AddDeclaring("p_imported_" + std::to_string(i) + ".bmp", "pixels", 0xFFFFFFFFu, true);
        zip.Write(path);
        Messages m;
        EXPECT_FALSE(Open(path));
        EXPECT_NE(m.Text().find("claims.zip cannot be unpacked: its files need"), std::string::npos) << m.Text();
        EXPECT_TRUE(UnpackFolders().empty());
    }
    {
        Zip zip;
        zip.Add("p.ocp", project);
        zip.AddDeclaring("p_imported_1.bmp", std::string(300000, 'x'), 10, true);
        zip.Write(path);
        Messages m;
        EXPECT_FALSE(Open(path));
        EXPECT_NE(m.Text().find("claims.zip is damaged and cannot be unpacked."), std::string::npos) << m.Text();
        EXPECT_TRUE(UnpackFolders().empty());
    }
}

TEST(ProjectStorage, AFailedSaveLeavesTheProjectOnDiskAsItWas)
{
    for (bool single : {false, true})
    {
        SCOPED_TRACE(single ? "single file" : "folder");
        Project p;
        const std::string target = p.dir + (single ? "/kept.ocp" : "/Kept.ocp");
        ASSERT_TRUE(SaveAs(*p.doc, target, single));
        const std::string stream = single ? target : target + "/OCP.ocp";
        const std::string before = octest::ReadFile(stream);
        const std::vector<std::string> files = FilesIn(single ? p.dir : target);

        // A new image whose pixel file cannot be written: the disk is full.
        FunctionImage* extra = new FunctionImage(p.doc.get(), 20, 10, aligntest::PlaneView(0, 0));
        extra->m_Type = wxS("imported");
        extra->LoadRaw(QualityNormal);
        p.doc->AddImageToList(extra, &p.doc->m_ImportedImages);

        // As a recovered project would be: a failed save does not make it one saved under a name.
        p.doc->m_SavedAsProject = false;
        {
            Messages quiet;
            octest::FileSizeLimit full(100);
            EXPECT_FALSE(SaveAs(*p.doc, target, single));
        }
        EXPECT_FALSE(p.doc->m_SavedAsProject);
        EXPECT_EQ(octest::ReadFile(stream), before);
        EXPECT_EQ(FilesIn(single ? p.dir : target), files);
        EXPECT_TRUE(p.doc->IsModified());
        EXPECT_EQ(p.doc->m_FolderProject, !single);
        EXPECT_TRUE(p.doc->m_SavePath.empty());
        auto back = Open(target);
        ASSERT_TRUE(back);
        ExpectPhotosOf(*back);
    }
}

// The stream file inside a project folder is the program's business: a save that cannot put it in
// place names the project the user chose.
TEST(ProjectStorage, ASaveThatCannotPutItsStreamInPlaceNamesTheProject)
{
    Project p;
    const std::string folder = p.dir + "/Pano.ocp";
    fs::create_directories(folder + "/OCP.ocp/held");
    Messages m;
    EXPECT_FALSE(SaveAs(*p.doc, folder));
    const std::string said = m.Text();
    EXPECT_NE(said.find("could not be saved to " + folder + "."), std::string::npos) << said;
    EXPECT_EQ(said.find("OCP.ocp"), std::string::npos) << said;
    EXPECT_TRUE(p.doc->IsModified());
}

// A project received with a FIFO in place of one of its photographs opens at once: the FIFO is
// refused as a damaged file, and the user hears of it once.
TEST(ProjectStorage, AFifoInPlaceOfAPhotographIsRefusedAtOnce)
{
    Project p;
    const std::string folder = p.dir + "/Pano.ocp", photo = folder + "/imported_2.bmp";
    ASSERT_TRUE(SaveAs(*p.doc, folder));
    p.doc.reset();
    ASSERT_TRUE(fs::remove(photo));
    ASSERT_EQ(mkfifo(photo.c_str(), 0600), 0);
    Messages m;
    const auto start = std::chrono::steady_clock::now();
    {
        octest::FifoRelease release(photo);
        Open(folder);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Messages are wrapped where their line runs long, and the temporary folder's name varies.
    std::string said = m.Text();
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_EQ(octest::Count(said, "imported_2.bmp is damaged or incomplete."), 1u) << said;
}

// Names the file system holds in no encoding of the locale (Latin-1 bytes): a project folder of
// such a name, holding a photograph of such a name, is saved and opened again under C and
// C.UTF-8, as the names a folder listing gives.
namespace
{
wxString Native(const std::string& bytes)
{
    return wxString(bytes.c_str(), *wxConvFileName);
}

const char* const kForeignProject = "foreign project";
const octest::Routine kForeignProjectRoutine(kForeignProject, [] {
    const std::string dir = getenv("OCTEST_FOREIGN");
    const wxString project = Native(dir + "/caf\xe9.ocp");
    {
        ocPanoramaDoc doc;
        doc.m_SwapOutImages = false;
        ocImage* photo = new ocImage;
        photo->m_Document = &doc;
        photo->m_Type = wxS("imported");
        photo->SetColor(&doc.m_ColorCorrection);
        if (!photo->OpenFile(Native(dir + "/caf\xe9_1.bmp"), false))
            return 10;
        doc.AddImageToList(photo, &doc.m_ImportedImages);
        if (!doc.OnSaveDocument(project))
            return 11;
    }
    ocPanoramaDoc back;
    back.SetFilename(project, false);
    if (!back.OnOpenDocument(project) || !back.m_LoadCompleted || back.m_ImportedImages.GetCount() != 1)
        return 12;
    ocImage* photo = back.m_ImportedImages.GetFirst()->GetData();
    photo->ComputeRaster(20, 10, 1, 1, 1, 1);
    const unsigned char* p = photo->m_Raster ? photo->m_Raster + (10 * photo->m_Width + 20) * 4 : nullptr;
    return p && p[0] == PhotoByte(0, 20, 10, 0) && p[2] == PhotoByte(0, 20, 10, 2) ? 0 : 13;
});
} // namespace

TEST(ProjectStorage, NamesInNoEncodingOfTheLocaleAreSavedAndOpenAgain)
{
    const std::string dir = octest::MakeTempDir("foreign");
    WriteBmp(dir + "/caf\xe9_1.bmp", 0, Project::kWidth, Project::kHeight);
    for (const char* locale : {"C", "C.UTF-8"})
    {
        SCOPED_TRACE(locale);
        EXPECT_EQ(octest::RunRoutine(kForeignProject, {{"LC_ALL", locale},
                                                       {"G_FILENAME_ENCODING", "@locale"},
                                                       {"OCTEST_FOREIGN", dir}}),
                  0);
        EXPECT_TRUE(fs::is_regular_file(dir + "/caf\xe9.ocp/OCP.ocp"));
        fs::remove_all(dir + "/caf\xe9.ocp");
    }
}

TEST(ProjectStorage, AnOlderProjectOfTheSameNameIsAskedAbout)
{
    Project p;
    const std::string older = p.dir + "/Pano.cor";
    octest::WriteFile(older, "older project");
    {
        octest::Interactive interactive;
        octest::PressWhenModal(wxID_CANCEL);
        EXPECT_FALSE(p.doc->OnSaveDocument(W(p.dir + "/Pano.ocp")));
    }
    EXPECT_FALSE(fs::exists(p.dir + "/Pano.ocp"));
    Messages m;
    EXPECT_TRUE(p.doc->OnSaveDocument(W(p.dir + "/Pano.ocp")));
    EXPECT_NE(m.Text().find("A project already exists with the same name and .cor extension."), std::string::npos);
    EXPECT_EQ(octest::ReadFile(older), "older project");
}

TEST(ProjectStorage, AFolderWithoutAProjectIsNotOpened)
{
    const std::string folder = octest::MakeTempDir("empty.ocp");
    Messages m;
    EXPECT_FALSE(Open(folder));
    EXPECT_NE(m.Text().find("Cannot open file"), std::string::npos);
}

TEST(ProjectStorage, AnUnpackFolderThatCannotBeMadeIsAskedAboutAndRetried)
{
    Project p;
    const std::string zip = p.dir + "/Retry.zip";
    EXPECT_FALSE(SaveAs(*p.doc, zip));
    ASSERT_TRUE(fs::is_regular_file(zip));
    const wxString temp = app->m_tempFolder;
    const std::string missing = p.dir + "/later";
    app->m_tempFolder = W(missing);
    {
        // Unattended, the question answers Cancel: the open fails and leaves nothing.
        Messages m;
        EXPECT_FALSE(Open(zip));
        std::string text = m.Text();
        std::replace(text.begin(), text.end(), '\n', ' ');
        EXPECT_NE(text.find("Could not create temporary file " + missing +
                                      "/_oc_archive. Is the disk full or write protected?"),
                  std::string::npos)
            << text;
        EXPECT_FALSE(fs::exists(missing));
    }
    {
        // Retry tries again once the user has made room.
        octest::Interactive interactive;
        octest::WhenModal([&](wxDialog* box) {
            fs::create_directory(missing);
            octest::Press(box, wxID_OK);
        });
        auto back = Open(zip);
        ASSERT_TRUE(back);
        EXPECT_EQ(S(back->m_UnpackFolder).rfind(missing + "/_oc_archive", 0), 0u);
        ExpectPhotosOf(*back);
    }
    app->m_tempFolder = temp;
}

namespace
{
// The bytes of every file of a folder, by name.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> contents;
    for (const std::string& name : FilesIn(folder))
        contents[name] = octest::ReadFile(folder + "/" + name);
    return contents;
}

// The names of the files that are not in both, or differ.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after)
{
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : before)
        if (!after.count(name) || after.at(name) != bytes)
            changed.push_back(name);
    for (const auto& entry : after)
        if (!before.count(entry.first))
            changed.push_back(entry.first);
    return changed;
}

// The project at `path` opens with its three photographs.
void ExpectOpensWithItsPhotos(const std::string& path)
{
    auto back = Open(path);
    ASSERT_TRUE(back);
    ExpectPhotosOf(*back);
}

// Gives photograph `n` of the project a new file of its own, `name` in the project's folder,
// holding picture `picture`; returns the file's path.
std::string PointPhotoAt(Project& p, int n, const std::string& name, int picture)
{
    const std::string path = p.dir + "/" + name;
    WriteBmp(path, picture, Project::kWidth, Project::kHeight);
    EXPECT_TRUE(p.photos[n]->OpenFile(W(path), false));
    p.doc->Modify(true);
    return path;
}

// A result image whose record stands in for another program: once the images before it have
// chosen the names of their new files, it creates a file under the first of those names.
class Interloper : public ocImage
{
public:
    explicit Interloper(ocPanoramaDoc* doc)
    {
        m_Document = doc;
        m_Type = wxS("cropped");
        m_Computed = true;
        m_SaveOption = ImageOptionRecipe;
    }
    void Serialize(ocProjectFile& file) override
    {
        ocImage::Serialize(file);
        for (const SerializeCompletion& c : m_Document->m_SerializeCompletions)
            if (c.MakesNewFile() && !c.m_NewName.empty())
            {
                octest::WriteFile(S(c.m_NewName), "someone else's");
                return;
            }
    }
};
} // namespace

TEST(ProjectStorage, AUsersPhotographNamedLikeTheProjectsFilesIsCopiedNeverMoved)
{
    Project p;
    const std::string beach = PointPhotoAt(p, 0, "pano_beach_1.bmp", 0);
    const std::string bytes = octest::ReadFile(beach);
    ASSERT_TRUE(SaveAs(*p.doc, p.dir + "/pano.ocp", true));
    EXPECT_EQ(octest::ReadFile(beach), bytes);
    EXPECT_EQ(S(p.photos[0]->m_FileName), p.dir + "/pano_imported_1.bmp");
    EXPECT_EQ(octest::ReadFile(p.dir + "/pano_imported_1.bmp"), bytes);
    ExpectOpensWithItsPhotos(p.dir + "/pano.ocp");
}

TEST(ProjectStorage, AFileAlreadyUnderANameTheProjectWouldUseIsLeftAlone)
{
    Project p;
    const std::string taken = p.dir + "/pano_imported_1.bmp";
    octest::WriteFile(taken, "the user's own file");
    ASSERT_TRUE(SaveAs(*p.doc, p.dir + "/pano.ocp", true));
    EXPECT_EQ(octest::ReadFile(taken), "the user's own file");
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(S(p.photos[n]->m_FileName), p.dir + "/pano_imported_" + std::to_string(n + 2) + ".bmp");
    ExpectOpensWithItsPhotos(p.dir + "/pano.ocp");

    // Saved again, each photograph keeps the file the project gave it.
    p.doc->Modify(true);
    ASSERT_TRUE(SaveAs(*p.doc, p.dir + "/pano.ocp", true));
    EXPECT_EQ(S(p.photos[0]->m_FileName), p.dir + "/pano_imported_2.bmp");
    EXPECT_EQ(octest::ReadFile(taken), "the user's own file");
}

TEST(ProjectStorage, AFileThatCannotTakeItsNameFailsTheSaveAndKeepsThePreviousProject)
{
    Project p;
    const std::string target = p.dir + "/Kept.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, target));
    const auto before = Contents(target);

    // A photograph the project has no file for yet, whose name another program takes meanwhile.
    const std::string fourth = PointPhotoAt(p, 0, "photo3.bmp", 3);
    p.doc->AddImageToList(new Interloper(p.doc.get()), &p.doc->m_ResultImages);
    Messages m;
    EXPECT_FALSE(SaveAs(*p.doc, target));
    EXPECT_NE(m.Text().find("could not be created"), std::string::npos) << m.Text();
    EXPECT_EQ(S(p.photos[0]->m_FileName), fourth);
    EXPECT_TRUE(p.doc->IsModified());

    const auto after = Contents(target);
    EXPECT_EQ(Changed(before, after), std::vector<std::string>{"imported_4.bmp"});
    EXPECT_EQ(octest::ReadFile(target + "/imported_4.bmp"), "someone else's");
    ExpectOpensWithItsPhotos(target);
}

TEST(ProjectStorage, AProjectStreamThatCannotBeWrittenKeepsThePreviousProjectAndItsFiles)
{
    Project p;
    // A long note makes the project stream larger than any photograph.
    p.doc->m_NotesDescription = wxString('n', 40000);
    const std::string target = p.dir + "/Full.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, target));
    const auto before = Contents(target);
    ASSERT_GT(fs::file_size(target + "/OCP.ocp"), fs::file_size(target + "/imported_1.bmp"));

    // The first photograph is exchanged for another. The disk fills as the last buffer of the
    // project stream is written: the new photograph's file and every record fit, the stream does not.
    PointPhotoAt(p, 0, "other.bmp", 3);
    bool saved;
    {
        Messages m;
        octest::FileSizeLimit full(fs::file_size(target + "/OCP.ocp") - 1);
        saved = SaveAs(*p.doc, target);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Changed(before, Contents(target)).empty());
    ExpectOpensWithItsPhotos(target);
}

TEST(ProjectStorage, APackageKeepsTheUsersFilesAndRemovesOnlyTheCopiesMadeForIt)
{
    Project p;
    // A photograph whose own name ends in "#", as the copies made for a package do.
    const std::string scan = PointPhotoAt(p, 0, "scan1.bmp#", 0);
    const std::string bytes = octest::ReadFile(scan);
    // A result held only in memory is packed from a copy made for the package.
    FunctionImage* cropped = new FunctionImage(p.doc.get(), 20, 10, aligntest::PlaneView(0, 0));
    cropped->m_Type = wxS("cropped");
    cropped->m_ArchiveOption = ImageOptionFile;
    cropped->LoadRaw(QualityNormal);
    p.doc->AddImageToList(cropped, &p.doc->m_ResultImages);

    const std::string zip = p.dir + "/Hash.zip";
    EXPECT_FALSE(SaveAs(*p.doc, zip));
    EXPECT_EQ(octest::ReadFile(scan), bytes);
    std::string listing;
    ASSERT_EQ(octest::Run({"unzip", "-Z1", zip}, &listing), 0);
    EXPECT_NE(listing.find("scan1.bmp#\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("cropped_1."), std::string::npos) << listing;
    EXPECT_TRUE(cropped->m_FileName.empty());
    for (const auto& entry : fs::directory_iterator(S(Cor_UserTempFolder())))
        EXPECT_EQ(entry.path().filename().string().rfind("_oc_archive", 0), std::string::npos) << entry.path();
}

TEST(ProjectStorage, APackageMissingAnImageFileIsNotWritten)
{
    Project p;
    ASSERT_TRUE(SaveAs(*p.doc, p.dir + "/Own.ocp", true));
    // The photograph the project copied is deleted behind the program's back.
    fs::remove(S(p.photos[1]->m_FileName));
    const std::string zip = p.dir + "/Lacking.zip";
    Messages m;
    EXPECT_FALSE(SaveAs(*p.doc, zip));
    EXPECT_NE(m.Text().find("The project could not be saved to " + zip + "."), std::string::npos) << m.Text();
    EXPECT_FALSE(fs::exists(zip));
}

TEST(ProjectStorage, AComputedPictureGivesItsMemoryBackOnlyOnceTheProjectIsInPlace)
{
    Project p;
    p.doc->m_SwapOutImages = true;
    // Larger than any thumbnail, so that a completed save lets its pixels go.
    FunctionImage* stitched = new FunctionImage(p.doc.get(), 400, 200, aligntest::PlaneView(5, 5));
    stitched->m_Type = wxS("stitched");
    stitched->LoadRaw(QualityNormal);
    p.doc->AddImageToList(stitched, &p.doc->m_ResultImages);

    // A folder holds the project stream's name: the save fails at its last step.
    const std::string target = p.dir + "/Big.ocp";
    fs::create_directories(target + "/OCP.ocp/taken");
    {
        Messages m;
        EXPECT_FALSE(SaveAs(*p.doc, target));
        EXPECT_NE(m.Text().find("could not be saved"), std::string::npos) << m.Text();
    }
    EXPECT_FALSE(stitched->Lazy());
    EXPECT_TRUE(stitched->m_FileName.empty());

    fs::remove_all(target + "/OCP.ocp");
    ASSERT_TRUE(SaveAs(*p.doc, target));
    // The panorama before it counts as the first stitched image, though it has no file.
    EXPECT_EQ(S(stitched->m_FileName), target + "/stitched_2.bmp");
    EXPECT_TRUE(fs::is_regular_file(target + "/stitched_2.bmp"));
    EXPECT_TRUE(stitched->Lazy());
}

// A stage's result: computed from the photographs' texture on request, read from its file once it
// has one.
class StageResult : public ocImage
{
public:
    explicit StageResult(ocPanoramaDoc* doc)
    {
        m_Document = doc;
        m_Computed = true;
        m_Type = wxS("warped");
        SetColor(&doc->m_ColorCorrection);
        SetWidthAndHeight(40, 30);
    }
    void ComputeRawRect(int x, int y, int w, int h, int sx, int sy) override
    {
        for (int row = y; row < y + h; row += sy)
            for (int col = x; col < x + w; col += sx)
                for (int k = 0; k < 3; ++k)
                    m_Raster[(static_cast<size_t>(row) * m_Width + col) * 4 + k] =
                        static_cast<unsigned char>(PhotoByte(0, col, row, k));
    }
};

// A file taken away behind the program's back, as another running copy deleting the recovery copy
// a picture was last written into: a computed picture is computed again from its sources, and a
// photograph nothing can make again is never saved as the fill that stands for it.
TEST(ProjectStorage, AComputedPictureWhoseFileVanishedIsComputedAgain)
{
    const std::string recovery = octest::MakeTempDir("recovery");
    // Where the picture was last written: the project, or the recovery copy.
    const std::function<bool(ocPanoramaDoc&, const std::string&)> writes[] = {
        [](ocPanoramaDoc& doc, const std::string& project) { return SaveAs(doc, project); },
        [&](ocPanoramaDoc& doc, const std::string&) {
            Recovery on(recovery);
            doc.Modify(true);
            doc.SaveInTempFile();
            return !doc.m_AutoSaveName.empty();
        }};
    for (const auto& write : writes)
    {
        Project p;
        StageResult* computed = new StageResult(p.doc.get());
        p.doc->AddImageToList(computed, &p.doc->m_ResultImages);
        computed->SetSaveOption(ImageOptionFile);
        computed->ComputeRaster();
        const size_t bytes = ocImage::BufferBytes(computed->m_Width, computed->m_Height, 4);
        const std::vector<unsigned char> fresh(computed->m_Raster, computed->m_Raster + bytes);
        const std::string target = p.dir + "/Pano.ocp";
        ASSERT_TRUE(write(*p.doc, target));
        const std::string stored = S(computed->m_FileName);
        ASSERT_TRUE(fs::is_regular_file(stored)) << stored;
        computed->MakeLazy();
        fs::remove(stored);

        computed->ComputeRaster();
        ASSERT_NE(computed->m_Raster, nullptr);
        EXPECT_TRUE(std::equal(fresh.begin(), fresh.end(), computed->m_Raster)) << stored;
        p.doc->Modify(true);
        ASSERT_TRUE(SaveAs(*p.doc, target));
        // No picture the project holds is a uniform fill.
        for (const std::string& name : FilesIn(target))
        {
            if (name == "OCP.ocp")
                continue;
            std::string colours;
            ASSERT_EQ(octest::Run({"identify", "-format", "%k", target + "/" + name}, &colours), 0) << name;
            EXPECT_GT(std::stoi(colours), 1) << name;
        }
    }
}

TEST(ProjectStorage, APhotographWhoseFileVanishedIsNotSavedAsItsStandIn)
{
    Project p;
    const std::string photo = S(p.photos[1]->m_FileName);
    fs::remove(photo);
    const std::string target = p.dir + "/Lacking.ocp";
    Messages m;
    EXPECT_FALSE(SaveAs(*p.doc, target));
    std::string text = m.Text();
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_NE(text.find("because its image file " + photo + " could not be read"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(target + "/OCP.ocp"));
}

TEST(ProjectStorage, CancelWhileUnpackingStopsTheOpenAndLeavesNothing)
{
    Project p;
    const std::string zip = p.dir + "/Stopped.zip";
    EXPECT_FALSE(SaveAs(*p.doc, zip));
    ASSERT_TRUE(fs::is_regular_file(zip));
    // The user's Cancel, waiting in the progress display as the unpacking runs.
    app->ShowProgress(0.0, L"opening", ProgressCancel);
    app->CancelProgress();
    EXPECT_FALSE(Open(zip));
    app->HideProgress();
    app->ResetProgress();
    EXPECT_TRUE(UnpackFolders().empty());
}

TEST(ProjectStorage, ASaveTakesAwayOnlyWhatAnEarlierSaveOfTheSameProjectLeftHalfWay)
{
    Project p;
    const std::string file = p.dir + "/single.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, file, true));
    // Beside a single project file, the user's own files share the folder.
    for (const char* name : {"holiday_1.jpg", "other_imported_1.bmp$", ".other.ocp.1a2b3c.part"})
        octest::WriteFile(p.dir + "/" + name, "the user's");
    // What a killed save of the neighbour "single_trip.ocp" left: a staged file, one it had put in
    // place as well, and a file cut short. Its names begin as this project's do.
    for (const char* name : {"single_trip_imported_1.bmp$", "single_trip_imported_2.bmp$",
                             ".single_trip_imported_3.bmp.1a2b3c.part", "single_imported_01.bmp$"})
        octest::WriteFile(p.dir + "/" + name, "the neighbour's");
    fs::create_hard_link(p.dir + "/single_trip_imported_2.bmp$", p.dir + "/single_trip_imported_2.bmp");
    const std::set<std::string> killed = {"single_imported_9.bmp$", ".single.ocp.1a2b3c.part",
                                          ".single_imported_4.bmp$.4d5e6f.part"};
    for (const std::string& name : killed)
        octest::WriteFile(p.dir + "/" + name, "left by a killed save");
    const auto before = FilesIn(p.dir);

    p.doc->Modify(true);
    ASSERT_TRUE(SaveAs(*p.doc, file));
    std::vector<std::string> expected;
    for (const std::string& name : before)
        if (!killed.count(name))
            expected.push_back(name);
    EXPECT_EQ(FilesIn(p.dir), expected);
    ExpectOpensWithItsPhotos(file);
}

TEST(ProjectStorage, TheUsersPhotographsInAProjectFolderOutliveEverySave)
{
    Project p;
    const std::string target = p.dir + "/Trip.ocp";
    ASSERT_TRUE(SaveAs(*p.doc, target));
    // Camera names have the shape of the project's own names; so may a file a user made by hand.
    const std::vector<std::string> own = {"IMG_0001.bmp", "DSC_0042.jpg", "notes.txt", "imported_9.bmp"};
    for (const std::string& name : own)
        octest::WriteFile(target + "/" + name, "the user's " + name);
    // A photograph kept in the folder and copied into the project on import; another that the
    // project uses where it lies, and that is then taken out of the project again.
    WriteBmp(target + "/IMG_0002.bmp", 3, Project::kWidth, Project::kHeight);
    WriteBmp(target + "/IMG_0003.bmp", 4, Project::kWidth, Project::kHeight);
    const std::string second = octest::ReadFile(target + "/IMG_0002.bmp");
    const std::string third = octest::ReadFile(target + "/IMG_0003.bmp");
    ASSERT_TRUE(AddPhotograph(*p.doc, target + "/IMG_0002.bmp"));
    ASSERT_TRUE(AddPhotograph(*p.doc, target + "/IMG_0003.bmp"));
    ocImage* removed = p.doc->m_ImportedImages.GetLast()->GetData();
    removed->m_SaveOption = ImageOptionRecipe;
    ASSERT_TRUE(SaveAs(*p.doc, target));
    EXPECT_EQ(S(removed->m_FileName), target + "/IMG_0003.bmp");
    p.doc->DeleteImage(removed);
    p.doc->Modify(true);
    ASSERT_TRUE(SaveAs(*p.doc, target));
    p.doc->Modify(true);
    ASSERT_TRUE(SaveAs(*p.doc, target));

    std::map<std::string, std::string> expected = {{"IMG_0002.bmp", second}, {"IMG_0003.bmp", third}};
    for (const std::string& name : own)
        expected[name] = "the user's " + name;
    const auto after = Contents(target);
    for (const auto& [name, bytes] : expected)
        EXPECT_TRUE(after.count(name) && after.at(name) == bytes) << name;
    auto back = Open(target);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_ImportedImages.GetCount(), 4u);
}

// A project received from someone else holds links at the names the program stages its files
// under, pointing at a file of the user's outside the project.
TEST(ProjectStorage, AStagedFileIsNeverWrittenThroughALink)
{
    for (const bool singleFile : {false, true})
    {
        SCOPED_TRACE(singleFile ? "single project file" : "project folder");
        Project p;
        const std::string target = p.dir + (singleFile ? "/Pano.ocp" : "/Pano-folder.ocp");
        ASSERT_TRUE(SaveAs(*p.doc, target, singleFile));
        const std::string storage = singleFile ? p.dir + "/Pano_" : target + "/";
        const std::string elsewhere = octest::MakeTempDir("elsewhere") + "/precious.bmp";
        octest::WriteFile(elsewhere, "precious");
        for (int n = 4; n <= 6; ++n)
            fs::create_symlink(elsewhere, storage + "imported_" + std::to_string(n) + ".bmp$");
        WriteBmp(p.dir + "/photo3.bmp", 3, Project::kWidth, Project::kHeight);
        ASSERT_TRUE(AddPhotograph(*p.doc, p.dir + "/photo3.bmp"));

        ASSERT_TRUE(SaveAs(*p.doc, target, singleFile));
        EXPECT_EQ(octest::ReadFile(elsewhere), "precious");
        const std::string stored = S(p.doc->m_ImportedImages.GetLast()->GetData()->m_FileName);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(stored))) << stored;
        EXPECT_EQ(octest::ReadFile(stored), octest::ReadFile(p.dir + "/photo3.bmp"));
        for (int n = 4; n <= 6; ++n)
            EXPECT_TRUE(fs::is_symlink(storage + "imported_" + std::to_string(n) + ".bmp$"));
    }
}

// The first save of a project as a folder makes the folder; a save that then fails takes it back.
TEST(ProjectStorage, AFailedFirstSaveLeavesNoProjectFolderBehind)
{
    Project p;
    const std::string target = p.dir + "/New.ocp";
    const std::vector<std::string> before = FilesIn(p.dir);
    {
        Messages told;
        octest::FileSizeLimit full(100);
        EXPECT_FALSE(SaveAs(*p.doc, target));
        EXPECT_EQ(octest::Count(told.Text(), target), 1u) << told.Text();
    }
    EXPECT_EQ(FilesIn(p.dir), before);
}

// A project folder that cannot be made fails the save, changes nothing and tells the user once,
// naming the project chosen: its name taken by a FIFO or a dangling link, a plain file where a
// folder of its path should be, a folder where nothing may be made.
TEST(ProjectStorage, AProjectFolderThatCannotBeMadeIsToldOnceAndChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<std::string(const std::string& dir)> plant;
    };
    const Case cases[] = {
        {"a FIFO at the name",
         [](const std::string& dir) {
             EXPECT_EQ(mkfifo((dir + "/Pano.ocp").c_str(), 0600), 0);
             return dir + "/Pano.ocp";
         }},
        {"a dangling link at the name",
         [](const std::string& dir) {
             fs::create_symlink(dir + "/nowhere", dir + "/Pano.ocp");
             return dir + "/Pano.ocp";
         }},
        {"a plain file in the path",
         [](const std::string& dir) {
             octest::WriteFile(dir + "/notes.txt", "mine");
             return dir + "/notes.txt/Pano.ocp";
         }},
        // Root may make folders anywhere its modes say no; the kernel's own folder refuses it too.
        {"a read-only folder",
         [](const std::string& dir) {
             fs::create_directory(dir + "/shut");
             fs::permissions(dir + "/shut", fs::perms::owner_read | fs::perms::owner_exec);
             return geteuid() == 0 ? std::string("/proc/Pano.ocp") : dir + "/shut/Pano.ocp";
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Project p;
        const std::string target = c.plant(p.dir);
        const std::vector<std::string> before = FilesIn(p.dir);
        Messages told;
        EXPECT_FALSE(SaveAs(*p.doc, target));
        const std::string said = told.Text();
        // One message and nothing else, wrapped where the name is long.
        EXPECT_EQ(said.rfind("The project could not be saved to", 0), 0u) << said;
        EXPECT_EQ(octest::Count(said, "could not"), 1u) << said;
        EXPECT_TRUE(said.size() > target.size() && said.substr(said.size() - target.size() - 2) == target + ".\n")
            << said;
        EXPECT_EQ(FilesIn(p.dir), before);
        EXPECT_TRUE(p.doc->IsModified());
        EXPECT_TRUE(p.doc->m_SavePath.empty());
        if (fs::exists(p.dir + "/shut"))
            fs::permissions(p.dir + "/shut", fs::perms::owner_all);
    }
}

namespace
{
// The places this process holds open: its descriptors' targets and its working folder.
std::vector<std::string> HeldPlaces()
{
    std::vector<std::string> held = {fs::read_symlink("/proc/self/cwd").string()};
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error)
            held.push_back(target.string());
    }
    return held;
}
} // namespace

// A project saved elsewhere keeps nothing open where it was saved before, so that the disk it was
// on can be taken away while the project stays open; the new place is marked instead.
TEST(ProjectStorage, ASaveElsewhereLetsGoOfTheFormerPlace)
{
    for (const bool singleFile : {false, true})
    {
        SCOPED_TRACE(singleFile ? "single project file" : "project folder");
        Project p;
        const std::string former = p.dir + "/former", now = p.dir + "/now";
        fs::create_directories(former);
        fs::create_directories(now);
        ASSERT_TRUE(SaveAs(*p.doc, former + "/Pano.ocp", singleFile));
        const auto holds = [](const std::string& place) {
            const std::vector<std::string> held = HeldPlaces();
            return std::any_of(held.begin(), held.end(),
                               [&](const std::string& path) { return path.rfind(place, 0) == 0; });
        };
        ASSERT_TRUE(holds(former)) << "the place of a save is marked while the project is open";
        p.doc->Modify(true);
        ASSERT_TRUE(SaveAs(*p.doc, now + "/Pano.ocp", singleFile));
        EXPECT_FALSE(holds(former)) << testing::PrintToString(HeldPlaces());
        EXPECT_TRUE(holds(now));
    }
}
