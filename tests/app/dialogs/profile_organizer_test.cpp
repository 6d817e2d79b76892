// The profile organizer: which controls a profile name allows, a whole profile saved from and
// loaded into the document, one tool's settings and a whole profile deleted, and one tool edited
// in its own dialog under a new profile, the project tool's pixel depth applied to the images.
#include "dialogs/ocProfileOrganizer.h"
#include "dialogs/ocProjectProperties.h"
#include "dialogs/ocUnsharpDialog.h"
#include "document/ocPanoramaDoc.h"
#include "support/app/octest_app.h"
#include "tool_driver.h"

#include <wx/listbox.h>
#include <wx/statbmp.h>

#include <algorithm>

namespace
{
// Exercises the profile organizer, which lists profiles and has one row of controls per tool,
// against a document and the stored configuration. The profile name in the text field decides
// which buttons are enabled, and picking from the list fills that field. The helpers find a tool's
// row by name, select a profile as a user would, and compare the row marks and button states.
// Save, load and delete act on all tools at once, while the row buttons act on one tool, whose
// index is added to the base control IDs.
typedef ocProfileOrganizer O;

class ProfileOrganizer : public octest::ToolDialogTest
{
protected:
    void SetUp() override
    {
        ToolDialogTest::SetUp();
        m_doc.Modify(false);
    }

    // Rows are sorted by tool name, so tests look up the index here instead of fixing it.
    // ADD_FAILURE is used because the ASSERT macros need a void function; the 0 returned just lets
    // the test go on after the failure is recorded.
    int Row(O& organizer, const wxString& tool)
    {
        for (size_t i = 0; i < organizer.m_Tools.size(); ++i)
            if (organizer.m_Tools[i].name == tool)
                return static_cast<int>(i);
        ADD_FAILURE() << "no row " << tool.utf8_string();
        return 0;
    }

    void Pick(O& organizer, const wxString& profile)
    {
        wxListBox* list = organizer.m_List;
        const int index = list->FindString(profile, true);
        // ASSERT leaves this helper alone; the calling test continues.
        ASSERT_NE(index, wxNOT_FOUND) << profile.utf8_string();
        list->SetSelection(index);
        // SetSelection sends no event in wxWidgets, so the selection event is built and processed
        // by hand. Without it the organizer would not take over the name.
        wxCommandEvent selected(wxEVT_LISTBOX, O::ID_LIST);
        selected.SetEventObject(list);
        selected.SetInt(index);
        list->GetEventHandler()->ProcessEvent(selected);
    }

    // Whether the row's mark shows the checked picture.
    bool Marked(O& organizer, int row)
    {
        const wxBitmap shown = wxStaticCast(organizer.FindWindow(O::ID_MARK + row), wxStaticBitmap)->GetBitmap();
        const wxImage a = shown.ConvertToImage();
        const wxImage b = O::GetBitmapResource("button_bitmaps/checked.xpm").ConvertToImage();
        // Compares the pixels, three bytes each for red, green and blue. The width is checked
        // first, so images of different widths are never compared byte by byte.
        return a.GetWidth() == b.GetWidth() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    }

    // The expected state of the buttons for one kind of profile name. A single edit flag stands
    // for the edit buttons of all rows, which are enabled together.
    struct Enabling
    {
        bool load, save, remove, edit;
    };
    // The text passed as when appears in the failure message, since one test calls this for
    // several states.
    void ExpectEnabling(O& organizer, Enabling e, const char* when)
    {
        EXPECT_EQ(organizer.FindWindow(O::ID_LOAD)->IsEnabled(), e.load) << when;
        EXPECT_EQ(organizer.FindWindow(O::ID_SAVE)->IsEnabled(), e.save) << when;
        EXPECT_EQ(organizer.FindWindow(O::ID_DELETE)->IsEnabled(), e.remove) << when;
        for (size_t i = 0; i < organizer.m_Tools.size(); ++i)
            EXPECT_EQ(organizer.FindWindow(O::ID_EDIT_TOOL + static_cast<int>(i))->IsEnabled(), e.edit) << when;
    }

    ocPanoramaDoc m_doc;
};
}  // namespace

TEST_F(ProfileOrganizer, ControlsFollowTheProfileName)
{
    O organizer(&m_doc, m_frame);
    octest::RunModal(organizer, [&] {
        // Sorted ignoring case, one row per built-in tool.
        ASSERT_EQ(organizer.m_Tools.size(), 11u);
        for (size_t i = 1; i < organizer.m_Tools.size(); ++i)
            EXPECT_LT(organizer.m_Tools[i - 1].name.CmpNoCase(organizer.m_Tools[i].name), 0);
        EXPECT_EQ(octest::Text(&organizer, O::ID_TOOL), "Alignment properties");
        const int project = Row(organizer, "Project properties");

        ExpectEnabling(organizer, {false, false, false, false}, "no name");
        EXPECT_FALSE(Marked(organizer, project));
        // A name without a stored profile can be saved or used for editing a tool, but there is
        // nothing yet to load or delete.
        octest::Type(&organizer, O::ID_NAME, "Trip");
        ExpectEnabling(organizer, {false, true, false, true}, "a new name");
        Pick(organizer, "Factory default settings");
        EXPECT_EQ(octest::Text(&organizer, O::ID_NAME), "Factory default settings");
        // The factory profile can be loaded but not overwritten or deleted.
        ExpectEnabling(organizer, {true, false, false, true}, "factory");
        EXPECT_TRUE(Marked(organizer, project));
        EXPECT_FALSE(organizer.FindWindow(O::ID_DELETE_TOOL + project)->IsEnabled());
        Pick(organizer, "New project default settings");
        // The defaults for new projects differ in one point: they may be saved over. Neither
        // built-in profile allows a single tool's settings to be deleted.
        ExpectEnabling(organizer, {true, true, false, true}, "new project");
        EXPECT_FALSE(organizer.FindWindow(O::ID_DELETE_TOOL + project)->IsEnabled());
        octest::Press(&organizer, wxID_OK);
    });
}

TEST_F(ProfileOrganizer, SaveLoadAndDelete)
{
    octest::Interactive interactive;
    // Installed before the organizer exists and kept to the end of the test, so that a dialog
    // raised by a button press is answered with OK instead of waiting for a user.
    octest::AnswerDialogs answers([](wxDialog*) { return wxID_OK; });
    O organizer(&m_doc, m_frame);
    organizer.InitDialog();
    const int sharpen = Row(organizer, "Sharpen image");
    m_doc.m_SharpenAmount = 150;
    octest::Type(&organizer, O::ID_NAME, "Trip");
    octest::Press(&organizer, O::ID_SAVE);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Trip/Sharpen image/amount", -1), 150);
    EXPECT_NE(organizer.m_List->FindString("Trip", true), wxNOT_FOUND);
    EXPECT_EQ(organizer.m_List->GetStringSelection(), "Trip");
    EXPECT_TRUE(Marked(organizer, sharpen));
    ExpectEnabling(organizer, {true, true, true, true}, "saved");
    EXPECT_TRUE(organizer.FindWindow(O::ID_DELETE_TOOL + sharpen)->IsEnabled());

    // Changed after saving, so that 150 can come back only from the profile.
    m_doc.m_SharpenAmount = 10;
    octest::Press(&organizer, O::ID_LOAD);
    EXPECT_EQ(m_doc.m_SharpenAmount, 150);

    // One tool's settings go; the focus moves on from the button that is now disabled.
    organizer.FindWindow(O::ID_DELETE_TOOL + sharpen)->SetFocus();
    octest::Press(&organizer, O::ID_DELETE_TOOL + sharpen);
    EXPECT_FALSE(HasGroup("/Profiles/Trip/Sharpen image"));
    // Another tool's group survives, so the row button removed one tool's settings and not the
    // profile.
    EXPECT_TRUE(HasGroup("/Profiles/Trip/Resize image"));
    EXPECT_FALSE(Marked(organizer, sharpen));
    EXPECT_FALSE(organizer.FindWindow(O::ID_DELETE_TOOL + sharpen)->IsEnabled());

    octest::Press(&organizer, O::ID_DELETE);
    EXPECT_FALSE(HasGroup("/Profiles/Trip"));
    EXPECT_EQ(organizer.m_List->FindString("Trip", true), wxNOT_FOUND);
    // Deleting also clears the way back to the state without a name, in which no button is
    // enabled.
    ExpectEnabling(organizer, {false, false, false, false}, "deleted");
    EXPECT_TRUE(HasGroup("/Profiles/Factory default settings"));

    // A name that would address another settings group is refused.
    const std::string refusal = octest::Messages([&] {
        app->SetInteractive(false);
        // Appended to the profiles' group, this name would lead to /Settings, because wxConfig
        // resolves two dots in a path to the parent group.
        octest::Type(&organizer, O::ID_NAME, "../Settings");
        octest::Press(&organizer, O::ID_SAVE);
    });
    EXPECT_NE(refusal.find("cannot be used for a profile"), std::string::npos);
    wxArrayString builtIn;
    builtIn.Add("Factory default settings");
    builtIn.Add("New project default settings");
    EXPECT_EQ(ProfileNames(), builtIn);  // nothing made anywhere
}

TEST_F(ProfileOrganizer, EditsOneToolUnderANewProfile)
{
    ocImage* image = new ocImage;
    image->m_Document = &m_doc;
    image->m_Type = wxS("imported");
    ASSERT_TRUE(image->OpenFile(wxString::FromUTF8(octest::DataPath("hill/1Hill.JPG")), false));
    image->LoadRaw(QualityNormal);
    m_doc.AddImageToList(image, &m_doc.m_ImportedImages);
    // Checked up front, because the test ends by expecting this region to be empty; that proves
    // something only if pixels were loaded before.
    ASSERT_FALSE(image->m_RawValid.IsEmpty());

    O organizer(&m_doc, m_frame);
    octest::RunModal(organizer, [&] {
        octest::Type(&organizer, O::ID_NAME, "Fresh");
        // Registered before the press, because the press opens the tool's own modal dialog and
        // does not return until that is closed.
        octest::WhenModal([&](wxDialog* tool) {
            EXPECT_EQ(tool->GetTitle(), "Sharpen image");
            octest::TypeAndEnter(tool, ocUnsharpDialog::ID_THRESHOLD, "9");
            octest::Press(tool, wxID_OK);
        });
        octest::Press(&organizer, O::ID_EDIT_TOOL + Row(organizer, "Sharpen image"));
        EXPECT_EQ(organizer.m_List->GetStringSelection(), "Fresh");
        EXPECT_TRUE(Marked(organizer, Row(organizer, "Sharpen image")));
        // Editing one tool creates the new profile with that tool's settings alone; the other rows
        // stay unmarked.
        EXPECT_FALSE(Marked(organizer, Row(organizer, "Resize image")));

        // The project tool's 45-bit pixels reach the document: its images are made again.
        octest::WhenModal([&](wxDialog* tool) {
            octest::Click(tool, ocProjectProperties::ID_USE_45_BIT, true);
            octest::Press(tool, wxID_OK);
        });
        octest::Press(&organizer, O::ID_EDIT_TOOL + Row(organizer, "Project properties"));
        octest::Press(&organizer, wxID_OK);
    });
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Fresh/Sharpen image/threshold", -1), 9);
    // The tool's OK writes the threshold both to the profile and to the open document.
    EXPECT_EQ(m_doc.m_SharpenThreshold, 9);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Fresh/Project properties/use 45-bit pixels", -1), 1);
    EXPECT_EQ(m_doc.m_Use45BitPixels, 1);
    // Pixels loaded at the old depth no longer count as valid once the document uses 45-bit
    // pixels.
    EXPECT_TRUE(image->m_RawValid.IsEmpty());
}
