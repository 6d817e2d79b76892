// The frame's view modes and what each puts into the lower pane, the current image with its
// pending result, clearing the frame, and the zoom table with its commands.
#include "commands_fixture.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "startup/ocApplication.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"

#include "document/ocPanoramaDoc.h"
#include "services/CoreGlobals.h"
#include "dialogs/ocCompletion.h"
#include "stages/ocCropImage.h"

#include <wx/splitter.h>

#include <cmath>

namespace
{
using frametest::CommandFixture;

// Drives the frame through its view modes and reads back what the splitter's lower pane, the
// pending result and the zoom index become. Most tests import an image first, since a frame
// without a project refuses every mode change, then call SetMode and then SetCurrentImage. In the
// crop, trim and sharpen modes that last call creates the preview held in m_ResultImage. It stays
// pending until another mode, a new current image or DeactivateResultImage settles it. The zoom
// tests check that m_ZoomIndex, its entry in m_ZoomTable and the window's scale agree.
class Modes : public CommandFixture
{
protected:
    // Null while the lower pane holds a thumbnail strip, so a test asserts the result before using
    // it.
    ocPanoramaWindow* Lower() const { return dynamic_cast<ocPanoramaWindow*>(frame->m_Splitter->GetWindow2()); }

    // A window tall enough for the strip of results at its full height above the picture's third,
    // whatever toolbars the settings an earlier test left show: where the room lacks, the strip
    // yields, which the screen-room tests judge.
    void GiveTheStripRoom() { frame->SetClientSize(800, 900); }
};

TEST(ModesWithoutProject, EveryModeChangeIsRefused)
{
    // A bare frame, without the project that the fixture supplies to the other tests.
    octest::MainFrame frame;
    for (PanoramaMode mode : {PanoramaModeSingleImage, PanoramaModeThumbnails, PanoramaModePanorama})
        EXPECT_FALSE(frame->SetMode(mode, ChoiceKeep));
    EXPECT_EQ(frame->m_Mode, PanoramaModeOverlapPending);
}

TEST_F(Modes, TheLowerPaneFollowsTheModeAndKeepsAnImageWindowBetweenImageModes)
{
    ocImage* image = Import();
    ASSERT_EQ(frame->m_Mode, PanoramaModeThumbnails);
    ocThumbWindow* strip = LowerStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->GetImageList(), &doc->m_ImportedImages);
    EXPECT_EQ(strip->Fit(), ThumbFitSwapBox);
    EXPECT_NE(strip->GetDropTarget(), nullptr);
    EXPECT_EQ(UpperStrip()->GetImageList(), &doc->m_ResultImages);
    EXPECT_EQ(frame->GetPanoramaWindow(), nullptr);
    EXPECT_EQ(frame->GetCurrentImage(), nullptr);

    // Both are set while no image window exists, so the window created by the next mode change has
    // to take them over: zoom index 16 shows up as scale 0.5 and mouse mode 1 as view mode 1.
    frame->m_MouseMode = 1;
    frame->m_ZoomIndex = 16;
    ASSERT_TRUE(frame->SetMode(PanoramaModeCrop, ChoiceKeep));
    ocPanoramaWindow* window = Lower();
    ASSERT_NE(window, nullptr);
    // Compares the exact class, where the cast in Lower would accept a derived window too.
    EXPECT_EQ(window->GetClassInfo(), wxCLASSINFO(ocPanoramaWindow));
    EXPECT_EQ(window->GetName(), "PanoramaWindow");
    EXPECT_NE(window->GetDropTarget(), nullptr);
    EXPECT_DOUBLE_EQ(window->GetScale(), 0.5);
    EXPECT_DOUBLE_EQ(window->GetScaleNormal(), 0.5);
    EXPECT_EQ(window->GetViewMode(), 1);
    EXPECT_EQ(frame->GetPanoramaWindow(), window);

    // Another image mode keeps the window, with its scale.
    window->SetCurrentImage(image);
    // Differs from the 0.5 that zoom index 16 gives, so a scale set anew by the mode change would
    // show.
    window->SetScale(2.0);
    ASSERT_TRUE(frame->SetMode(PanoramaModeEnhance, ChoiceKeep));
    EXPECT_EQ(Lower(), window);
    EXPECT_DOUBLE_EQ(window->GetScale(), 2.0);
    EXPECT_EQ(frame->GetCurrentImage(), image);

    // Back to the thumbnails: a fresh strip of the imported images.
    ASSERT_TRUE(frame->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    viewstest::Flush();
    ASSERT_NE(LowerStrip(), nullptr);
    EXPECT_EQ(LowerStrip()->GetImageList(), &doc->m_ImportedImages);
    EXPECT_EQ(LowerStrip()->ThumbWidth(), ImportedThumbnailWidth);
    EXPECT_EQ(frame->m_Mode, PanoramaModeThumbnails);
}

TEST_F(Modes, TheSameModeLeavesThePendingResultWhileAnotherModeSettlesIt)
{
    ocImage* image = Import();
    ASSERT_TRUE(frame->SetMode(PanoramaModeCrop, ChoiceKeep));
    frame->SetCurrentImage(image, nullptr);
    ocImage* preview = frame->m_ResultImage;
    ASSERT_NE(dynamic_cast<ocCropImage*>(preview), nullptr);
    EXPECT_EQ(preview->m_Type, "cropped");
    // A preview already belongs to the project's images but joins the results only when it is
    // kept.
    EXPECT_NE(doc->m_AllImages.Find(preview), nullptr);
    EXPECT_EQ(doc->m_ResultImages.Find(preview), nullptr);
    EXPECT_NE(frame->m_StepPanel, nullptr);

    // The answer ChoiceYes would keep the preview if it were settled here. Setting the mode
    // already in force must not get that far.
    EXPECT_TRUE(frame->SetMode(PanoramaModeCrop, ChoiceYes));
    EXPECT_EQ(frame->m_ResultImage, preview);

    // The untouched crop needs no question: leaving the mode discards it and closes its panel.
    EXPECT_TRUE(frame->SetMode(PanoramaModeSingleImage, ChoiceKeep));
    EXPECT_EQ(frame->m_ResultImage, nullptr);
    EXPECT_EQ(frame->m_StepPanel, nullptr);
    // The preview has left the project, so its pointer serves only as a value to look up and must
    // not be dereferenced from here on.
    EXPECT_EQ(doc->m_AllImages.Find(preview), nullptr);
    EXPECT_EQ(frame->GetPanoramaWindow()->GetResultImage(), nullptr);
}

TEST_F(Modes, ACropStartedTwiceDeletesTheFirstPreview)
{
    ocImage* image = Import();
    ASSERT_TRUE(frame->SetMode(PanoramaModeCrop, ChoiceKeep));
    frame->SetCurrentImage(image, nullptr);
    // The count includes the first preview. If the second start left that one behind, the count
    // would grow by one.
    const size_t images = doc->m_AllImages.GetCount();
    frame->SetCurrentImage(image, nullptr);
    EXPECT_EQ(doc->m_AllImages.GetCount(), images);
    ASSERT_NE(frame->m_ResultImage, nullptr);
    EXPECT_NE(doc->m_AllImages.Find(frame->m_ResultImage), nullptr);
    EXPECT_EQ(frame->GetPanoramaWindow()->GetResultImage(), frame->m_ResultImage);
}

// Three answers, three outcomes: wxID_CANCEL returns false and leaves the preview pending,
// wxID_YES moves it to the results, and wxID_OK discards it.
TEST_F(Modes, SettlingAResultByAnswer)
{
    ocImage* image = Import();
    ASSERT_TRUE(frame->SetMode(PanoramaModeSharpen, ChoiceKeep));
    frame->SetCurrentImage(image, nullptr);
    ocImage* preview = frame->m_ResultImage;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_Type, "sharpened");

    EXPECT_FALSE(frame->DeactivateResultImage(wxID_CANCEL));
    EXPECT_EQ(frame->m_ResultImage, preview);

    // Keeping makes it a result of the project, shown no more as a preview.
    EXPECT_TRUE(frame->DeactivateResultImage(wxID_YES));
    EXPECT_EQ(frame->m_ResultImage, nullptr);
    // The very object that was the preview becomes the result, not a copy, so its pointer stays
    // valid for the checks below.
    EXPECT_NE(doc->m_ResultImages.Find(preview), nullptr);
    EXPECT_EQ(frame->GetPanoramaWindow()->GetResultImage(), nullptr);
    EXPECT_EQ(preview->m_Width, image->m_Width);

    frame->SetCurrentImage(image, nullptr);
    ocImage* second = frame->m_ResultImage;
    // Discards just the second preview. The result kept before must survive it.
    EXPECT_TRUE(frame->DeactivateResultImage(wxID_OK));
    EXPECT_EQ(doc->m_AllImages.Find(second), nullptr);
    EXPECT_NE(doc->m_ResultImages.Find(preview), nullptr);
}

TEST_F(Modes, ATrimPreviewTakesTheProjectsTrimSettings)
{
    ocImage* image = Import(80, 50);
    doc->m_TrimmingTool = 2;
    doc->m_TrimmedWidth = 30;
    doc->m_TrimmedHeight = 20;
    ASSERT_TRUE(frame->SetMode(PanoramaModeTrimFixed, ChoiceKeep));
    frame->SetCurrentImage(image, nullptr);
    // Trim and crop previews share the class ocCropImage, so m_Type is what tells them apart:
    // "trimmed" here, "cropped" in the crop mode.
    ocCropImage* trim = dynamic_cast<ocCropImage*>(frame->m_ResultImage);
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->m_Type, "trimmed");
    EXPECT_EQ(trim->m_Source, image);
    EXPECT_NE(dynamic_cast<ocCompletion*>(frame->m_StepPanel), nullptr);
    EXPECT_EQ(doc->m_ResultImages.Find(trim), nullptr);
    EXPECT_EQ(frame->GetPanoramaWindow()->GetResultImage(), trim);
}

TEST_F(Modes, ResetLeavesFreshStripsAtActualSize)
{
    GiveTheStripRoom();
    Import();
    ASSERT_TRUE(frame->SetMode(PanoramaModePanorama, ChoiceKeep));
    // Moved off the values 15 and 0 checked below, so that Reset has something to restore.
    frame->m_ZoomIndex = 3;
    frame->m_MouseMode = 2;
    frame->Reset();
    EXPECT_EQ(frame->m_Doc, nullptr);
    EXPECT_EQ(frame->m_Mode, PanoramaModeOverlapPending);
    EXPECT_EQ(frame->m_ZoomIndex, 15);
    EXPECT_EQ(frame->m_MouseMode, 0);
    for (wxWindow* pane : {frame->m_Splitter->GetWindow1(), frame->m_Splitter->GetWindow2()})
    {
        ocThumbWindow* strip = dynamic_cast<ocThumbWindow*>(pane);
        ASSERT_NE(strip, nullptr);
        // The strips must let go of the image lists, which belong to the project the frame has
        // just dropped.
        EXPECT_EQ(strip->GetImageList(), nullptr);
        EXPECT_NE(strip->GetDropTarget(), nullptr);
    }
    // The exact position holds only because the window was given room first. In a lower window the
    // strip would yield height.
    EXPECT_EQ(frame->m_Splitter->GetSashPosition(), ComputedThumbnailHeight + 61);
    // With m_Doc null the frame refuses modes again, like one that never had a project.
    EXPECT_FALSE(frame->SetMode(PanoramaModePanorama, ChoiceKeep));
}

TEST_F(Modes, SelectingInOneStripClearsTheOther)
{
    ocImage* imported = Import();
    doc->AddImageToList(Import(), &doc->m_ResultImages);
    ocImage* result = doc->m_ResultImages.GetFirst()->GetData();
    frame->SetMode(PanoramaModeThumbnails, ChoiceKeep);
    // The result was put into the list directly, so the upper strip is brought up to date by hand
    // before it is asked to select that image.
    UpperStrip()->OnUpdate(nullptr, nullptr);
    LowerStrip()->SelectImage(imported);
    EXPECT_EQ(LowerStrip()->SelectedImages()->GetCount(), 1u);
    UpperStrip()->SelectImage(result);
    EXPECT_EQ(UpperStrip()->SelectedImages()->GetCount(), 1u);
    EXPECT_TRUE(LowerStrip()->SelectedImages()->IsEmpty());
}

TEST_F(Modes, ACollapsedComputedStripStaysCollapsed)
{
    GiveTheStripRoom();
    frame->HideComputedThumbnails();
    // Sizing the strip must not reopen one that is hidden. After ShowComputedThumbnails the same
    // call gives it its full height.
    frame->SetComputedThumbSize();
    EXPECT_LE(frame->m_Splitter->GetSashPosition(), 51);
    frame->ShowComputedThumbnails();
    frame->SetComputedThumbSize();
    EXPECT_EQ(frame->m_Splitter->GetSashPosition(), ComputedThumbnailHeight + 61);
}

// --- zoom ---

TEST_F(Modes, TheZoomTableAndItsLookups)
{
    EXPECT_DOUBLE_EQ(frame->m_ZoomTable[15], 1.0);
    EXPECT_DOUBLE_EQ(frame->m_ZoomTable[22], 1.0 / 8);
    EXPECT_DOUBLE_EQ(frame->m_ZoomTable[33], 1.0 / 100);
    // The entries fall strictly, so a higher index means a smaller scale: ZoomIn lowers the index
    // and ZoomOut raises it.
    for (int i = 1; i < 34; ++i)
        EXPECT_LT(frame->m_ZoomTable[i], frame->m_ZoomTable[i - 1]);

    struct Case
    {
        double scale, floor, round;
    };
    // For 0.3, between 1/4 and 1/3, the floor is 1/4, while rounding picks the nearer 1/3. 0.75
    // lies midway between 0.5 and 1 and rounds up. Beyond the ends both lookups clamp, so 1e-6
    // gives 1/100 although that is larger, and 40 gives 30.
    for (const Case& c : {Case{0.3, 1.0 / 4, 1.0 / 3}, Case{0.1875, 1.0 / 6, 1.0 / 5}, Case{0.75, 0.5, 1.0},
                          Case{1e-6, 1.0 / 100, 1.0 / 100}, Case{40, 30, 30}})
    {
        EXPECT_DOUBLE_EQ(ocFrame::GetZoomFloor(c.scale), c.floor) << c.scale;
        EXPECT_DOUBLE_EQ(frame->GetZoomRound(c.scale), c.round) << c.scale;
    }
    frame->m_ZoomIndex = 20;
    // A NaN has no nearest entry, so the lookup falls back to the frame's current one.
    EXPECT_DOUBLE_EQ(frame->GetZoomRound(std::nan("")), frame->m_ZoomTable[20]);
    // ZoomTo rounds: 0.3 lands on 1/3 at index 17, not on its floor 1/4.
    frame->ZoomTo(0.3);
    EXPECT_EQ(frame->m_ZoomIndex, 17);
}

TEST_F(Modes, StepsStopAtTheEndsOfTheTable)
{
    ASSERT_TRUE(frame->SetMode(PanoramaModeSingleImage, ChoiceKeep));
    // 30 is the first entry, index 0, so the next ZoomIn has nowhere to go. Likewise 0.01 below is
    // the last, index 33.
    frame->ZoomTo(30);
    frame->ZoomIn();
    EXPECT_EQ(frame->m_ZoomIndex, 0);
    frame->ZoomOut();
    EXPECT_EQ(frame->m_ZoomIndex, 1);
    frame->ZoomTo(0.01);
    frame->ZoomOut();
    EXPECT_EQ(frame->m_ZoomIndex, 33);
    EXPECT_DOUBLE_EQ(frame->GetPanoramaWindow()->GetScale(), 0.01);
}

TEST_F(Modes, FitsTakeTheFloorEntryOfTheWindowToImageRatio)
{
    ASSERT_TRUE(frame->SetMode(PanoramaModeSingleImage, ChoiceKeep));
    ocPanoramaWindow* window = frame->GetPanoramaWindow();
    // The image sizes below are multiples and fractions of this client area, so the expected
    // ratios hold whatever size the window has.
    const wxSize client = window->GetClientSize();
    ASSERT_GT(client.GetWidth(), 100);
    struct Case
    {
        int width, height;
        bool atMost100;
        // Zero stands for a direct call of ZoomWidth, which takes the atMost100 limit as its
        // argument.
        int command;
        double scale;
    };
    const int w = client.GetWidth();
    const int h = client.GetHeight();
    // An image 3w wide fits at exactly 1/3, but three pixels more push the ratio just below it,
    // and the floor is 1/4. Half the window's width gives 2, or 1 when limited to 100%. A height
    // of 200h would need 1/200 and stops at the last entry, 1/100. For 2w by h/4 the fit takes the
    // smaller of the ratios 1/2 and about 4.
    for (const Case& c : {Case{3 * w, 10, false, ocID_ZOOM_WIDTH, 1.0 / 3}, Case{3 * w + 3, 10, false, ocID_ZOOM_WIDTH, 1.0 / 4},
                          Case{w / 2, 10, false, ocID_ZOOM_WIDTH, 2}, Case{w / 2, 10, true, 0, 1},
                          Case{10, 200 * h, false, ocID_ZOOM_HEIGHT, 1.0 / 100}, Case{2 * w, h / 4, false, ocID_ZOOM_FIT, 0.5}})
    {
        ocImage* image = Import(c.width, c.height);
        frame->SetCurrentImage(image, nullptr);
        if (c.command)
            Command(c.command);
        else
            frame->ZoomWidth(c.atMost100);
        EXPECT_DOUBLE_EQ(window->GetScale(), c.scale) << c.width << "x" << c.height;
        // The index has to follow the fit as well as the window, since it is the frame's own
        // record of the zoom.
        EXPECT_DOUBLE_EQ(frame->m_ZoomTable[frame->m_ZoomIndex], c.scale);
    }
    Command(ocID_ZOOM_ACTUAL);
    EXPECT_EQ(frame->m_ZoomIndex, 15);
    EXPECT_DOUBLE_EQ(window->GetScale(), 1.0);
}

TEST_F(Modes, MouseModesAndTheirHotkeys)
{
    ocImage* image = Import();
    bool checked = false;
    // Importing leaves the frame in the thumbnails mode, where there is no image window to drag
    // in.
    EXPECT_FALSE(Enabled(ocID_DRAG_MODE));
    ASSERT_TRUE(frame->SetMode(PanoramaModeSingleImage, ChoiceKeep));
    frame->SetCurrentImage(image, nullptr);
    EXPECT_TRUE(Enabled(ocID_ZOOM_IN));
    EXPECT_TRUE(Enabled(ocID_EDIT_MODE, &checked));
    EXPECT_TRUE(checked);

    // While this flag is set the drag command must not change the mouse mode. The flag is static
    // and outlives the test, so it is cleared right after the command.
    ocApplication::fDrag = true;
    Command(ocID_DRAG_MODE);
    ocApplication::fDrag = false;
    EXPECT_EQ(frame->m_MouseMode, 0);
    Command(ocID_DRAG_MODE);
    EXPECT_EQ(frame->m_MouseMode, 1);
    EXPECT_EQ(frame->GetPanoramaWindow()->GetViewMode(), 1);
    // The same rule for the zoom command: with fZoomOut set, the mode stays at 1, and the command
    // repeated without it selects 2.
    ocApplication::fZoomOut = true;
    Command(ocID_ZOOM_MODE);
    ocApplication::fZoomOut = false;
    EXPECT_EQ(frame->m_MouseMode, 1);
    Command(ocID_ZOOM_MODE);
    EXPECT_EQ(frame->m_MouseMode, 2);
    EXPECT_TRUE(Enabled(ocID_ZOOM_MODE, &checked));
    EXPECT_TRUE(checked);
}
}  // namespace
