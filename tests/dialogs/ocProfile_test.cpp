/*
 * Checks how ocProfile fills its profile box, loads and saves a tool's settings, protects the
 * factory profile and remembers dialog positions. ToolDialog carries one number, m_level, between
 * its field, documentLevels and the configuration key /Profiles/<profile>/<tool>/level. Tests
 * store their profiles before they build a dialog, because the box is already filled when the
 * constructor returns. They then choose an entry or press a button and read the result back from
 * the dialog, the document or wxConfigBase. Lookups depend on the current configuration path, so a
 * test that changes it sets it back to the root.
 */
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/german_catalog.h"
#include "dialogs/ocProfile.h"
#include "dialogs/ocSaveProfile.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/profile_fixture.h"
#include "document/ocPanoramaDoc.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

#include <map>
#include <vector>

namespace
{
const int kLevelId = 100;
const wxString kColorTool = "Color tool";

// Stands in for the document's own settings of the tool.
std::map<const ocPanoramaDoc*, int> documentLevels;

// A tool dialog with one setting ("level"), a profile box and OK/Cancel, as the program's tool
// dialogs are built.
class ToolDialog : public ocProfile
{
public:
    // A profile path as third argument makes the dialog edit that profile instead of a document. A
    // dialog without a tool passes two empty strings to reach the title.
    ToolDialog(wxWindow* parent, wxString tool, wxString profile = wxString(), wxString title = "Tool")
        : ocProfile(7, tool, profile)
    {
        Create(parent, wxID_ANY, title);
        CreateControls();
    }

    void CreateControls() override
    {
        wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
        // wxGenericValidator writes the int into the field as text and reads it back as a number.
        top->Add(new ocTextCtrl(this, kLevelId, "", wxDefaultPosition, wxDefaultSize, 0,
                                wxGenericValidator(&m_level)));
        wxStaticBoxSizer* box = new wxStaticBoxSizer(wxHORIZONTAL, this, "Profiles");
        wxComboBox* combo = new wxComboBox(this, ID_PROFILE_COMBO, "", wxDefaultPosition, wxDefaultSize, 0,
                                           nullptr, wxCB_READONLY);
        box->Add(combo);
        box->Add(new wxButton(this, ID_SAVE_PROFILE, "Save..."));
        top->Add(box);
        top->Add(new wxButton(this, wxID_OK, "OK"));
        top->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
        SetSizer(top);
        // Called last, when the other controls exist: while the factory profile is edited, the OK
        // button created above has to end up disabled.
        ocProfile::CreateControls(box, combo);
    }

    void LoadFromDocument(ocPanoramaDoc* doc) override
    {
        // Sets the member alone; the field shows the value after the next transfer to the window,
        // such as the one in InitDialog.
        m_level = documentLevels[doc];
        ocProfile::LoadFromDocument(doc);
    }

    void SaveToDocument(ocPanoramaDoc* doc) override
    {
        documentLevels[doc] = m_level;
        ocProfile::SaveToDocument(doc);
    }

    void LoadFromProfile(wxString profile) override
    {
        // Keeps the path exactly as the base class passed it, so a test can check that it is the
        // English one.
        m_loaded.push_back(profile);
        // With "Profiles/Mine" and "Color tool" the group is "Profiles/Mine/Color tool". A profile
        // without the key leaves m_level as it is, since the current value serves as the default.
        m_level = GetProfileInt(profile + "/" + m_tool, "level", m_level);
        // Before initialisation the member is enough. Afterwards the field has to follow, and the
        // transfer is forced so that typed text gives way to the profile's value.
        if (m_initialised)
            TransferDataToWindow(true);
    }

    void SaveToProfile(wxString profile) override
    {
        // Once the dialog is initialised, the typed text is fetched first, and if that fails
        // nothing is written. Before that the field has not been filled yet, so m_level is written
        // as it stands.
        if (!m_initialised || TransferDataFromWindow())
            WriteProfileInt(profile + "/" + m_tool, "level", m_level);
    }

    ocTextCtrl* Level() { return wxStaticCast(FindWindow(kLevelId), ocTextCtrl); }
    wxComboBox* Combo() { return m_profileCombo; }

    // Sorted, so that the comparisons with Sorted() do not depend on the order in the box.
    wxArrayString Entries()
    {
        wxArrayString entries = Combo()->GetStrings();
        entries.Sort();
        return entries;
    }

    void Choose(const wxString& entry)
    {
        // Selecting by program sends no event, so the one that a user's choice would cause is made
        // by hand and handled before Choose returns.
        Combo()->SetStringSelection(entry);
        wxCommandEvent event(wxEVT_COMBOBOX, ID_PROFILE_COMBO);
        event.SetEventObject(Combo());
        GetEventHandler()->ProcessEvent(event);
    }

    int m_level = 0;
    std::vector<wxString> m_loaded;
};

wxArrayString Sorted(std::initializer_list<wxString> names)
{
    wxArrayString array;
    for (const wxString& n : names)
        array.Add(n);
    array.Sort();
    return array;
}

// Types `name` into the open save dialog and confirms it with OK.
void SaveAsWhenModal(const wxString& name)
{
    // The name is captured by value, because the callback runs after this function has returned.
    octest::WhenModal([name](wxDialog* dialog) {
        ocSaveProfile* save = dynamic_cast<ocSaveProfile*>(dialog);
        if (!save)
        {
            // If some other dialog opens, it is ended at once; otherwise its modal loop would hold
            // up the test.
            dialog->EndModal(-1);
            return;
        }
        // ChangeValue neither sends an event nor stands for typing, so the dirty mark and the text
        // event are added by hand before OK is pressed.
        save->m_nameText->ChangeValue(name);
        save->m_nameText->MarkDirty();
        wxCommandEvent typed(wxEVT_TEXT, ocSaveProfile::ID_NAME);
        save->GetEventHandler()->ProcessEvent(typed);
        octest::Press(save, wxID_OK);
    });
}

typedef octest::ProfileStoreTest ProfileDialog;
}  // namespace

TEST_F(ProfileDialog, BoxListsBuiltInProfilesAlwaysAndUserProfilesWithTheirTool)
{
    // The built-in profiles hold settings of other tools only, so their place in the list cannot
    // come from the color tool. "Other" is left out for lack of that tool's group, and ".hidden"
    // for its leading dot although it has one.
    Store("Factory default settings", "Alignment properties", "low res size", 300);
    Store("Mine", kColorTool, "level", 5);
    Store("Other", "Resize image", "width", 640);
    Store(".hidden", kColorTool, "level", 1);
    Store("New project default settings", "Blending properties", "feather", 20);

    ToolDialog color(m_frame, kColorTool);
    EXPECT_EQ(color.Entries(), Sorted({"Factory default settings", "Mine", "New project default settings"}));
    EXPECT_EQ(color.Combo()->GetSelection(), wxNOT_FOUND);

    ToolDialog resize(m_frame, "Resize image");
    EXPECT_EQ(resize.Entries(), Sorted({"Factory default settings", "New project default settings", "Other"}));

    // Without a tool not even the built-in profiles are offered.
    ToolDialog nameless(m_frame, "");
    EXPECT_EQ(nameless.Combo()->GetCount(), 0u);
    // Building the dialogs must leave the configuration path at the root, or later relative
    // lookups would start in the wrong group.
    const wxString path = wxConfigBase::Get()->GetPath();
    EXPECT_TRUE(path.empty() || path == "/") << path;
}

TEST_F(ProfileDialog, WhichProfilesHoldSettingsForATool)
{
    Store("Mine", kColorTool, "level", 5);
    struct Case
    {
        const char* profile;
        const char* tool;
        bool expected;
    };
    // Looked up from the root. A built-in name counts for any named tool, with or without
    // "Profiles/", but an empty tool name is refused even there. Other profiles need a group of
    // the tool: "Profiles/Mine" has one for "Color tool" and none for "Resize image".
    const Case fromRoot[] = {
        {"", "Color tool", false},
        {"Profiles/", "Color tool", false},
        {"Profiles/Factory default settings", "", false},
        {"Factory default settings", "Anything", true},
        {"Profiles/New project default settings", "Anything", true},
        {"Profiles/Mine", "Color tool", true},
        {"Profiles/Mine", "Resize image", false},
        {"Profiles/Nobody", "Color tool", false},
        {"Mine", "Color tool", false},  // a bare name is looked up from the current path
    };
    for (const Case& c : fromRoot)
        EXPECT_EQ(ocProfile::ProfileHasSettingsForTool(c.profile, c.tool), c.expected)
            << c.profile << " / " << c.tool;
    // From inside /Profiles the bare name "Mine", refused in the last case above, leads to the
    // group.
    wxConfigBase::Get()->SetPath("/Profiles");
    EXPECT_TRUE(ocProfile::ProfileHasSettingsForTool("Mine", kColorTool));
    wxConfigBase::Get()->SetPath("/");
}

TEST_F(ProfileDialog, GermanBoxShowsTranslatedNamesAndLoadsTheEnglishPath)
{
    // The language has to change before the dialog is built, since the box takes its entries then.
    octest::SwitchToGerman({{"Factory default settings", "Werkseinstellungen"},
                            {"New project default settings", "Vorgaben für neue Projekte"}});
    Store("Factory default settings", kColorTool, "level", 3);
    Store("Mine", kColorTool, "level", 5);

    ToolDialog dialog(m_frame, kColorTool);
    dialog.InitDialog();
    EXPECT_EQ(dialog.Entries(), Sorted({L"Mine", octest::kGermanNewProject, L"Werkseinstellungen"}));

    dialog.Choose("Werkseinstellungen");
    ASSERT_EQ(dialog.m_loaded.size(), 1u);
    // The groups in the store keep their English names in any language, so the translated entry
    // has to be turned back before the path is built.
    EXPECT_EQ(dialog.m_loaded[0], "Profiles/Factory default settings");
    EXPECT_EQ(dialog.Level()->GetValue(), "3");
    dialog.Choose("Mine");
    EXPECT_EQ(dialog.m_loaded.back(), "Profiles/Mine");
    EXPECT_EQ(dialog.m_level, 5);

    EXPECT_EQ(ocProfile::GetEnglishProfileName(octest::kGermanNewProject), "New project default settings");
    EXPECT_EQ(ocProfile::GetLocalizedProfileName("Factory default settings"), "Werkseinstellungen");
    // A user's own profile has no translation and keeps its name.
    EXPECT_EQ(ocProfile::GetLocalizedProfileName("Mine"), "Mine");
}

TEST_F(ProfileDialog, EditingAProfileHidesTheBoxAndProtectsTheFactoryProfile)
{
    // The factory profile can be looked at but not overwritten, hence the disabled OK. The new
    // project profile is open to editing. The box is hidden in both, as the profile is already
    // fixed.
    ToolDialog factory(m_frame, kColorTool, "Profiles/Factory default settings");
    EXPECT_FALSE(factory.m_profileBox->GetStaticBox()->IsShown());
    EXPECT_FALSE(factory.Combo()->IsShown());
    EXPECT_FALSE(factory.FindWindow(wxID_OK)->IsEnabled());

    ToolDialog newProject(m_frame, kColorTool, "Profiles/New project default settings");
    EXPECT_FALSE(newProject.Combo()->IsShown());
    EXPECT_TRUE(newProject.FindWindow(wxID_OK)->IsEnabled());

    // OK in this mode writes the profile, not a document.
    newProject.InitDialog();
    // The 9 goes from the field through m_level to the level key of the profile named in the
    // constructor.
    newProject.Level()->SetValue("9");
    octest::Press(&newProject, wxID_OK);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/New project default settings/Color tool/level", 0), 9);
}

TEST_F(ProfileDialog, OkWithADocumentStoresIntoTheDocumentOnly)
{
    ocPanoramaDoc doc;
    documentLevels[&doc] = 4;
    ToolDialog dialog(m_frame, kColorTool);
    dialog.SetDoc(&doc);
    // Loading comes before InitDialog: it puts 4 into m_level, and InitDialog then shows it in the
    // field.
    dialog.LoadFromDocument(&doc);
    dialog.InitDialog();
    EXPECT_EQ(dialog.Level()->GetValue(), "4");
    dialog.Level()->SetValue("12");
    // Typing alone must leave the document unmodified; that changes with OK.
    EXPECT_FALSE(doc.IsModified());

    octest::Press(&dialog, wxID_OK);
    EXPECT_EQ(documentLevels[&doc], 12);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ProfileNames(), Sorted({"Factory default settings", "New project default settings"}));
    // The key is the address of a local document, which is about to go out of use.
    documentLevels.erase(&doc);
}

TEST_F(ProfileDialog, SavingToAProfileWritesItAndSelectsItsEntryOnce)
{
    Store("Mine", kColorTool, "level", 5);
    ToolDialog dialog(m_frame, kColorTool);
    dialog.InitDialog();
    dialog.Level()->SetValue("21");

    // Prepared before the button is pressed, because the press opens the save dialog and returns
    // after that has closed.
    SaveAsWhenModal("Fresh");
    octest::Press(&dialog, ocProfile::ID_SAVE_PROFILE);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Fresh/Color tool/level", 0), 21);
    EXPECT_EQ(dialog.Combo()->GetStringSelection(), "Fresh");

    dialog.Level()->SetValue("22");
    // "Mine" is already in the box and holds 5. Saving replaces the value with 22 and selects the
    // existing entry instead of adding a second one.
    SaveAsWhenModal("Mine");
    octest::Press(&dialog, ocProfile::ID_SAVE_PROFILE);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Profiles/Mine/Color tool/level", 0), 22);
    EXPECT_EQ(dialog.Combo()->GetStringSelection(), "Mine");
    EXPECT_EQ(dialog.Entries(), Sorted({"Factory default settings", "Fresh", "Mine", "New project default settings"}));

    // Cancelling the save dialog changes neither the store nor the box.
    octest::PressWhenModal(wxID_CANCEL);
    octest::Press(&dialog, ocProfile::ID_SAVE_PROFILE);
    // The four are the two built-in profiles, "Fresh" and "Mine".
    EXPECT_EQ(dialog.Combo()->GetCount(), 4u);
    EXPECT_EQ(dialog.Combo()->GetStringSelection(), "Mine");
}

TEST_F(ProfileDialog, UnsafeNamesNeverBecomeSettingsGroups)
{
    ToolDialog dialog(m_frame, kColorTool);
    dialog.InitDialog();
    // A slash or ".." would lead the configuration path out of the profile: from /Profiles, "../x"
    // means /x. A name with a leading dot would be left out of the box.
    const char* const names[] = {"../x", "a/b", "a\\b", ".hidden", "..", "tab\there", "bell\x07"};
    for (const char* name : names)
    {
        // The save dialog refuses the name and stays open; the test then cancels it.
        octest::WhenModal([name](wxDialog* save) {
            ocSaveProfile* dialog = wxStaticCast(save, ocSaveProfile);
            dialog->m_nameText->ChangeValue(name);
            octest::Press(dialog, wxID_OK);
            // Noted before Cancel closes the dialog, since IsModal would be false afterwards in
            // either case.
            const bool stillOpen = dialog->IsModal();
            octest::Press(dialog, wxID_CANCEL);
            EXPECT_TRUE(stillOpen) << name;
        });
        testing::internal::CaptureStderr();
        octest::Press(&dialog, ocProfile::ID_SAVE_PROFILE);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("cannot be used for a profile"), std::string::npos) << name;
    }
    EXPECT_EQ(ProfileNames(), Sorted({"Factory default settings", "New project default settings"}));
    EXPECT_FALSE(HasGroup("/x"));
    EXPECT_FALSE(HasGroup("/a"));
    EXPECT_EQ(dialog.Combo()->GetCount(), 2u);

    // Pruning reaches only a tool's group inside a profile.
    Store("Mine", kColorTool, "level", 5);
    wxConfigBase::Get()->Write("/Settings/Keep/value", 1);
    // Each call breaks one condition. An empty profile or "Profiles/.." would lead to /Settings
    // itself, an empty tool would name the whole profile "Mine", and "Settings" with "Keep" is an
    // existing group outside the profiles. Both groups checked below must survive.
    ocProfile::DeleteToolFromProfile("", "Settings");
    ocProfile::DeleteToolFromProfile("Profiles/Mine", "");
    ocProfile::DeleteToolFromProfile("Profiles/..", "Settings");
    ocProfile::DeleteToolFromProfile("Settings", "Keep");
    EXPECT_TRUE(HasGroup("/Settings/Keep"));
    EXPECT_TRUE(HasGroup("/Profiles/Mine/Color tool"));
    wxConfigBase::Get()->DeleteGroup("/Settings/Keep");
}

TEST_F(ProfileDialog, DeleteFromProfileRemovesOnlyThisToolsGroup)
{
    Store("Mine", kColorTool, "level", 5);
    // A second tool in the same profile shows whether the deletion stops at the dialog's own
    // group.
    Store("Mine", "Resize image", "width", 640);
    ToolDialog dialog(m_frame, kColorTool);
    dialog.DeleteFromProfile("Profiles/Mine");
    EXPECT_FALSE(HasGroup("/Profiles/Mine/Color tool"));
    EXPECT_TRUE(HasGroup("/Profiles/Mine/Resize image"));
}

TEST_F(ProfileDialog, PositionIsRememberedPerToolWhileTheProgramRuns)
{
    wxPoint moved;
    {
        ToolDialog first(m_frame, "Fine tuning");
        EXPECT_EQ(first.m_positionKey, "Fine tuning");
        first.Show();
        first.Move(123, 77);
        // Handed over directly, so the test need not wait for the window system to report the
        // move.
        wxMoveEvent event(wxPoint(123, 77), first.GetId());
        first.GetEventHandler()->ProcessEvent(event);
        moved = first.wxWindow::GetScreenPosition();
        // ocProfile's GetPosition hides the one of wxWindow and returns a pointer to the
        // remembered position, null for a tool that was never moved. The window's real place is
        // therefore asked for with wxWindow:: in front.
        ASSERT_NE(first.GetPosition(), nullptr);
        EXPECT_EQ(wxPoint(first.GetPosition()->x, first.GetPosition()->y), moved);
    }
    // The first dialog is destroyed by now, so the position must be kept outside the dialog, under
    // the tool's name.
    ToolDialog again(m_frame, "Fine tuning");
    EXPECT_EQ(again.wxWindow::GetPosition(), moved);

    // A tool never moved opens centred on its parent.
    ToolDialog fresh(m_frame, "Trimming properties");
    const wxRect parent = m_frame->GetRect();
    const wxRect rect = fresh.GetRect();
    // One pixel is allowed because halving drops the remainder: a width of 301 gives 150.
    EXPECT_NEAR(rect.x + rect.width / 2, parent.x + parent.width / 2, 1);
    EXPECT_NEAR(rect.y + rect.height / 2, parent.y + parent.height / 2, 1);
    EXPECT_EQ(fresh.GetPosition(), nullptr);
    // Nothing of it reaches the configuration store.
    EXPECT_EQ(ProfileNames(), Sorted({"Factory default settings", "New project default settings"}));
}

TEST_F(ProfileDialog, DialogsWithoutToolsKeepTheirPositionsByEnglishTitle)
{
    octest::SwitchToGerman({{"Notes", "Notizen"}});
    // With no tool name the title serves as the key. Two such dialogs with different titles must
    // not share a position.
    ToolDialog notes(m_frame, "", "", "Notes");
    ToolDialog about(m_frame, "", "", "Project properties");
    EXPECT_EQ(notes.m_positionKey, "Notes");
    EXPECT_EQ(notes.GetTitle(), "Notizen");
    notes.SetPosition(10, 20);
    about.SetPosition(30, 40);
    ASSERT_NE(notes.GetPosition(), nullptr);
    EXPECT_EQ(notes.GetPosition()->x, 10);
    EXPECT_EQ(about.GetPosition()->y, 40);
    // Loading the strings again while the title reads "Notizen" must not turn the key into the
    // translated title, or the stored position would no longer be found.
    ocLocalizedDialog::LoadAllDialogStrings();
    EXPECT_EQ(notes.m_positionKey, "Notes");
}
