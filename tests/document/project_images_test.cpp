// Which images a project stores as pixel files and which a package packs when an image leaves the
// choice to the project, and what a package then holds.
#include "project_support.h"

#include "services/ocExtensionInfo.h"
#include "stages/ocFilterImage.h"

using namespace projtest;

namespace
{
// Checks which images keep pixel files, first by asking the document directly and then by looking
// at what a save leaves on disk. The first test walks a table of type words and expected answers
// over one document, changing the image's type and the autosave state before each pair of
// questions. The other two set options on the images of a test project, save it, and open the
// result again to compare file names and pixels. Options have to be set before the save, since the
// saved files are what is examined.
struct Answer
{
    const char* type;
    bool autosaving;
    bool save, archive;
};
} // namespace

TEST(ProjectImages, ProjectDefaultsFollowTheTypeWord)
{
    ocPanoramaDoc doc;
    doc.m_SaveStitched = false;
    doc.m_ArchiveWarped = true;
    doc.m_SaveThumbnail = true;
    doc.m_ArchiveThumbnail = false;
    doc.m_ArchiveImportedImages = true;
    doc.m_CopyImportedImages = true;

    // An extension's class stands for its own type word through the document's prototype.
    ocExtensionInfo extension{};
    extension.m_imageClass = wxCLASSINFO(ocFilterImage);
    // The application keeps a pointer to this local object, so it has to be taken off the list
    // again before the test returns.
    app->m_extensions.push_back(&extension);
    ocImage* prototype = doc.AttributesForImageType(extension.m_imageClass);
    prototype->m_Type = "embossed";
    prototype->SetSaveOption(ImageOptionFile);
    prototype->SetArchiveOption(ImageOptionRecipe);

    // With copying of imported photographs switched on, "imported" answers yes to saving, yet no
    // while autosaving, and its archive answer stays yes in both rows. "Imported" with a capital
    // gets neither, so the words are matched by case.
    const Answer answers[] = {
        {"stitched", false, false, false},
        {"warped", false, true, true},
        {"stitched thumbnail", false, true, false},
        {"imported", false, true, true},
        {"imported", true, false, true},
        {"Imported", false, false, false},
        {"embossed", false, true, false},
        {"unknown", false, false, false},
    };
    ocImage image;
    for (const Answer& a : answers)
    {
        SCOPED_TRACE(a.type);
        image.m_Type = a.type;
        doc.m_AutoSaving = a.autosaving;
        EXPECT_EQ(doc.SaveImage(&image), a.save);
        EXPECT_EQ(doc.ArchiveImage(&image), a.archive);
    }
    doc.m_AutoSaving = false;
    // The same type word answers yes in the table and no here, so the answer hangs on the
    // extension still being registered, not on the word alone.
    app->m_extensions.pop_back();
    image.m_Type = "embossed";
    EXPECT_FALSE(doc.SaveImage(&image));
}

TEST(ProjectImages, APackageHoldsPhotographsThumbnailsAndPixelsThatExistNowhereElse)
{
    Project p;
    ocImage* thumbnail = p.photos[0]->Thumbnail(32, 24, ThumbFitUnchanged);
    thumbnail->LoadRaw(QualityNormal);
    // A cropped image that is not computed from anything: its pixels live only in the project.
    FunctionImage* cropped = new FunctionImage(p.doc.get(), 30, 20, aligntest::PlaneView(5, 5));
    cropped->m_Type = wxS("cropped");
    cropped->LoadRaw(QualityNormal);
    cropped->m_Computed = false;
    p.doc->AddImageToList(cropped, &p.doc->m_ResultImages);
    // This has to follow the creation of the thumbnail and the cropped image, or they would keep
    // whatever option they were made with.
    for (ocImage* image : p.doc->m_AllImages)
        image->SetArchiveOption(ImageOptionDefault);

    const std::string zip = p.dir + "/Pack.zip";
    // A package save returns false even though the package is written, as the listing below
    // proves, so the result must not be read as a failure.
    EXPECT_FALSE(p.doc->OnSaveDocument(W(zip)));
    std::string listing;
    ASSERT_EQ(octest::Run({"unzip", "-Z1", zip}, &listing), 0);
    EXPECT_EQ(listing, "Pack.ocp\nphoto0.bmp\nimported_thumbnail_1.bmp\nphoto1.bmp\nphoto2.bmp\n"
                       "cropped_1.bmp\n");
    // The cropped image's temporary file was the package's only.
    EXPECT_TRUE(cropped->m_FileName.empty());

    auto back = Open(zip);
    ASSERT_TRUE(back);
    // The panorama is the first result and the cropped image the second, hence the item at index
    // 1.
    ASSERT_EQ(back->m_ResultImages.GetCount(), 2u);
    ocImage* read = back->m_ResultImages.Item(1)->GetData();
    EXPECT_EQ(read->m_Type, "cropped");
    read->LoadRaw(QualityNormal);
    read->ComputeRaster(3, 4, 1, 1, 1, 1);
    // The raster holds four bytes a pixel: column 3 of row 4 in a 30-wide image is pixel 123, byte
    // 492. The scene gives 16-bit values, so the high byte is compared.
    EXPECT_EQ(read->m_Raster[(4 * 30 + 3) * 4], aligntest::PlaneView(5, 5)(3, 4, 0) >> 8);
}

TEST(ProjectImages, AnImagesOwnChoiceStandsWhateverTheProjectSays)
{
    struct Case
    {
        // ImageOptionDefault is the middle photograph's choice in both cases, and it is the one
        // whose result follows this flag: not copied when false, copied when true.
        bool copyImported;
        ImageOption options[3];
        bool copied[3];
    } cases[] = {
        {false, {ImageOptionFile, ImageOptionDefault, ImageOptionRecipe}, {true, false, false}},
        {true, {ImageOptionRecipe, ImageOptionDefault, ImageOptionFile}, {false, true, true}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.copyImported);
        Project p;
        p.doc->m_CopyImportedImages = c.copyImported;
        for (int i = 0; i < 3; ++i)
            p.photos[i]->SetSaveOption(c.options[i]);
        const std::string folder = p.dir + "/Own" + std::to_string(n++) + ".ocp";
        ASSERT_TRUE(p.doc->OnSaveDocument(W(folder)));

        auto back = Open(folder);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->m_ImportedImages.GetCount(), 3u);
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(i);
            ocImage* photo = back->m_ImportedImages.Item(i)->GetData();
            const std::string own = S(photo->m_FileName);
            // A search from the end limited to position 0 can match at the very start or nowhere,
            // which makes this a test for the folder as a prefix.
            EXPECT_EQ(own.rfind(folder + "/", 0) == 0, c.copied[i]) << own;
            EXPECT_TRUE(fs::is_regular_file(own)) << own;
            photo->ComputeRaster(9, 7, 1, 1, 1, 1);
            EXPECT_EQ(photo->m_Raster[(7 * photo->m_Width + 9) * 4 + 1], PhotoByte(i, 9, 7, 1));
        }
    }
}
