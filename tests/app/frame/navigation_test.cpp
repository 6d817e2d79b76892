// Stepping through images, the frame's own events (autosave, loading pixels, cancel), duplicating
// thumbnails, and the order and rotation of the imported images.
#include "commands_fixture.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "views/ocPanoramaWindow.h"
#include "views/ocThumbWindow.h"

#include "document/ocPanoramaDoc.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"
#include "stages/ocUnsharpImage.h"

#include <wx/config.h>
#include <wx/filename.h>

namespace
{
using frametest::CommandFixture;
using frametest::Messages;

// Sends commands and ocEvents to the frame and checks the current image, the project's image lists
// and the stored import settings afterwards. Images come from the fixture's Import and are
// compared by pointer, or by their import index where the order matters. The configuration store
// and the toolbar icons are shared between tests, so SetUp clears the groups used here, and the
// tests that change the import rotation set it back to 0 at their end.
class Navigation : public CommandFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, as the last line here needs its doc.
        CommandFixture::SetUp();
        // The rotation test expects no stored entry at its start. The frame's own rotation members
        // are not touched by this, so tests that depend on them assign them first.
        wxConfigBase::Get()->DeleteGroup("/Settings/Import");
        wxConfigBase::Get()->DeleteGroup("/Settings/Tips");
        doc->m_TrimmingTool = 0;
    }
    // Returns the images in import order, so that ImportedOrder can express a later order as
    // indexes into this vector.
    std::vector<ocImage*> ImportSix()
    {
        std::vector<ocImage*> images;
        for (int i = 0; i < 6; ++i)
            images.push_back(Import());
        viewstest::Flush();
        return images;
    }
};

TEST_F(Navigation, NextAndPreviousWrapAroundTheirList)
{
    // Elements of a braced list are evaluated left to right, so images[0] is the first one
    // imported.
    std::vector<ocImage*> images = {Import(), Import(), Import()};
    ASSERT_TRUE(frame->ActivateImage(images[2], nullptr));
    EXPECT_EQ(frame->m_Mode, PanoramaModeSingleImage);
    // From the last of three images the next one is the first, and the step back returns to the
    // last.
    Command(ocID_NEXT_IMAGE_OR_SEAM);
    EXPECT_EQ(frame->GetCurrentImage(), images[0]);
    Command(ocID_PREVIOUS_IMAGE);
    EXPECT_EQ(frame->GetCurrentImage(), images[2]);
    ocEvent previous(ocEVT_OC_PREVIOUS);
    frame->ProcessWindowEvent(previous);
    EXPECT_EQ(frame->GetCurrentImage(), images[1]);

    // An image of neither list stays.
    ocImage* stray = Import();
    // Takes the image off the imported list only. The object lives on and can still be shown.
    doc->m_ImportedImages.DeleteObject(stray);
    frame->GetPanoramaWindow()->SetCurrentImage(stray);
    Command(ocID_NEXT_SEAM);
    EXPECT_EQ(frame->GetCurrentImage(), stray);
    doc->AddImageToList(stray, &doc->m_ImportedImages);
}

TEST_F(Navigation, CancelFromAStepPanelDiscardsThePreview)
{
    ocImage* image = Import();
    ASSERT_TRUE(frame->SetMode(PanoramaModeEnhance, ChoiceKeep));
    frame->SetCurrentImage(image, nullptr);
    ocImage* preview = frame->m_ResultImage;
    ASSERT_NE(preview, nullptr);
    // Cancelling through the event asks nothing: the preview, its panel and its entry among the
    // project's images all go.
    ocEvent cancel(ocEVT_OC_CANCEL);
    frame->ProcessWindowEvent(cancel);
    EXPECT_EQ(frame->m_ResultImage, nullptr);
    EXPECT_EQ(frame->m_StepPanel, nullptr);
    EXPECT_EQ(doc->m_AllImages.Find(preview), nullptr);
}

TEST_F(Navigation, QueuedAutosavesEndInOneRecoveryCopy)
{
    app->m_autoRecovery = true;
    Import();
    doc->Modify(true);
    // Handles what the modification queued before the name is cleared, so that a name found later
    // can come only from the events below.
    viewstest::Flush();
    doc->m_AutoSaveName.clear();
    // Two more requests wait behind the one handled now: it only passes the burst on.
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    app->PostEventToFrame(ocEvent(ocEVT_OC_AUTOSAVE));
    ocEvent first(ocEVT_OC_AUTOSAVE);
    frame->ProcessWindowEvent(first);
    EXPECT_TRUE(doc->m_AutoSaveName.empty());
    // Two requests were waiting and one is left: the handler replaced them with a single new
    // request and saved nothing itself.
    EXPECT_EQ(app->RemoveEventsPostedToFrame(ocEVT_OC_AUTOSAVE), 1);

    // With the queue now empty the same event does write the copy. The stored name lacks the
    // extension, which is why it is added for the check.
    frame->ProcessWindowEvent(first);
    ASSERT_FALSE(doc->m_AutoSaveName.empty());
    EXPECT_TRUE(wxFileName::Exists(doc->m_AutoSaveName + ".ocp"));
    // A recovery copy does not count as saving the project.
    EXPECT_TRUE(doc->IsModified());
    doc->Modify(false);
    viewstest::Flush();
}

TEST_F(Navigation, LoadRawComputesOnlyImagesOfTheProject)
{
    ocImage* image = Import();
    ASSERT_TRUE(frame->SetMode(PanoramaModeSharpen, ChoiceKeep));
    frame->SetCurrentImage(image, nullptr);
    ocImage* sharpened = frame->m_ResultImage;
    ASSERT_TRUE(frame->DeactivateResultImage(wxID_YES));
    // Made lazy so that a cleared flag below can come only from the event.
    sharpened->MakeLazy();
    ASSERT_TRUE(sharpened->Lazy());

    // Its source is an image of the project, but the stage itself is in none of the project's
    // lists. The handler has to look up the image an event points to, not judge it by its source.
    ocUnsharpImage outsider(image);
    outsider.MakeLazy();
    ocEvent away(ocEVT_OC_LOADRAW, &outsider, nullptr);
    frame->ProcessWindowEvent(away);
    EXPECT_TRUE(outsider.Lazy());

    ocEvent load(ocEVT_OC_LOADRAW, sharpened, nullptr);
    frame->ProcessWindowEvent(load);
    EXPECT_FALSE(sharpened->Lazy());
}

TEST_F(Navigation, DuplicatesFollowTheHighlightOfTheLastImportedImage)
{
    std::vector<ocImage*> images = {Import(), Import()};
    viewstest::Flush();
    // The last imported image, images[1], is not highlighted, so the duplicate is not either.
    Select(LowerStrip(), {images[0]});
    ASSERT_TRUE(Enabled(ocID_DUPLICATE_SELECTED));
    Command(ocID_DUPLICATE_SELECTED);
    ASSERT_EQ(doc->m_ImportedImages.GetCount(), 3u);
    EXPECT_EQ(doc->m_HighlightedImages.Find(doc->m_ImportedImages.GetLast()->GetData()), nullptr);

    // The last image is now the first duplicate. Highlighting it makes the next duplicates
    // highlighted, although neither of their sources is.
    doc->HighlightImage(doc->m_ImportedImages.GetLast()->GetData(), true);
    Select(LowerStrip(), {images[0], images[1]});
    Command(ocID_DUPLICATE_SELECTED);
    ASSERT_EQ(doc->m_ImportedImages.GetCount(), 5u);
    // Three images were there before, so items 3 and 4 are the copies of images[0] and images[1],
    // in that order.
    for (int i : {3, 4})
    {
        ocImage* clone = doc->m_ImportedImages.Item(i)->GetData();
        EXPECT_NE(doc->m_HighlightedImages.Find(clone), nullptr) << i;
        EXPECT_EQ(clone->m_Width, images[i - 3]->m_Width);
    }
}

// --- import order and rotation ---

TEST_F(Navigation, TheImportRotationIsStoredAndShownOnlyWhenItChanges)
{
    // Set directly, so that the call below asks for the value already in force and must store
    // nothing.
    frame->m_ImportRotation = 0;
    frame->SetImportRotation(0);
    EXPECT_FALSE(wxConfigBase::Get()->HasEntry("/Settings/Import/rotation"));

    frame->SetImportRotation(3);
    // The index is a position among the choices and differs from the rotation: rotation 3 has
    // index 2, while the store receives the 3.
    EXPECT_EQ(frame->m_ImportRotationIndex, 2);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Settings/Import/rotation", -1), 3);
    EXPECT_EQ(wxString(ocToolBar::ToolBarIcons[ocID_IMPORT_IMAGES]->icon), "import_left_90");
    bool checked = false;
    Enabled(ocID_ROTATE_IMPORTED_LEFT_90, &checked);
    EXPECT_TRUE(checked);
    Enabled(ocID_ROTATE_IMPORTED_NONE, &checked);
    EXPECT_FALSE(checked);

    Command(ocID_LOCK_ROTATION);
    EXPECT_TRUE(frame->m_LockRotation);
    // The default is the opposite of the expected value, here and in the check after unlocking, so
    // a missing entry fails the test.
    EXPECT_TRUE(wxConfigBase::Get()->ReadBool("/Settings/Import/lock rotation", false));
    // The stored lock and rotation would reach the frames of later tests.
    Command(ocID_AUTO_UPDATE_ROTATION);
    EXPECT_FALSE(wxConfigBase::Get()->ReadBool("/Settings/Import/lock rotation", true));
    frame->SetImportRotation(0);
}

TEST_F(Navigation, RotatingTheImportedImagesMovesTheImportRotationUnlessLocked)
{
    frame->m_LockRotation = false;
    frame->m_ImportRotation = 3;
    // Rotations count quarter turns modulo four: 3 + 1 gives 0. No image is imported yet, so the
    // frame's own value is what turns.
    frame->DoRotateImported(1);
    EXPECT_EQ(frame->m_ImportRotation, 0);

    ocImage* first = Import(60, 40);
    ocImage* last = Import(60, 40);
    last->Rotate(1);
    // The first image goes from 0 to 1 and the last from 1 to 2. The import rotation ends at 2,
    // following the last image, where a turn of its own from 0 would give 1.
    frame->DoRotateImported(1);
    EXPECT_EQ(first->m_Rotation, 1);
    EXPECT_EQ(last->m_Rotation, 2);
    // A quarter turn swaps the sides of the 60 by 40 image.
    EXPECT_EQ(first->m_Width, 40);
    EXPECT_EQ(frame->m_ImportRotation, 2);
    EXPECT_TRUE(doc->IsModified());

    frame->m_LockRotation = true;
    frame->DoRotateImported(1);
    EXPECT_EQ(frame->m_ImportRotation, 2);
    frame->m_LockRotation = false;
    frame->SetImportRotation(0);
}

TEST_F(Navigation, ReversingSelectedImagesGathersThemReversedAtTheFirstOnesPlace)
{
    std::vector<ocImage*> images = ImportSix();
    // The order of selecting does not matter: in the list the selected images stand as 1, 4, so
    // they are gathered as 4, 1 at the place of image 1.
    Select(LowerStrip(), {images[4], images[1]});
    ASSERT_TRUE(Enabled(ocID_REVERSE_SELECTED));
    Command(ocID_REVERSE_SELECTED);
    EXPECT_EQ(ImportedOrder(images), (std::vector<int>{0, 4, 1, 2, 3, 5}));

    // Starts from 0 4 1 2 3 5. The selected 0, 2, 5 become 5, 2, 0 at the front, and the others
    // keep their order 4, 1, 3.
    Select(LowerStrip(), {images[0], images[2], images[5]});
    Command(ocID_REVERSE_SELECTED);
    EXPECT_EQ(ImportedOrder(images), (std::vector<int>{5, 2, 0, 4, 1, 3}));
}

TEST_F(Navigation, ReversingWithoutASelectionAsksFirstAndOnlyInTheThumbnails)
{
    std::vector<ocImage*> images = ImportSix();
    Select(LowerStrip(), {});
    {
        // Answers the question with Cancel, so the order has to stay. The block ends this object
        // before the next one takes over the messages.
        Messages cancel([](const wxString&) { return wxID_CANCEL; });
        Command(ocID_REVERSE_SELECTED);
        ASSERT_EQ(cancel.texts.size(), 1u);
        EXPECT_TRUE(cancel.texts[0].Contains("it reverses all imported images")) << cancel.texts[0];
    }
    EXPECT_EQ(ImportedOrder(images), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    {
        Messages ok;
        Command(ocID_REVERSE_SELECTED);
        EXPECT_EQ(ok.texts.size(), 1u);
    }
    EXPECT_EQ(ImportedOrder(images), (std::vector<int>{5, 4, 3, 2, 1, 0}));

    // One selected image is refused.
    Select(LowerStrip(), {images[2]});
    Messages refused;
    Command(ocID_REVERSE_SELECTED);
    ASSERT_EQ(refused.texts.size(), 1u);
    EXPECT_TRUE(refused.texts[0].Contains("You must select at least two images to reverse.")) << refused.texts[0];
    EXPECT_EQ(ImportedOrder(images), (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

TEST_F(Navigation, InsertingAndRemovingSelectedImagesInThePanoramaSelection)
{
    std::vector<ocImage*> images = ImportSix();
    doc->HighlightImage(images[0], true);
    doc->HighlightImage(images[1], true);
    Select(LowerStrip(), {images[4]});
    // The inserted image moves behind the last highlighted one: with 0 and 1 highlighted, 4
    // becomes third.
    frame->DoHighlightSelected(true);
    EXPECT_EQ(ImportedOrder(images), (std::vector<int>{0, 1, 4, 2, 3, 5}));
    EXPECT_NE(doc->m_HighlightedImages.Find(images[4]), nullptr);

    Select(LowerStrip(), {images[1]});
    frame->DoHighlightSelected(false);
    EXPECT_EQ(doc->m_HighlightedImages.Find(images[1]), nullptr);
    // Images 0 and 4 remain highlighted.
    EXPECT_EQ(doc->m_HighlightedImages.GetCount(), 2u);
}
}  // namespace
