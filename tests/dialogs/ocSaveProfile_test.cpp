/*
 * Tests the dialog that chooses the profile name under which a tool's settings are saved. The
 * fixture adds two profiles to its base's store, and the tests drive the dialog with hand-made
 * events, either after a plain InitDialog or inside a modal loop through RunWith. Afterwards they
 * read the outcome from two fields, the name as displayed and its English form. A test that needs
 * German installs it before constructing the dialog, because the labels are set during
 * construction.
 */
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/german_catalog.h"
#include "dialogs/ocSaveProfile.h"
#include "dialogs/ocTextCtrl.h"
#include "dialogs/profile_fixture.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <functional>
#include <map>

namespace
{
// Must equal the translation that German() installs, since the dialog is expected to recognise the
// factory profile by its translated name.
const wchar_t* const kGermanFactory = L"Werkseinstellungen";

class SaveProfileDialog : public octest::ProfileStoreTest
{
protected:
    void SetUp() override
    {
        // The base prepares the store, so it has to run before anything is stored.
        octest::ProfileStoreTest::SetUp();
        // Only "Mine" holds settings for the "Color tool" that the tests open the dialog for, so
        // the two profiles show the list both with and without a check mark.
        Store("Mine", "Color tool", "level", 5);
        Store("Other", "Resize image", "width", 640);
    }

    static void German()
    {
        // The escapes are the UTF-8 bytes of the umlaut. %1 stands for the tool's name, which is
        // translated by an entry of its own.
        octest::SwitchToGerman({{"Factory default settings", "Werkseinstellungen"},
                                {"New project default settings", "Vorgaben f\xc3\xbcr neue Projekte"},
                                {"Color tool", "Farbwerkzeug"},
                                {"Profiles containing settings for %1", "Profile mit Einstellungen f\xc3\xbcr %1"}});
    }

    // Name -> image index of every entry of the list.
    static std::map<wxString, int> Entries(ocSaveProfile& dialog)
    {
        // The map loses the order and merges equal names, so tests that care about either ask the
        // list control directly.
        std::map<wxString, int> entries;
        for (long i = 0; i < dialog.m_profileList->GetItemCount(); ++i)
        {
            wxListItem item;
            item.SetId(i);
            // GetItem fills in only what the mask asks for; without the image bit the check mark
            // could not be read.
            item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_IMAGE);
            dialog.m_profileList->GetItem(item);
            entries[item.GetText()] = item.GetImage();
        }
        return entries;
    }

    static wxString Selected(ocSaveProfile& dialog)
    {
        // Starting at -1 includes the first row in the search. A result of -1 means that nothing
        // is selected and becomes an empty string.
        const long i = dialog.m_profileList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        return i < 0 ? wxString() : dialog.m_profileList->GetItemText(i);
    }

    // What the user's typing does: the text changes and the field reports it.
    static void Type(ocSaveProfile& dialog, const wxString& text)
    {
        // ChangeValue sends no event of its own, unlike SetValue, so the dialog sees exactly the
        // one event sent below.
        dialog.m_nameText->ChangeValue(text);
        wxCommandEvent typed(wxEVT_TEXT, ocSaveProfile::ID_NAME);
        typed.SetEventObject(dialog.m_nameText);
        dialog.GetEventHandler()->ProcessEvent(typed);
    }

    static bool OkEnabled(ocSaveProfile& dialog)
    {
        // The button's state comes from update events that normally wait for idle time. Sending
        // them now keeps the answer from being stale.
        dialog.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return dialog.FindWindow(wxID_OK)->IsEnabled();
    }

    // Runs the dialog modally with `action` done inside its loop.
    static int RunWith(ocSaveProfile& dialog, std::function<void(ocSaveProfile&)> action)
    {
        // ShowModal blocks, so the action has to be queued before it. The action must also end the
        // dialog, or ShowModal does not return.
        octest::WhenModal([action](wxDialog* shown) { action(*wxStaticCast(shown, ocSaveProfile)); });
        return dialog.ShowModal();
    }
};
}  // namespace

TEST_F(SaveProfileDialog, ListsEveryProfileButTheFactoryOneWithCheckMarksForTheTool)
{
    German();
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    dialog.InitDialog();
    // Image 1 is the check mark of a profile with settings for the tool, 0 its absence. The
    // factory profile must not appear at all.
    const std::map<wxString, int> expected = {{octest::kGermanNewProject, 1}, {"Mine", 1}, {"Other", 0}};
    EXPECT_EQ(Entries(dialog), expected);
    // Sorted by text, whatever the store's order.
    EXPECT_EQ(dialog.m_profileList->GetItemText(0), "Mine");
    // Sorting uses the translated text: the German name comes last, whereas the English one would
    // stand between "Mine" and "Other".
    EXPECT_EQ(dialog.m_profileList->GetItemText(2), octest::kGermanNewProject);
    dialog.InitDialog();  // showing again fills the list afresh
    EXPECT_EQ(dialog.m_profileList->GetItemCount(), 3);
}

TEST_F(SaveProfileDialog, LegendNamesTheToolInTheCurrentLanguage)
{
    German();
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    wxString legend = dialog.m_legendText->GetLabel();
    // The label may be wrapped over several lines, so the breaks are turned back into spaces
    // before comparing.
    legend.Replace("\n", " ");
    EXPECT_EQ(legend, L"Profile mit Einstellungen f\u00fcr Farbwerkzeug");
    // The title has no entry in the test catalogue and so stays English.
    EXPECT_EQ(dialog.GetTitle(), "Save settings to a profile");
}

TEST_F(SaveProfileDialog, OpeningWithAListedNameSelectsItsEntryAndTheFieldText)
{
    ocSaveProfile dialog("Color tool", "Mine", m_frame, wxDefaultPosition);
    dialog.InitDialog();
    EXPECT_EQ(Selected(dialog), "Mine");
    EXPECT_EQ(dialog.m_nameText->GetValue(), "Mine");
    long from = 0, to = 0;
    // The selection from 0 to 4 covers the whole of "Mine", so the first key typed replaces it.
    dialog.m_nameText->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 4);
}

TEST_F(SaveProfileDialog, TypingFollowsTheListExactly)
{
    German();
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    const int answer = RunWith(dialog, [](ocSaveProfile& d) {
        Type(d, "mine");  // differs only in case: no entry
        EXPECT_EQ(Selected(d), "");
        Type(d, "Mine");
        EXPECT_EQ(Selected(d), "Mine");
        Type(d, "Mine2");
        EXPECT_EQ(Selected(d), "");
        Type(d, octest::kGermanNewProject);
        EXPECT_EQ(Selected(d), octest::kGermanNewProject);
        // Neither the silent text change nor the list's following it may count as an edit by the
        // user.
        EXPECT_FALSE(d.m_nameText->IsModified());
        octest::Press(&d, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    // The translated name that was typed is mapped back to the English one, while m_profile keeps
    // what the user saw.
    EXPECT_EQ(dialog.m_englishProfile, "New project default settings");
    EXPECT_EQ(dialog.m_profile, octest::kGermanNewProject);
}

TEST_F(SaveProfileDialog, PickingFromTheListFillsTheName)
{
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    const int answer = RunWith(dialog, [](ocSaveProfile& d) {
        wxListEvent picked(wxEVT_LIST_ITEM_SELECTED, ocSaveProfile::ID_LIST);
        // Rows follow the sorted English names: "Mine" is 0, "New project default settings" 1 and
        // "Other" 2.
        picked.m_itemIndex = 1;  // "New project default settings"
        d.GetEventHandler()->ProcessEvent(picked);
        EXPECT_EQ(d.m_nameText->GetValue(), "New project default settings");
        // Activating a row both takes its name and ends the dialog with OK, so nothing presses the
        // button here.
        wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ocSaveProfile::ID_LIST);
        activated.m_itemIndex = 2;  // "Other"
        d.GetEventHandler()->ProcessEvent(activated);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.m_profile, "Other");
    EXPECT_EQ(dialog.m_englishProfile, "Other");
}

TEST_F(SaveProfileDialog, NewNameTypedAndEnteredIsTakenAsTyped)
{
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    const int answer = RunWith(dialog, [](ocSaveProfile& d) {
        Type(d, "Evening light");
        // Enter in the name field closes the dialog just as OK does. A new name has no
        // translation, so both results are equal.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ocSaveProfile::ID_NAME);
        d.GetEventHandler()->ProcessEvent(enter);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.m_profile, "Evening light");
    EXPECT_EQ(dialog.m_englishProfile, "Evening light");
}

TEST_F(SaveProfileDialog, EmptyAndFactoryNamesCannotBeConfirmed)
{
    German();
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    const int answer = RunWith(dialog, [](ocSaveProfile& d) {
        EXPECT_FALSE(OkEnabled(d));
        Type(d, kGermanFactory);
        EXPECT_FALSE(OkEnabled(d));
        // Enter does not pass through the disabled button, so its handler has to refuse the name
        // itself.
        wxCommandEvent enter(wxEVT_TEXT_ENTER, ocSaveProfile::ID_NAME);
        d.GetEventHandler()->ProcessEvent(enter);  // does nothing
        EXPECT_TRUE(d.IsModal());
        // The English factory name stays reserved even while the dialog runs in German.
        Type(d, "Factory default settings");
        EXPECT_FALSE(OkEnabled(d));
        Type(d, "Mine");
        EXPECT_TRUE(OkEnabled(d));
        octest::Press(&d, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    // Cancelling leaves both results empty, although "Mine" was typed last.
    EXPECT_EQ(dialog.m_profile, "");
    EXPECT_EQ(dialog.m_englishProfile, "");
}

TEST_F(SaveProfileDialog, UnsafeNamesAreRefusedWithAMessageOnEveryPath)
{
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    // The refusal messages arrive on stderr, so the capture has to begin before the dialog runs.
    testing::internal::CaptureStderr();
    const int answer = RunWith(dialog, [](ocSaveProfile& d) {
        for (const char* name : {"../x", "a/b", "back\\slash", ".dot", "line\nbreak"})
        {
            Type(d, name);
            wxCommandEvent enter(wxEVT_TEXT_ENTER, ocSaveProfile::ID_NAME);
            d.GetEventHandler()->ProcessEvent(enter);
            // After Enter was refused, the same name is tried through OK, which must refuse it
            // with a message of its own and keep the dialog open.
            octest::Press(&d, wxID_OK);
            EXPECT_TRUE(d.IsModal()) << name;
        }
        octest::Press(&d, wxID_CANCEL);
    });
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, wxID_CANCEL);
    size_t count = 0;
    // Each search starts one character after the last hit, so each message is counted once: five
    // names by two paths make ten.
    for (size_t at = messages.find("cannot be used for a profile"); at != std::string::npos;
         at = messages.find("cannot be used for a profile", at + 1))
        ++count;
    EXPECT_EQ(count, 10u);  // Enter and OK, for each name
    EXPECT_NE(messages.find("\"../x\""), std::string::npos);
    EXPECT_NE(messages.find("\"line?break\""), std::string::npos);  // control characters shown, not obeyed
}

// OK first hands a still-modified name field its Enter; the dialog must end once, through OK.
TEST_F(SaveProfileDialog, OkWithAnUnreportedEditEndsTheDialogOnce)
{
    ocSaveProfile dialog("Color tool", "", m_frame, wxDefaultPosition);
    const int answer = RunWith(dialog, [](ocSaveProfile& d) {
        // The dialog is not told of this text, so OK has to take it from the field itself.
        d.m_nameText->ChangeValue("Typed without events");
        octest::Press(&d, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(dialog.m_englishProfile, "Typed without events");
}
