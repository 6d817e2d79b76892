// The notes editor on an image's and on the project's notes: caption, texts with line breaks,
// the remembered size, and what OK, Cancel and the close box store.
#include "dialogs/ocNotes.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"
#include "tool_driver.h"

#include <wx/display.h>
#include <wx/uiaction.h>

#include <memory>

namespace
{
class NotesEditor : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        m_image.reset(new ocImage);
        m_image->m_Type = "cropped";
        m_image->m_NotesTitle = "Harbour";
        m_image->m_NotesText = "Morning light\nfrom the pier";
        m_image->m_NotesWidth = 420;
        m_image->m_NotesHeight = 380;
    }

    // The editor takes a new size: by the user, who drags its border with a button held, or by
    // the window manager or the toolkit, in their own time.
    static void Resize(wxDialog* dialog, int width, int height, bool byUser = true)
    {
        wxUIActionSimulator input;
        if (byUser)
        {
            // Pressed where no window of the program lies, as the border belongs to the window
            // manager's frame.
            const wxRect screen = wxDisplay(0u).GetGeometry();
            input.MouseMove(screen.GetRight(), screen.GetBottom());
            input.MouseDown();
        }
        dialog->SetSize(width, height);
        wxSizeEvent resized(wxSize(width, height), dialog->GetId());
        resized.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(resized);
        if (byUser)
            input.MouseUp();
    }

    std::unique_ptr<ocImage> m_image;
};
}  // namespace

TEST_F(NotesEditor, OkStoresTextsAndTheNewSizeIntoTheImage)
{
    wxString caption;
    octest::WhenModal([&](wxDialog* dialog) {
        caption = dialog->GetTitle();
        EXPECT_EQ(dialog->GetSize(), wxSize(420, 380));
        EXPECT_EQ(octest::Text(dialog, ocNotes::ID_TITLE), "Harbour");
        EXPECT_EQ(octest::Text(dialog, ocNotes::ID_DESCRIPTION), "Morning light\nfrom the pier");
        EXPECT_FALSE(octest::Field(dialog, ocNotes::ID_TITLE)->IsMultiLine());
        octest::Type(dialog, ocNotes::ID_TITLE, "Harbour at dawn");
        octest::Type(dialog, ocNotes::ID_DESCRIPTION, "Morning light\n\nfrom the pier, 6 frames");
        Resize(dialog, 520, 410);
        octest::Press(dialog, wxID_OK);
    });
    EXPECT_TRUE(ocNotes::EditImageNotes(m_image.get(), m_frame));
    EXPECT_EQ(caption, "Notes for cropped image");
    EXPECT_EQ(m_image->m_NotesTitle, "Harbour at dawn");
    EXPECT_EQ(m_image->m_NotesText, "Morning light\n\nfrom the pier, 6 frames");
    EXPECT_EQ(m_image->m_NotesWidth, 520);
    EXPECT_EQ(m_image->m_NotesHeight, 410);

    // The next opening passes the remembered size back.
    octest::WhenModal([&](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetSize(), wxSize(520, 410));
        octest::Press(dialog, wxID_CANCEL);
    });
    EXPECT_FALSE(ocNotes::EditImageNotes(m_image.get(), m_frame));
}

// The window manager frames and places the editor after it shows, and may make it larger than it
// was asked to be: OK then keeps the size the notes had, or every opening would change them.
TEST_F(NotesEditor, OkKeepsTheStoredSizeWhenOnlyTheWindowManagerResizedTheEditor)
{
    octest::WhenModal([&](wxDialog* dialog) {
        Resize(dialog, 420, 405, false);
        octest::Press(dialog, wxID_OK);
    });
    EXPECT_TRUE(ocNotes::EditImageNotes(m_image.get(), m_frame));
    EXPECT_EQ(m_image->m_NotesWidth, 420);
    EXPECT_EQ(m_image->m_NotesHeight, 380);
}

TEST_F(NotesEditor, CancelAndTheCloseBoxStoreNothing)
{
    for (bool closeBox : {false, true})
    {
        octest::WhenModal([&](wxDialog* dialog) {
            octest::Type(dialog, ocNotes::ID_TITLE, "Changed");
            Resize(dialog, 600, 500);
            if (closeBox)
                dialog->Close();
            else
                octest::Press(dialog, wxID_CANCEL);
            if (dialog->IsModal())
            {
                ADD_FAILURE() << "the editor stayed open";
                dialog->EndModal(-1);
            }
        });
        EXPECT_FALSE(ocNotes::EditImageNotes(m_image.get(), m_frame));
        EXPECT_EQ(m_image->m_NotesTitle, "Harbour");
        EXPECT_EQ(m_image->m_NotesWidth, 420);
        EXPECT_EQ(m_image->m_NotesHeight, 380);
    }
}

TEST_F(NotesEditor, ProjectNotesAndGermanCaptions)
{
    ocPanoramaDoc doc;
    doc.m_NotesTitle = "Trip";
    octest::WhenModal([&](wxDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Project notes");
        octest::Type(dialog, ocNotes::ID_DESCRIPTION, "Day one");
        octest::Press(dialog, wxID_OK);
    });
    EXPECT_TRUE(ocNotes::EditProjectNotes(&doc, m_frame));
    EXPECT_EQ(doc.m_NotesTitle, "Trip");
    EXPECT_EQ(doc.m_NotesDescription, "Day one");
    EXPECT_GT(doc.m_NotesWidth, 0);

    octest::SwitchToGerman({{"Notes for %1 image", "Notizen zum Bild (%1)"},
                            {"cropped", "zugeschnitten"},
                            {"Title", "Titel"}});
    wxString caption;
    bool titleLabel = false;
    octest::WhenModal([&](wxDialog* dialog) {
        caption = dialog->GetTitle();
        for (wxWindow* child : dialog->GetChildren())
            titleLabel = titleLabel || child->GetLabel() == "Titel";
        octest::Press(dialog, wxID_CANCEL);
    });
    ocNotes::EditImageNotes(m_image.get(), m_frame);
    EXPECT_EQ(caption, "Notizen zum Bild (zugeschnitten)");
    EXPECT_TRUE(titleLabel);
}
