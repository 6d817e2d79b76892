// The View menu's dialog and tool commands driven through their menu ids: the notes of the
// project and of the current image, the image the properties command edits, the project
// properties with their pixel depth, soft proofing, the colour panel and the histogram.
#include "commands_fixture.h"

#include "app/dialogs/tool_driver.h"
#include "dialogs/dialog_driver.h"

#include "dialogs/ocColorTool.h"
#include "dialogs/ocImageProperties.h"
#include "dialogs/ocNotes.h"
#include "dialogs/ocProjectProperties.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "views/ocHistogram.h"
#include "views/ocPanoramaWindow.h"

#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

namespace
{
using frametest::CommandFixture;

// Each test drives a command through its menu id and then reads the document, the image or the
// frame's tool windows. Result makes an image that Import does not give, and CommandWithDialog
// lets a test act inside a modal dialog.
class ViewCommands : public CommandFixture
{
protected:
    // An image of the project's result list, not imported.
    ocImage* Result()
    {
        // Three samples for each pixel, so 20 * 10 * 3 = 600 values, all the same grey.
        std::vector<unsigned short> pixels(20 * 10 * 3, 30000);
        ocImage* image = new ocImage(pixels.data(), 20, 10);
        image->SetDocument(doc);
        image->SetColor(&doc->m_ColorCorrection);
        // Being on the result list is what sets this image apart from those of Import; the
        // properties test depends on the difference.
        doc->AddImageToList(image, &doc->m_ResultImages);
        return image;
    }

    // Runs a menu command whose dialog `inside` handles; a dialog still open afterwards is cancelled.
    void CommandWithDialog(int id, const std::function<void(wxDialog*)>& inside)
    {
        // The handler must be in place before the command runs, since a modal dialog holds Command
        // until it is closed.
        octest::WhenModal([inside](wxDialog* dialog) {
            ASSERT_NE(dialog, nullptr);
            inside(dialog);
            // A handler that pressed OK has already ended the modal loop. One that only typed
            // leaves the dialog open, so a test covers Cancel simply by not pressing OK.
            if (dialog->IsModal())
                octest::Press(dialog, wxID_CANCEL);
        });
        Command(id);
    }
};

// The same dialog runs twice: the first time it is left open and so cancelled, which must store
// nothing, the second time it is closed with OK.
TEST_F(ViewCommands, ProjectNotesAreStoredAndNameTheFrameOnlyAfterOk)
{
    // The modified flag is cleared first, so that the checks below see only what the dialogs do to
    // it.
    doc->Modify(false);
    CommandWithDialog(ocID_PROJECT_NOTES, [](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Project notes");
        octest::Type(dialog, ocNotes::ID_TITLE, "Harbour");
        octest::Type(dialog, ocNotes::ID_DESCRIPTION, "dropped");
    });
    EXPECT_EQ(doc->m_NotesTitle, "");
    EXPECT_FALSE(doc->IsModified());

    CommandWithDialog(ocID_PROJECT_NOTES, [](wxDialog* dialog) {
        octest::Type(dialog, ocNotes::ID_TITLE, "Harbour");
        octest::Type(dialog, ocNotes::ID_DESCRIPTION, "Evening, from the pier");
        octest::Press(dialog, wxID_OK);
    });
    EXPECT_EQ(doc->m_NotesTitle, "Harbour");
    EXPECT_EQ(doc->m_NotesDescription, "Evening, from the pier");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(frame->GetTitle().Contains("Harbour")) << frame->GetTitle();
}

TEST_F(ViewCommands, ImageNotesGoToTheCurrentImage)
{
    ocImage* image = Import();
    // Importing alone does not make an image current, so the command stays disabled until
    // ActivateImage.
    EXPECT_FALSE(Enabled(ocID_IMAGE_NOTES));
    ASSERT_TRUE(frame->ActivateImage(image, nullptr));
    ASSERT_TRUE(Enabled(ocID_IMAGE_NOTES));
    doc->Modify(false);
    CommandWithDialog(ocID_IMAGE_NOTES, [image](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), wxString::Format("Notes for %s image", image->GetLocalizedType()));
        octest::Type(dialog, ocNotes::ID_TITLE, "Left tower");
        octest::Press(dialog, wxID_OK);
    });
    EXPECT_EQ(image->m_NotesTitle, "Left tower");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ViewCommands, PropertiesEditTheResultUnlessItIsAnImportedImage)
{
    ocImage* current = Import();
    ocImage* imported = Import();
    ocImage* computed = Result();
    EXPECT_FALSE(Enabled(ocID_IMAGE_PROPERTIES));
    EXPECT_FALSE(Enabled(ocID_PANORAMIC_PROPERTIES));
    ASSERT_TRUE(frame->ActivateImage(current, nullptr));
    EXPECT_TRUE(Enabled(ocID_IMAGE_PROPERTIES));
    EXPECT_TRUE(Enabled(ocID_PANORAMIC_PROPERTIES));

    // Each row gives the panorama window's result image and the image the dialog must then edit.
    // No result, or an imported one, falls back to the current image; only the computed one is
    // edited itself.
    const struct
    {
        ocImage* result;
        ocImage* edited;
    } cases[] = {{nullptr, current}, {imported, current}, {computed, computed}};
    for (const auto& c : cases)
    {
        frame->GetPanoramaWindow()->SetResultImage(c.result);
        ocImage* shown = nullptr;
        {
            // Answered before it shows: the dialog's first opening starts a timed tip, which on a
            // loaded machine would come before a look from inside the dialog's modal loop.
            octest::AnswerDialogs cancel([&shown](wxDialog* dialog) {
                // Any other dialog, such as a tip, is cancelled too but leaves `shown` as it was,
                // so it cannot pass for the properties dialog.
                if (const ocImageProperties* properties = dynamic_cast<ocImageProperties*>(dialog))
                    shown = properties->m_Image;
                return static_cast<int>(wxID_CANCEL);
            });
            Command(ocID_IMAGE_PROPERTIES);
        }
        EXPECT_EQ(shown, c.edited);
    }
    // The last row leaves the computed image set as the result, so the window is put back to
    // having none.
    frame->GetPanoramaWindow()->SetResultImage(nullptr);
}

TEST_F(ViewCommands, ProjectPropertiesRebuildTheImagesOnlyWhenThePixelDepthChanges)
{
    ocImage* image = Import();
    doc->m_ColorCorrection.m_Negative = true;
    // Reading a line makes the raw pixels valid. Without that, the later check that they were
    // dropped would prove nothing.
    image->ScanLine(0);
    ASSERT_FALSE(image->m_RawValid.IsEmpty());
    EXPECT_TRUE(Enabled(ocID_PROJECT_PROPERTIES));

    // OK without a change still marks the project modified, but the computed pixels stay valid and
    // the depth stays at 1.
    doc->Modify(false);
    CommandWithDialog(ocID_PROJECT_PROPERTIES, [](wxDialog* dialog) { octest::Press(dialog, wxID_OK); });
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(image->m_RawValid.IsEmpty());
    EXPECT_EQ(doc->m_Use45BitPixels, 1);
    EXPECT_EQ(doc->m_Background16, 0);

    // Clearing the box takes m_Use45BitPixels from 1 to 0, which empties m_RawValid and moves the
    // 16-bit background from 0 to 0xFFFF although the negative is still on.
    CommandWithDialog(ocID_PROJECT_PROPERTIES, [](wxDialog* dialog) {
        octest::Click(dialog, ocProjectProperties::ID_USE_45_BIT, false);
        octest::Press(dialog, wxID_OK);
    });
    EXPECT_EQ(doc->m_Use45BitPixels, 0);
    EXPECT_TRUE(image->m_RawValid.IsEmpty());
    // The negative's black background belongs to 16-bit samples only.
    EXPECT_EQ(doc->m_Background16, 0xFFFF);
    EXPECT_EQ(doc->m_Background8, 0xFF);
}

TEST_F(ViewCommands, SoftProofingAndNegativeToggleAndToolWindowsAreShown)
{
    // The starting state is read, not assumed, and the second command brings it back.
    const bool proofing = doc->m_EnableSoftProofing;
    Command(ocID_SOFT_PROOFING);
    EXPECT_EQ(doc->m_EnableSoftProofing, !proofing);
    Command(ocID_SOFT_PROOFING);
    EXPECT_EQ(doc->m_EnableSoftProofing, proofing);

    ASSERT_TRUE(frame->ActivateImage(Import(), nullptr));
    // Hidden first, so that a window already on the screen cannot satisfy the check after the
    // command.
    frame->m_Histogram->Hide();
    Command(ocID_HISTOGRAM);
    EXPECT_TRUE(frame->m_Histogram->IsShown());
    frame->m_ColorTool->Hide();
    Command(ocID_COLOR_PANEL);
    EXPECT_TRUE(frame->m_ColorTool->IsShown());
    const bool negative = frame->m_ColorTool->m_Negative;
    Command(ocID_POSITIVE_NEGATIVE);
    EXPECT_EQ(frame->m_ColorTool->m_Negative, !negative);
    Command(ocID_POSITIVE_NEGATIVE);
    EXPECT_EQ(frame->m_ColorTool->m_Negative, negative);
    frame->m_ColorTool->Hide();
    frame->m_Histogram->Hide();
}

TEST_F(ViewCommands, ApproveNeedsAProjectWithoutTheWizard)
{
    EXPECT_TRUE(Enabled(ocID_APPROVE));
    // The document pointer is only set aside. The check between is an EXPECT, which does not leave
    // the test on failure, so the pointer is put back either way.
    ocPanoramaDoc* open = frame->m_Doc;
    frame->m_Doc = nullptr;
    EXPECT_FALSE(Enabled(ocID_APPROVE));
    frame->m_Doc = open;
}
}  // namespace
