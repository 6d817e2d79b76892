/*
 * Pins down the values a new or reset document holds, what a reset removes, and how settings
 * travel through stored profiles. The profile tests usually change one document, save it under a
 * profile name and load that into a second, fresh document, so matching values can only have come
 * from the store. The macro lists drive both the changing and the comparing, so a field added to a
 * list is covered by both. Stored reads entries back as raw text where the written form itself
 * matters. Configuration, registered extensions and locale are shared by the whole process, so
 * tests that touch them have to put them back.
 */
#include "support/octest.h"
#include "profile_support.h"

#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "services/ocExtensionInfo.h"
#include "stages/ocConvertedImage.h"
#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

// Every field a profile carries both ways, by kind.
#define PROFILE_FLAGS(X)                                                                                        \
    X(m_SwapOutImages) X(m_FalloffAfterBarrel) X(m_CopyImportedImages) X(m_ArchiveImportedImages)              \
    X(m_SaveTrimmed) X(m_SaveWarped) X(m_SaveStitched) X(m_SaveConverted) X(m_SaveCropped) X(m_SaveEnhanced)   \
    X(m_SaveSharpened) X(m_SaveResized) X(m_SaveThumbnail) X(m_ArchiveTrimmed) X(m_ArchiveWarped)              \
    X(m_ArchiveStitched) X(m_ArchiveConverted) X(m_ArchiveCropped) X(m_ArchiveEnhanced) X(m_ArchiveSharpened) \
    X(m_ArchiveResized) X(m_ArchiveThumbnail) X(m_EnableColorManagement) X(m_EnableSoftProofing)              \
    X(m_FocalLengthConverter) X(m_AutoBarrelCorrection) X(m_AutoFalloffCorrection)                             \
    X(m_CenterWeightedAlignment) X(m_AutoFineTune) X(m_AutoExposure) X(m_CircularlySymmetric)                  \
    X(m_HorizontallySymmetric) X(m_VerticallySymmetric) X(m_Separable) X(m_Normalize)
// Each list has its own kind because ChangeEverySetting inverts a flag, adds to a number and
// appends to a text. Enumerations, colour correction, generator and kernel are in no list and need
// handling by hand in both helpers.
#define PROFILE_INTS(X)                                                                                         \
    X(m_ConversionIntent) X(m_ProofingIntent) X(m_Projection) X(m_TrimmedHeight) X(m_TrimmedWidth)            \
    X(m_TrimmingTool) X(m_LeftMargin) X(m_RightMargin) X(m_TopMargin) X(m_BottomMargin) X(m_LowResSize)       \
    X(m_SearchRange) X(m_MinOverlap) X(m_MaxOverlap) X(m_MaxOffset) X(m_TileType) X(m_TileParam)              \
    X(m_TileMethod) X(m_CropStyle) X(m_NewHeight) X(m_NewWidth) X(m_AspectStyle) X(m_FilterType)              \
    X(m_SharpenAmount) X(m_SharpenThreshold) X(m_NewProjection)
#define PROFILE_DECIMALS(X)                                                                                     \
    X(m_FilmHeight) X(m_FilmWidth) X(m_HFOV) X(m_FocalLength) X(m_FocalLengthFactor) X(m_BarrelAmount)        \
    X(m_FalloffAmount) X(m_FalloffSize) X(m_SharpenRadius)
#define PROFILE_TEXTS(X)                                                                                        \
    X(m_WorkingProfile) X(m_AssignProfile) X(m_ProofingProfile) X(m_CameraFormat) X(m_CameraManufacturer)     \
    X(m_CameraModel)

using octest::NoNewProjectProfile;

namespace
{
// The marker tells an entry that was never written from one stored as an empty string.
wxString Stored(const wxString& path)
{
    wxString text;
    return wxConfigBase::Get()->Read(path, &text) ? text : wxString("<absent>");
}

// Changes every profile field to a value no reset gives it; the values survive "%g".
void ChangeEverySetting(ocPanoramaDoc& d)
{
#define FLIP(f) d.f = !d.f;
    PROFILE_FLAGS(FLIP)
#undef FLIP
    int n = 3;
// The step grows by one per field, 3 for m_ConversionIntent, 4 for m_ProofingIntent and so on, so
// two fields with equal defaults end up different and a mix-up of their keys shows.
#define BUMP(f) d.f += n++;
    PROFILE_INTS(BUMP)
#undef BUMP
    // Where that leaves the range a dialog allows, one inside it.
    d.m_ProofingIntent = 2;
    // Fourteenth in the list, this field would otherwise go from 90 to 106.
    d.m_MaxOverlap = 80;
    d.m_TileType = 1;
    d.m_TileMethod = 0;
    d.m_NewProjection = 3;
    double x = 0.25;
// The steps are 1.75, 3.25, 4.75 and so on: a film height of 24 becomes 25.75 and a width of 36
// becomes 39.25. Such quarters are exact in binary and short in decimal, which lets the comparison
// be exact.
#define SHIFT(f) d.f += (x += 1.5);
    PROFILE_DECIMALS(SHIFT)
#undef SHIFT
#define EXTEND(f) d.f += "-changed";
    PROFILE_TEXTS(EXTEND)
#undef EXTEND
    d.m_FocalLengthConfidence = ConfidencePrettySure;
    d.m_FilmPlane = FilmPlaneSwing;
    ocColorCorrection& c = d.m_ColorCorrection;
    double v = 0.0;
    // Steps of one sixteenth run from -0.0625 to -0.625, again exact in binary and different for
    // each field.
    for (double* f : {&c.m_WhiteLevel, &c.m_WhiteBalance, &c.m_WhiteColor, &c.m_MidrangeLevel, &c.m_MidrangeBalance,
                      &c.m_MidrangeColor, &c.m_BlackLevel, &c.m_BlackBalance, &c.m_BlackColor, &c.m_Saturation})
        *f = (v -= 0.0625);
    c.m_Monochrome = true;
    c.m_Negative = true;
    // Must be a whole number of hundredths, since the profile stores it that way: 2.5 becomes 250.
    d.m_Generator = 2.5;
    // From here on, fields already moved by the lists get small values instead, and these must
    // still differ from the reset ones. After a reset m_TrimmingTool is 3, m_AspectStyle 1 and
    // m_FilterType 2.
    d.m_TrimmingTool = 2;
    d.m_CropStyle = 1;
    d.m_AspectStyle = 2;
    d.m_FilterType = 1;
    d.m_BarrelAmount = -0.25;
    d.m_FalloffAmount = 0.375;
    d.m_FalloffSize = 0.625;
    // Row and column weigh differently, so swapped indices are noticed: K12 is 0.25 but K21 is
    // 0.875.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            d.m_Kernel[i][j] = i * 0.5 - j * 0.125;
}

// Compares without tolerance, so the values used must survive being written as text.
// m_FilmLongSide is left out because loading derives it from the film size; tests that care check
// it themselves.
void ExpectSameSettings(const ocPanoramaDoc& a, const ocPanoramaDoc& b)
{
// The stringized field name goes into the message, as the macro would otherwise hide which field
// failed.
#define SAME(f) EXPECT_EQ(a.f, b.f) << #f;
    PROFILE_FLAGS(SAME)
    PROFILE_INTS(SAME)
    PROFILE_DECIMALS(SAME)
    PROFILE_TEXTS(SAME)
    SAME(m_FocalLengthConfidence)
    SAME(m_FilmPlane)
    SAME(m_Generator)
#undef SAME
    EXPECT_TRUE(a.m_ColorCorrection.Equals(&b.m_ColorCorrection));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(a.m_Kernel[i][j], b.m_Kernel[i][j]) << "K" << i << j;
}
}  // namespace

TEST(DocumentReset, NewDocumentHoldsTheBuiltInValues)
{
    // Must come before the document, because construction already reads the new-project profile.
    NoNewProjectProfile none;
    ocPanoramaDoc d;
    EXPECT_TRUE(d.m_AllImages.IsEmpty());
    EXPECT_EQ(d.m_Version, -1);
    EXPECT_TRUE(d.m_ImagesChanged);
    EXPECT_FALSE(d.IsModified());
    EXPECT_TRUE(d.GetTitle().empty());
    EXPECT_TRUE(d.GetFilename().empty());
    EXPECT_TRUE(d.m_FolderProject);

    EXPECT_EQ(d.m_Background16, 0xFFFF);
    EXPECT_EQ(d.m_Background8, 0xFF);
    EXPECT_TRUE(d.m_SwapOutImages);
    EXPECT_TRUE(d.m_SaveThumbnail);
    EXPECT_FALSE(d.m_ArchiveResized);
    EXPECT_TRUE(d.m_ArchiveThumbnail);
    EXPECT_EQ(d.m_CameraFormat, "35mm");
    EXPECT_EQ(d.m_FilmHeight, 24.0);
    EXPECT_EQ(d.m_FilmWidth, 36.0);
    EXPECT_EQ(d.m_FilmLongSide, 36.0);
    EXPECT_EQ(d.m_FocalLength, 40.0);
    EXPECT_EQ(d.m_PitchTolerance, 2.0);
    EXPECT_EQ(d.m_TrimmingTool, 3);
    EXPECT_EQ(d.m_LeftMargin, 10);
    EXPECT_EQ(d.m_LowResSize, 64);
    EXPECT_EQ(d.m_MaxOverlap, 90);
    EXPECT_EQ(d.m_TileParam, 20);
    EXPECT_EQ(d.m_Brightness, 0.5);
    EXPECT_EQ(d.m_AspectStyle, 1);
    EXPECT_EQ(d.m_FilterType, 2);
    EXPECT_EQ(d.m_Generator, 1.0);
    EXPECT_EQ(d.m_SharpenThreshold, 5);
    EXPECT_EQ(d.m_NotesWidth, 400);
    EXPECT_EQ(d.m_NotesHeight, 300);
    EXPECT_EQ(d.m_PaperWidth, 216);
    EXPECT_EQ(d.m_PaperHeight, 279);
    EXPECT_TRUE(d.m_PrintRegistrationMarks);

    double sum = 0;
    for (auto& row : d.m_Kernel)
        for (double k : row)
            sum += k;
    // Needs a tolerance because decimals such as -0.146 have no exact binary form and the rounding
    // errors add up.
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_EQ(d.m_Kernel[1][2], -0.146);
    EXPECT_EQ(d.m_Kernel[3][3], -0.104);
}

TEST(DocumentReset, NewProjectProfileOverlaysBuiltInsButNotNotesOrPageSetup)
{
    NoNewProjectProfile cleanup;
    // Written before the document is constructed, since the constructor picks the values up. Just
    // two keys are stored, so m_MaxOverlap must keep its built-in 90.
    app->WriteProfileInt(ocPanoramaDoc::NewProjectProfile + "/Alignment properties", "low res size", 128);
    app->WriteProfileString(ocPanoramaDoc::NewProjectProfile + "/Camera properties", "camera model", "X100");
    ocPanoramaDoc d;
    EXPECT_EQ(d.m_LowResSize, 128);
    EXPECT_EQ(d.m_CameraModel, "X100");
    EXPECT_EQ(d.m_MaxOverlap, 90);

    d.m_NotesWidth = 10;
    d.m_PaperId = 9;
    d.m_LowResSize = 1;
    // The profile still holds 128 at this point, so getting 64 proves that the built-in value was
    // used. Notes size and paper go back to their built-in values too.
    d.Reset(false);
    EXPECT_EQ(d.m_LowResSize, 64) << "Reset(false) reads no profile";
    EXPECT_EQ(d.m_NotesWidth, 400);
    EXPECT_EQ(d.m_PaperId, 1);
}

TEST(DocumentReset, DeletesImagesAndOnlyScratchReleasedFiles)
{
    NoNewProjectProfile none;
    const size_t before = ocImage::EveryImage ? ocImage::EveryImage->GetCount() : 0;
    ocPanoramaDoc d;
    ocImage* imported = new ocImage;
    // This image sits in three lists and is the current image as well, but must be deleted once.
    // The next one is in the owning list only, and the third only among the prototypes.
    d.m_AllImages.Append(imported);
    d.m_ImportedImages.Append(imported);
    d.m_HighlightedImages.Append(imported);
    d.m_AllImages.Append(new ocImage);
    d.m_PrototypeImages.Append(new ocImage);
    d.m_CurrentImage = imported;

    const std::string dir = octest::MakeTempDir("released");
    const std::string scratch = dir + "/swap.oci$", kept = dir + "/photo.jpg";
    octest::WriteFile(scratch, "x");
    octest::WriteFile(kept, "x");
    d.m_ReleasedFiles.Add(scratch);
    d.m_ReleasedFiles.Add(kept);
    // Has to be set before the reset, otherwise the scratch file would belong to no folder of the
    // project and stay.
    d.m_ProjectFolder = dir;  // scratch files go only from the project's own folder

    d.Reset(true);
    // Equality with the starting count shows that the prototype went too, not just the images in
    // the main lists.
    EXPECT_EQ(ocImage::EveryImage->GetCount(), before);
    EXPECT_TRUE(d.m_AllImages.IsEmpty() && d.m_ImportedImages.IsEmpty() && d.m_HighlightedImages.IsEmpty());
    EXPECT_TRUE(d.m_PrototypeImages.IsEmpty());
    EXPECT_EQ(d.m_CurrentImage, nullptr);
    EXPECT_TRUE(d.m_ReleasedFiles.IsEmpty());
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_TRUE(fs::exists(kept));
}

TEST(DocumentReset, RemovesTheAutosaveCopyAndNothingElse)
{
    NoNewProjectProfile none;
    ocPanoramaDoc d;
    const std::string dir = octest::MakeTempDir("autosave");

    // A single-file copy: the copy and the files named after it go; a neighbour stays.
    for (const char* f : {"/__oc5_1.ocp", "/__oc5_1_a.oci", "/__oc5_1_b.jpg", "/__oc5_10_x.jpg", "/other.jpg"})
        octest::WriteFile(dir + f, "x");
    // Selects the form of the copy. The name carries no extension: false stands for a file with
    // ".ocp" added plus companions starting with the name and an underscore, true for a folder
    // with ".ocp" added.
    d.m_AutoSaveFolder = false;
    d.m_AutoSaveName = dir + "/__oc5_1";
    d.RemoveTempFile();
    EXPECT_TRUE(d.m_AutoSaveName.empty());
    EXPECT_FALSE(fs::exists(dir + "/__oc5_1.ocp"));
    EXPECT_FALSE(fs::exists(dir + "/__oc5_1_a.oci"));
    // "__oc5_10_x.jpg" begins with "__oc5_1" but not with "__oc5_1_", so matching without the
    // underscore would delete a file of another copy.
    EXPECT_TRUE(fs::exists(dir + "/__oc5_10_x.jpg"));
    EXPECT_TRUE(fs::exists(dir + "/other.jpg"));

    // A folder copy: emptied and removed; one holding a subfolder stays.
    const std::string folder = dir + "/__oc5_2.ocp";
    fs::create_directories(folder);
    octest::WriteFile(folder + "/OCP.ocp", "x");
    octest::WriteFile(folder + "/OCP.ico", "x");
    d.m_AutoSaveFolder = true;
    d.m_AutoSaveName = dir + "/__oc5_2";
    // Reset takes the autosave copy away as well, without a separate call to RemoveTempFile.
    d.Reset(false);
    EXPECT_FALSE(fs::exists(folder));

    fs::create_directories(folder + "/sub");
    octest::WriteFile(folder + "/OCP.ocp", "x");
    // Set again because a removal empties the name, as checked above.
    d.m_AutoSaveName = dir + "/__oc5_2";
    d.RemoveTempFile();
    // The files in the folder go even when the subfolder keeps the folder itself in place.
    EXPECT_FALSE(fs::exists(folder + "/OCP.ocp"));
    EXPECT_TRUE(fs::exists(folder + "/sub"));
}

TEST(DocumentProfile, SaveThenLoadRoundTripsEveryKey)
{
    NoNewProjectProfile none;
    ocPanoramaDoc a;
    ChangeEverySetting(a);
    a.ProfileSave("Profiles/Round trip");

    ocPanoramaDoc b;
    b.ProfileLoad("Profiles/Round trip");
    ExpectSameSettings(a, b);
    // The correction tables must be ready after a load, not just the settings they belong to.
    EXPECT_TRUE(b.m_ColorCorrection.HasTables());
    // Derived on loading from the larger film side, here 39.25 from 25.75 by 39.25.
    EXPECT_EQ(b.m_FilmLongSide, std::max(a.m_FilmWidth, a.m_FilmHeight));
    // Loading a profile does not count as an edit of the document.
    EXPECT_FALSE(b.IsModified());
}

// Saving and loading are not symmetric here. Saving leaves out the tilt group and, of the blending
// values changed here, writes only the automatic exposure, yet loading does read the others if
// something else stored them.
TEST(DocumentProfile, SaveWritesNoTiltAndOnlyAutoExposureOfBlending)
{
    NoNewProjectProfile none;
    ocPanoramaDoc a;
    a.m_TiltAuto = false;
    a.m_Pitch = 7;
    a.m_AutoCorrection = false;
    a.m_Brightness = 0.9;
    a.ProfileSave("Profiles/Partial");
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Profiles/Partial/Camera tilt properties"));
    EXPECT_EQ(Stored("Profiles/Partial/Blending properties/auto exposure"), "1");
    EXPECT_EQ(Stored("Profiles/Partial/Blending properties/brightness"), "<absent>");

    ocPanoramaDoc b;
    b.ProfileLoad("Profiles/Partial");
    // The second document keeps its own defaults for whatever the profile lacks; none of the
    // changed values of the first one reach it.
    EXPECT_TRUE(b.m_TiltAuto);
    EXPECT_EQ(b.m_Pitch, 0.0);
    EXPECT_TRUE(b.m_AutoCorrection);
    EXPECT_EQ(b.m_Brightness, 0.5);

    // What the dialogs store there is read.
    app->WriteProfileString("Profiles/Partial/Camera tilt properties", "pitch", "3.5");
    app->WriteProfileString("Profiles/Partial/Blending properties", "brightness", "0.25");
    b.ProfileLoad("Profiles/Partial");
    EXPECT_EQ(b.m_Pitch, 3.5);
    EXPECT_EQ(b.m_Brightness, 0.25);
}

// Loading a profile that does not exist reads no values but still tidies the document: the
// generator is rounded to hundredths and the long film side is recomputed. The second document
// gets the same changes with those two results filled in by hand, so it serves as the expected
// state.
TEST(DocumentProfile, MissingProfileLeavesSettingsAsTheyWere)
{
    NoNewProjectProfile none;
    ocPanoramaDoc a;
    ChangeEverySetting(a);
    a.m_Generator = 1.234;
    a.m_FilmHeight = 36;
    a.m_FilmWidth = 24;
    // A wrong value on purpose; the load has to replace it with 36, the larger of the two sides.
    a.m_FilmLongSide = 0;
    ocPanoramaDoc before;
    ChangeEverySetting(before);
    before.m_FilmHeight = 36;
    before.m_FilmWidth = 24;
    before.m_FilmLongSide = 36;
    before.m_Generator = 1.23;

    a.ProfileLoad("Profiles/Never stored");
    ExpectSameSettings(before, a);
    EXPECT_EQ(a.m_Generator, 1.23);
    EXPECT_EQ(a.m_FilmLongSide, 36.0);
    // Looking for the keys must not create the group.
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Profiles/Never stored"));
}

TEST(DocumentProfile, StoredForms)
{
    NoNewProjectProfile none;
    ocPanoramaDoc d;
    d.m_SwapOutImages = true;
    d.m_FocalLengthConfidence = ConfidenceCertain;
    d.m_FocalLengthFactor = 1.5384615;
    d.m_Kernel[1][2] = 0.75;
    d.m_LowResSize = 32;
    const struct
    {
        // Stored as a whole number of hundredths, with halves going to the even neighbour: 0.125
        // gives 12.5 and then 12, 0.375 gives 37.5 and then 38. Always rounding halves up would
        // give 13 for the first.
        double generator;
        const char* stored;
    } rounding[] = {{0.125, "12"}, {0.375, "38"}, {2.5, "250"}, {1.234, "123"}};
    for (const auto& r : rounding)
    {
        d.m_Generator = r.generator;
        d.ProfileSave("Profiles/Mine");
        EXPECT_EQ(Stored("Profiles/Mine/Filter control/generator"), r.stored) << r.generator;
    }
    // This key has the opposite sense of m_SwapOutImages, so true is stored as 0.
    EXPECT_EQ(Stored("Profiles/Mine/Project properties/keep all images in memory"), "0");
    // Goes with ConfidenceCertain, which is itself stored as 3 under the next key.
    EXPECT_EQ(Stored("Profiles/Mine/Camera properties/refine focal length"), "0");
    EXPECT_EQ(Stored("Profiles/Mine/Camera properties/focal length confidence"), "3");
    // Decimals keep six significant digits, so 1.5384615 does not come back exactly.
    EXPECT_EQ(Stored("Profiles/Mine/Camera properties/focal length factor"), "1.53846");
    EXPECT_EQ(Stored("Profiles/Mine/Filter control/K12"), "0.75");
    EXPECT_EQ(Stored("Profiles/Mine/Filter control/K44"), "0");
    EXPECT_EQ(Stored("Profiles/Mine/Alignment properties/low res size"), "32");
    EXPECT_EQ(Stored("Profiles/Mine/Camera properties/camera format"), "35mm");

    // Loading: inverted flag, refine overriding the confidence, a comma decimal, hundredths.
    const wxString camera = "Profiles/Typed/Camera properties";
    app->WriteProfileString("Profiles/Typed/Project properties", "keep all images in memory", "1");
    app->WriteProfileString(camera, "refine focal length", "0");
    // Contradicts the refine entry on purpose: 1 alone would mean ConfidenceGuess, but a refine
    // value of 0 forces ConfidenceCertain.
    app->WriteProfileString(camera, "focal length confidence", "1");
    app->WriteProfileString(camera, "focal length factor", "1,5");
    app->WriteProfileString("Profiles/Typed/Filter control", "generator", "250");
    ocPanoramaDoc t;
    t.ProfileLoad("Profiles/Typed");
    EXPECT_FALSE(t.m_SwapOutImages);
    EXPECT_EQ(t.m_FocalLengthConfidence, ConfidenceCertain);
    EXPECT_EQ(t.m_FocalLengthFactor, 1.5);
    EXPECT_EQ(t.m_Generator, 2.5);

    // Without "refine focal length" the confidence stays as read.
    wxConfigBase::Get()->DeleteEntry(camera + "/refine focal length");
    t.ProfileLoad("Profiles/Typed");
    EXPECT_EQ(t.m_FocalLengthConfidence, ConfidenceGuess);

    // Numbers no enumeration value has leave the fields as they were.
    t.m_FilmPlane = FilmPlaneSwing;
    // Both fields hold known values from before, so finding them unchanged shows that the number
    // was ignored rather than cast to the enumeration or replaced by a default.
    for (const char* number : {"8", "-1", "5"})
    {
        app->WriteProfileString(camera, "focal length confidence", number);
        app->WriteProfileString(camera, "film plane", number);
        t.ProfileLoad("Profiles/Typed");
        EXPECT_EQ(t.m_FocalLengthConfidence, ConfidenceGuess) << number;
        EXPECT_EQ(t.m_FilmPlane, FilmPlaneSwing) << number;
    }
}

// A German process locale writes "1,5" with printf; profiles must not change with it.
TEST(DocumentProfile, DecimalsRoundTripUnderAGermanLocale)
{
    const std::string locales = octest::MakeTempDir("locales");
    // An exit status of 1 means localedef gave warnings but still wrote the locale, so only higher
    // values skip the test.
    if (octest::Run({"localedef", "-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"}) > 1)
        GTEST_SKIP() << "localedef cannot build de_DE";
    // Has to be set before setlocale, which searches this folder for the locale just built.
    setenv("LOCPATH", locales.c_str(), 1);
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);

    NoNewProjectProfile none;
    ocPanoramaDoc a;
    // Fractions are essential here: read by German rules, "1.5" would stop at the point and give
    // 1.
    a.m_FocalLengthFactor = 1.5;
    a.m_SharpenRadius = 0.375;
    a.m_Kernel[0][1] = -0.104;
    a.ProfileSave("Profiles/German");
    ocPanoramaDoc b;
    b.ProfileLoad("Profiles/German");

    // Restored before the checks so that they, and later tests in the same process, run under the
    // earlier locale.
    std::setlocale(LC_NUMERIC, previous.c_str());
    unsetenv("LOCPATH");
    EXPECT_EQ(Stored("Profiles/German/Camera properties/focal length factor"), "1.5");
    EXPECT_EQ(b.m_FocalLengthFactor, 1.5);
    EXPECT_EQ(b.m_SharpenRadius, 0.375);
    EXPECT_EQ(b.m_Kernel[0][1], -0.104);
}

// The background turns to 0 only if the correction is negative and 45-bit pixels are in use;
// either one alone leaves 0xFFFF. The load recomputes it even though the named profile was never
// stored.
TEST(DocumentProfile, BackgroundFollowsNegativeSixteenBitPixels)
{
    NoNewProjectProfile none;
    const struct
    {
        bool negative;
        int use45;
        unsigned short background;
    } cases[] = {{false, 0, 0xFFFF}, {true, 0, 0xFFFF}, {false, 1, 0xFFFF}, {true, 1, 0}};
    for (const auto& c : cases)
    {
        ocPanoramaDoc d;
        d.m_ColorCorrection.m_Negative = c.negative;
        d.m_Use45BitPixels = c.use45;
        // Matches none of the expected results, so a load that left the field alone would fail in
        // every case.
        d.m_Background16 = 1234;
        d.ProfileLoad("Profiles/Never stored");
        EXPECT_EQ(d.m_Background16, c.background) << c.negative << c.use45;
        // The 8-bit value is the low byte of the 16-bit one: 0xFFFF gives 0xFF and 0 gives 0.
        EXPECT_EQ(d.m_Background8, c.background & 0xFF);
    }
}

TEST(DocumentProfile, ColorProfileNamesAreKeptAndUnknownOnesGiveNoProfile)
{
    NoNewProjectProfile none;
    ocPanoramaDoc d;
    EXPECT_EQ(d.m_AssignProfile, ocColorProfile::sRGBProfile());
    d.m_WorkingProfile = "No such profile";
    d.ProfileSave("Profiles/Colour");
    ocPanoramaDoc e;
    e.ProfileLoad("Profiles/Colour");
    // The name survives although no such profile is found, and only the resolved profile falls
    // back to s_NoProfile. Saving again therefore does not lose the user's choice.
    EXPECT_EQ(e.m_WorkingProfile, "No such profile");
    EXPECT_EQ(e.m_WorkingColorProfile.m_UniqueName, ocColorProfile::s_NoProfile.m_UniqueName);
    EXPECT_EQ(e.m_AssignedColorProfile.m_UniqueName, ocColorProfile::FindProfileByUniqueName(e.m_AssignProfile)->m_UniqueName);
}

// The prototype the program makes for a built-in stage carries its type word and the default
// options of a new image: the document's own choice for that type must survive a profile.
TEST(DocumentProfile, BuiltInTypesKeepTheDocumentsSaveAndArchiveChoice)
{
    NoNewProjectProfile none;
    const struct
    {
        // Member pointers let one loop body test the save and archive flags of different stages.
        wxClassInfo* cls;
        bool ocPanoramaDoc::*save;
        bool ocPanoramaDoc::*archive;
    } cases[] = {
        {wxCLASSINFO(ocUnsharpImage), &ocPanoramaDoc::m_SaveSharpened, &ocPanoramaDoc::m_ArchiveSharpened},
        {wxCLASSINFO(ocConvertedImage), &ocPanoramaDoc::m_SaveConverted, &ocPanoramaDoc::m_ArchiveConverted},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.cls->GetClassName());
        ocPanoramaDoc a;
        a.*c.save = false;
        a.*c.archive = true;
        const ocImage* prototype = a.AttributesForImageType(c.cls);
        // The prototype's options say save but don't archive, the reverse of the flags set above.
        // If they were written over the document's own flags, the checks after loading would fail.
        ASSERT_EQ(prototype->m_SaveOption, ImageOptionFile);
        ASSERT_EQ(prototype->m_ArchiveOption, ImageOptionRecipe);
        a.ProfileSave("Profiles/Built-in types");

        ocPanoramaDoc b;
        // Starts from the opposite of what was saved, so both flags have to change on loading.
        b.*c.save = true;
        b.*c.archive = false;
        b.ProfileLoad("Profiles/Built-in types");
        EXPECT_FALSE(b.*c.save);
        EXPECT_TRUE(b.*c.archive);
    }
}

// An extension's image class gets a prototype whose options travel as "save <type>" keys.
TEST(DocumentProfile, ExtensionImageTypesCarryTheirOptions)
{
    NoNewProjectProfile none;
    ocExtensionInfo extension{};
    extension.m_imageClass = wxCLASSINFO(ocImage);
    // Registered before the document is constructed, because construction makes the prototype for
    // it. The list holds a pointer to a local object, so the entry must be taken out again before
    // the test returns; the inner block ends the document's life first.
    app->m_extensions.push_back(&extension);
    {
        ocPanoramaDoc d;
        ASSERT_EQ(d.m_PrototypeImages.GetCount(), 1u);
        ocImage* prototype = d.AttributesForImageType(wxCLASSINFO(ocImage));
        // The call returns the very object held in the list, so changes made through this pointer
        // are what ProfileSave writes.
        EXPECT_EQ(prototype, d.m_PrototypeImages.GetFirst()->GetData());
        EXPECT_EQ(prototype->m_SaveOption, ImageOptionFile);
        EXPECT_EQ(prototype->m_ArchiveOption, ImageOptionRecipe);
        // The type word becomes part of the key names, so it has to be set before saving.
        prototype->m_Type = "widget";
        prototype->SetArchiveOption(ImageOptionFile);
        d.ProfileSave("Profiles/Extension");
        EXPECT_EQ(Stored("Profiles/Extension/Project properties/save widget"), "1");
        EXPECT_EQ(Stored("Profiles/Extension/Project properties/archive widget"), "1");

        // Only the save key is changed, so the archive option must stay as it was. A stored false
        // maps to ImageOptionRecipe and true to ImageOptionFile.
        app->WriteProfileBool("Profiles/Extension/Project properties", "save widget", false);
        d.ProfileLoad("Profiles/Extension");
        // Loading updates the existing prototype in place instead of adding a second one, which
        // keeps the pointer valid.
        EXPECT_EQ(d.m_PrototypeImages.GetCount(), 1u);
        EXPECT_EQ(prototype->m_SaveOption, ImageOptionRecipe);
        EXPECT_EQ(prototype->m_ArchiveOption, ImageOptionFile);
    }
    app->m_extensions.pop_back();
}
