// When the frame offers its commands, and the program's own events that change the view: a mode
// requested by a posted event, the end of hotspot editing, and extension commands.
#include "commands_fixture.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"

#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"
#include "services/ocExtensionInfo.h"

#include <wx/menu.h>

#include <functional>
#include <string>
#include <utility>

namespace
{
using frametest::CommandFixture;

class Enabling : public CommandFixture
{
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        doc->m_TrimmingTool = 0;
    }
};

// Commands offered with a current image in the single-image view of a project without a wizard,
// and refused while a dialog holds unapplied changes.
const int kOfferedWithAnImage[] = {ocID_TRIMMING_PROPERTIES, ocID_CAMERA_PROPERTIES, ocID_ALIGNMENT_PROPERTIES,
                                   ocID_BLENDING_PROPERTIES, ocID_FINE_TUNING_PROPERTIES, ocID_STITCH,
                                   ocID_STITCH_360, ocID_CROP, ocID_RESIZE, ocID_ENHANCE, ocID_SHARPEN,
                                   ocID_CONVERT_PANORAMA, ocID_IMPROVE_QUALITY, ocID_NEXT_IMAGE_OR_SEAM,
                                   ocID_PREVIOUS_IMAGE_OR_SEAM, ocID_HOTSPOTS, ocID_IMPORT_IMAGES,
                                   ocID_SHOW_IMPORTED, ocID_SAVE_IMAGE_AS, ocID_PROJECT_NOTES};

TEST_F(Enabling, AnOpenChangedDialogHoldsBackTheProjectsCommands)
{
    ocImage* image = Import();
    ASSERT_TRUE(frame->ActivateImage(image, nullptr));
    for (int id : kOfferedWithAnImage)
        EXPECT_TRUE(Enabled(id)) << id;
    // Offered only for a panorama, or in the panorama and overlap views.
    for (int id : {ocID_RESTITCH, ocID_REBLEND, ocID_FINE_TUNE, ocID_OVERLAP_REGION, ocID_TRIM_CORNERS})
        EXPECT_FALSE(Enabled(id)) << id;

    octest::ChangedDialog changed;
    for (int id : kOfferedWithAnImage)
        EXPECT_FALSE(Enabled(id)) << id;
    changed.Destroy();
}

TEST_F(Enabling, ThumbnailCommandsCountTheSelection)
{
    std::vector<ocImage*> images = {Import(), Import(), Import()};
    viewstest::Flush();
    struct Case
    {
        size_t selected;
        bool crop, enhance, reverse, duplicate;
    };
    for (const Case& c : {Case{0, false, false, true, false}, Case{1, true, true, false, true},
                          Case{2, false, true, true, true}})
    {
        Select(LowerStrip(), std::vector<ocImage*>(images.begin(), images.begin() + c.selected));
        EXPECT_EQ(Enabled(ocID_CROP), c.crop) << c.selected;
        EXPECT_EQ(Enabled(ocID_ENHANCE), c.enhance) << c.selected;
        EXPECT_EQ(Enabled(ocID_REVERSE_SELECTED), c.reverse) << c.selected;
        EXPECT_EQ(Enabled(ocID_DUPLICATE_SELECTED), c.duplicate) << c.selected;
        EXPECT_EQ(Enabled(ocID_DELETE_SELECTED), c.duplicate) << c.selected;
    }
    EXPECT_TRUE(Enabled(ocID_TRIM_CORNERS));
    EXPECT_TRUE(Enabled(ocID_TRIM_RECTANGLE));
    EXPECT_FALSE(Enabled(ocID_NEXT_IMAGE_OR_SEAM));
}

TEST_F(Enabling, NothingIsOfferedWithoutAProject)
{
    frame->m_Doc->Modify(false);
    octest::Application().m_docManager->CloseDocuments(true);
    ASSERT_EQ(frame->m_Doc, nullptr);
    for (int id : kOfferedWithAnImage)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(ocID_NEW_PROJECT_WIZARD));
}

// The toolkit asks for menu states only when a menu opens, and a disabled item takes neither its
// accelerator nor a command sent in its name: the frame keeps them current while idle.
TEST_F(Enabling, MenuItemsFollowTheProjectWithoutAMenuBeingOpened)
{
    const int projectCommands[] = {ocID_IMPORT_IMAGES, ocID_SAVE_IMAGE_AS, wxID_CLOSE};
    wxMenuBar* bar = frame->GetMenuBar();
    octest::Idle();
    for (int id : projectCommands)
        EXPECT_TRUE(bar->IsEnabled(id)) << id;

    frame->m_Doc->Modify(false);
    octest::Application().m_docManager->CloseDocuments(true);
    octest::Idle();
    for (int id : projectCommands)
        EXPECT_FALSE(bar->IsEnabled(id)) << id;
    EXPECT_TRUE(bar->IsEnabled(ocID_NEW_PROJECT_WIZARD));
}

// Idle time may not come between a change and the user's next step: a menu that opens, or a
// key that may be an item's accelerator, meets the items as the project stands.
TEST_F(Enabling, AnOpeningMenuAndAPressedKeyMeetTheProjectAsItStands)
{
    wxMenuBar* bar = frame->GetMenuBar();
    const std::pair<const char*, std::function<void(int)>> steps[] = {
        {"a menu opening",
         [&](int id) {
             wxMenu* menu = nullptr;
             bar->FindItem(id, &menu);
             wxMenuEvent open(wxEVT_MENU_OPEN, 0, menu);
             frame->ProcessWindowEvent(open);
         }},
        {"a key pressed",
         [&](int) {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = 'I';
             key.SetEventObject(frame);
             frame->ProcessWindowEvent(key);
         }},
    };
    for (const auto& [what, step] : steps)
    {
        octest::Idle();
        ASSERT_TRUE(bar->IsEnabled(ocID_IMPORT_IMAGES)) << what;
        frame->m_Doc->Modify(false);
        octest::Application().m_docManager->CloseDocuments(true);
        step(ocID_IMPORT_IMAGES);
        EXPECT_FALSE(bar->IsEnabled(ocID_IMPORT_IMAGES)) << what << " after the project closed";
        octest::Idle();
        ASSERT_NE(octest::NewProject(), nullptr);
        step(ocID_IMPORT_IMAGES);
        EXPECT_TRUE(bar->IsEnabled(ocID_IMPORT_IMAGES)) << what << " after a new project";
    }
}

// --- events ---

TEST_F(Enabling, APostedModeIsSwitchedToWhenTheProgramIsIdle)
{
    ocImage* image = Import();
    app->PostEventToFrame(ocEvent(ocEVT_OC_SETMODE, PanoramaModeSingleImage));
    EXPECT_EQ(frame->m_Mode, PanoramaModeThumbnails);
    viewstest::Flush();
    EXPECT_EQ(frame->m_Mode, PanoramaModeSingleImage);
    (void)image;
}

TEST_F(Enabling, ClosingTheHotspotPaletteReturnsToTheViewOfTheImage)
{
    ocImage* image = Import();
    doc->m_TrimmingTool = 2;
    ASSERT_TRUE(frame->ActivateImage(image, nullptr));
    Command(ocID_HOTSPOTS);
    ASSERT_EQ(frame->m_Mode, PanoramaModeHotspots);
    EXPECT_EQ(frame->GetCurrentImage(), image);
    ocEvent close(ocEVT_OC_CLOSEHOTSPOT);
    frame->ProcessWindowEvent(close);
    EXPECT_EQ(frame->m_Mode, PanoramaModeTrimFixed);
    EXPECT_EQ(frame->GetCurrentImage(), image);

    ocImage* result = Import();
    doc->m_ImportedImages.DeleteObject(result);
    doc->AddImageToList(result, &doc->m_ResultImages);
    ASSERT_TRUE(frame->ActivateImage(result, nullptr));
    Command(ocID_HOTSPOTS);
    ASSERT_EQ(frame->m_Mode, PanoramaModeHotspots);
    frame->ProcessWindowEvent(close);
    EXPECT_EQ(frame->m_Mode, PanoramaModeSingleImage);
}

TEST_F(Enabling, AnExtensionToolOfAnUnknownKindOnlyShowsTheThumbnails)
{
    ocImage* image = Import();
    ASSERT_TRUE(frame->ActivateImage(image, nullptr));
    ocExtensionInfo record{};
    record.m_kind = 5;
    record.m_commandId = 3007;
    app->m_extensions.push_back(&record);
    EXPECT_FALSE(Enabled(3007));
    Command(3007);
    app->m_extensions.pop_back();
    EXPECT_EQ(frame->m_Mode, PanoramaModeThumbnails);
    // A command without a record does nothing.
    ASSERT_TRUE(frame->ActivateImage(image, nullptr));
    Command(3008);
    EXPECT_EQ(frame->m_Mode, PanoramaModeSingleImage);
    EXPECT_FALSE(Enabled(3008));
}
}  // namespace
