// The project file's record: a whole project written and read back field by field, the older form
// written on request, files refused by their header, their version or the extensions they need,
// files of older versions converted as they are read, and files cut short at every kind of place.
#include "project_support.h"
#include "stitched_support.h"
#include "support/project_bytes.h"
#include "dialogs/dialog_driver.h"

#include "decorations/ocSeam.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocProjectFile.h"
#include "services/ocExtensionInfo.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocUnsharpImage.h"

#include <wx/mstream.h>

using namespace projtest;

namespace
{
// Every setting the record carries, each given a value no reset produces.
struct Fields
{
    // Pointers to members let Fill and ExpectSame walk the same list, so a setting added here is
    // both changed and compared. A failure prints the index, which counts from 0 in this order.
    std::vector<bool ocPanoramaDoc::*> flags{
        &ocPanoramaDoc::m_SwapOutImages,       &ocPanoramaDoc::m_Imported8Bit,
        &ocPanoramaDoc::m_FalloffAfterBarrel,  &ocPanoramaDoc::m_CopyImportedImages,
        &ocPanoramaDoc::m_ArchiveImportedImages, &ocPanoramaDoc::m_SaveTrimmed,
        &ocPanoramaDoc::m_SaveWarped,          &ocPanoramaDoc::m_SaveStitched,
        &ocPanoramaDoc::m_SaveConverted,       &ocPanoramaDoc::m_SaveCropped,
        &ocPanoramaDoc::m_SaveEnhanced,        &ocPanoramaDoc::m_SaveSharpened,
        &ocPanoramaDoc::m_SaveResized,         &ocPanoramaDoc::m_SaveThumbnail,
        &ocPanoramaDoc::m_ArchiveTrimmed,      &ocPanoramaDoc::m_ArchiveWarped,
        &ocPanoramaDoc::m_ArchiveStitched,     &ocPanoramaDoc::m_ArchiveConverted,
        &ocPanoramaDoc::m_ArchiveCropped,      &ocPanoramaDoc::m_ArchiveEnhanced,
        &ocPanoramaDoc::m_ArchiveSharpened,    &ocPanoramaDoc::m_ArchiveResized,
        &ocPanoramaDoc::m_ArchiveThumbnail,    &ocPanoramaDoc::m_EnableColorManagement,
        &ocPanoramaDoc::m_EnableSoftProofing,  &ocPanoramaDoc::m_FocalLengthConverter,
        &ocPanoramaDoc::m_AutoBarrelCorrection, &ocPanoramaDoc::m_AutoFalloffCorrection,
        &ocPanoramaDoc::m_TiltAuto,            &ocPanoramaDoc::m_TrimFlag1,
        &ocPanoramaDoc::m_TrimFlag2,           &ocPanoramaDoc::m_AutoExposure,
        &ocPanoramaDoc::m_AutoCorrection,      &ocPanoramaDoc::m_AutoFineTune,
        &ocPanoramaDoc::m_CenterWeightedAlignment, &ocPanoramaDoc::m_HorizontallySymmetric,
        &ocPanoramaDoc::m_VerticallySymmetric, &ocPanoramaDoc::m_CircularlySymmetric,
        &ocPanoramaDoc::m_Separable,           &ocPanoramaDoc::m_Normalize,
        &ocPanoramaDoc::m_PrintOverlap,        &ocPanoramaDoc::m_PrintRegistrationMarks};
    std::vector<int ocPanoramaDoc::*> ints = NumberFields<int>();
    std::vector<double ocPanoramaDoc::*> doubles = NumberFields<double>();
    std::vector<wxString ocPanoramaDoc::*> strings{
        &ocPanoramaDoc::m_WorkingProfile, &ocPanoramaDoc::m_AssignProfile,     &ocPanoramaDoc::m_ProofingProfile,
        &ocPanoramaDoc::m_CameraFormat,   &ocPanoramaDoc::m_CameraManufacturer, &ocPanoramaDoc::m_CameraModel,
        &ocPanoramaDoc::m_NotesTitle,     &ocPanoramaDoc::m_NotesDescription};

    // The order matters: the general loops give every listed number a value first, then the named
    // assignments replace those that need a particular one. Moving a loop below them would put
    // numbers such as 101 or 102 back into settings that must stay in a range.
    void Fill(ocPanoramaDoc& d) const
    {
        // Flipping a flag needs no knowledge of its default: one that is dropped by the save comes
        // back as a new document has it and differs.
        for (auto f : flags)
            d.*f = !(d.*f);
        // Values grow with the index, so two settings exchanged in the record show up as a
        // difference; the third one, for example, gets 103.
        for (size_t i = 0; i < ints.size(); ++i)
            d.*ints[i] = 101 + static_cast<int>(i);
        // Multiples of a quarter are exact in binary, so they can be compared with plain equality
        // after the trip through the file. Index 2 gives 0.25 + 7.0 = 7.25.
        for (size_t i = 0; i < doubles.size(); ++i)
            d.*doubles[i] = 0.25 + 3.5 * static_cast<double>(i);
        // Where a dialog bounds the number, one inside its range.
        d.m_ConversionIntent = 1;
        d.m_ProofingIntent = 2;
        d.m_BottomMargin = -7;
        d.m_LeftMargin = 11;
        d.m_RightMargin = 13;
        d.m_TopMargin = 17;
        d.m_SearchRange = 7;
        d.m_MinOverlap = 20;
        d.m_MaxOverlap = 80;
        d.m_MaxOffset = 25;
        d.m_TileType = 1;
        d.m_TileMethod = 0;
        d.m_NewProjection = 3;
        d.m_FilmHeight = 24.5;
        d.m_FocalLengthFactor = 1.5;
        d.m_Brightness = 0.625;
        d.m_Generator = 2.25;
        d.m_TrimmingTool = 2;
        d.m_CropStyle = 1;
        d.m_AspectStyle = 2;
        d.m_FilterType = 1;
        d.m_BarrelAmount = -0.25;
        d.m_FalloffAmount = 0.375;
        d.m_FalloffSize = 0.625;
        // The two accented characters check that text is not narrowed on the way: the second of
        // them lies outside Latin-1.
        for (size_t i = 0; i < strings.size(); ++i)
            d.*strings[i] = wxString::Format(L"value %d \u00e9\u20ac", static_cast<int>(i));
        // All 25 cells differ, from -12.5 to 11.5, so a kernel read by columns instead of rows is
        // noticed: row 0, column 1 holds -11.5 and row 1, column 0 holds -7.5.
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                d.m_Kernel[r][c] = r * 5 + c - 12.5;
        d.m_Use45BitPixels = 1;
        d.m_Landscape = 1;
        d.m_PrintUnits = 1;
        d.m_PrintLayout = 2;
        d.m_Projection = ProjectionCylindrical;
        d.m_FilmPlane = FilmPlaneSwing;
        d.m_FocalLengthConfidence = ConfidenceGuess;
        d.m_ColorCorrection.m_WhiteBalance = 0.125;
        d.m_ColorCorrection.m_MidrangeLevel = -0.5;
        d.m_ColorCorrection.m_Saturation = 0.75;
        d.m_ColorCorrection.m_Monochrome = true;
        d.m_WizSettings.m_KindSet = true;
        d.m_WizSettings.m_PanoramaType = "Web page";
        d.m_WizSettings.m_SharpenAmount = 42;
    }

    // Doubles are compared exactly, with no tolerance, because a record that stores them whole
    // returns the same bits.
    void ExpectSame(const ocPanoramaDoc& a, const ocPanoramaDoc& b) const
    {
        for (size_t i = 0; i < flags.size(); ++i)
            EXPECT_EQ(a.*flags[i], b.*flags[i]) << "flag " << i;
        for (size_t i = 0; i < ints.size(); ++i)
            EXPECT_EQ(a.*ints[i], b.*ints[i]) << "int " << i;
        for (size_t i = 0; i < doubles.size(); ++i)
            EXPECT_EQ(a.*doubles[i], b.*doubles[i]) << "double " << i;
        for (size_t i = 0; i < strings.size(); ++i)
            EXPECT_EQ(a.*strings[i], b.*strings[i]) << "string " << i;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(a.m_Kernel[r][c], b.m_Kernel[r][c]);
        EXPECT_EQ(a.m_Use45BitPixels, b.m_Use45BitPixels);
        EXPECT_EQ(a.m_Landscape, b.m_Landscape);
        EXPECT_EQ(a.m_PrintUnits, b.m_PrintUnits);
        EXPECT_EQ(a.m_Projection, b.m_Projection);
        EXPECT_EQ(a.m_FilmPlane, b.m_FilmPlane);
        EXPECT_EQ(a.m_FocalLengthConfidence, b.m_FocalLengthConfidence);
        EXPECT_TRUE(a.m_ColorCorrection.Equals(&b.m_ColorCorrection));
        EXPECT_EQ(a.m_WizSettings.m_PanoramaType, b.m_WizSettings.m_PanoramaType);
        EXPECT_EQ(a.m_WizSettings.m_SharpenAmount, b.m_WizSettings.m_SharpenAmount);
    }
};

// Reads one channel as a byte whichever buffer the image has. The 16-bit buffer holds three values
// a pixel and is shifted down by 8, the raster holds four bytes a pixel. In a 64-wide image, pixel
// (17, 9) is number 593, so its first channel is at 1779 in the one and 2372 in the other.
int Pixel(ocImage* image, int x, int y, int k)
{
    // The pixel has to be computed before either buffer is looked at, since the call may be what
    // fills it.
    image->ComputeRaster(x, y, 1, 1, 1, 1);
    if (image->m_Raw)
        return image->m_Raw->m_Pixels[(static_cast<size_t>(y) * image->m_Width + x) * 3 + k] >> 8;
    return image->m_Raster[(static_cast<size_t>(y) * image->m_Width + x) * 4 + k];
}

// A message as one line: the boxes wrap long texts.
std::string Flat(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The document's record read from bytes as a project file of that name.
bool ReadBytes(ocPanoramaDoc& doc, const std::string& bytes, const std::string& name = "/tmp/crafted.ocp")
{
    // The name is set before loading because the messages about a bad record quote it. No file of
    // that name is needed: the bytes come from memory, and success is read from the document's
    // completion flag.
    doc.SetFilename(W(name), false);
    wxMemoryInputStream in(bytes.data(), bytes.size());
    doc.LoadObject(in);
    return doc.m_LoadCompleted;
}
} // namespace

TEST(ProjectRecord, AWholeProjectComesBackFieldByField)
{
    Fields fields;
    Project p;
    fields.Fill(*p.doc);
    // A deliberately wrong long side: the opened project is expected to hold the larger of film
    // width and height, so a loader that trusted a stored 1.0 would be caught.
    p.doc->m_FilmLongSide = 1.0;
    p.doc->m_SwapOutImages = false;
    p.panorama->m_FocalLength = 412.5;
    // The document's own wizard settings say "Web page" after Fill, so this different text shows
    // that the panorama keeps its settings apart from the document's.
    p.panorama->m_WizSettings.m_PanoramaType = "Image file only";
    ocPanoramaDoc& original = *p.doc;

    const std::string folder = p.dir + "/Round.ocp";
    ASSERT_TRUE(original.OnSaveDocument(W(folder)));
    EXPECT_EQ(original.m_Version, ocProjectFile::kCurrentVersion);
    EXPECT_TRUE(original.m_SavedAsProject);

    auto back = Open(folder);
    ASSERT_TRUE(back);
    fields.ExpectSame(original, *back);
    EXPECT_EQ(back->m_FilmLongSide, std::max(back->m_FilmWidth, back->m_FilmHeight));
    EXPECT_EQ(back->m_ProjectFolder, W(folder + "/"));
    EXPECT_EQ(back->m_Version, ocProjectFile::kCurrentVersion);

    ASSERT_EQ(back->m_ImportedImages.GetCount(), 3u);
    ASSERT_EQ(back->m_ResultImages.GetCount(), 1u);
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(back->m_ResultImages.GetFirst()->GetData());
    ASSERT_NE(panorama, nullptr);
    // These compare pointers, not contents: the wizard's panorama, the built one and the one in
    // the results list must be a single object after loading, or a change made through one would
    // be missed by the others.
    EXPECT_EQ(back->m_WizardPanorama, panorama);
    EXPECT_EQ(back->m_BuiltPanorama, panorama);
    EXPECT_EQ(panorama->m_FocalLength, 412.5);
    EXPECT_EQ(panorama->m_WizSettings.m_PanoramaType, "Image file only");
    ASSERT_EQ(panorama->m_Sources.GetCount(), 3u);
    ASSERT_EQ(back->m_HighlightedImages.GetCount(), 1u);
    // The highlighted entry must likewise be the second imported photograph itself, not a second
    // image read from the same file.
    EXPECT_EQ(back->m_HighlightedImages.GetFirst()->GetData(), back->m_ImportedImages.Item(1)->GetData());
    int i = 0;
    for (ocImage* image : panorama->m_Sources)
    {
        ocAlignableImage* wrapper = dynamic_cast<ocAlignableImage*>(image);
        ASSERT_NE(wrapper, nullptr);
        // Each wrapper has to point at the photograph in the imported list. Its offset is 0 for
        // the first wrapper and 40 for the two after it.
        EXPECT_EQ(wrapper->m_Source, back->m_ImportedImages.Item(i)->GetData());
        EXPECT_EQ(wrapper->m_DeltaX, i ? 40 : 0);
        EXPECT_TRUE(back->m_AllImages.Find(wrapper));
        EXPECT_EQ(wrapper->m_Document, back.get());
        ++i;
    }
    // The photographs' pixels come from the copies inside the project folder.
    for (int n = 0; n < 3; ++n)
    {
        ocImage* photo = back->m_ImportedImages.Item(n)->GetData();
        EXPECT_TRUE(back->m_AllImages.Find(photo));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Pixel(photo, 17, 9, k), PhotoByte(n, 17, 9, k));
    }
}

namespace
{
// Placement, lens, solver and exposure values that differ per image and from a new image's.
void Place(ocAlignableImage* image, int i)
{
    // The index goes into nearly every value, so settings read back into the wrong image differ:
    // the widths are 64, 63 and 62 and the heights 48, 49 and 50. The fractions used here are
    // exact in binary, which lets ExpectPlaced compare them with plain equality.
    image->m_AlignableWidth = 64 - i;
    image->m_AlignableHeight = 48 + i;
    image->m_DeltaY = -3 * i - 1;
    // A yes-or-no setting cannot have three values, so one image is made the odd one out: the
    // second for exposure and centre weighting, the third for the solver's flags further down.
    image->m_AutoExposure = i != 1;
    image->m_CenterWeighted = i == 1;
    image->m_Pitch = 1.25 + i;
    image->m_Roll = -0.5 - i;
    image->m_FocalLength = 90.5 + i;
    image->m_BarrelAmount = -0.0625 * (i + 1);
    image->m_FalloffAmount = 0.375 + i;
    image->m_FalloffSize = 0.625 - 0.125 * i;
    image->m_ReferenceExposure = 0.875 + i;
    image->m_Exposure = 1.125 + i;
    image->m_ExposureRatio = 1.5 + i;
    for (int k = 0; k < 3; ++k)
        image->m_BlackLevel[k] = 10 * i + k + 1;
    // The two vectors get opposite signs so that one stored in place of the other is noticed. For
    // the second image, parameter 2 is 0.5 * 2 + 1 = 2.0 in the pair and -0.25 * 2 - 1 = -1.5 in
    // the applied one.
    for (int p = 0; p < ocSimplexVector::Parameters; ++p)
    {
        image->m_SimplexPair[p] = 0.5 * p + i;
        image->m_SimplexApplied[p] = -0.25 * p - i;
    }
    image->m_SimplexPair.valid = true;
    image->m_SimplexPair.error = 0.03125 * (i + 1);
    image->m_SimplexApplied.valid = i == 2;
    image->m_SimplexApplied.error = 2.0 + i;
    image->m_DefinedMarkers = 4 + i;
    image->m_SimplexSolved = i == 2;
}

void ExpectPlaced(const ocAlignableImage& a, const ocAlignableImage& b)
{
    EXPECT_EQ(a.m_AlignableWidth, b.m_AlignableWidth);
    EXPECT_EQ(a.m_AlignableHeight, b.m_AlignableHeight);
    EXPECT_EQ(a.m_DeltaX, b.m_DeltaX);
    EXPECT_EQ(a.m_DeltaY, b.m_DeltaY);
    EXPECT_EQ(a.m_AutoExposure, b.m_AutoExposure);
    EXPECT_EQ(a.m_CenterWeighted, b.m_CenterWeighted);
    EXPECT_EQ(a.m_Pitch, b.m_Pitch);
    EXPECT_EQ(a.m_Roll, b.m_Roll);
    EXPECT_EQ(a.m_FocalLength, b.m_FocalLength);
    EXPECT_EQ(a.m_BarrelAmount, b.m_BarrelAmount);
    EXPECT_EQ(a.m_FalloffAmount, b.m_FalloffAmount);
    EXPECT_EQ(a.m_FalloffSize, b.m_FalloffSize);
    EXPECT_EQ(a.m_ReferenceExposure, b.m_ReferenceExposure);
    EXPECT_EQ(a.m_Exposure, b.m_Exposure);
    EXPECT_EQ(a.m_ExposureRatio, b.m_ExposureRatio);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(a.m_BlackLevel[k], b.m_BlackLevel[k]);
    // Validity and error are compared beside the parameters, so a vector with the right numbers
    // but a lost flag still fails.
    for (const auto member : {&ocAlignableImage::m_SimplexPair, &ocAlignableImage::m_SimplexApplied})
    {
        EXPECT_TRUE((a.*member).SameParameters(b.*member));
        EXPECT_EQ((a.*member).valid, (b.*member).valid);
        EXPECT_EQ((a.*member).error, (b.*member).error);
    }
    EXPECT_EQ(a.m_DefinedMarkers, b.m_DefinedMarkers);
    EXPECT_EQ(a.m_SimplexSolved, b.m_SimplexSolved);
    // Place does not set these two sides, nor the horizontal offset above. They are compared with
    // what the original wrapper holds, so the load has to bring them back as well.
    EXPECT_EQ(a.m_LongSide, b.m_LongSide);
    EXPECT_EQ(a.m_HalfShortSide, b.m_HalfShortSide);
}

// Makes a stitching point with ends that cannot be mistaken for each other: the far end lies 40 to
// the left, the distance between neighbouring wrappers, and at height 6 instead of 4. An x of 50
// gives (50, 4) on the first image and (10, 6) on the second. The caller hands the new point to an
// image's decorations.
ocStitchDecoration* Point(ocAlignableImage* a, ocAlignableImage* b, char id, double x)
{
    auto* point = new ocStitchDecoration(a, b);
    point->SetId(static_cast<unsigned char>(id));
    point->SetThisSpotSource(Vector2(x, 4.0));
    point->SetThatSpotSource(Vector2(x - 40.0, 6.0));
    return point;
}
} // namespace

// The wizard's panorama deleted from the project is no longer named by it: the save writes a
// project without one, which opens.
TEST(ProjectRecord, ADeletedWizardPanoramaIsNeitherSavedNorMissed)
{
    Project p;
    p.doc->DeleteImage(p.panorama);
    const std::string folder = p.dir + "/Deleted.ocp";
    ASSERT_TRUE(p.doc->OnSaveDocument(W(folder)));

    auto back = Open(folder);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_ImportedImages.GetCount(), 3u);
    EXPECT_TRUE(back->m_ResultImages.IsEmpty());
    EXPECT_EQ(back->m_BuiltPanorama, nullptr);
    EXPECT_EQ(back->m_WizardPanorama, nullptr);
}

// A record asked of the document alone, outside a save, has no project storage to put pixels in:
// it writes no file anywhere, neither in the working folder nor beside the document's name, and
// names the photographs where they are.
TEST(ProjectRecord, ARecordWrittenToAStreamAloneWritesNoFile)
{
    Project p;
    const std::string work = octest::MakeTempDir("work");
    // The former folder is taken down when the object is made, so it must be declared before the
    // working folder is changed. The destructor puts it back even when a failed assertion leaves
    // the test early, which keeps later tests in the folder they expect.
    struct BackAtTheEnd
    {
        wxString folder = wxGetCwd();
        ~BackAtTheEnd() { wxSetWorkingDirectory(folder); }
    } formerWork;
    ASSERT_TRUE(wxSetWorkingDirectory(W(work)));
    const std::vector<std::string> before = FilesIn(p.dir);
    // Both settings are tried because a folder project is the one that would want to copy
    // photographs, and here it has no folder to copy them to.
    for (const bool folderProject : {false, true})
    {
        SCOPED_TRACE(folderProject);
        p.doc->m_FolderProject = folderProject;
        p.doc->SetFilename(W(p.dir + "/Named.ocp"), false);
        wxMemoryOutputStream out;
        p.doc->SaveObject(out);
        EXPECT_GT(out.GetSize(), 0u);
        EXPECT_EQ(FilesIn(work), std::vector<std::string>());
        EXPECT_EQ(FilesIn(p.dir), before);

        // The string is given its full length first, as the stream copies into existing memory and
        // does not make the string grow.
        std::string bytes(out.GetSize(), '\0');
        out.CopyTo(bytes.data(), bytes.size());
        ocPanoramaDoc back;
        ASSERT_TRUE(ReadBytes(back, bytes, p.dir + "/Named.ocp"));
        ASSERT_EQ(back.m_ImportedImages.GetCount(), p.photos.size());
        // The names are compared with the originals, which shows that the record still points to
        // the photographs where they were and not to copies.
        for (size_t i = 0; i < p.photos.size(); ++i)
            EXPECT_EQ(back.m_ImportedImages.Item(i)->GetData()->m_FileName, p.photos[i]->m_FileName) << i;
    }
}

TEST(ProjectRecord, AlignableImagesComeBackPlacedWithTheirLensAndStitchingPoints)
{
    Project p;
    std::vector<ocAlignableImage*> wrappers;
    for (ocImage* image : p.panorama->m_Sources)
        wrappers.push_back(static_cast<ocAlignableImage*>(image));
    for (size_t i = 0; i < wrappers.size(); ++i)
        Place(wrappers[i], static_cast<int>(i));
    // Two points labelled '3' on one image: only the first may survive a load.
    wrappers[1]->AddTailDecoration(Point(wrappers[1], wrappers[2], '3', 50.0));
    wrappers[1]->AddTailDecoration(Point(wrappers[1], wrappers[2], 'A', 55.0));
    wrappers[1]->AddTailDecoration(Point(wrappers[1], wrappers[2], '3', 60.0));

    // The same document is saved in both forms, so the second pass also shows that saving in the
    // current form did not disturb the placement or the points.
    for (const char* name : {"/Placed.ocp", "/placed-older.ocp"})
    {
        SCOPED_TRACE(name);
        const bool older = std::string(name).find("older") != std::string::npos;
        app->m_v4ProjectFormat = older;
        const std::string path = p.dir + name;
        if (older)
            octest::WriteFile(path, "previous");
        const bool saved = p.doc->OnSaveDocument(W(path));
        // The format switch belongs to the whole application. It is put back before the assertion,
        // because a failed assertion returns at once and would leave later tests saving in the
        // older form.
        app->m_v4ProjectFormat = false;
        ASSERT_TRUE(saved);

        auto back = Open(path);
        ASSERT_TRUE(back);
        ocPanoramaImage* panorama = back->m_WizardPanorama;
        ASSERT_NE(panorama, nullptr);
        ASSERT_EQ(panorama->m_Sources.GetCount(), wrappers.size());
        // The cast to the full-filter class gives null for an image read back as another class,
        // and the loop below asserts on that before using the pointer.
        std::vector<ocAlignableImage*> read;
        for (ocImage* image : panorama->m_Sources)
            read.push_back(dynamic_cast<ocAlignableFullFilterImage*>(image));
        for (size_t i = 0; i < read.size(); ++i)
        {
            SCOPED_TRACE(i);
            ASSERT_NE(read[i], nullptr);
            ExpectPlaced(*wrappers[i], *read[i]);
            // The references form a chain through the loaded wrappers: the first has none and each
            // later one refers to the wrapper before it, not to an object of the saved document.
            EXPECT_EQ(read[i]->m_Reference, i ? read[i - 1] : nullptr);
        }
        // Label and position are kept together, so the list shows which of the two points labelled
        // '3' stayed: the one at 50 is expected and the one at 60 is not.
        std::vector<std::pair<char, double>> points;
        for (ocDecoration* d : read[1]->m_Decorations)
            if (auto* point = dynamic_cast<ocStitchDecoration*>(d))
            {
                points.emplace_back(static_cast<char>(point->GetId()), point->GetThisSpotSource().x);
                EXPECT_EQ(point->GetThis(), read[1]);
                EXPECT_EQ(point->GetThat(), read[2]);
                EXPECT_EQ(point->GetThatSpotSource().y, 6.0);
            }
        EXPECT_EQ(points, (std::vector<std::pair<char, double>>{{'3', 50.0}, {'A', 55.0}}));
    }
}

TEST(ProjectRecord, TheOlderFormCarriesSharpeningInAPrototypeAndPaperInFifteenIntegers)
{
    Project p;
    ocUnsharpImage* sharpened = new ocUnsharpImage(p.photos[0]);
    sharpened->SetDocument(p.doc.get());
    sharpened->m_Type = wxS("sharpened");
    p.doc->AddImageToList(sharpened, &p.doc->m_ResultImages);
    p.doc->m_SharpenAmount = 77;
    p.doc->m_SharpenRadius = 2.5;
    p.doc->m_SharpenThreshold = 9;
    p.doc->m_SaveSharpened = false;
    p.doc->m_ArchiveSharpened = true;
    p.doc->m_PaperWidth = 210;
    p.doc->m_PaperHeight = 297;
    p.doc->m_PrintUnits = 0;
    p.doc->m_PrintMarginLeft = 0.75;
    p.doc->m_PrintMarginBottom = 1.125;
    p.doc->m_Landscape = 1;
    // Counted before the save, because the older form needs a prototype entry to carry the
    // sharpening values; the count must be the same afterwards, with no helper entry left in the
    // document.
    const size_t prototypes = p.doc->m_PrototypeImages.GetCount();

    app->m_v4ProjectFormat = true;
    const std::string file = p.dir + "/older.ocp";
    octest::WriteFile(file, "previous");
    const bool saved = p.doc->OnSaveDocument(W(file));
    app->m_v4ProjectFormat = false;
    ASSERT_TRUE(saved);
    // Writing the older form must not leave the document marked as being of that version, or its
    // next ordinary save could be taken for an older one.
    EXPECT_EQ(p.doc->m_Version, ocProjectFile::kCurrentVersion);
    EXPECT_EQ(p.doc->m_PrototypeImages.GetCount(), prototypes);

    const std::string bytes = octest::ReadFile(file);
    ASSERT_GE(bytes.size(), 8u);
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    // After the four bytes that mark a project file comes the version as a little-endian integer:
    // 0x3A is 58.
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x99\x06\x06\xFF\x3A\x00\x00\x00", 8));
    // The entry names the sharpening class as files of that form named it, and its old module.
    EXPECT_NE(bytes.find("\x0dSharpen image\x0d" "CUnsharpImage\x0cOCUnshrp.dll"), std::string::npos);

    auto back = Open(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_SharpenAmount, 77);
    EXPECT_EQ(back->m_SharpenRadius, 2.5);
    EXPECT_EQ(back->m_SharpenThreshold, 9);
    EXPECT_FALSE(back->m_SaveSharpened);
    EXPECT_TRUE(back->m_ArchiveSharpened);
    EXPECT_EQ(back->m_PaperWidth, 210);
    EXPECT_EQ(back->m_PaperHeight, 297);
    EXPECT_EQ(back->m_PrintUnits, 0);
    EXPECT_EQ(back->m_PrintMarginLeft, 0.75);
    EXPECT_EQ(back->m_PrintMarginBottom, 1.125);
    EXPECT_EQ(back->m_Landscape, 1);
    EXPECT_EQ(back->m_PaperId, 0);
    // No colour-management block in that form.
    EXPECT_FALSE(back->m_EnableColorManagement);
    // The panorama and the sharpened image are both still results; the prototype that carried the
    // sharpening values has not been added to them.
    EXPECT_EQ(back->m_ResultImages.GetCount(), 2u);
}

TEST(ProjectRecord, TheOlderFormIsRefusedForConvertedImagesAndCancelWritesNothing)
{
    Project p;
    ocConvertedImage* converted = new ocConvertedImage;
    converted->SetDocument(p.doc.get());
    p.doc->AddImageToList(converted, &p.doc->m_ResultImages);
    app->m_v4ProjectFormat = true;
    const std::string file = p.dir + "/single.ocp";
    octest::WriteFile(file, "previous");
    {
        Messages m;
        // With the message collected and no one to cancel, the save goes on and succeeds, in the
        // current form instead of the one asked for. The version bytes checked below confirm it.
        EXPECT_TRUE(p.doc->OnSaveDocument(W(file)));
        const std::string text = m.Text();
        EXPECT_NE(text.find("Cannot save this project in V4 format."), std::string::npos);
        EXPECT_NE(text.find("    \u2022  It converts panoramas from one format to another.\n"), std::string::npos);
        // The message lists the reasons that apply to this project and leaves out the others.
        EXPECT_EQ(text.find("cubic"), std::string::npos);
    }
    // The four bytes after the file mark are the version: 0x01FB is 256 + 251 = 507.
    EXPECT_EQ(octest::ReadFile(file).substr(4, 4), std::string("\xFB\x01\x00\x00", 4));

    octest::WriteFile(file, "previous");
    // The save above succeeded, so the document is marked as changed again; without this, the
    // later check that a cancelled save leaves it modified could fail for the wrong reason.
    p.doc->Modify(true);
    {
        octest::Interactive interactive;
        // The key press has to be arranged beforehand, since the save does not return while its
        // dialog is open.
        octest::PressWhenModal(wxID_CANCEL);
        EXPECT_FALSE(p.doc->OnSaveDocument(W(file)));
    }
    app->m_v4ProjectFormat = false;
    EXPECT_EQ(octest::ReadFile(file), "previous");
    EXPECT_TRUE(p.doc->IsModified());
    EXPECT_EQ(p.doc->m_Version, ocProjectFile::kCurrentVersion);
}

TEST(ProjectRecord, HeadersThatAreNotOursOrTooNewAreRefused)
{
    // The first case has the file mark reversed with a good version after it. The second has a
    // good mark and version 0x01FC, which is 508, one above what a save writes. The last two end
    // inside the mark and before it.
    struct Case
    {
        std::string bytes, message;
    } cases[] = {
        {std::string("\xFF\x06\x06\x99\xFB\x01\x00\x00", 8), "/tmp/crafted.ocp is not a valid project file."},
        {std::string("\x99\x06\x06\xFF\xFC\x01\x00\x00", 8),
         "/tmp/crafted.ocp was created with a newer version of Oculith.  This version cannot read it."},
        {std::string("\x99\x06\x06", 3), "/tmp/crafted.ocp is not a valid project file."},
        {std::string(), "/tmp/crafted.ocp is not a valid project file."},
    };
    const wxString product = app->m_productName;
    // The message about newer files quotes the product name, so it is fixed for the comparison and
    // restored after the loop. The checks in between do not return early, which is why the
    // restoring line is always reached.
    app->m_productName = "Oculith";
    for (const Case& c : cases)
    {
        ocPanoramaDoc doc;
        Messages m;
        EXPECT_FALSE(ReadBytes(doc, c.bytes));
        EXPECT_NE(Flat(m.Text()).find(c.message), std::string::npos) << m.Text();
    }
    app->m_productName = product;
}

TEST(ProjectRecord, MissingExtensionsAreNamedOncePerModule)
{
    const std::string bytes = octest::Written(507, [](ocProjectFile& f) {
        // The extension table is a run of name, class and module, closed by three empty strings.
        // Two entries share A.so: each is named in its own message, while the closing list of
        // modules has A.so once. The sharpening entry names an old module, but its class is part
        // of the program, so it does not count as missing.
        f << static_cast<int>(0xFF060699u) << 507;
        f << wxString("Alpha") << wxString("ocAlphaImage") << wxString("A.so");
        f << wxString("Beta") << wxString("ocBetaImage") << wxString("B.so");
        f << wxString("Alpha again") << wxString("ocAlphaTwoImage") << wxString("A.so");
        f << wxString("Sharpen image") << wxString("ocUnsharpImage") << wxString("OCUnshrp.dll");
        f << wxString() << wxString() << wxString();
    });
    ocPanoramaDoc doc;
    Messages m;
    EXPECT_FALSE(ReadBytes(doc, bytes, "/p/x.ocp"));
    const std::string text = Flat(m.Text());
    EXPECT_NE(text.find("/p/x.ocp requires the Alpha extension, but it is not currently loaded."), std::string::npos);
    EXPECT_NE(text.find("requires the Alpha again extension"), std::string::npos);
    EXPECT_NE(text.find("normally located in B.so."), std::string::npos);
    EXPECT_EQ(text.find("Sharpen image extension"), std::string::npos);
    EXPECT_NE(text.find("Unable to open /p/x.ocp because the following extension DLL(s) are missing:  A.so, B.so"),
              std::string::npos)
        << text;
}

namespace
{
// What a document record of an older version (up to 48) holds where the tests look.
struct Older
{
    // The version decides which of the values below reach the file at all: a confidence given for
    // version 30, for instance, is never written, as that item begins with version 33.
    explicit Older(int v) : version(v) {}

    int version;
    double filmHeight = 24, filmWidth = 36;
    bool refine = false;
    int confidence = 1;
    int filmPlane = 0;
    double tolerance = 0;
    wxString notes = "notes";
    // Writes the results list in place of an empty one.
    std::function<void(ocProjectFile&)> results;
};

// The record written item by item the way files of that version hold it.
std::string OlderRecord(const Older& o)
{
    // The items carry no names or lengths, so order and width must match what the reader takes for
    // that version; one item too many or too few shifts everything behind it. A condition such as
    // v > 21 therefore covers an item found from version 22 on.
    const int v = o.version;
    return octest::Written(v, [&](ocProjectFile& f) {
        // Flags take a whole integer in the record, not a single byte, so they go through this
        // helper.
        auto flag = [&](bool b) { f << static_cast<int>(b ? 1 : 0); };
        f << static_cast<int>(0xFF060699u) << v;
        if (v > 14)
        {
            f << wxString() << wxString() << wxString();
            f.WriteCount(0);
        }
        for (int i = 0; i < 10; ++i)
        {
            // The type of the literal sets the width written: 8 bytes each from version 27 on, 4
            // bytes each before it. The values are all zero, but the wrong width would still
            // misplace the rest.
            if (v >= 27)
                f << 0.0;
            else
                f << 0.0f;
        }
        flag(false);
        flag(false);
        if (v > 33)
            f << 0 << 0 << 0;
        f.WriteCount(0);
        // The results list can be replaced because it is a count followed by its objects; a
        // replacement has to write its own count.
        if (o.results)
            o.results(f);
        else
            f.WriteCount(0);
        if (v > 3)
            flag(false);  // swap out images
        f << 0;           // 16-bit pixels
        flag(true);       // imported 8-bit
        if (v > 46)
            flag(false);
        if (v > 2)
            for (int i = 0; i < 16; ++i)
                f << 0;  // reserved, copy imported, and the save and archive flags of these versions
        if (v > 21)
            f << wxString("35mm") << wxString() << wxString();
        // Height comes before width. Up to version 23 both are whole numbers, so a fractional film
        // size would be cut off there; the default 24 by 36 comes through unchanged.
        if (v > 23)
            f << o.filmHeight << o.filmWidth;
        else
            f << static_cast<int>(o.filmHeight) << static_cast<int>(o.filmWidth);
        flag(true);
        if (v > 8)
            f << 0 << 0;
        f << 0 << 0;
        flag(true);
        f << 3 << 10 << 10 << 10 << 10;
        f << 40.0;
        if (v > 34)
        {
            flag(false);
            f << 1.0;
        }
        if (v > 21)
            flag(o.refine);
        // When this is written, the reader still combines it with the refine flag above, as the
        // two cases of version 36 show.
        if (v > 32)
            f << o.confidence;
        if (v > 30)
        {
            f << 0.0;
            flag(true);
        }
        if (v > 32)
        {
            f << 0.0 << 0.0;
            flag(false);
        }
        if (v > 9)
            f << o.filmPlane;
        if (v > 15)
            f << 0;
        f << o.tolerance << 0.0;
        if (v > 47)
        {
            flag(true);
            f << 0 << 0.0 << 2.0 << 0.0 << 2.0;
        }
        f << 100 << 64 << 1;
        if (v > 11)
            f << 12 << 88;
        if (v > 19)
            f << 10;
        if (v > 5)
            f << 0;
        f << 20;
        if (v > 17)
            f << 2;
        flag(true);
        if (v > 16)
        {
            flag(true);
            if (v > 26)
                f << 0.5;
            else
                f << 0.5f;
        }
        flag(true);
        flag(false);
        if (v > 1)
            f << 10;
        if (v > 43)
            f << 0;
        if (v > 1)
            f << 100 << 100 << 1;
        if (v > 5)
        {
            for (int i = 0; i < 5; ++i)
                flag(true);
            f << 2 << 1.0;
            for (int i = 0; i < 25; ++i)
                f << 0.0;
        }
        if (v > 39)
            f << wxString("title");
        if (v > 2)
            f << o.notes << 400 << 300;
        if (v > 18)
            for (int i = 0; i < 15; ++i)
                f << (i == 4 ? 8 : 0);
    });
}
} // namespace

TEST(ProjectRecord, OlderVersionsAreConvertedAsTheyAreRead)
{
    // How the confidence comes about depends on the version. Version 21 stores neither the refine
    // flag nor a camera format: the confidence is certain, and film plane 1 yields the swing-lens
    // name. From 22 to 32 an unset refine flag means certain, and a set one goes by the tolerance:
    // 20 gives detect, 10 gives guess, 2 gives pretty sure. Version 36 stores a confidence, so the
    // tolerance of 20 no longer leads to detect.
    struct Case
    {
        int version;
        bool refine;
        double tolerance;
        int filmPlane;
        Confidence confidence;
        const char* format;
    } cases[] = {
        {21, true, 2.0, 1, ConfidenceCertain, "Swing lens or rotational camera"},
        {22, true, 20.0, 1, ConfidenceDetect, "35mm"},
        {30, true, 10.0, 0, ConfidenceGuess, "35mm"},
        {32, true, 2.0, 0, ConfidencePrettySure, "35mm"},
        {32, false, 2.0, 0, ConfidenceCertain, "35mm"},
        {36, false, 20.0, 0, ConfidenceCertain, "35mm"},
        {36, true, 20.0, 0, ConfidenceGuess, "35mm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Older o(c.version);
        o.refine = c.refine;
        o.tolerance = c.tolerance;
        o.filmPlane = c.filmPlane;
        // These versions have no title of their own, so the title is expected to come from the
        // notes, with the line break turned into " - ".
        o.notes = "first line\r\nsecond line";
        ocPanoramaDoc doc;
        ASSERT_TRUE(ReadBytes(doc, OlderRecord(o)));
        EXPECT_EQ(doc.m_FocalLengthConfidence, c.confidence);
        EXPECT_EQ(doc.m_CameraFormat, c.format);
        // Versions 21 and 22 hold the film size as integers and the rest as doubles, so this
        // covers both ways of reading it. The long side is then the larger of 36 and 24.
        EXPECT_EQ(doc.m_FilmWidth, 36.0);
        EXPECT_EQ(doc.m_FilmLongSide, 36.0);
        EXPECT_EQ(doc.m_NotesTitle, "first line - second line");
        EXPECT_TRUE(doc.m_FalloffAfterBarrel);
        EXPECT_FALSE(doc.m_EnableColorManagement);
        EXPECT_EQ(doc.m_PrintUnits, 1);
        // A confidence of "certain" read in files 33 to 40 switches the automatic barrel correction off.
        if (c.version > 32)
        {
            EXPECT_EQ(doc.m_AutoBarrelCorrection, c.confidence != ConfidenceCertain);
        }
    }
}

namespace
{
// A panorama record as files of version 48 hold it: the image record, no sources, the panorama's
// own fields.
void OlderPanorama(ocProjectFile& f)
{
    auto flag = [&](bool b) { f << static_cast<int>(b ? 1 : 0); };
    f.WriteCount(1);
    // A throwaway panorama that lends its class to the object header; none of its fields are
    // written, all the values come from the lines below.
    ocPanoramaImage kind;
    f.WriteObjectHeader(&kind);
    f << 0 << 300 << 200 << 0 << 72.0 << 72.0;  // quality, size, resolution
    // An absent image still takes up its place in the record as a null reference, so it cannot
    // simply be left out.
    f.WriteObjectReference(nullptr);            // source
    f << wxString("stitched") << 0 << 0;
    f.WriteObjectReference(nullptr);  // thumbnail
    flag(false);
    f << 2;
    flag(false);
    f << 2 << wxString("title") << wxString() << 400 << 300;  // options and notes
    flag(false);
    f << 0;                             // rotation
    f << 1 << 120.0 << 40.0;            // cylindrical, fields of view
    f.WriteCount(0);                    // decorations
    f.WriteCount(0);                    // hotspots
    flag(true);                         // computed
    f << 0 << wxString();               // file: rotation, name
    flag(true);
    flag(false);
    f.WriteCount(0);  // sources
    flag(false);      // updates suspended
    f << 500.0 << 0.0 << 0.0 << 0.0 << 1;
    flag(true);  // connect ends
    flag(true);  // auto exposure
    for (int i = 0; i < 256; ++i)
        f << static_cast<unsigned char>(i);
    f << 0.0 << 1.0 << 1.0;
}
} // namespace

TEST(ProjectRecord, PanoramasOfFilesWithoutWizardSettingsGetThemFromTheDocument)
{
    // Version 48 is the newest that OlderRecord can write, and the panorama record is laid out for
    // it; another version here would make the two halves disagree.
    Older o(48);
    o.results = OlderPanorama;
    ocPanoramaDoc doc;
    doc.m_AutoExposure = false;
    ASSERT_TRUE(ReadBytes(doc, OlderRecord(o)));
    ASSERT_EQ(doc.m_ResultImages.GetCount(), 1u);
    ocPanoramaImage* panorama = dynamic_cast<ocPanoramaImage*>(doc.m_ResultImages.GetFirst()->GetData());
    ASSERT_NE(panorama, nullptr);
    EXPECT_TRUE(doc.m_AllImages.Find(panorama));
    // The panorama is loaded as a result, but a file of this version does not say which one is the
    // wizard's, so none is chosen.
    EXPECT_EQ(doc.m_WizardPanorama, nullptr);
    const ocWizSettings& w = panorama->m_WizSettings;
    EXPECT_TRUE(w.m_MethodSet);
    EXPECT_EQ(w.m_StitchingMethod, StitchAutomatic);
    // The camera format and film width are not in the panorama's record. They are the values
    // OlderRecord wrote for the document, handed on to the panorama.
    EXPECT_EQ(w.m_CameraFormat, "35mm");
    EXPECT_EQ(w.m_FilmWidth, 36.0);
    EXPECT_TRUE(w.m_QualitySet);
    EXPECT_EQ(w.m_AutoExposure, doc.m_AutoExposure);
    EXPECT_TRUE(w.m_Sharpen);
    EXPECT_EQ(w.m_SharpenAmount, 100);
    EXPECT_TRUE(w.m_KindSet);
    EXPECT_EQ(w.m_PanoramaType, "Image file only");
    EXPECT_TRUE(w.m_360DegreePanorama);
    EXPECT_EQ(w.m_Projection, panorama->m_Projection);
    EXPECT_FALSE(w.m_FinishSet);
    // The last integer of these files before the end: the older layout's registration-marks flag.
    EXPECT_FALSE(w.m_CameraSet);
}

TEST(ProjectRecord, TheOldestFilesGetFixedPixelSettingsAndDefaults)
{
    // The two versions lie on either side of several limits. Version 3 has no overlap limits and
    // falls back to 10 and 90, while version 14 stores 12 and 88. The tile type is stored as 0
    // from version 6 on and becomes 1 without it.
    for (int version : {3, 14})
    {
        SCOPED_TRACE(version);
        ocPanoramaDoc doc;
        ASSERT_TRUE(ReadBytes(doc, OlderRecord(Older(version))));
        EXPECT_EQ(doc.m_MinOverlap, version > 11 ? 12 : 10);
        EXPECT_EQ(doc.m_MaxOverlap, version > 11 ? 88 : 90);
        EXPECT_EQ(doc.m_TileType, version > 5 ? 0 : 1);
        EXPECT_EQ(doc.m_TileMethod, 1);
        EXPECT_FALSE(doc.m_AutoCorrection);
        // The record says 0 for 16-bit pixels and yes for 8-bit imports in both versions. Version
        // 3 ends up with the opposite, so for files that old the stored values are overridden, not
        // merely filled in where absent.
        EXPECT_EQ(doc.m_Use45BitPixels, version <= 3 ? 1 : 0);
        EXPECT_EQ(doc.m_Imported8Bit, version > 3);
    }
}

TEST(ProjectRecord, BackgroundFollowsTheNegativeCorrectionIn16BitProjects)
{
    for (int wide : {0, 1})
    {
        Project p;
        p.doc->m_Use45BitPixels = wide;
        p.doc->m_ColorCorrection.m_Negative = true;
        const std::string file = p.dir + "/neg";
        ASSERT_TRUE(p.doc->OnSaveDocument(W(file)));
        auto back = Open(file);
        ASSERT_TRUE(back);
        // With the negative correction on, a 16-bit project gets a background of 0 and an 8-bit
        // one keeps full white. Both widths of the background must agree in each case.
        EXPECT_EQ(back->m_Background16, wide ? 0 : 0xFFFF);
        EXPECT_EQ(back->m_Background8, wide ? 0 : 0xFF);
    }
}

TEST(ProjectRecord, AFileCutShortAnywhereIsRefusedAndLeavesNothingBehind)
{
    Project p;
    // The seam adds a decoration that refers to two wrappers, so some of the cuts fall inside a
    // record that already holds references to images.
    ocSeam* seam = new ocSeam;
    seam->SetLeftImage(dynamic_cast<ocAlignableImage*>(p.panorama->m_Sources.Item(0)->GetData()));
    seam->SetRightImage(dynamic_cast<ocAlignableImage*>(p.panorama->m_Sources.Item(1)->GetData()));
    p.panorama->AddTailDecoration(seam);
    const std::string file = p.dir + "/whole.ocp";
    // The project is forced into a single file, as the cuts are made in one string of bytes that
    // has to contain the whole record.
    app->m_v4NoFolderProjects = true;
    const bool saved = p.doc->OnSaveDocument(W(file));
    app->m_v4NoFolderProjects = false;
    ASSERT_TRUE(saved);
    const std::string bytes = octest::ReadFile(file);
    ASSERT_GT(bytes.size(), 400u);
    {
        auto whole = Open(file);
        ASSERT_TRUE(whole);
    }

    // Counted after the complete project above has been opened and destroyed, so what remains is
    // the images of the saved project. Any image left over by one of the refused loads would raise
    // the number.
    const size_t before = LiveImages();
    const std::string cut = p.dir + "/cut.ocp";
    // Every byte of the header and the tables before the images, then every few bytes.
    std::vector<size_t> points;
    for (size_t n = 0; n < 64; ++n)
        points.push_back(n);
    // The step of 13 is odd, so successive cuts fall at all four offsets within an integer: 64,
    // 77, 90 and 103 leave 0, 1, 2 and 3 when divided by 4. The last point, added after the loop,
    // drops a single byte.
    for (size_t n = 64; n < bytes.size(); n += 13)
        points.push_back(n);
    points.push_back(bytes.size() - 1);
    // One document serves for all the cuts. A refused load must therefore leave it empty and ready
    // for another attempt, not merely safe to destroy.
    ocPanoramaDoc doc;
    for (size_t n : points)
    {
        octest::WriteFile(cut, bytes.substr(0, n));
        Messages m;
        doc.SetFilename(W(cut), false);
        EXPECT_FALSE(doc.OnOpenDocument(W(cut))) << n;
        EXPECT_NE(m.Text().find("cut.ocp is not a valid project file."), std::string::npos) << n;
        EXPECT_FALSE(doc.m_LoadCompleted);
        EXPECT_TRUE(doc.m_AllImages.IsEmpty()) << n;
        EXPECT_TRUE(doc.m_ImportedImages.IsEmpty());
        EXPECT_EQ(doc.m_WizardPanorama, nullptr);
    }
    EXPECT_EQ(LiveImages(), before);
    // Bytes after a complete record are no part of it either.
    octest::WriteFile(cut, bytes + "x");
    Messages m;
    EXPECT_FALSE(Open(cut));
}

namespace
{
// The document saved as one project file beside its photographs.
std::string SavedAlone(Project& p, const std::string& name)
{
    const std::string file = p.dir + "/" + name;
    app->m_v4NoFolderProjects = true;
    const bool saved = p.doc->OnSaveDocument(W(file));
    // The switch is put back before the result is checked. The check is an expectation because an
    // assertion returns without a value, which a function returning a string cannot do.
    app->m_v4NoFolderProjects = false;
    EXPECT_TRUE(saved);
    return file;
}

// Opening `file` is refused as damaged, and leaves no image behind.
void ExpectRefusedAsDamaged(const std::string& file, const std::string& name)
{
    // Counted before the attempt, so the images of the project the caller still holds are part of
    // both numbers and cancel out.
    const size_t before = LiveImages();
    Messages m;
    EXPECT_FALSE(Open(file));
    EXPECT_NE(Flat(m.Text()).find(name + " is not a valid project file."), std::string::npos) << m.Text();
    EXPECT_EQ(LiveImages(), before);
}
} // namespace

// A list that names an image twice would hold it after one mention is deleted, and one that
// names a thumbnail would hold it after its image is deleted: the file is as damaged as one that
// names an image as two thumbnails.
TEST(ProjectRecord, AListNamingAnImageTwiceOrAThumbnailIsRefusedAsDamaged)
{
    struct Case
    {
        // The name is used for the file and again for the message that refuses it.
        const char* name;
        std::function<ListOfImages&(Project&)> list;
        // The image named a second time, at the list's end or at its front.
        std::function<ocImage*(Project&)> again;
        // The position matters for a thumbnail: at the end of the results it is named after its
        // photograph has been read, at the front of the imported list before it.
        bool front;
    };
    const auto first = [](ListOfImages& list) { return list.GetFirst()->GetData(); };
    // The return type is spelled out because a lambda without it would return a copy of the list,
    // and the extra mention would never reach the project.
    const auto imported = [](Project& p) -> ListOfImages& { return p.doc->m_ImportedImages; };
    const auto results = [](Project& p) -> ListOfImages& { return p.doc->m_ResultImages; };
    const auto sources = [](Project& p) -> ListOfImages& { return p.panorama->m_Sources; };
    const auto thumbnail = [](Project& p) { return p.photos[0]->Thumbnail(16, 16, ThumbFitUnchanged); };
    const Case cases[] = {
        {"imported.ocp", imported, [&](Project& p) { return first(imported(p)); }, false},
        {"results.ocp", results, [&](Project& p) { return first(results(p)); }, false},
        {"sources.ocp", sources, [&](Project& p) { return first(sources(p)); }, false},
        {"thumbnail-after.ocp", results, thumbnail, false},
        {"thumbnail-before.ocp", imported, thumbnail, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Project p;
        ListOfImages& list = c.list(p);
        // The image is looked up before the list is changed. For a thumbnail this call is also
        // what creates it, so it exists by the time of the save.
        ocImage* again = c.again(p);
        if (c.front)
            list.Insert(again);
        else
            list.Append(again);
        const std::string file = SavedAlone(p, c.name);
        // The extra mention is removed once the file is written, from the end it was put on, so
        // that the project is taken down with lists that name each image once.
        list.Erase(c.front ? list.GetFirst() : list.GetLast());
        ExpectRefusedAsDamaged(file, c.name);
    }
}

// A chain of images deeper than any project's is refused as damaged, as a whole project and as a
// package, before its records exhaust the stack.
TEST(ProjectRecord, ChainsDeeperThanAnyProjectAreRefusedAsDamaged)
{
    Project p;
    // The chain is owned here and not by the document, which reaches it through the photograph's
    // source alone.
    std::vector<std::unique_ptr<ocImage>> chain;
    ocImage* previous = nullptr;
    // The loop makes as many images as the nesting limit allows, and the photograph on top of them
    // is one more.
    for (int i = 0; i < ocProjectFile::kDeepestNesting; ++i)
    {
        chain.push_back(std::make_unique<ocImage>());
        chain.back()->m_Type = wxS("warped");
        // Stored as a recipe and marked as computed, each image is written by way of its source,
        // which is what carries the whole chain into the file.
        chain.back()->m_SaveOption = ImageOptionRecipe;
        chain.back()->m_Computed = true;
        chain.back()->m_Source = previous;
        previous = chain.back().get();
    }
    p.photos[0]->m_Source = previous;
    const std::string file = SavedAlone(p, "deep.ocp");
    // The link is cut as soon as the file is written: the chain is declared after the project and
    // so destroyed before it, and the photograph would be left pointing at freed images.
    p.photos[0]->m_Source = nullptr;
    ExpectRefusedAsDamaged(file, "deep.ocp");
}

// A damaged project folder is named as the user knows it, by the folder, never by the stream file
// inside it.
TEST(ProjectRecord, ADamagedProjectFolderIsNamedByTheFolder)
{
    Project p;
    const std::string folder = p.dir + "/trip.ocp";
    ASSERT_TRUE(p.doc->OnSaveDocument(W(folder)));
    const std::string stream = folder + "/OCP.ocp";
    // Forty bytes keep the file mark and the version, so the project is recognised and then found
    // to be cut short, instead of being turned away at its header.
    octest::WriteFile(stream, octest::ReadFile(stream).substr(0, 40));
    Messages m;
    EXPECT_FALSE(Open(folder));
    EXPECT_NE(Flat(m.Text()).find(folder + " is not a valid project file."), std::string::npos) << m.Text();
    EXPECT_EQ(m.Text().find("OCP.ocp"), std::string::npos) << m.Text();
}

// An exposure ratio of no number in a damaged project is measured again, as one never measured
// is: the photographs after it render as bright as they do from a sound project, not near black.
TEST(ProjectRecord, AnExposureRatioOfNoNumberIsMeasuredAgain)
{
    Project p;
    // Saved as recipes, the images hold no finished pixels in the project, so opening it means
    // rendering them again with the ratio that was read. The panorama is set separately, whether
    // or not it is marked as computed.
    for (ocImage* image : p.doc->m_AllImages)
        if (image->m_Computed)
            image->SetSaveOption(ImageOptionRecipe);
    p.panorama->SetSaveOption(ImageOptionRecipe);
    // Gives every wrapper but the first the ratio, saves, and renders the panorama of the reopened
    // project. The first is skipped because it has no wrapper before it to be measured against.
    // Each call overwrites the ratios of the one before, so the same project can be used again.
    const auto rendered = [&](double ratio, const std::string& name) {
        for (ocImage* wrapper : p.panorama->m_Sources)
            if (wrapper != p.panorama->m_Sources.GetFirst()->GetData())
                static_cast<ocAlignableImage*>(wrapper)->m_ExposureRatio = ratio;
        auto back = Open(SavedAlone(p, name));
        EXPECT_TRUE(back);
        // A project that did not open gives an empty result instead of a null pointer in use. The
        // assertion that the first rendering is not empty keeps two failed openings from passing
        // as equal pictures.
        return back ? stitchtest::Pixels(back->m_BuiltPanorama) : std::vector<unsigned char>();
    };
    const std::vector<unsigned char> unmeasured = rendered(ocAlignableImage::kUnmeasured, "unmeasured.ocp");
    ASSERT_FALSE(unmeasured.empty());
    // A NaN compares unequal to everything, itself included, so testing for the unmeasured value
    // alone would let it through into the brightness of the photographs.
    EXPECT_EQ(rendered(std::nan(""), "nan.ocp"), unmeasured);
}
