// Commands that bring photographs in and make images of them: importing files, stitching them,
// approving and editing results, the single-source stages on the current image or on thumbnails,
// deleting and rotating, dropped files, and the project's trimming and stage properties.
#include "commands_fixture.h"
#include "dialogs/dialog_driver.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "views/ocPanoramaWindow.h"
#include "dialogs/ocFileDialog.h"
#include "views/ocThumbWindow.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "dialogs/ocCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"
#include "stages/ocCropImage.h"
#include "support/octest.h"
#include "support/tiff_file.h"

#include <gtk/gtk.h>
#include <wx/config.h>
#include <wx/filename.h>

#include <cmath>
#include <fstream>

namespace
{
using frametest::CommandFixture;
using frametest::Messages;

// The node is dereferenced unchecked, so index must be below the list's count. Tests that can't be
// sure of the count assert it first, since a short list would otherwise crash the run instead of
// failing one test.
ocImage* At(const ListOfImages& list, size_t index)
{
    return list.Item(index)->GetData();
}

// The match is a case-sensitive substring search and ignores further texts. It suits tests where
// other boxes may legitimately appear; where one extra box would itself be a failure, the tests
// compare the number of texts instead.
bool AnyContains(const std::vector<wxString>& texts, const wxString& part)
{
    for (const wxString& text : texts)
        if (text.Contains(part))
            return true;
    return false;
}

// Tests that drive the frame by command or direct call, then check the frame's mode, the current
// and pending images, and the document's lists. An image still being worked on is held in
// frame->m_ResultImage; once approved it moves to doc->m_ResultImages, and the tests follow it
// between the two.
class Stages : public CommandFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below already use its frame and doc.
        CommandFixture::SetUp();
        // Anything remembered under this group would carry over from earlier runs. The rotation
        // test counts on its tip appearing, so the group is emptied before each test.
        wxConfigBase::Get()->DeleteGroup("/Settings/Tips");
        doc->m_TrimmingTool = 0;
        frame->SetImportRotation(0);
    }

    // The three hill photographs, imported through the frame in the order given.
    void ImportHills(std::vector<std::string> names = {"3Hill.JPG", "1Hill.JPG", "2Hill.JPG"})
    {
        // The default order is deliberately not the numerical one, so a caller that needs
        // particular photographs in a particular place passes its own names.
        wxArrayString paths;
        for (const std::string& name : names)
            paths.Add(octest::DataPath("hill/" + name));
        // Must be in scope before the import starts: it takes the message boxes the import raises,
        // and here their texts are simply dropped.
        Messages shown;
        frame->DoImportFiles(paths, -1);
    }

    // Gives null when the stitch did not leave a panorama as the current image, so each caller
    // asserts the result before using it.
    ocPanoramaImage* StitchHills()
    {
        ImportHills();
        frame->Stitch(false);
        return dynamic_cast<ocPanoramaImage*>(frame->GetCurrentImage());
    }
};

TEST_F(Stages, ImportTakesThePathsInOrderWithTheImportRotationAndSkipsUnknownTypes)
{
    const std::string folder = octest::MakeTempDir("import");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the import looks at it.
    std::ofstream(folder + "/notes.xyz") << "not an image";
    frame->SetImportRotation(1);
    wxArrayString paths;
    for (const char* name : {"3Hill.JPG", "1Hill.JPG"})
        paths.Add(octest::DataPath(std::string("hill/") + name));
    paths.Add(folder + "/notes.xyz");
    Messages shown;
    frame->DoImportFiles(paths, -1);

    // The refused file is named to the user, while the two photographs passed along with it are
    // still imported.
    EXPECT_TRUE(AnyContains(shown.texts, "notes.xyz")) << shown.texts.size();
    ASSERT_EQ(doc->m_ImportedImages.GetCount(), 2u);
    // The paths went in as 3Hill, 1Hill, yet the list is expected as 1Hill, 3Hill: position in the
    // list does not follow the position of the path.
    const char* expected[] = {"1Hill.JPG", "3Hill.JPG"};
    for (int i = 0; i < 2; ++i)
    {
        ocImage* image = doc->m_ImportedImages.Item(i)->GetData();
        EXPECT_EQ(wxFileName(image->m_FileName).GetFullName(), expected[i]);
        EXPECT_EQ(image->m_Rotation, 1);
        EXPECT_EQ(image->m_Width, 300);
        EXPECT_EQ(image->m_Height, 400);
        // Each newly imported image is also highlighted, so a command given straight after an
        // import has something to work on.
        EXPECT_NE(doc->m_HighlightedImages.Find(image), nullptr);
    }
    EXPECT_EQ(frame->m_Mode, PanoramaModeThumbnails);
    EXPECT_TRUE(doc->IsModified());
    // Both sides go through DirName so that a trailing separator on only one of them does not make
    // equal folders compare as different.
    EXPECT_EQ(wxFileName::DirName(app->GetProfileString("Settings/Recent folders", "import", wxString())).GetFullPath(),
              wxFileName::DirName(octest::DataPath("hill")).GetFullPath());
    frame->SetImportRotation(0);
}

// A valid TIFF of floating-point samples is a format the readers do not take: the import says so
// and brings in nothing, rather than a white picture called damaged.
TEST_F(Stages, AFloatingPointTiffIsNotImportedAndItsFormatIsCalledUnsupported)
{
    const std::string path = octest::MakeTempDir("import") + "/float.tif";
    // Asserted because a file that was not written would also fail to import, and the test would
    // then be looking at the wrong message.
    ASSERT_TRUE(octest::WriteTiff(path, 8, 6, {32, 3, SAMPLEFORMAT_IEEEFP, PHOTOMETRIC_RGB}));
    wxArrayString paths;
    paths.Add(path);
    Messages shown;
    frame->DoImportFiles(paths, -1);
    // Work the import left for idle time is run before the checks, so a late image or a second box
    // would still be noticed.
    octest::Idle();
    EXPECT_TRUE(doc->m_ImportedImages.IsEmpty());
    // Exactly one text: the unsupported format is reported once, with no second complaint about
    // the same file.
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_TRUE(shown.texts[0].Contains("float.tif has an unsupported format.")) << shown.texts[0];
}

TEST_F(Stages, TheImportDialogsFiltersShowFilesWhateverTheCaseOfTheirExtension)
{
    // Asked of the toolkit's own chooser, as it decides which files to list.
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(frame->GetFileImportDialog()->GetHandle());
    // Answers 1 if the named filter lists the file, 0 if it hides it and -1 if no filter has that
    // name. As the table holds only 0 and 1, a renamed or missing filter fails its rows instead of
    // passing as "hidden".
    auto shows = [chooser](const wxString& filterName, const char* file) {
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        int shown = -1;
        for (GSList* node = filters; node; node = node->next)
        {
            GtkFileFilter* filter = GTK_FILE_FILTER(node->data);
            // Only the start of the name is compared, so whatever follows it in the chooser's
            // label does not matter. If several filters matched, the last one would decide.
            if (!wxString::FromUTF8(gtk_file_filter_get_name(filter)).StartsWith(filterName))
                continue;
            // The braces zero the fields that are not set. `contains` tells GTK which fields are
            // filled in, so the filter is judged on the display name alone and the file need not
            // exist.
            GtkFileFilterInfo info{};
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = file;
            shown = gtk_file_filter_filter(filter, &info) ? 1 : 0;
        }
        // GTK hands over the list but not the filters in it, which still belong to the chooser.
        // Only the list nodes are freed; releasing the filters too would break the dialog.
        g_slist_free(filters);
        return shown;
    };
    // Upper, lower and mixed case are each expected to match, as with "Scan.Tiff". The rows with 0
    // guard against a filter that matches everything: "notes.TXT" is no image, and "DSC_0042.PNG"
    // must stay out of the JPEG filter.
    const struct
    {
        const char* filter;
        const char* file;
        int shown;
    } cases[] = {{"Basic image formats", "1HILL.JPG", 1}, {"Basic image formats", "pano.jpg", 1},
                 {"Basic image formats", "Scan.Tiff", 1},  {"Basic image formats", "notes.TXT", 0},
                 {"JPEG", "DSC_0042.JPG", 1},               {"JPEG", "dsc_0042.jpeg", 1},
                 {"JPEG", "DSC_0042.PNG", 0},               {"PNG", "SHOT.PNG", 1},
                 {"HTML imagemap", "MAP.HTM", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(shows(c.filter, c.file), c.shown) << c.filter << " " << c.file;
}

TEST_F(Stages, AFirstImageWithoutProfileTurnsColourManagementOffUnderTheFirstImagePolicy)
{
    // Management on with both profile names empty is the starting point: there is no working space
    // yet, and none to assign to an image that lacks its own.
    doc->m_EnableColorManagement = true;
    doc->m_WorkingProfile.clear();
    doc->m_AssignProfile.clear();
    wxArrayString paths;
    paths.Add(octest::DataPath("hill/1Hill.JPG"));
    Messages shown;
    frame->DoImportFiles(paths, -1);
    ASSERT_EQ(doc->m_ImportedImages.GetCount(), 1u);
    // The expected box depends on the photograph having no profile. If the test data carries one,
    // the case cannot arise, so the test is skipped before the messages are counted.
    if (At(doc->m_ImportedImages, 0)->m_Profile.m_Location.locType != ocNoProfileLocation)
        GTEST_SKIP() << "the photograph carries a profile";
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_TRUE(shown.texts[0].Contains("does not contain an embedded color profile")) << shown.texts[0];
    EXPECT_TRUE(shown.texts[0].Contains("Color management will be disabled")) << shown.texts[0];
    EXPECT_FALSE(doc->m_EnableColorManagement);
}

TEST_F(Stages, EveryImageWithoutProfileIsToldItTakesTheWorkingColorSpace)
{
    // The first image's assigned profile becomes the working space: the first box and the next
    // name that space alike.
    doc->m_EnableColorManagement = true;
    doc->m_WorkingProfile.clear();
    doc->m_AssignProfile = "Test RGB";
    // The next line only relabels the assigned profile. It must already have a location, or there
    // would be nothing to assign and the images would take the path of the previous test.
    ASSERT_NE(doc->m_AssignedColorProfile.m_Location.locType, ocNoProfileLocation);
    doc->m_AssignedColorProfile.m_Description = "Test RGB";
    Messages shown;
    // Two separate imports rather than one with two paths, so the second meets a project that
    // already has its working space. One Messages spans both and should end with one text per
    // import.
    for (const char* name : {"1Hill.JPG", "2Hill.JPG"})
    {
        wxArrayString paths;
        paths.Add(octest::DataPath(std::string("hill/") + name));
        frame->DoImportFiles(paths, -1);
    }
    ASSERT_EQ(doc->m_ImportedImages.GetCount(), 2u);
    if (At(doc->m_ImportedImages, 0)->m_Profile.m_Location.locType != ocNoProfileLocation)
        GTEST_SKIP() << "the photograph carries a profile";
    ASSERT_EQ(shown.texts.size(), 2u);
    for (const wxString& text : shown.texts)
        EXPECT_TRUE(text.Contains("It will be assigned the working color space.")) << text;
}

TEST_F(Stages, StitchingApprovingAndCroppingAPanorama)
{
    ocPanoramaImage* panorama = StitchHills();
    ASSERT_NE(panorama, nullptr);
    EXPECT_EQ(frame->m_Mode, PanoramaModePanorama);
    EXPECT_NE(doc->m_ResultImages.Find(panorama), nullptr);
    EXPECT_EQ(panorama->m_Sources.GetCount(), 3u);
    // A fresh panorama may be shown reduced to fit, but not enlarged beyond its own pixels.
    EXPECT_LE(frame->GetPanoramaWindow()->GetScale(), 1.0);
    EXPECT_TRUE(doc->IsModified());

    // Approving a panorama starts cropping it.
    Command(ocID_APPROVE);
    EXPECT_EQ(frame->m_Mode, PanoramaModeCrop);
    // While the crop is pending the panorama stays the current image; the crop itself exists only
    // as frame->m_ResultImage.
    EXPECT_EQ(frame->GetCurrentImage(), panorama);
    ocCropImage* crop = dynamic_cast<ocCropImage*>(frame->m_ResultImage);
    ASSERT_NE(crop, nullptr);

    // Approving the crop makes it a result, shown on its own.
    frame->DoApprove();
    EXPECT_EQ(frame->m_Mode, PanoramaModeSingleImage);
    EXPECT_EQ(frame->GetCurrentImage(), crop);
    EXPECT_NE(doc->m_ResultImages.Find(crop), nullptr);
    // The pending pointer has to be cleared once the crop is in the results, or a later approval
    // would handle the same image a second time.
    EXPECT_EQ(frame->m_ResultImage, nullptr);
    EXPECT_GT(crop->m_Width, 0);
    // A crop can be as wide as its panorama but not wider, hence "at most" and not "less than".
    EXPECT_LE(crop->m_Width, panorama->m_Width);
}

// The hill photographs do not go round: Stitch 360 asks, and No leaves the project as it was,
// with the same images, the same current image and unchanged, however often it is asked; Yes
// stitches the partial panorama and shows it.
TEST_F(Stages, NoToAStitch360ThatCannotCloseLeavesTheProjectAsItWas)
{
    // This ordinary stitch gives the project a result that must survive the refusals, and later a
    // width to compare the partial panorama with.
    ocPanoramaImage* earlier = StitchHills();
    ASSERT_NE(earlier, nullptr);
    ASSERT_TRUE(frame->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    Select(LowerStrip(), {At(doc->m_ImportedImages, 0), At(doc->m_ImportedImages, 1), At(doc->m_ImportedImages, 2)});
    ocImage* current = frame->GetCurrentImage();
    // Importing and stitching have already marked the project as changed. The mark is cleared so
    // that IsModified below speaks only of the refused stitch.
    doc->Modify(false);
    const size_t all = doc->m_AllImages.GetCount(), results = doc->m_ResultImages.GetCount();
    const double focalLength = doc->m_FocalLength;
    // The handler captures this by reference, so setting it to Yes further down changes the reply
    // without a new Messages object.
    int answer = wxID_NO;
    // While the question waits for the user the program goes idle, which ends the stitch's
    // progress display, and repaints what the question covered: a photograph the stitch let go
    // is read again, with a progress display of its own.
    Messages shown([&](const wxString& text) {
        // Other boxes get OK, so only the question under test is decided by `answer`.
        if (!text.Contains("do not close a full circle"))
            return static_cast<int>(wxID_OK);
        octest::Idle();
        ocImage* photo = At(doc->m_ImportedImages, 0);
        photo->MakeLazy();
        photo->LoadRaw(QualityNormal);
        return answer;
    });
    // The second attempt would show anything the first No left behind, such as an extra image or a
    // changed focal length.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        SCOPED_TRACE(attempt);
        // Without this, the second pass would find the question recorded by the first and pass
        // even if nothing was asked.
        shown.texts.clear();
        Command(ocID_STITCH_360);
        octest::Idle();
        EXPECT_TRUE(AnyContains(shown.texts, "do not close a full circle"));
        EXPECT_EQ(doc->m_AllImages.GetCount(), all);
        EXPECT_EQ(doc->m_ResultImages.GetCount(), results);
        EXPECT_EQ(frame->GetCurrentImage(), current);
        // Compared exactly, not within a tolerance: the refused stitch must leave the value
        // itself, not a close estimate of it.
        EXPECT_EQ(doc->m_FocalLength, focalLength);
        EXPECT_FALSE(doc->IsModified());
    }
    answer = wxID_YES;
    Command(ocID_STITCH_360);
    ocPanoramaImage* partial = dynamic_cast<ocPanoramaImage*>(frame->GetCurrentImage());
    ASSERT_NE(partial, nullptr);
    EXPECT_NE(partial, earlier);
    // The Yes yields an open panorama: its ends are not joined, it is as wide as the ordinary
    // stitch, and it is added beside the earlier result instead of replacing it.
    EXPECT_FALSE(partial->GetConnectEnds());
    EXPECT_EQ(partial->m_Width, earlier->m_Width);
    EXPECT_EQ(doc->m_ResultImages.GetCount(), results + 1);
}

TEST_F(Stages, AnOverlapRegionOpensOnTheNextTurnAndApprovingReturnsToThePanorama)
{
    ocPanoramaImage* panorama = StitchHills();
    ASSERT_NE(panorama, nullptr);
    auto* a = dynamic_cast<ocAlignableImage*>(panorama->m_Sources.Item(0)->GetData());
    auto* b = dynamic_cast<ocAlignableImage*>(panorama->m_Sources.Item(1)->GetData());
    // A recognisable old value, different from the 5 requested next. Finding 3 afterwards shows
    // that Advise has only noted the request and has not yet begun the new task.
    frame->m_AdviceTask = static_cast<AlignTask>(3);
    ASSERT_TRUE(frame->Advise(panorama, a, b, static_cast<AlignTask>(5), ChoiceKeep, false));
    EXPECT_EQ(frame->m_Mode, PanoramaModeOverlapPending);
    EXPECT_EQ(frame->m_AdviceTask, 3);
    // Runs the postponed opening; until then the mode is OverlapPending and there is no overlap
    // view to fetch.
    viewstest::Flush();
    ASSERT_EQ(frame->m_Mode, PanoramaModeOverlap);
    ocAlignImage* view = dynamic_cast<ocAlignImage*>(frame->GetCurrentImage());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(doc->m_AllImages.Find(view), nullptr);
    EXPECT_EQ(frame->m_AdviceImageA, a);
    // Large enough to scroll, so that the view has an edge to keep to.
    frame->ZoomTo(4.0);

    frame->DoApprove();
    EXPECT_EQ(frame->m_Mode, PanoramaModePanorama);
    EXPECT_EQ(frame->GetCurrentImage(), panorama);
    EXPECT_EQ(frame->m_AdviceImageA, nullptr);
    // The view is temporary: it was listed among all images while open and must be gone after
    // approval. Only the pointer's value is searched for, so `view` must not be dereferenced from
    // here on.
    EXPECT_EQ(doc->m_AllImages.Find(view), nullptr);
    ocPanoramaWindow* window = frame->GetPanoramaWindow();
    const ocPoint scroll = window->GetScroll();
    EXPECT_GE(scroll.x, 0);
    EXPECT_GE(scroll.y, 0);
    // The right edge of the window may not pass that of the scaled panorama. The 1 absorbs
    // rounding: 1001 pixels at scale 0.5 come to 501, so 502 would still pass.
    EXPECT_LE(scroll.x + window->GetClientSize().GetWidth(),
              static_cast<int>(std::lround(panorama->m_Width * window->GetScale())) + 1);
}

TEST_F(Stages, ActivatingAnImportedImageShowsItInTheProjectsTrimmingView)
{
    ocImage* image = Import();
    struct Case
    {
        int tool;
        PanoramaMode mode;
    };
    // Each activation starts from the view the previous case left, so the switch between trimming
    // views is covered too. Tool 0 comes last and must lead out of trimming altogether.
    for (const Case& c : {Case{2, PanoramaModeTrimFixed}, Case{3, PanoramaModeTrimCorners}, Case{1, PanoramaModeTrimRectangle},
                          Case{0, PanoramaModeSingleImage}})
    {
        // Set before activating, because ActivateImage picks the view from the tool in force at
        // that moment.
        doc->m_TrimmingTool = c.tool;
        ASSERT_TRUE(frame->ActivateImage(image, nullptr));
        EXPECT_EQ(frame->m_Mode, c.mode) << c.tool;
        EXPECT_EQ(frame->GetCurrentImage(), image);
    }
}

TEST_F(Stages, DroppedFiles)
{
    const std::string folder = octest::MakeTempDir("drop");
    const wxString photo = octest::DataPath("hill/1Hill.JPG");
    struct Case
    {
        std::vector<wxString> paths;
        const char* message;
    };
    // The project files are only names in an empty folder: both drops must be refused before
    // anything is opened. "Trip.OCP" also shows that a capital extension still counts as a
    // project.
    for (const Case& c : {Case{{photo, folder + "/Trip.OCP"}, "Please do not mix image files and project files"},
                          Case{{folder + "/a.ocp", folder + "/b.zip"}, "more than one project file at a time"}})
    {
        wxArrayString paths;
        for (const wxString& path : c.paths)
            paths.Add(path);
        Messages shown;
        EXPECT_FALSE(frame->DoDropFiles(0, 0, paths));
        ASSERT_EQ(shown.texts.size(), 1u);
        EXPECT_TRUE(shown.texts[0].Contains(c.message)) << shown.texts[0];
        // A mixed drop is refused as a whole; the photograph in it is not imported on the side.
        EXPECT_TRUE(doc->m_ImportedImages.IsEmpty());
    }
    ocEvent drop(ocEVT_OC_DROPFILES, wxArrayString(1, &photo));
    Messages shown;
    // The accepted drop is sent as an event, which also checks that the frame is wired to handle
    // it; the refused ones above call the handler directly.
    frame->ProcessWindowEvent(drop);
    EXPECT_EQ(doc->m_ImportedImages.GetCount(), 1u);
}

TEST_F(Stages, ACommandOnTheCurrentImageAsksAboutADifferentSelectedThumbnail)
{
    ocImage* image = Import();
    ocImage* other = Import();
    doc->AddImageToList(Import(), &doc->m_ResultImages);
    ocImage* result = At(doc->m_ResultImages, 0);
    ASSERT_TRUE(frame->ActivateImage(image, nullptr));
    // Brings the upper strip up to date with the result just added; the thumbnail has to be there
    // before it can be selected.
    UpperStrip()->OnUpdate(nullptr, nullptr);
    (void)other;

    Select(UpperStrip(), {});
    // With nothing selected there is nothing to ask, and wxID_NO means the command carries on with
    // the current image.
    EXPECT_EQ(frame->ProcessThumbnails(false), wxID_NO);

    Select(UpperStrip(), {result});
    {
        Messages no([](const wxString&) { return wxID_NO; });
        EXPECT_EQ(frame->ProcessThumbnails(false), wxID_NO);
        ASSERT_EQ(no.texts.size(), 1u);
        EXPECT_TRUE(no.texts[0].Contains("You have selected a thumbnail image that is different")) << no.texts[0];
        EXPECT_EQ(frame->m_Mode, PanoramaModeSingleImage);
    }
    // Selected afresh so that the Yes case starts from the same selection, whatever the No did to
    // it.
    Select(UpperStrip(), {result});
    Messages yes([](const wxString&) { return wxID_YES; });
    EXPECT_EQ(frame->ProcessThumbnails(false), wxID_YES);
    EXPECT_EQ(frame->m_Mode, PanoramaModeThumbnails);
    // After Yes the strip with the selection is the active one, so the command that asked goes on
    // with the thumbnails and not with the image shown before.
    EXPECT_EQ(ocActivatedWindow::pActive, UpperStrip());
}

TEST_F(Stages, AStageOverSelectedThumbnailsMakesOneResultOfEachWithOneRunOfTheDialog)
{
    std::vector<ocImage*> images = {Import(), Import(50, 40)};
    viewstest::Flush();
    for (int id : {ocID_ENHANCE, ocID_SHARPEN, ocID_RESIZE})
    {
        // Each command leaves its new results selected and the lower strip empty, so the sources
        // must be selected again on every pass.
        Select(LowerStrip(), images);
        ASSERT_TRUE(Enabled(id)) << id;
        const size_t before = doc->m_ResultImages.GetCount();
        int dialogs = 0;
        // Set anew for each command, because the count must be one per command and not one per
        // image. Pressing OK accepts the dialog's values as they stand.
        octest::WhenModal([&dialogs](wxDialog* dialog) {
            ++dialogs;
            octest::Press(dialog, wxID_OK);
        });
        Command(id);
        EXPECT_EQ(dialogs, 1) << id;
        ASSERT_EQ(doc->m_ResultImages.GetCount(), before + 2) << id;
        // Results are appended in the order of the selection. On the second pass `before` is 2, so
        // entries 2 and 3 must come from images 0 and 1.
        for (size_t i = 0; i < images.size(); ++i)
            EXPECT_EQ(At(doc->m_ResultImages, before + i)->m_Source, images[i]) << id << " " << i;
        EXPECT_EQ(UpperStrip()->SelectedImages()->GetCount(), 2u) << "the new images are selected";
        EXPECT_TRUE(LowerStrip()->SelectedImages()->IsEmpty());
    }
}

TEST_F(Stages, AFlatPhotographIsNoPanoramaToConvert)
{
    std::vector<ocImage*> images = {Import(), Import(60, 30)};
    viewstest::Flush();
    Select(LowerStrip(), images);
    // The command is offered for any such selection; that the images are unsuitable is found out,
    // and said, only when it runs.
    ASSERT_TRUE(Enabled(ocID_CONVERT_PANORAMA));
    Messages shown;
    Command(ocID_CONVERT_PANORAMA);
    EXPECT_TRUE(AnyContains(shown.texts, "Cannot convert the images because they are not based on panoramic images."));
    EXPECT_TRUE(doc->m_ResultImages.IsEmpty());
}

TEST_F(Stages, DeletingRefusesImagesOthersDependOn)
{
    std::vector<ocImage*> images = {Import(), Import()};
    viewstest::Flush();
    ASSERT_TRUE(frame->SetMode(PanoramaModeSharpen, ChoiceKeep));
    frame->SetCurrentImage(images[0], nullptr);
    // Kept now because the pending pointer does not outlast the next step, which answers Yes to
    // keeping the image and so makes it a result.
    ocImage* sharpened = frame->m_ResultImage;
    ASSERT_TRUE(frame->DeactivateResultImage(wxID_YES));
    ASSERT_TRUE(frame->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    UpperStrip()->OnUpdate(nullptr, nullptr);
    viewstest::Flush();

    Select(LowerStrip(), {images[0]});
    // Deletion stays enabled even for an image that is still needed: the refusal comes as a
    // message when the command runs.
    ASSERT_TRUE(Enabled(ocID_DELETE_SELECTED));
    {
        Messages refused;
        Command(ocID_DELETE_SELECTED);
        EXPECT_TRUE(AnyContains(refused.texts, "Cannot delete because other image(s) depend on the selected image(s)."));
    }
    EXPECT_EQ(doc->m_ImportedImages.GetCount(), 2u);

    // The dependent image goes first. With it gone, the same deletion of images[0] that was
    // refused above succeeds.
    Select(UpperStrip(), {sharpened});
    Command(ocID_DELETE_SELECTED);
    EXPECT_TRUE(doc->m_ResultImages.IsEmpty());
    Select(LowerStrip(), {images[0]});
    Command(ocID_DELETE_SELECTED);
    EXPECT_EQ(doc->m_ImportedImages.GetCount(), 1u);
    EXPECT_EQ(At(doc->m_ImportedImages, 0), images[1]);
}

TEST_F(Stages, RotatingWithNothingSelectedRotatesAllImportedImagesAfterATip)
{
    ImportHills({"1Hill.JPG", "2Hill.JPG"});
    viewstest::Flush();
    Select(LowerStrip(), {});
    ASSERT_TRUE(Enabled(ocID_ROTATE_RIGHT_90));
    Messages shown;
    Command(ocID_ROTATE_RIGHT_90);
    ASSERT_EQ(shown.texts.size(), 1u);
    EXPECT_TRUE(shown.texts[0].Contains("it rotates all imported images")) << shown.texts[0];
    for (ocImage* image : doc->m_ImportedImages)
        EXPECT_EQ(image->m_Rotation, 1);
    // Rotating all images also sets the rotation for later imports, so photographs added
    // afterwards match those already there.
    EXPECT_EQ(frame->m_ImportRotation, 1);
    frame->SetImportRotation(0);
}

// --- the project's properties ---

TEST_F(Stages, TrimmingPropertiesWithoutATrimmingToolTrimEveryImportedImageOnceAgreed)
{
    std::vector<ocImage*> images = {Import(60, 40), Import(50, 30)};
    // A plain image placed among the results stands for work that is not an untrimmed copy, which
    // is what makes the program ask.
    doc->AddImageToList(Import(), &doc->m_ResultImages);
    ocImage* old = At(doc->m_ResultImages, 0);
    doc->m_TrimmingTool = 2;
    // The dialog is left with no trimming tool; the question about the results gets `answer`.
    auto chooseNoTool = [this](int answer) {
        std::vector<wxString> questions;
        Messages shown([&](const wxString& text) {
            if (text.empty())
                doc->m_TrimmingTool = 0;
            if (!text.Contains("Without a trimming tool"))
                return static_cast<int>(wxID_OK);
            questions.push_back(text);
            return answer;
        });
        Command(ocID_TRIMMING_PROPERTIES);
        return questions;
    };

    // The results are more than untrimmed copies: kept unless the user agrees.
    EXPECT_EQ(chooseNoTool(wxID_NO).size(), 1u);
    // The dialog had already set the tool to 0. A No must bring back 2 as well as keep the
    // results.
    EXPECT_EQ(doc->m_TrimmingTool, 2);
    ASSERT_EQ(doc->m_ResultImages.GetCount(), 1u);
    EXPECT_EQ(At(doc->m_ResultImages, 0), old);

    // Agreed while the wizard holds a result: the wizard ends before its images go.
    frame->DoFileNewWizard(nullptr, nullptr, 11000);
    ASSERT_NE(frame->m_Wizard, nullptr);
    // Makes the wizard refer to the very image about to be deleted; a pointer left here afterwards
    // would be dangling.
    frame->m_WizardCropped = old;
    const std::vector<wxString> asked = chooseNoTool(wxID_YES);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].Contains("will be deleted")) << asked[0];
    EXPECT_EQ(frame->m_Wizard, nullptr);
    EXPECT_EQ(frame->m_WizardCropped, nullptr);
    EXPECT_EQ(doc->m_TrimmingTool, 0);
    ASSERT_EQ(doc->m_ResultImages.GetCount(), 2u);
    // `old` has been deleted by now, so it serves only as a value to search for.
    EXPECT_EQ(doc->m_AllImages.Find(old), nullptr);
    for (int i = 0; i < 2; ++i)
    {
        ocCropImage* trimmed = dynamic_cast<ocCropImage*>(At(doc->m_ResultImages, i));
        ASSERT_NE(trimmed, nullptr);
        EXPECT_EQ(trimmed->m_Type, "trimmed");
        EXPECT_EQ(trimmed->m_Source, images[i]);
    }
    EXPECT_TRUE(doc->IsModified());

    // Untrimmed copies alone are kept by an OK that changes nothing, without a question.
    At(doc->m_ResultImages, 0)->m_NotesText = "made before";
    EXPECT_TRUE(chooseNoTool(wxID_NO).empty());
    ASSERT_EQ(doc->m_ResultImages.GetCount(), 2u);
    EXPECT_EQ(At(doc->m_ResultImages, 0)->m_NotesText, "made before");
}

TEST_F(Stages, CopiesMadeAgainWithoutAQuestionFirstEndTheCropPendingOnOne)
{
    Import(60, 40);
    Import(50, 30);
    auto noTool = [this] {
        Messages shown([&](const wxString& text) {
            if (text.empty())
            {
                doc->m_TrimmingTool = 0;
                // Raised on every call so that the OK always changes something. With equal values
                // the copies would be kept, and the second call would not test their replacement.
                ++doc->m_LeftMargin;
            }
            return static_cast<int>(wxID_OK);
        });
        Command(ocID_TRIMMING_PROPERTIES);
    };
    noTool();
    ASSERT_EQ(doc->m_ResultImages.GetCount(), 2u);
    ocImage* copy = At(doc->m_ResultImages, 0);
    ASSERT_TRUE(frame->ActivateImage(copy, nullptr));
    Command(ocID_CROP);
    ASSERT_EQ(frame->m_Mode, PanoramaModeCrop);
    ASSERT_NE(frame->m_ResultImage, nullptr);

    // The copies are made again: the crop pending on the old one is settled first, so approving
    // afterwards touches nothing that is gone.
    noTool();
    // From here `copy` no longer names a live image, so the checks look only at the frame and the
    // list.
    EXPECT_NE(frame->m_Mode, PanoramaModeCrop);
    EXPECT_EQ(frame->m_ResultImage, nullptr);
    Messages quiet;
    frame->DoApprove();
    // Approving with nothing pending must add nothing: the two new copies remain the only results.
    EXPECT_EQ(doc->m_ResultImages.GetCount(), 2u);
}

TEST_F(Stages, WithoutATrimmingToolFromAStoredProjectOkSaysNothingAndAsksBeforeAKeptStageGoes)
{
    ImportHills({"1Hill.JPG", "2Hill.JPG"});
    // The trimming properties closed with OK; `change` runs on the project's values as the dialog
    // would, and the questions get Yes. What the program said.
    auto trimmingOk = [this](const std::function<void()>& change) {
        Messages shown([&](const wxString& text) {
            if (text.empty())
                change();
            return static_cast<int>(text.empty() ? wxID_OK : wxID_YES);
        });
        Command(ocID_TRIMMING_PROPERTIES);
        std::vector<wxString> said;
        for (const wxString& text : shown.texts)
            if (!text.empty())
                said.push_back(text);
        return said;
    };
    // As a stored project or profile leaves them: no tool and no trimmed size.
    doc->m_TrimmedWidth = doc->m_TrimmedHeight = 0;
    EXPECT_EQ(trimmingOk([] {}), std::vector<wxString>());
    ASSERT_EQ(doc->m_ResultImages.GetCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // Each copy is its whole photograph.
        EXPECT_EQ(At(doc->m_ResultImages, i)->m_Width, At(doc->m_ImportedImages, i)->m_Width);
        EXPECT_EQ(At(doc->m_ResultImages, i)->m_Height, At(doc->m_ImportedImages, i)->m_Height);
    }
    const std::vector<ocImage*> copies(doc->m_ResultImages.begin(), doc->m_ResultImages.end());
    // Zeroed again so the second OK starts exactly like the first. The vectors hold pointers, so
    // equality means the same images in the same order, not new ones that look alike.
    doc->m_TrimmedWidth = doc->m_TrimmedHeight = 0;
    EXPECT_EQ(trimmingOk([] {}), std::vector<wxString>());
    EXPECT_EQ(std::vector<ocImage*>(doc->m_ResultImages.begin(), doc->m_ResultImages.end()), copies);
    // A margin changed makes the copies again, still without a word.
    EXPECT_EQ(trimmingOk([this] { doc->m_LeftMargin = 2; }), std::vector<wxString>());
    ASSERT_EQ(doc->m_ResultImages.GetCount(), 2u);

    // An enhanced copy the user keeps while the copies are made again is work the user is asked
    // about.
    ASSERT_TRUE(frame->ActivateImage(At(doc->m_ResultImages, 0), nullptr));
    Command(ocID_ENHANCE);
    ASSERT_EQ(frame->m_Mode, PanoramaModeEnhance);
    // Marks the enhancement as having changes not yet applied, so leaving the stage raises a
    // question. The handler's Yes keeps the result, which is then more than an untrimmed copy.
    frame->m_StepPanel->m_unappliedChanges = true;
    EXPECT_TRUE(AnyContains(trimmingOk([this] { doc->m_LeftMargin = 4; }), "Without a trimming tool"));
}

TEST_F(Stages, TrimSwitchesInATrimmingViewOnlySetTheModeValue)
{
    ocImage* image = Import();
    doc->m_TrimmingTool = 1;
    ASSERT_TRUE(frame->ActivateImage(image, nullptr));
    ASSERT_EQ(frame->m_Mode, PanoramaModeTrimRectangle);
    // In a trimming view with tool 1 both switches are disabled, yet sending the command still
    // moves the view and the tool together, to TrimFixed and 2.
    EXPECT_FALSE(Enabled(ocID_TRIM_CORNERS));
    EXPECT_FALSE(Enabled(ocID_TRIM_RECTANGLE));
    Command(ocID_TRIM_RECTANGLE);
    EXPECT_EQ(frame->m_Mode, PanoramaModeTrimFixed);
    EXPECT_EQ(doc->m_TrimmingTool, 2);
    bool checked = false;
    EXPECT_TRUE(Enabled(ocID_TRIM_RECTANGLE, &checked));
    EXPECT_TRUE(checked);

    // With the tool already in force, the command only changes the view.
    ASSERT_TRUE(frame->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    // Cleared so the check after the command can tell a mere change of view from a change to the
    // project.
    doc->Modify(false);
    Command(ocID_TRIM_RECTANGLE);
    EXPECT_EQ(frame->m_Mode, PanoramaModeThumbnails);
    EXPECT_FALSE(doc->IsModified());
    Command(ocID_TRIM_CORNERS);
    EXPECT_EQ(doc->m_TrimmingTool, 3);
    // Changing to another tool also drops the trimmed width, since a size chosen for the old tool
    // has no meaning for the new one.
    EXPECT_EQ(doc->m_TrimmedWidth, 0);
}

TEST_F(Stages, CameraPropertiesOnASemiAutomaticPanoramaTellAndAskNothingMore)
{
    ocPanoramaImage* panorama = StitchHills();
    ASSERT_NE(panorama, nullptr);
    // Set by hand on an automatically stitched panorama, as the method alone decides whether the
    // notice appears.
    panorama->m_StitchingMethod = StitchSemiAutomatic;
    {
        Messages shown;
        Command(ocID_CAMERA_PROPERTIES);
        // The notice and then the dialog, which shows up as an empty text. A third entry would be
        // a question about stitching again, which must not follow for such a panorama.
        ASSERT_EQ(shown.texts.size(), 2u);
        EXPECT_TRUE(shown.texts[0].StartsWith("Your project contains one or more semi-automatically")) << shown.texts[0];
        EXPECT_TRUE(shown.texts[1].empty());
    }
    // Blending asks about the current panorama; No keeps it as it is.
    Messages no([](const wxString& text) { return text.Contains("Reblend") ? wxID_NO : wxID_OK; });
    Command(ocID_BLENDING_PROPERTIES);
    EXPECT_TRUE(AnyContains(no.texts, "Reblend with the new blending properties?"));
    EXPECT_EQ(frame->GetCurrentImage(), panorama);
    EXPECT_TRUE(doc->IsModified());
}
}  // namespace
