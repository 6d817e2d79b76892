// The frame's commands that reach into the wizard: restarting it at a step for a panorama from
// the thumbnail strip's menu, starting it when photographs are dropped on an empty frame, the
// import page's Insert and Remove buttons, the page refresh after image commands, and the project
// property dialogs that edit what the pages show.
#include "wizard_fixture.h"

#include "dialogs/ocBlendingProperties.h"
#include "dialogs/ocCameraProperties.h"
#include "dialogs/ocFineTuningProperties.h"
#include "dialogs/ocTextCtrl.h"
#include "frame/ocCommandIds.h"
#include "views/ocThumbWindow.h"
#include "wizard/ocWizCamera.h"
#include "wizard/ocWizImport.h"
#include "wizard/ocWizKind.h"
#include "wizard/ocWizQuality.h"
#include "wizard/ocWizSave.h"

#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"
#include "stages/ocCropImage.h"
#include "support/octest.h"

#include <wx/button.h>
#include <wx/docview.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>

#include <functional>
#include <map>

namespace
{
class WizardCommands : public WizardTest
{
protected:
    ocThumbWindow* Strip(bool upper) const
    {
        wxSplitterWindow* splitter = Frame()->m_Splitter;
        return dynamic_cast<ocThumbWindow*>(upper ? splitter->GetWindow1() : splitter->GetWindow2());
    }

    // A panorama of the photographs whose wizard settings hold `method` (-1: no method), and a
    // crop of it among the results, as an earlier wizard run leaves them.
    ocImage* CroppedPanorama(int method, std::vector<ocImage*> from = {})
    {
        ListOfImages sources;
        for (ocImage* photo : from.empty() ? photos : from)
            sources.Append(photo);
        panorama = doc->CreatePanoramaImage(StitchAutomatic, &sources, false);
        panorama->m_WizSettings.m_MethodSet = method >= 0;
        panorama->m_WizSettings.m_StitchingMethod = static_cast<StitchingMethod>(method < 0 ? 0 : method);
        doc->AddImageToList(panorama, &doc->m_ResultImages);
        ocCropImage* crop = new ocCropImage(panorama);
        crop->SetDocument(doc);
        doc->AddImageToList(crop, &doc->m_ResultImages);
        Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep);
        return crop;
    }

    // Selects `images` in the results strip and asks its menu whether command `id` is offered.
    bool Offered(int id, const std::vector<ocImage*>& images)
    {
        ocThumbWindow* strip = Strip(true);
        ListOfImages selection;
        for (ocImage* image : images)
            selection.Append(image);
        strip->SelectImages(&selection);
        wxUpdateUIEvent update(id);
        update.SetEventObject(strip);
        strip->GetEventHandler()->ProcessEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }

    void Choose(int id)
    {
        wxCommandEvent menu(wxEVT_MENU, id);
        Strip(true)->GetEventHandler()->ProcessEvent(menu);
    }

    // Sends the frame property command `id`; its dialog is handed to `edit` as it was made, and
    // what `edit` leaves in it is accepted the way OK accepts it.
    template <class Dialog>
    void Accept(int id, const std::function<void(Dialog*)>& edit)
    {
        octest::AnswerDialogs answer([&](wxDialog* dialog) {
            if (Dialog* properties = dynamic_cast<Dialog*>(dialog))
            {
                edit(properties);
                properties->SaveToDocument(doc);
            }
            return static_cast<int>(wxID_OK);
        });
        wxCommandEvent menu(wxEVT_MENU, id);
        Frame()->GetEventHandler()->ProcessEvent(menu);
    }

    // Walks the automatic route to the save page, building a 900-pixel wide panorama for the
    // internet; false when the wizard did not arrive there.
    bool BuildToSavePage()
    {
        if (!WalkToCreatePage())
            return false;
        BuildForTheInternet(900);
        return ActiveId() == ocWiz::SavePage && doc->m_BuiltPanorama;
    }

    // Shows the thumbnails, selects `images` in a strip and makes it the active window.
    void SelectIn(bool upper, const std::vector<ocImage*>& images)
    {
        Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep);
        ListOfImages selection;
        for (ocImage* image : images)
            selection.Append(image);
        Strip(upper)->SelectImages(&selection);
        Strip(upper)->SetActive();
    }

    // Whether the frame's rule enables command `id` now.
    bool FrameOffers(int id)
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(Frame());
        Frame()->GetEventHandler()->ProcessEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }

    // The frame's delete command on the active strip's selection, however it was reached.
    void DeleteSelected()
    {
        wxCommandEvent remove(wxEVT_MENU, ocID_DELETE_SELECTED);
        Frame()->GetEventHandler()->ProcessEvent(remove);
    }

    ocPanoramaImage* panorama = nullptr;
};
}  // namespace

TEST_F(WizardCommands, TheStripOffersTheRestartStepsThatSuitThePanoramasMethod)
{
    const int steps[] = {11000, 11700, 11100, 11200, 11300, 11800, 11900, 11400, 11500, 11600, 11923};
    struct Case
    {
        int method;
        const char* offered;  // one letter per step above: y offered, n not
    };
    const Case cases[] = {
        {-1, "yyyyynnyyyy"},
        {StitchAutomatic, "yyyyynnyyyy"},
        {StitchSemiAutomatic, "yyyyyyyyyyy"},
        {StitchManualDocument, "yynynyyyyyy"},
    };
    for (const Case& c : cases)
    {
        ocImage* crop = CroppedPanorama(c.method);
        for (size_t i = 0; i < std::size(steps); ++i)
            EXPECT_EQ(Offered(steps[i], {crop}), c.offered[i] == 'y') << c.method << " " << steps[i];
    }
    // An image with no panorama behind it, two images, or a running wizard: nothing is offered.
    ocImage* crop = CroppedPanorama(StitchSemiAutomatic);
    for (int id : {11000, 11923})
    {
        Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep);
        EXPECT_FALSE(Offered(id, {photos[0]})) << id;
        EXPECT_FALSE(Offered(id, {crop, panorama})) << id;
    }
    Start();
    Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep);
    EXPECT_FALSE(Offered(11923, {crop}));
}

TEST_F(WizardCommands, RestartingFromTheStripOpensTheStepForThePanorama)
{
    struct Case
    {
        int method;
        int step;
        int page;
        int number;
    };
    const Case cases[] = {
        {StitchManualDocument, 11200, ocWiz::QualityPage, 3},
        {StitchSemiAutomatic, 11200, ocWiz::QualityPage, 4},
        {StitchAutomatic, 11200, ocWiz::QualityPage, 4},
        {StitchAutomatic, 11400, ocWiz::FinishPage, 6},
    };
    for (const Case& c : cases)
    {
        ocImage* crop = CroppedPanorama(c.method);
        ASSERT_TRUE(Offered(c.step, {crop}));
        Choose(c.step);
        ASSERT_NE(Wizard(), nullptr) << c.step;
        EXPECT_EQ(ActiveId(), c.page) << c.method;
        EXPECT_EQ(Frame()->m_WizardStep, c.number) << c.method;
        EXPECT_EQ(doc->m_BuiltPanorama, panorama);
        // The wizard works on a copy; the panorama the results derive from stays untouched.
        ASSERT_NE(doc->m_WizardPanorama, nullptr);
        EXPECT_NE(doc->m_WizardPanorama, panorama);
        EXPECT_EQ(doc->m_WizardPanorama->GetSourceImages()->GetCount(), photos.size());
        EXPECT_TRUE(Frame()->m_WizardRestarted);
        EXPECT_FALSE(doc->m_ImagesChanged);
        EXPECT_TRUE(doc->IsModified());
        Frame()->WizardDone();
        EXPECT_NE(doc->m_ResultImages.Find(panorama), nullptr);
    }
}

TEST_F(WizardCommands, TheImageMenuRestartsTheWizardForTheSelectedPanoramaThumbnail)
{
    ocImage* crop = CroppedPanorama(StitchAutomatic);
    ASSERT_EQ(Frame()->GetCurrentImage(), nullptr);
    auto frameOffers = [this](int id) {
        wxUpdateUIEvent update(id);
        update.SetEventObject(Frame());
        Frame()->GetEventHandler()->ProcessEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    };
    ListOfImages selection;
    selection.Append(crop);
    Strip(true)->SelectImages(&selection);
    Strip(true)->SetActive();
    EXPECT_TRUE(frameOffers(11923));
    EXPECT_TRUE(frameOffers(11400));
    EXPECT_FALSE(frameOffers(11800));
    // Two selected thumbnails name no panorama.
    selection.Append(panorama);
    Strip(true)->SelectImages(&selection);
    EXPECT_FALSE(frameOffers(11923));

    selection.DeleteObject(panorama);
    Strip(true)->SelectImages(&selection);
    wxCommandEvent restart(wxEVT_MENU, 11400);
    Frame()->GetEventHandler()->ProcessEvent(restart);
    ASSERT_NE(Wizard(), nullptr);
    EXPECT_EQ(ActiveId(), ocWiz::FinishPage);
    EXPECT_EQ(doc->m_BuiltPanorama, panorama);
}

TEST_F(WizardCommands, ARestartedWizardHighlightsThePanoramasSourcesGatheredInItsOrder)
{
    ocImage* crop = CroppedPanorama(StitchSemiAutomatic, {photos[2], photos[0]});
    ASSERT_TRUE(Offered(11000, {crop}));
    Choose(11000);
    ASSERT_NE(Wizard(), nullptr);
    std::vector<ocImage*> order(doc->m_ImportedImages.begin(), doc->m_ImportedImages.end());
    EXPECT_EQ(order, (std::vector<ocImage*>{photos[1], photos[2], photos[0]}));
    EXPECT_EQ(doc->m_HighlightedImages.GetCount(), 2u);
    EXPECT_EQ(doc->m_HighlightedImages.Find(photos[1]), nullptr);
    EXPECT_TRUE(doc->m_ShowHighlights);
}

TEST_F(WizardCommands, DroppingPhotographsOnAnEmptyFrameStartsTheWizardUnlessTurnedOff)
{
    wxArrayString paths;
    for (const char* name : {"hill/1Hill.JPG", "hill/2Hill.JPG"})
        paths.Add(wxString::FromUTF8(octest::DataPath(name)));
    // Importing may warn about colour profiles; such notes are answered with OK.
    octest::AnswerDialogs answer([](wxDialog*) { return static_cast<int>(wxID_OK); });
    for (bool useWizard : {true, false})
    {
        doc->Modify(false);
        ASSERT_TRUE(app->m_docManager->CloseDocuments(true));
        ASSERT_EQ(Frame()->m_Doc, nullptr);
        app->WriteProfileBool("Wizard", "use wizard", useWizard);
        EXPECT_TRUE(Frame()->DoDropFiles(0, 0, paths));
        doc = Frame()->m_Doc;
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_ImportedImages.GetCount(), 2u) << useWizard;
        EXPECT_EQ(Wizard() != nullptr, useWizard);
        if (useWizard)
        {
            EXPECT_EQ(ActiveId(), ocWiz::ImportPage);
            // The import page counts the dropped photographs as the panorama's sources.
            EXPECT_TRUE(Active()->IsPageComplete());
        }
    }
}

TEST_F(WizardCommands, InsertAndRemoveFollowTheSelectionAgainstThePanoramasSources)
{
    Start();
    Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep);
    ocWizImport* import = Frame()->m_WizImport;
    ocThumbWindow* imported = Strip(false);
    ASSERT_NE(imported, nullptr);
    auto select = [&](const std::vector<ocImage*>& images) {
        ListOfImages selection;
        for (ocImage* image : images)
            selection.Append(image);
        imported->SelectImages(&selection);
    };
    auto press = [&](int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(import->FindWindow(id));
        import->GetEventHandler()->ProcessEvent(click);
    };
    const int InsertButton = 12356;
    const int RemoveButton = 12357;
    ASSERT_NE(import->FindWindow(InsertButton), nullptr);
    ASSERT_NE(import->FindWindow(RemoveButton), nullptr);

    // Every photograph is a source: nothing to insert, and removing all would leave none.
    select({photos[0], photos[1], photos[2]});
    EXPECT_FALSE(import->CanInsertOrRemove(ocWizImport::Insert));
    EXPECT_FALSE(import->CanInsertOrRemove(ocWizImport::Remove));
    select({});
    EXPECT_FALSE(import->CanInsertOrRemove(ocWizImport::Remove));

    select({photos[1]});
    EXPECT_FALSE(import->CanInsertOrRemove(ocWizImport::Insert));
    ASSERT_TRUE(import->CanInsertOrRemove(ocWizImport::Remove));
    press(RemoveButton);
    EXPECT_EQ(doc->m_HighlightedImages.Find(photos[1]), nullptr);
    EXPECT_EQ(doc->m_HighlightedImages.GetCount(), 2u);

    select({photos[1]});
    ASSERT_TRUE(import->CanInsertOrRemove(ocWizImport::Insert));
    press(InsertButton);
    EXPECT_NE(doc->m_HighlightedImages.Find(photos[1]), nullptr);
    EXPECT_EQ(doc->m_HighlightedImages.GetCount(), 3u);

    // Without sources there is nothing to join or leave.
    doc->m_HighlightedImages.Clear();
    select({photos[0]});
    EXPECT_FALSE(import->CanInsertOrRemove(ocWizImport::Insert));
    EXPECT_FALSE(import->CanInsertOrRemove(ocWizImport::Remove));
}

// The frame made without a project starts with its menu items disabled, and the toolkit refreshes
// them only when a menu opens: the page's buttons must act whatever those items say.
TEST_F(WizardCommands, TheImportPagesCommandButtonsActWhileTheMenusAreStale)
{
    Start();
    ocWizImport* import = Frame()->m_WizImport;
    for (int id : {ocID_ROTATE_RIGHT_90, ocID_ROTATE_LEFT_90, ocID_ROTATE_180, ocID_REVERSE_SELECTED})
        Frame()->GetMenuBar()->Enable(id, false);
    SelectIn(false, {photos[0], photos[1]});
    auto press = [&](int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(import->FindWindow(id));
        import->GetEventHandler()->ProcessEvent(click);
    };

    const struct
    {
        int button;
        int quarterTurns;
    } rotations[] = {{ocID_ROTATE_RIGHT_90, 1}, {ocID_ROTATE_180, 2}, {ocID_ROTATE_LEFT_90, 3}};
    for (const auto& r : rotations)
    {
        const int before = photos[0]->m_Rotation;
        press(r.button);
        EXPECT_EQ(photos[0]->m_Rotation, (before + r.quarterTurns) % 4) << r.button;
    }
    press(ocID_REVERSE_SELECTED);
    EXPECT_EQ(doc->m_ImportedImages.Item(0)->GetData(), photos[1]);
    EXPECT_EQ(doc->m_ImportedImages.Item(1)->GetData(), photos[0]);
}

// Once the wizard has built its panorama, its results and sources stay as they are until it ends:
// the image commands and the strip's Show image wait.
TEST_F(WizardCommands, AfterABuildTheImageCommandsWaitForTheWizardToEnd)
{
    ASSERT_TRUE(BuildToSavePage());
    ocImage* final = Frame()->m_WizSave->m_FinalImage;
    ASSERT_NE(final, nullptr);
    SelectIn(true, {final, doc->m_BuiltPanorama});
    const int waiting[] = {ocID_DELETE_SELECTED, ocID_DUPLICATE_SELECTED, ocID_REVERSE_SELECTED, ocID_ROTATE_RIGHT_90,
                           ocID_IMPORT_IMAGES};
    for (int id : waiting)
        EXPECT_FALSE(FrameOffers(id)) << id;
    EXPECT_FALSE(Offered(ocID_SHOW_IMAGE, {final}));

    // Back on the import page the wizard's own buttons wait too.
    while (ActiveId() != ocWiz::ImportPage)
        Press(wxID_BACKWARD);
    for (int id : {12355, int(ocID_ROTATE_RIGHT_90), int(ocID_REVERSE_SELECTED)})
    {
        wxUpdateUIEvent update(id);
        Active()->GetEventHandler()->ProcessEvent(update);
        EXPECT_FALSE(update.GetEnabled()) << id;
    }

    Frame()->WizardDone();
    SelectIn(true, {final});
    EXPECT_TRUE(FrameOffers(ocID_DELETE_SELECTED));
    EXPECT_TRUE(Offered(ocID_SHOW_IMAGE, {final}));
}

// The frame's delete command, however it is reached, leaves the wizard no pointer to what it
// deleted: the next step shows the result that is left.
TEST_F(WizardCommands, DeletingAWizardResultLeavesTheWizardTheResultsThatRemain)
{
    ASSERT_TRUE(BuildToSavePage());
    ocImage* sharpened = Frame()->m_WizardSharpened;
    ocImage* resized = Frame()->m_WizardResized;
    ASSERT_NE(sharpened, nullptr);
    ASSERT_EQ(Frame()->m_WizSave->m_FinalImage, sharpened);
    SelectIn(true, {sharpened});
    DeleteSelected();
    ASSERT_EQ(doc->m_AllImages.Find(sharpened), nullptr);
    EXPECT_EQ(Frame()->m_WizardSharpened, nullptr);
    EXPECT_EQ(Frame()->m_WizSave->m_FinalImage, nullptr);
    EXPECT_EQ(Frame()->m_WizardResized, resized);

    Press(wxID_FORWARD);
    ASSERT_EQ(ActiveId(), ocWiz::LearnPage);
    EXPECT_EQ(Frame()->GetCurrentImage(), resized);
    Press(wxID_BACKWARD);
    EXPECT_EQ(Frame()->m_WizSave->m_FinalImage, resized);
}

// A build after the built panorama and its results were deleted starts afresh.
TEST_F(WizardCommands, ARebuildAfterTheBuiltPanoramaWasDeletedBuildsAfresh)
{
    ASSERT_TRUE(BuildToSavePage());
    Press(wxID_BACKWARD);
    ASSERT_EQ(ActiveId(), ocWiz::FinishPage);
    SelectIn(true, std::vector<ocImage*>(doc->m_ResultImages.begin(), doc->m_ResultImages.end()));
    DeleteSelected();
    ASSERT_TRUE(doc->m_ResultImages.IsEmpty());
    EXPECT_EQ(doc->m_BuiltPanorama, nullptr);
    EXPECT_EQ(Frame()->m_WizardCropped, nullptr);
    EXPECT_EQ(Frame()->m_WizardResized, nullptr);
    EXPECT_EQ(Frame()->m_WizardSharpened, nullptr);

    Press(wxID_FORWARD);
    ASSERT_EQ(ActiveId(), ocWiz::SavePage);
    ASSERT_NE(doc->m_BuiltPanorama, nullptr);
    EXPECT_NE(doc->m_AllImages.Find(doc->m_BuiltPanorama), nullptr);
    ocImage* final = Frame()->m_WizSave->m_FinalImage;
    ASSERT_NE(final, nullptr);
    EXPECT_NE(doc->m_AllImages.Find(final), nullptr);
    EXPECT_EQ(final->m_Width, 900);
}

TEST_F(WizardCommands, DeletingImagesRefreshesTheActivePage)
{
    Start();
    ocWiz* import = Active();
    ASSERT_TRUE(import->IsPageComplete());
    SelectIn(false, {photos[1], photos[2]});
    // The page's step caption is rewritten from the project when the frame refreshes it.
    wxWindow* title = import->FindWindow(ocWiz::TitleId);
    title->SetLabel("stale");
    DeleteSelected();
    EXPECT_EQ(doc->m_ImportedImages.GetCount(), 1u);
    EXPECT_NE(title->GetLabel(), "stale");
    EXPECT_FALSE(import->IsPageComplete());
}

TEST_F(WizardCommands, StitchWithTheWizardTakesTheSelectedThumbnails)
{
    Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep);
    ocThumbWindow* imported = Strip(false);
    ListOfImages chosen;
    chosen.Append(photos[0]);
    imported->SelectImages(&chosen);
    octest::AnswerDialogs answer([](wxDialog*) { return static_cast<int>(wxID_OK); });
    wxCommandEvent stitch(wxEVT_MENU, ocID_STITCH_WIZARD);
    Frame()->GetEventHandler()->ProcessEvent(stitch);
    EXPECT_EQ(Wizard(), nullptr);

    chosen.Append(photos[2]);
    Frame()->SetMode(PanoramaModeThumbnails, ChoiceKeep);
    Strip(false)->SelectImages(&chosen);
    Frame()->GetEventHandler()->ProcessEvent(stitch);
    ASSERT_NE(Wizard(), nullptr);
    EXPECT_EQ(ActiveId(), ocWiz::MethodPage);
    ASSERT_NE(doc->m_WizardPanorama, nullptr);
    const ListOfImages* sources = doc->m_WizardPanorama->GetSourceImages();
    // A full-circle panorama repeats its first image at the end.
    ASSERT_GE(sources->GetCount(), 2u);
    EXPECT_EQ(sources->Item(0)->GetData()->m_Source, photos[0]);
    EXPECT_EQ(sources->Item(1)->GetData()->m_Source, photos[2]);
    for (ocImage* wrapper : *sources)
        EXPECT_NE(wrapper->m_Source, photos[1]);
}

TEST_F(WizardCommands, TheImportPagesPictureFollowsTheImportRotation)
{
    Frame()->SetImportRotation(0);
    Start();
    ocWizImport* import = Frame()->m_WizImport;
    ASSERT_NE(import->m_ImportBitmap, nullptr);
    auto pixels = [](const wxBitmap& bitmap) {
        const wxImage image = bitmap.ConvertToImage();
        return std::vector<unsigned char>(image.GetData(), image.GetData() + image.GetWidth() * image.GetHeight() * 3);
    };
    const std::vector<unsigned char> upright = pixels(import->m_ImportBitmap->GetBitmap());
    Frame()->SetImportRotation(1);
    const std::vector<unsigned char> turned = pixels(import->m_ImportBitmap->GetBitmap());
    EXPECT_NE(turned, upright);
    EXPECT_EQ(turned, pixels(ocWiz::GetBitmapResource("import_right_90")));
    Frame()->SetImportRotation(0);
    EXPECT_EQ(pixels(import->m_ImportBitmap->GetBitmap()), upright);
}

TEST_F(WizardCommands, PropertyDialogsBesideTheWizardEditWhatItsPagesShow)
{
    Start();
    ocWizQuality* quality = Frame()->m_WizQuality;
    ocWizCamera* camera = Frame()->m_WizCamera;
    ocWizKind* kind = Frame()->m_WizKind;

    quality->m_AutoFineTune = false;
    doc->m_AutoFineTune = true;
    bool shown = true;
    Accept<ocFineTuningProperties>(ocID_FINE_TUNING_PROPERTIES, [&](ocFineTuningProperties* dialog) {
        shown = dialog->m_AutoFineTune;
        dialog->m_AutoFineTune = true;
    });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(quality->m_AutoFineTune);

    quality->m_AutoExposure = false;
    quality->m_AutoCorrection = true;
    Accept<ocBlendingProperties>(ocID_BLENDING_PROPERTIES, [&](ocBlendingProperties* dialog) {
        EXPECT_FALSE(dialog->m_AutoExposure);
        EXPECT_TRUE(dialog->m_AutoCorrection);
        dialog->m_AutoExposure = true;
        dialog->m_AutoCorrection = false;
    });
    EXPECT_TRUE(quality->m_AutoExposure);
    EXPECT_FALSE(quality->m_AutoCorrection);

    // A perspective panorama reaches the dialog as a spherical projection with a rectangular crop,
    // and stays perspective when the dialog leaves the projection alone.
    // A converter factor typed and then switched off scales nothing. The lens corrections the
    // project found are the dialog's to show; only a build starts them again.
    doc->m_BarrelAmount = 0.25;
    camera->m_Confidence = ConfidenceCertain;
    camera->m_FocalLength = 50;
    camera->m_Converter = false;
    camera->m_ConverterFactor = 1.5;
    kind->m_Projection = 2;
    Accept<ocCameraProperties>(ocID_CAMERA_PROPERTIES, [&](ocCameraProperties* dialog) {
        EXPECT_DOUBLE_EQ(dialog->m_FocalLength, 50);
        EXPECT_DOUBLE_EQ(doc->m_FocalLengthFactor, 1.0);
        EXPECT_EQ(dialog->m_Projection, 0);
        EXPECT_EQ(doc->m_CropStyle, 1);
        EXPECT_DOUBLE_EQ(dialog->m_BarrelAmount, 25);
        dialog->m_FocalLength = 28;
    });
    EXPECT_DOUBLE_EQ(doc->m_BarrelAmount, 0.25);
    EXPECT_DOUBLE_EQ(camera->m_FocalLength, 28);
    EXPECT_EQ(camera->m_Confidence, ConfidenceCertain);
    EXPECT_DOUBLE_EQ(camera->m_ConverterFactor, 1.5);
    EXPECT_EQ(camera->m_FocalText->GetValue(), "28");
    EXPECT_EQ(kind->m_Projection, 2);
    Accept<ocCameraProperties>(ocID_CAMERA_PROPERTIES,
                               [](ocCameraProperties* dialog) { dialog->m_Projection = ProjectionCylindrical; });
    EXPECT_EQ(kind->m_Projection, 1);
}

TEST_F(WizardCommands, PropertyDialogsLeaveTheWizardAloneOnceItHoldsTheImageToSave)
{
    Start();
    ocWizQuality* quality = Frame()->m_WizQuality;
    Frame()->m_WizSave->m_FinalImage = photos[0];
    quality->m_AutoFineTune = false;
    doc->m_AutoFineTune = true;
    bool shown = false;
    Accept<ocFineTuningProperties>(ocID_FINE_TUNING_PROPERTIES, [&](ocFineTuningProperties* dialog) {
        shown = dialog->m_AutoFineTune;
        dialog->m_AutoFineTune = true;
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(quality->m_AutoFineTune);
    Frame()->m_WizSave->m_FinalImage = nullptr;
}

// While a modal dialog of the program is up, none of the save page's buttons acts; once it is
// closed, the buttons that no rule of their own governs are open again.
TEST_F(WizardCommands, TheSavePageButtonsWaitForAModalDialog)
{
    ASSERT_TRUE(BuildToSavePage());
    ocWiz* page = Frame()->m_WizSave;
    const auto enabled = [page] {
        std::map<wxString, bool> states;
        for (wxWindow* child : page->GetChildren())
            if (wxButton* button = dynamic_cast<wxButton*>(child))
            {
                button->UpdateWindowUI();
                states[button->GetLabel()] = button->IsEnabled();
            }
        return states;
    };
    std::map<wxString, bool> under;
    wxDialog modal(Frame(), wxID_ANY, "modal");
    wxTheApp->CallAfter([&] {
        under = enabled();
        modal.EndModal(wxID_OK);
    });
    modal.ShowModal();
    ASSERT_FALSE(under.empty());
    for (const auto& button : under)
        EXPECT_FALSE(button.second) << button.first;
    const std::map<wxString, bool> after = enabled();
    for (const char* label : {"Save project...", "Page setup..."})
    {
        ASSERT_TRUE(after.count(label)) << label;
        EXPECT_TRUE(after.at(label)) << label;
    }
}
