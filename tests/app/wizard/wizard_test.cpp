// The wizard container and the page protocol on the real frame: walking the pages with Next and
// Back, the step captions, validation that keeps a page, the arrangements that follow the pane's
// docking side, the quick tips, ending the wizard, and the two-answer question dialog.
#include "wizard_fixture.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/ocCameraProperties.h"

#include "wizard/ocWizCamera.h"
#include "wizard/ocWizFinish.h"
#include "wizard/ocWizSave.h"
#include "wizard/ocWizImport.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizQuality.h"
#include "wizard/ocWizardQ.h"

#include "dialogs/ocTextCtrl.h"
#include "services/ocApp.h"

#include "document/ocPanoramaImage.h"
#include "document/ocSettingRanges.h"
#include "views/ocThumbWindow.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <climits>

namespace
{
const int Next = wxID_FORWARD;
const int Back = wxID_BACKWARD;
}  // namespace

TEST_F(WizardTest, NextAndBackWalkTheFullyAutomaticRouteWithStepCaptions)
{
    Start();
    ASSERT_NE(Wizard(), nullptr);
    EXPECT_EQ(Frame()->m_Manager.GetPane(wxS("settings")).window, Wizard());
    ASSERT_EQ(ActiveId(), ocWiz::ImportPage);
    // Activation writes the caption with one blank after it.
    EXPECT_EQ(Caption(), "1/7 - Import your images ");
    EXPECT_FALSE(Enabled(Back));
    EXPECT_TRUE(Enabled(Next));

    struct Step
    {
        int page;
        const char* caption;
        int code;
    } route[] = {
        {ocWiz::MethodPage, "2/7 - Choose stitching method ", 11700},
        {ocWiz::CameraPage, "3/7 - Describe your camera ", 11100},
        {ocWiz::QualityPage, "4/7 - Control image quality ", 11200},
        {ocWiz::KindPage, "5/7 - Select panorama type ", 11300},
    };
    for (const Step& step : route)
    {
        Press(Next);
        ASSERT_EQ(ActiveId(), step.page) << step.caption;
        EXPECT_EQ(Caption(), step.caption);
        EXPECT_EQ(doc->m_WizardStep, step.code);
        EXPECT_TRUE(Enabled(Back));
    }
    // Back counts the steps down again and lands on the neighbour.
    Press(Back);
    EXPECT_EQ(ActiveId(), ocWiz::QualityPage);
    EXPECT_EQ(Frame()->m_WizardStep, 4);
    Press(Back);
    Press(Back);
    EXPECT_EQ(ActiveId(), ocWiz::MethodPage);

    // Semi-automatic stitching counts nine steps; document stitching skips the camera.
    Frame()->m_WizMethod->m_Method = StitchSemiAutomatic;
    Frame()->m_WizMethod->TransferDataToWindow();
    Press(Next);
    EXPECT_EQ(ActiveId(), ocWiz::CameraPage);
    EXPECT_EQ(Caption(), "3/9 - Describe your camera ");
    Press(Back);
    Frame()->m_WizMethod->m_Method = StitchManualDocument;
    Frame()->m_WizMethod->TransferDataToWindow();
    Press(Next);
    EXPECT_EQ(ActiveId(), ocWiz::QualityPage);
    EXPECT_EQ(Caption(), "3/7 - Control image quality ");
    Press(Back);
    EXPECT_EQ(ActiveId(), ocWiz::MethodPage);
}

// A floating place in the settings file that no display has is brought onto the frame's display,
// with no edge computed past the integers.
TEST_F(WizardTest, AStoredFloatingPlaceFarOffEveryDisplayLandsOnTheFramesDisplay)
{
    const wxRect frameRect = Frame()->GetRect();
    const ocRect screen = app->GetScreenRect(
        ocRect(frameRect.x, frameRect.GetRight() + 1, frameRect.y, frameRect.GetBottom() + 1));
    for (int stored : {INT_MIN, INT_MAX})
    {
        app->WriteProfileInt("Settings/Wizard bar", "left", stored);
        app->WriteProfileInt("Settings/Wizard bar", "top", stored);
        Start();
        const wxPoint at = Frame()->m_Manager.GetPane(Wizard()).float_pos;
        EXPECT_GE(at.x, screen.left) << stored;
        EXPECT_LE(at.x, screen.right - 100) << stored;
        EXPECT_GE(at.y, screen.top) << stored;
        EXPECT_LE(at.y, screen.bottom - 100) << stored;
    }
    wxConfigBase::Get()->DeleteGroup("/Settings/Wizard bar");
}

// Numbers in the wizard's settings that no page could have stored open the pages within what
// their fields and choices offer.
TEST_F(WizardTest, StoredNumbersOpenThePagesWithinTheirChoices)
{
    using namespace ocSettingRange;
    const char* const keys[] = {"stitching method", "projection", "width", "height", "hfov", "focal length",
                                "focal length factor", "brightness", "sharpen amount", "prepare image",
                                "specify dimension", "dimension", "units"};
    for (const char* stored :
         {"-2147483648", "-1", "0", "1", "2", "3", "4", "6", "501", "10001", "2147483647", "nan", "inf", "-inf"})
    {
        for (const char* key : keys)
            wxConfigBase::Get()->Write(wxString("/Wizard/") + key, stored);
        Start();
        const ocFrame* f = Frame();
        const struct
        {
            const char* name;
            int value;
            ocIntRange range;
        } integers[] = {{"method", f->m_WizMethod->m_Method, kStitchingMethod},
                        {"projection", f->m_WizKind->m_Projection, kWizardProjection},
                        {"confidence", f->m_WizCamera->m_Confidence, kConfidence},
                        {"sharpen amount", f->m_WizQuality->m_SharpenAmount, kSharpenAmount},
                        {"prepare image", f->m_WizFinish->m_PrepareImage, kPrepareImage},
                        {"specify dimension", f->m_WizFinish->m_SpecifyDimension, kSpecifyDimension},
                        {"units", f->m_WizFinish->m_Units, kUnits}};
        for (const auto& c : integers)
            EXPECT_EQ(c.value, c.range.Clamp(c.value)) << c.name << " from " << stored;
        const struct
        {
            const char* name;
            double value;
            ocDecimalRange range;
        } decimals[] = {{"film width", f->m_WizCamera->m_FilmWidth, kFilmSize},
                        {"film height", f->m_WizCamera->m_FilmHeight, kFilmSize},
                        {"field of view", f->m_WizCamera->m_Hfov, kFieldOfView},
                        {"focal length", f->m_WizCamera->m_FocalLength, kFocalLength},
                        {"converter factor", f->m_WizCamera->m_ConverterFactor, kFocalLengthFactor},
                        {"multiplier", f->m_WizCamera->m_Multiplier, {36.0 / kFilmSize.high, 36.0 / kFilmSize.low}},
                        {"brightness", f->m_WizQuality->m_Brightness, kBrightness},
                        {"dimension", f->m_WizFinish->m_Dimension, kDimension}};
        for (const auto& c : decimals)
            EXPECT_TRUE(c.value >= c.range.low && c.value <= c.range.high) << c.name << " " << c.value << " from " << stored;
    }
    wxConfigBase::Get()->DeleteGroup("/Wizard");
}

TEST_F(WizardTest, CreatePageBuildsThePanoramaOfTheHillPhotographsAtTheWidthAsked)
{
    ASSERT_TRUE(WalkToCreatePage());
    EXPECT_EQ(Caption(), "6/7 - Create your panorama ");
    BuildForTheInternet(900);
    ASSERT_EQ(ActiveId(), ocWiz::SavePage);
    EXPECT_EQ(Frame()->m_WizardStep, 7);
    ocPanoramaImage* built = doc->m_BuiltPanorama;
    ASSERT_NE(built, nullptr);
    // Three overlapping photographs side by side make an image much wider than one of them.
    const ocImage* photo = photos[0];
    EXPECT_GT(static_cast<double>(built->m_Width) / built->m_Height,
              1.5 * static_cast<double>(photo->m_Width) / photo->m_Height);
    // The cropped panorama is resized to 900 pixels wide with its aspect, then sharpened (on by
    // default); the save page gets the last of them.
    ocImage* cropped = Frame()->m_WizardCropped;
    ocImage* resized = Frame()->m_WizardResized;
    ASSERT_NE(cropped, nullptr);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->m_Width, 900);
    EXPECT_NEAR(resized->m_Height, 900.0 * cropped->m_Height / cropped->m_Width, 1.0);
    ocImage* final = Frame()->m_WizSave->m_FinalImage;
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final, Frame()->m_WizardSharpened);
    EXPECT_EQ(final->m_Width, 900);
    EXPECT_EQ(Frame()->GetCurrentImage(), final);
    EXPECT_EQ(app->GetProfileFloat("Wizard", "dimension", 0), 900);
}

// The hill photographs do not go round, and the kind page's default is a 360 degree panorama:
// the build asks, No builds nothing and leaves the project's results and current image as they
// were, Yes builds the partial panorama the document's own stitch makes of them, and a rebuild
// keeps it without asking again. The stored default stays.
TEST_F(WizardTest, PhotographsThatDoNotGoRoundAreOfferedThePartialPanorama)
{
    ASSERT_TRUE(WalkToCreatePage());
    ASSERT_TRUE(Frame()->m_WizKind->m_Panorama360);
    CircleQuestion question(photos[0]);
    const size_t results = doc->m_ResultImages.GetCount();
    ocImage* current = Frame()->GetCurrentImage();
    BuildForTheInternet(900);
    EXPECT_EQ(question.asked, 1);
    EXPECT_EQ(ActiveId(), ocWiz::FinishPage);
    EXPECT_EQ(doc->m_BuiltPanorama, nullptr);
    EXPECT_EQ(doc->m_ResultImages.GetCount(), results);
    EXPECT_EQ(Frame()->GetCurrentImage(), current);

    // The cancelled stitch ends when the program is idle again, before the user can answer.
    octest::Idle();
    question.answer = wxID_YES;
    BuildForTheInternet(900);
    EXPECT_EQ(question.asked, 2);
    ASSERT_EQ(ActiveId(), ocWiz::SavePage);
    ocPanoramaImage* built = doc->m_BuiltPanorama;
    ASSERT_NE(built, nullptr);
    EXPECT_FALSE(built->GetConnectEnds());
    EXPECT_EQ(built->m_Sources.GetCount(), photos.size());
    EXPECT_FALSE(Frame()->m_WizKind->m_Panorama360);
    EXPECT_EQ(app->GetProfileInt("Wizard", "360 degree panorama", -1), 1);

    Press(Back);
    BuildForTheInternet(900);
    EXPECT_EQ(question.asked, 2);
    ASSERT_EQ(ActiveId(), ocWiz::SavePage);
    ASSERT_EQ(doc->m_BuiltPanorama, built);

    ListOfImages sources;
    for (ocImage* photo : photos)
        sources.Append(photo);
    const ocPanoramaImage* own = doc->Stitch(&sources, false);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(built->m_Width, own->m_Width);
    EXPECT_EQ(built->m_Height, own->m_Height);
    EXPECT_DOUBLE_EQ(built->m_HFov, own->m_HFov);
    EXPECT_LT(built->m_HFov, 180);
}

// A swing lens or rotational camera whose field of view is not known ("Document stitching"):
// nothing tells whether its photographs go round, so the kind page makes a partial panorama of
// them, with 360 degrees not to be chosen, and the build stitches them so without a question.
TEST_F(WizardTest, ASwingLensOfUnknownFieldOfViewMakesAPartialPanorama)
{
    Start();
    for (int page : {ocWiz::MethodPage, ocWiz::CameraPage})
    {
        Press(Next);
        ASSERT_EQ(ActiveId(), page);
    }
    ocWizCamera* camera = Frame()->m_WizCamera;
    const int formats = ocCameraProperties::FormatCount;
    int swing = 0;
    while (swing < formats && ocCameraProperties::TypeOfFormat(swing) != CameraTypeSwingLens)
        ++swing;
    ASSERT_LT(swing, formats);
    camera->m_FormatName = ocCameraProperties::Format[swing].m_Name;
    camera->m_DocumentStitching = true;
    camera->ShowValues();
    for (int page : {ocWiz::QualityPage, ocWiz::KindPage})
    {
        Press(Next);
        ASSERT_EQ(ActiveId(), page);
    }
    ocWizKind* kind = Frame()->m_WizKind;
    EXPECT_FALSE(kind->m_Panorama360);
    EXPECT_TRUE(wxStaticCast(kind->FindWindow(12372), wxRadioButton)->GetValue());
    EXPECT_FALSE(kind->FindWindow(12373)->IsEnabled());

    Press(Next);
    ASSERT_EQ(ActiveId(), ocWiz::FinishPage);
    Messages shown;
    BuildForTheInternet(900);
    for (const wxString& text : shown.texts)
        EXPECT_FALSE(text.Contains("do not close a full circle")) << text;
    ASSERT_EQ(ActiveId(), ocWiz::SavePage);
    ASSERT_NE(doc->m_BuiltPanorama, nullptr);
    EXPECT_FALSE(doc->m_BuiltPanorama->GetConnectEnds());
    EXPECT_EQ(doc->m_BuiltPanorama->m_Sources.GetCount(), photos.size());
}

TEST_F(WizardTest, TheSourcesFollowTheStripsResultsFirstThenTheImportedPhotographs)
{
    Start();
    ASSERT_TRUE(Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    ocImage* result = new ocImage;
    result->m_Document = doc;
    ASSERT_TRUE(result->OpenFile(wxString::FromUTF8(octest::DataPath("hill/1Hill.JPG")), false));
    doc->AddImageToList(result, &doc->m_ResultImages);
    doc->m_HighlightedImages.Clear();
    for (ocImage* image : {photos[2], result, photos[0], photos[1]})
        doc->m_HighlightedImages.Append(image);
    ASSERT_TRUE(Frame()->WizardCreatePanoramaImage(nullptr));
    const std::vector<ocImage*> order(doc->m_HighlightedImages.begin(), doc->m_HighlightedImages.end());
    EXPECT_EQ(order, (std::vector<ocImage*>{result, photos[0], photos[1], photos[2]}));
}

TEST_F(WizardTest, SizesBeyondWhatAnImageMayHoldAreRefusedAndAnEmptyStageFailsTheBuild)
{
    // The hill photographs make a partial panorama: no question about a circle comes between.
    ASSERT_TRUE(WalkToCreatePage(false));
    // No image is that wide: the page says so and stays, before anything is built.
    for (double width : {3e9, 2e6})
    {
        Messages shown;
        BuildForTheInternet(width);
        EXPECT_EQ(ActiveId(), ocWiz::FinishPage) << width;
        ASSERT_EQ(shown.texts.size(), 1u) << width;
        EXPECT_TRUE(shown.texts[0].Contains("more than 1000000 pixels wide or high")) << shown.texts[0];
        EXPECT_EQ(doc->m_BuiltPanorama, nullptr);
    }
    // As wide as an image may be, but the panorama's height with it makes too many pixels: the
    // resized image stays empty, and the build fails and says so.
    Messages shown;
    BuildForTheInternet(1000000);
    EXPECT_EQ(ActiveId(), ocWiz::FinishPage);
    EXPECT_EQ(Frame()->m_WizardResized, nullptr);
    ASSERT_FALSE(shown.texts.empty());
    EXPECT_TRUE(shown.texts.back().Contains("gave an empty image")) << shown.texts.back();
    // A size that can be made still builds.
    BuildForTheInternet(900);
    EXPECT_EQ(ActiveId(), ocWiz::SavePage);
    ASSERT_NE(Frame()->m_WizSave->m_FinalImage, nullptr);
    EXPECT_EQ(Frame()->m_WizSave->m_FinalImage->m_Width, 900);
}

TEST_F(WizardTest, ShowingTheSourcesBringsThemIntoViewInTheirStrip)
{
    // More photographs than the strip shows at once, the three sources first.
    for (int i = 0; i < 12; ++i)
    {
        ocImage* other = new ocImage;
        other->m_Document = doc;
        other->m_Type = wxS("imported");
        ASSERT_TRUE(other->OpenFile(wxString::FromUTF8(octest::DataPath("hill/2Hill.JPG")), false));
        doc->AddImageToList(other, &doc->m_ImportedImages);
    }
    Start();
    ASSERT_TRUE(Frame()->WizardCreatePanoramaImage(nullptr));
    ASSERT_TRUE(Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    ocThumbWindow* strip = Frame()->LowerStrip();
    ASSERT_NE(strip, nullptr);
    strip->OnUpdate(nullptr, nullptr);
    strip->ScrollTo(ocPoint(100000, 0));
    ASSERT_GT(strip->GetScroll().x, 0);

    Active()->ShowSourceImages();
    EXPECT_EQ(strip->GetScroll().x, 0);
    // Sources in view stay where they are.
    strip->ScrollTo(ocPoint(20, 0));
    const int shown = strip->GetScroll().x;
    Active()->ShowSourceImages();
    EXPECT_EQ(strip->GetScroll().x, shown);
}

TEST_F(WizardTest, ABuildStartedWhileABuildRunsIsRefused)
{
    Start();
    // One source: the build stops at its message box, where the event loop runs and a second
    // build could start.
    doc->m_HighlightedImages.Clear();
    doc->m_HighlightedImages.Append(photos[0]);
    int shown = 0;
    bool reenter = true;
    bool nested = true;
    octest::AnswerDialogs answer([&](wxDialog*) {
        ++shown;
        if (reenter)
        {
            reenter = false;
            nested = Frame()->WizardBuildProject();
        }
        return static_cast<int>(wxID_OK);
    });
    app->SetInteractive(true);
    EXPECT_FALSE(Frame()->WizardBuildProject());
    EXPECT_FALSE(nested);
    EXPECT_EQ(shown, 1);
    // Once the build has ended, the next one runs.
    EXPECT_FALSE(Frame()->WizardBuildProject());
    EXPECT_EQ(shown, 2);
    app->SetInteractive(false);
}

TEST_F(WizardTest, TheQualityPagesBrightnessScaleTakesOnlyAPositiveStep)
{
    Start();
    ocWizQuality* quality = Frame()->m_WizQuality;
    const struct
    {
        const char* stored;
        double brightness;
        int step;
    } cases[] = {{"0.1", 0.7, 2}, {"0", 0.65, 2}, {"-0.1", 0.35, -2}, {"nan", 0.725, 3}, {"inf", 0.2, -4}};
    for (const auto& c : cases)
    {
        wxConfigBase::Get()->Write("/Settings/exposure step", c.stored);
        quality->m_Brightness = c.brightness;
        quality->TransferDataToWindow();
        EXPECT_EQ(quality->m_BrightnessStep, c.step) << c.stored;
        quality->TransferDataFromWindow();
        EXPECT_NEAR(quality->m_Brightness, c.brightness, 1e-9) << c.stored;
    }
    wxConfigBase::Get()->DeleteEntry("/Settings/exposure step");
}

TEST_F(WizardTest, NextNeedsTwoSourceImagesAndAValidPage)
{
    doc->HighlightImage(photos[1], false);
    doc->HighlightImage(photos[2], false);
    Start();
    EXPECT_FALSE(Enabled(Next));
    doc->HighlightImage(photos[1], true);
    EXPECT_TRUE(Enabled(Next));

    // Semi-automatic stitching leads from the method page to the camera page.
    Press(Next);
    ASSERT_EQ(ActiveId(), ocWiz::MethodPage);
    Frame()->m_WizMethod->m_Method = 1;
    Frame()->m_WizMethod->TransferDataToWindow(true);
    Press(Next);
    ASSERT_EQ(ActiveId(), ocWiz::CameraPage);
    ocWizCamera* camera = Frame()->m_WizCamera;
    // A typed focal length outside the field's range keeps the page, the step and the settings.
    camera->m_AutoFocal = false;
    camera->EnableControlsForCameraFormat();
    camera->TransferDataToWindow(true);
    const int step = Frame()->m_WizardStep;
    camera->m_FocalText->ChangeValue("5000");
    camera->m_FocalText->MarkDirty();
    Press(Next);
    EXPECT_EQ(ActiveId(), ocWiz::CameraPage);
    EXPECT_EQ(Frame()->m_WizardStep, step);
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("/Wizard/focal length"));
    // The typed text stays for the user to correct.
    EXPECT_EQ(camera->m_FocalText->GetValue(), "5000");
    camera->m_FocalText->ChangeValue("35");
    camera->m_FocalText->MarkDirty();
    Press(Next);
    EXPECT_EQ(ActiveId(), ocWiz::QualityPage);
    EXPECT_EQ(app->GetProfileFloat("Wizard", "focal length", 0), 35);
}

TEST_F(WizardTest, ButtonsWaitWhileAnotherDialogHoldsChanges)
{
    Start();
    Dock(4);
    {
        octest::ChangedDialog changed;
        for (int id : {Next, Back, int(wxID_CANCEL), int(wxID_HELP), int(ocWizard::TipButtonId)})
            EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_TRUE(Enabled(Next));
    EXPECT_TRUE(Enabled(wxID_CANCEL));
    EXPECT_TRUE(Enabled(ocWizard::TipButtonId));
}

TEST_F(WizardTest, ArrangementFollowsTheDockingSide)
{
    Start();
    struct Case
    {
        int side;
        WizardLayout layout;
        bool tipButton;
    } cases[] = {{4, WizardLayoutVertical, true},  {1, WizardLayoutHorizontal, true}, {3, WizardLayoutHorizontal, true},
                 {2, WizardLayoutVertical, true},  {0, WizardLayoutFloating, false},  {5, WizardLayoutFloating, false}};
    for (const Case& c : cases)
    {
        Dock(c.side);
        EXPECT_EQ(Wizard()->m_Layout, c.layout) << c.side;
        EXPECT_EQ(Active()->m_Layout, c.layout) << c.side;
        EXPECT_EQ(Wizard()->FindWindow(ocWizard::TipButtonId) != nullptr, c.tipButton) << c.side;
        // The buttons and the page are rebuilt, the choices stay.
        EXPECT_NE(Wizard()->FindWindow(Next), nullptr);
        EXPECT_EQ(Frame()->GetDefaultItem(), Wizard()->FindWindow(Next));
        // Rebuilt controls write the caption bare, an activation with one blank after it.
        EXPECT_EQ(Caption().Strip(wxString::trailing), "1/7 - Import your images");
    }
    // The import page shows its quick-tip choice only while docked.
    EXPECT_EQ(Active()->FindWindow(12353), nullptr);
    Dock(4);
    EXPECT_NE(Active()->FindWindow(12353), nullptr);
    // The wide arrangement puts the buttons right of the page, the others below it.
    Dock(1);
    Wizard()->SetSize(Wizard()->m_Size[WizardLayoutHorizontal]);
    Wizard()->Layout();
    EXPECT_GT(Wizard()->FindWindow(Next)->GetPosition().x, Active()->GetRect().GetRight());
    Dock(0);
    Wizard()->SetSize(Wizard()->m_Size[WizardLayoutFloating]);
    Wizard()->Layout();
    EXPECT_GT(Wizard()->FindWindow(Next)->GetPosition().y, Active()->GetRect().GetBottom());
    // Every arrangement has a size that holds its largest page.
    for (const wxSize& size : Wizard()->m_Size)
        EXPECT_GT(size.x, 0);

    // The pane's close button never closes the wizard: it floats or docks it.
    wxPaneInfo& pane = Frame()->m_Manager.GetPane(Wizard());
    const bool floating = (pane.state & wxPaneInfo::PaneFloating) != 0;
    pane.state |= wxPaneInfo::PaneHidden;
    wxFrameManagerEvent close(wxEVT_AUI_CLOSE);
    close.pane = &pane;
    Wizard()->GetEventHandler()->ProcessEvent(close);
    EXPECT_NE((pane.state & wxPaneInfo::PaneFloating) != 0, floating);
    EXPECT_EQ(pane.state & wxPaneInfo::PaneHidden, 0u);
}

TEST_F(WizardTest, QuickTipPopsUpOncePerRunWhileDockedAndTheBulbAlwaysShowsIt)
{
    Start();
    Dock(4);
    ocWiz* import = Active();
    {
        TipRecorder tips;
        import->PopupTip(import->Tip());
        import->PopupTip(import->Tip());
        ASSERT_EQ(tips.ids.size(), 1u);
        EXPECT_EQ(tips.ids[0], "wizard quick tip/Instructions for Import your images");
        // The light bulb shows it again, under no id, so it cannot be silenced.
        Press(ocWizard::TipButtonId);
        ASSERT_EQ(tips.ids.size(), 2u);
        EXPECT_EQ(tips.ids[1], "");
    }
    // Floating, nothing pops up by itself.
    Dock(0);
    Press(Next);
    {
        TipRecorder tips;
        Active()->PopupTip(Active()->Tip());
        EXPECT_TRUE(tips.ids.empty());
    }
    // A new wizard run shows the tips again.
    Start();
    Dock(4);
    {
        TipRecorder tips;
        Active()->PopupTip(Active()->Tip());
        EXPECT_EQ(tips.ids.size(), 1u);
    }
}

TEST_F(WizardTest, QuickTipWaitsForTwoImportedImagesAndStopsWhenSwitchedOff)
{
    doc->m_ImportedImages.DeleteObject(photos[1]);
    doc->m_ImportedImages.DeleteObject(photos[2]);
    Start();
    Dock(4);
    ocWiz* page = Active();
    TipRecorder tips;
    ocEvent popup(ocEVT_OC_POPUPTIP);
    page->GetEventHandler()->ProcessEvent(popup);
    EXPECT_TRUE(tips.ids.empty());
    EXPECT_TRUE(page->m_Timer.IsRunning());
    // The second image arrives; the timer's next check shows the tip.
    doc->m_ImportedImages.Append(photos[1]);
    page->m_Timer.Stop();
    wxTimerEvent tick(page->m_Timer);
    page->GetEventHandler()->ProcessEvent(tick);
    EXPECT_TRUE(tips.RunUntil(1));

    // "Do not automatically show quick tips" stops every page's tip; turning them on again brings
    // back the silenced messages and shows this page's tip at once.
    wxConfigBase::Get()->Write("/Settings/Tips/some silenced message", 5100);
    ocWizImport* import = Frame()->m_WizImport;
    wxRadioButton* off = wxStaticCast(import->FindWindow(12354), wxRadioButton);
    off->SetValue(true);
    wxCommandEvent chooseOff(wxEVT_RADIOBUTTON, 12354);
    import->GetEventHandler()->ProcessEvent(chooseOff);
    EXPECT_FALSE(app->GetProfileBool("Wizard", "show tips", true));
    Press(Next);
    Active()->PopupTip(Active()->Tip());
    EXPECT_EQ(tips.ids.size(), 1u);
    Press(Back);
    wxStaticCast(import->FindWindow(12353), wxRadioButton)->SetValue(true);
    wxCommandEvent chooseOn(wxEVT_RADIOBUTTON, 12353);
    import->GetEventHandler()->ProcessEvent(chooseOn);
    EXPECT_TRUE(app->GetProfileBool("Wizard", "show tips", false));
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("/Settings/Tips"));
    EXPECT_EQ(tips.ids.size(), 2u);
}

// A tip that pops up by itself waits for a pause in the user's clicks and keys, comes up taking no
// input, and turns modal only once it has been in sight for a moment: a click on the page meanwhile
// reaches the page and sends the tip away until the next pause.
TEST_F(WizardTest, AQuickTipComesUpAtAPauseAndTakesInputOnlyOnceInSight)
{
    Start();
    Dock(4);
    ocWiz* page = Active();
    TipRecorder tips;
    auto tick = [&] {
        page->m_Timer.Stop();
        // What the window system holds for the program is read first, as the event loop does
        // between two ticks: a window's getting the keyboard left unread keeps the tip waiting.
        wxTheApp->Yield(true);
        wxTimerEvent event(page->m_Timer);
        page->GetEventHandler()->ProcessEvent(event);
    };
    auto shown = []() -> ocTip* {
        for (wxWindow* top : wxTopLevelWindows)
            if (ocTip* tip = dynamic_cast<ocTip*>(top); tip && tip->IsShown())
                return tip;
        return nullptr;
    };
    // Returns whether a handler or a filter took the event.
    auto send = [](wxEvent& event, wxWindow* to) {
        event.SetEventObject(to);
        return to->GetEventHandler()->ProcessEvent(event);
    };
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    for (wxEvent* down : {static_cast<wxEvent*>(&click), static_cast<wxEvent*>(&key)})
    {
        wxMilliSleep(600);
        send(*down, page);
        tick();
        EXPECT_EQ(shown(), nullptr);
        EXPECT_TRUE(page->m_Timer.IsRunning());
    }

    // At a pause it comes up, not modal; a click on it before it was long in sight does nothing.
    wxMilliSleep(600);
    tick();
    ocTip* tip = shown();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->IsModal());
    wxMouseEvent onTip(wxEVT_LEFT_DOWN);
    EXPECT_TRUE(send(onTip, tip->FindWindow(wxID_OK)));
    tick();
    EXPECT_EQ(shown(), tip);

    // A click on the page is the page's and sends the tip away.
    wxMouseEvent onPage(wxEVT_LEFT_DOWN);
    EXPECT_FALSE(send(onPage, page));
    tick();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(tips.ids.empty());

    // After the next pause it comes again and turns modal once it has been in sight.
    ASSERT_TRUE(tips.RunUntil(1));
    EXPECT_EQ(tips.ids[0], "wizard quick tip/Instructions for Import your images");
}

TEST_F(WizardTest, CancelEndsTheWizardFromTheFramesQueue)
{
    Start();
    Press(Next);
    ocPanoramaImage* preview = doc->CreatePanoramaImage(StitchAutomatic, &doc->m_HighlightedImages, false);
    Frame()->m_WizardPreview = preview;
    Press(wxID_CANCEL);
    // The page's handler has finished; the frame takes the wizard down when it is idle.
    EXPECT_NE(Wizard(), nullptr);
    EXPECT_EQ(Frame()->m_WizardPreview, nullptr);
    EXPECT_EQ(doc->m_AllImages.Find(static_cast<ocImage*>(preview)), nullptr);
    octest::Idle();
    EXPECT_EQ(Wizard(), nullptr);
    EXPECT_EQ(Frame()->m_WizImport, nullptr);
    EXPECT_EQ(Frame()->m_Manager.GetPane(wxS("settings")).window, nullptr);
    EXPECT_EQ(doc->m_WizardStep, 0);
    // Ending twice is harmless.
    Frame()->WizardDone();
    EXPECT_EQ(Wizard(), nullptr);
}

TEST(WizardQuestion, AnswersWithTheButtonPressedAndReturnClicksTheDefault)
{
    octest::Interactive interactive;
    struct Case
    {
        bool defaultRight;
        int press;  // 0: Return
        int answer;
    } cases[] = {{false, ocWizardQ::LeftId, ocWizardQ::LeftId},
                 {false, ocWizardQ::RightId, ocWizardQ::RightId},
                 {true, wxID_CANCEL, wxID_CANCEL},
                 {false, 0, ocWizardQ::LeftId},
                 {true, 0, ocWizardQ::RightId}};
    for (const Case& c : cases)
    {
        ocWizardQ question("Go to the next pair or the next step?", "Next &pair", "Next &step", c.defaultRight,
                           nullptr);
        EXPECT_EQ(question.m_QuestionText->GetLabel(), "Go to the next pair or the next step?");
        EXPECT_EQ(question.m_RightButton->GetLabel(), "Next &step");
        octest::WhenModal([&c](wxDialog* dialog) {
            if (c.press)
            {
                octest::Press(dialog, c.press);
                return;
            }
            wxKeyEvent key(wxEVT_CHAR);
            key.m_keyCode = WXK_RETURN;
            dialog->GetEventHandler()->ProcessEvent(key);
        });
        EXPECT_EQ(question.ShowModal(), c.answer);
    }
}

TEST(WizardQuestion, KeepsTheCallersTextsWhenTheLanguageChanges)
{
    ocWizardQ question("Question?", "Left", "Right", false, nullptr);
    question.LoadDialogStrings();
    EXPECT_EQ(question.m_QuestionText->GetLabel(), "Question?");
    EXPECT_EQ(question.m_LeftButton->GetLabel(), "Left");
    EXPECT_EQ(question.m_RightButton->GetLabel(), "Right");
    EXPECT_EQ(question.GetDefaultItem(), static_cast<wxWindow*>(question.m_LeftButton));
}

TEST_F(WizardTest, TheDockedWizardGetsTheRoomItsPagesNeedInTheDefaultWindow)
{
    TipRecorder tips;
    Frame()->SetSize(wxRect(10, 10, 800, 600));
    octest::Idle();
    // A size the user chose stays.
    Start();
    octest::Idle();
    EXPECT_EQ(Frame()->GetSize(), wxSize(800, 600));
    Frame()->WizardDone();

    Frame()->m_DefaultGeometry = true;
    Start();
    const wxSize needed = Wizard()->m_Size[WizardLayoutVertical];
    // The X server answers the resize in its own time.
    for (int round = 0; round < 500 && Wizard()->GetSize().y < needed.y; ++round)
    {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    EXPECT_GE(Wizard()->GetSize().y, needed.y);
    EXPECT_EQ(Frame()->GetSize().x, 800);
    EXPECT_GT(Frame()->GetSize().y, 600);
    // The import page's last buttons lie within the bar.
    const wxRect bar = Wizard()->GetScreenRect();
    for (wxWindow* child : Active()->GetChildren())
        EXPECT_TRUE(bar.Contains(child->GetScreenRect())) << child->GetLabel();
}
