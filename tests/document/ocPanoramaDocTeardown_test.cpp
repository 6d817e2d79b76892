/*
 * Checks which images and files a document gets rid of when it is reset or destroyed, and which it
 * must leave alone. The counting classes record each destructor run in g_Deleted, while ImagesOf
 * scans the global image list for survivors. The file tests create files in temporary folders,
 * hand their names to the document, and look at the disk after the teardown. A document that still
 * names an unpack folder acts on it when it is destroyed, so some tests clear that name last.
 */
#include "support/octest.h"
#include "profile_support.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaDoc.h"

#include <gtest/gtest.h>
#include <wx/config.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using octest::NoNewProjectProfile;

namespace
{
// Keyed by address, so a test can look up an image after its deletion without touching the object.
// A new image may get an old address, so a test that reads the counts has to clear the map first.
std::map<const ocImage*, int> g_Deleted;

// Stand-ins that count their deletions: a wrapper, and a panorama that, as the real one does,
// hands each of its wrappers to the document as it goes.
class CountedWrapper : public ocAlignableImage
{
public:
    using ocAlignableImage::ocAlignableImage;
    ~CountedWrapper() override { ++g_Deleted[this]; }
};

class CountedPanorama : public ocImage
{
public:
    ~CountedPanorama() override
    {
        ++g_Deleted[this];
        // The wrappers go through the document, so m_Document must still be set when a panorama
        // holding wrappers is destroyed.
        for (ocImage* wrapper : m_Wrappers)
            m_Document->DeleteImage(wrapper);
    }
    std::vector<ocImage*> m_Wrappers;
};

class CountedImage : public ocImage
{
public:
    ~CountedImage() override { ++g_Deleted[this]; }
};

// How many live images belong to `doc`.
int ImagesOf(const ocPanoramaDoc* doc)
{
    int n = 0;
    // EveryImage is dereferenced unchecked, so at least one image must have been created before
    // this is called. Each comparison adds 0 or 1.
    for (ocImage* image : *ocImage::EveryImage)
        n += image->m_Document == doc;
    return n;
}

void Touch(const std::string& path)
{
    octest::WriteFile(path, "x");
}
}  // namespace

TEST(DocumentTeardown, ResetDeletesAPanoramaItsWrappersAndItsPhotosOnceEach)
{
    NoNewProjectProfile none;
    g_Deleted.clear();
    ocPanoramaDoc d;
    auto* panorama = new CountedPanorama;
    panorama->SetDocument(&d);
    std::vector<ocImage*> made{panorama};
    for (int i = 0; i < 3; ++i)
    {
        auto* photo = new CountedImage;
        photo->SetDocument(&d);
        d.AddImageToList(photo, &d.m_ImportedImages);
        auto* wrapper = new CountedWrapper(photo);
        wrapper->SetDocument(&d);
        // The wrappers stand before the panorama in the owning list, as when a load fills it.
        d.AddImageToList(wrapper, &d.m_AllImages);
        // Each wrapper is now reachable from both the owning list and the panorama, which is what
        // could lead to a second deletion.
        panorama->m_Wrappers.push_back(wrapper);
        made.push_back(photo);
        made.push_back(wrapper);
    }
    d.AddImageToList(panorama, &d.m_ResultImages);
    d.HighlightImages(&d.m_ImportedImages, true);
    // Both pointers refer to the panorama about to be deleted, so Reset has to null them as well
    // as empty the lists.
    d.m_WizardPanorama = reinterpret_cast<ocPanoramaImage*>(panorama);
    d.m_CurrentImage = panorama;
    // One panorama, three photos and three wrappers.
    ASSERT_EQ(ImagesOf(&d), 7);

    d.Reset(true);
    // The pointers dangle here and serve only as map keys. An image that was never deleted reads
    // as 0, one deleted twice as 2.
    for (ocImage* image : made)
        EXPECT_EQ(g_Deleted[image], 1);
    EXPECT_EQ(ImagesOf(&d), 0);
    EXPECT_TRUE(d.m_AllImages.IsEmpty() && d.m_ImportedImages.IsEmpty() && d.m_ResultImages.IsEmpty() &&
                d.m_HighlightedImages.IsEmpty());
    EXPECT_EQ(d.m_WizardPanorama, nullptr);
    EXPECT_EQ(d.m_CurrentImage, nullptr);
    EXPECT_FALSE(d.IsModified());
}

TEST(DocumentTeardown, DestructionLeavesNoImageOfTheDocument)
{
    // The list may not exist until the first image is made, hence the null check here but not
    // after the block.
    const size_t before = ocImage::EveryImage ? ocImage::EveryImage->GetCount() : 0;
    {
        ocPanoramaDoc d;
        for (ListOfImages* list : {&d.m_ImportedImages, &d.m_ResultImages, &d.m_AllImages})
        {
            ocImage* image = new ocImage;
            image->SetDocument(&d);
            d.AddImageToList(image, list);
        }
        // Brings a prototype image into play, which must not outlive the document either.
        d.AttributesForImageType(wxCLASSINFO(ocAlignableImage));
        d.Modify(false);
    }
    EXPECT_EQ(ocImage::EveryImage->GetCount(), before);
}

TEST(DocumentTeardown, ResetKeepsTheWizardAnswersAndTheUnpackFolder)
{
    NoNewProjectProfile none;
    ocPanoramaDoc d;
    d.m_WizSettings.m_MethodSet = true;
    d.m_WizSettings.m_CameraModel = "Model 7";
    d.m_UnpackFolder = octest::MakeTempDir("unpack-kept");
    d.Reset(true);
    EXPECT_TRUE(d.m_WizSettings.m_MethodSet);
    EXPECT_EQ(d.m_WizSettings.m_CameraModel, "Model 7");
    EXPECT_FALSE(d.m_UnpackFolder.empty());
    // Keeps the destructor from working on this folder.
    d.m_UnpackFolder.clear();
}

TEST(DocumentTeardown, ReleasedScratchFilesGoOnlyFromTheProjectsOwnFolders)
{
    NoNewProjectProfile none;
    const std::string project = octest::MakeTempDir("project.ocp");
    const std::string outside = octest::MakeTempDir("outside");
    const std::string unpack = octest::MakeTempDir("unpack");
    fs::create_directories(project + "/sub");
    for (const char* f : {"/a.oci$", "/sub/b.oci$", "/kept.jpg"})
        Touch(project + f);
    Touch(unpack + "/c.oci$");
    Touch(outside + "/victim.oci$");
    Touch(outside + "/target");
    fs::create_symlink(outside + "/target", project + "/link.oci$");

    ocPanoramaDoc d;
    d.m_FolderProject = true;
    d.m_ProjectFolder = project;
    d.m_UnpackFolder = unpack;
    // Three of these go: the scratch names directly in the project, in its subfolder and in the
    // unpack folder. The last name begins with the project path, yet resolves to the victim file
    // in the neighbouring folder, so comparing prefixes of the raw text would not be enough.
    for (const std::string& f : {project + "/a.oci$", project + "/sub/b.oci$", project + "/kept.jpg",
                                 unpack + "/c.oci$", outside + "/victim.oci$", project + "/link.oci$",
                                 // a name that only climbs out of the project through ".."
                                 project + "/../" + fs::path(outside).filename().string() + "/victim.oci$"})
        d.m_ReleasedFiles.Add(wxString::FromUTF8(f));
    d.Reset(false);

    // The list is emptied even of names whose files were kept.
    EXPECT_TRUE(d.m_ReleasedFiles.IsEmpty());
    EXPECT_FALSE(fs::exists(project + "/a.oci$"));
    EXPECT_FALSE(fs::exists(project + "/sub/b.oci$"));
    EXPECT_FALSE(fs::exists(unpack + "/c.oci$"));
    EXPECT_TRUE(fs::exists(project + "/kept.jpg")) << "only scratch names are deleted";
    EXPECT_TRUE(fs::exists(outside + "/victim.oci$")) << "a name from a project file decides no deletion alone";
    EXPECT_TRUE(fs::is_symlink(project + "/link.oci$")) << "links are not followed";
    EXPECT_TRUE(fs::exists(outside + "/target"));
    d.m_UnpackFolder.clear();
}

// Without a project folder of its own, the project Hill.ocp shares its directory with strangers.
// Ownership then rests on the prefix "Hill_": Hill_1.oci$ goes, while Other_1.oci$ and Hill.oci$,
// which lacks the underscore, stay.
TEST(DocumentTeardown, ASingleProjectFileOwnsOnlyItsPrefixedFiles)
{
    NoNewProjectProfile none;
    const std::string folder = octest::MakeTempDir("pictures");
    for (const char* f : {"/Hill_1.oci$", "/Other_1.oci$", "/Hill.oci$"})
        Touch(folder + f);
    ocPanoramaDoc d;
    d.m_FolderProject = false;
    d.m_ProjectFolder = folder;
    d.SetFilename(wxString::FromUTF8(folder + "/Hill.ocp"));
    for (const char* f : {"/Hill_1.oci$", "/Other_1.oci$", "/Hill.oci$"})
        d.m_ReleasedFiles.Add(wxString::FromUTF8(folder + f));
    d.Reset(false);
    EXPECT_FALSE(fs::exists(folder + "/Hill_1.oci$"));
    EXPECT_TRUE(fs::exists(folder + "/Other_1.oci$"));
    EXPECT_TRUE(fs::exists(folder + "/Hill.oci$"));
}

// Only files listed in m_UnpackedFiles are removed, and the folder goes only if that leaves it
// empty. The unlisted mine.txt therefore survives.
TEST(DocumentTeardown, DestructionRemovesUnpackedFilesAndTheEmptiedFolder)
{
    const std::string unpack = octest::MakeTempDir("package");
    const std::string crowded = octest::MakeTempDir("package-crowded");
    for (const std::string& f : {unpack + "/OCP.ocp", unpack + "/1.jpg", crowded + "/OCP.ocp", crowded + "/mine.txt"})
        Touch(f);
    {
        ocPanoramaDoc d;
        d.m_UnpackFolder = unpack;
        d.m_UnpackedFiles.Add(unpack + "/OCP.ocp");
        d.m_UnpackedFiles.Add(unpack + "/1.jpg");
    }
    EXPECT_FALSE(fs::exists(unpack));
    {
        ocPanoramaDoc d;
        d.m_UnpackFolder = crowded;
        d.m_UnpackedFiles.Add(crowded + "/OCP.ocp");
    }
    EXPECT_FALSE(fs::exists(crowded + "/OCP.ocp"));
    EXPECT_TRUE(fs::exists(crowded + "/mine.txt"));
}
