// The "Top and bottom caps" dialog driven as a user would: its controls against the stored cap
// settings, the type choices and what they enable, the colour and file choosers it opens.
#include "support/octest.h"

#include "dialogs/chooser_driver.h"
#include "dialogs/dialog_driver.h"
#include "dialogs/german_catalog.h"
#include "dialogs/ocCaps.h"
#include "dialogs/ocColorWell.h"
#include "dialogs/ocFileDialog.h"
#include "dialogs/ocTextCtrl.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/translation.h>

#include <functional>

namespace
{
// Entries are read and written with this relative path; DeleteGroup() gets it with a leading
// slash, which makes the path absolute whatever the config object's current path is.
const wxString kSection = wxS("Settings/Top and bottom caps");
// Returned by Stored() when an entry is absent, so that "never written" can be told apart from
// "written as an empty string".
const wxString kNothing = wxS("<not stored>");

// The controls of one cap group.
struct Group
{
    // Prefix of the stored entry names: "top" with "type" gives "top type". The loops over both
    // groups also print it, to tell which cap failed.
    const char* key;
    int type, color, file, browse;
};
const Group kTop{"top", ocCaps::ID_TOP_TYPE, ocCaps::ID_TOP_COLOR, ocCaps::ID_TOP_FILENAME, ocCaps::ID_TOP_BROWSE};
const Group kBottom{"bottom", ocCaps::ID_BOTTOM_TYPE, ocCaps::ID_BOTTOM_COLOR, ocCaps::ID_BOTTOM_FILENAME,
                    ocCaps::ID_BOTTOM_BROWSE};

// Runs the dialog against the real configuration. The settings section and the two static Browse
// memories of ocCaps outlive a dialog, so they are put back before each test.
class CapsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup("/" + kSection);
        ocCaps::m_CapsFolder.clear();
        // Static in ocCaps, so a Browse in one test would otherwise change where the next test's
        // chooser starts. The Browse test expects exactly this 2 at its first chooser.
        ocCaps::m_CapsFilterIndex = 2;
    }

    void TearDown() override
    {
        // The German test installs a process-wide translations object; left in place, it would
        // change the labels that later tests compare with English text.
        wxTranslations::Set(nullptr);
        wxConfigBase::Get()->DeleteGroup("/" + kSection);
    }

    // Shows the dialog modally with `action` done inside its loop; returns its answer.
    static int RunDialog(std::function<void(ocCaps&)> action)
    {
        // The dialog lives on the stack and the callback refers to it and to `action` by
        // reference. That holds because the callback runs inside ShowModal(), before this function
        // returns.
        ocCaps dialog(nullptr);
        octest::WhenModal([&](wxDialog* shown) {
            ocCaps* caps = dynamic_cast<ocCaps*>(shown);
            // A different dialog on top of the registry gives null here; the test then fails with
            // a message instead of running `action` on the wrong window.
            if (caps)
                action(*caps);
            else
                ADD_FAILURE() << "the caps dialog is not the newest dialog";
            // Reached with the loop still running when `action` pressed neither OK nor Cancel, or
            // never ran. Ending with -1 keeps the test from hanging and cannot be mistaken for
            // wxID_OK or wxID_CANCEL.
            if (dialog.IsModal())
                dialog.EndModal(-1);
        });
        return dialog.ShowModal();
    }

    // Reads the configuration, not the controls, so it shows what the dialog really saved: group
    // kTop with entry "type" looks up "top type".
    static wxString Stored(const Group& group, const char* entry)
    {
        return app->GetProfileString(kSection, wxString(group.key) + " " + entry, kNothing);
    }

    static wxColour StoredColour(const Group& group)
    {
        // The fallback (1, 2, 3) differs from every colour the tests expect, so a missing entry
        // fails the comparison instead of passing by chance.
        return app->GetProfileColor(kSection, wxString(group.key) + " color", wxColour(1, 2, 3));
    }

    static void Store(const Group& group, const char* entry, const wxString& value)
    {
        app->WriteProfileString(kSection, wxString(group.key) + " " + entry, value);
    }

    static wxComboBox* TypeChoice(ocCaps& caps, const Group& group)
    {
        return wxStaticCast(caps.FindWindow(group.type), wxComboBox);
    }

    static ocTextCtrl* FileField(ocCaps& caps, const Group& group)
    {
        return wxStaticCast(caps.FindWindow(group.file), ocTextCtrl);
    }

    static ocColorWell* Swatch(ocCaps& caps, const Group& group)
    {
        return wxStaticCast(caps.FindWindow(group.color), ocColorWell);
    }

    // Picks a type in the choice the way the toolkit reports it.
    static void Choose(ocCaps& caps, const Group& group, const wxString& label)
    {
        wxComboBox* choice = TypeChoice(caps, group);
        // The label is matched against the text on show, so under a catalog it must be the
        // translated one, as with "Spiegelkugel". On a miss the ASSERT leaves only this helper;
        // the calling test goes on.
        const int index = choice->FindString(label);
        ASSERT_NE(index, wxNOT_FOUND) << label;
        // SetSelection() changes the control but sends no event. The wxEVT_COMBOBOX below is what
        // lets the dialog notice the new type, with the index in SetInt() as in a user's pick.
        choice->SetSelection(index);
        wxCommandEvent selected(wxEVT_COMBOBOX, group.type);
        selected.SetEventObject(choice);
        selected.SetInt(index);
        choice->GetEventHandler()->ProcessEvent(selected);
    }

    // Which of swatch, file name field and Browse button the update rules enable.
    static std::vector<bool> Enabled(ocCaps& caps, const Group& group)
    {
        // Update handlers normally run at idle time, which does not come while a test action is
        // running. Forcing them for the dialog and its children makes the enabled states current
        // before they are read.
        caps.UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return {caps.FindWindow(group.color)->IsEnabled(), caps.FindWindow(group.file)->IsEnabled(),
                caps.FindWindow(group.browse)->IsEnabled()};
    }

    // A click on a swatch, as the mouse gives it.
    static void ClickSwatch(ocCaps& caps, const Group& group)
    {
        // The well turns the mouse press into a button event for its owner. ProcessEvent() is
        // synchronous, so a modal colour chooser opened by the click has already closed when this
        // helper returns.
        ocColorWell* well = Swatch(caps, group);
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetId(group.color);
        down.SetEventObject(well);
        well->GetEventHandler()->ProcessEvent(down);
    }

    static const std::vector<bool> kFillControls, kImageControls, kNoControls;
};

// Each list is in the order Enabled() returns: swatch, file name field, Browse button. A colour
// fill needs just the swatch, an image the other two, and a mirror ball none of them.
const std::vector<bool> CapsDialog::kFillControls{true, false, false};
const std::vector<bool> CapsDialog::kImageControls{false, true, true};
const std::vector<bool> CapsDialog::kNoControls{false, false, false};
}  // namespace

// Creates the dialog through the wxWidgets class table, without showing it, and checks its fixed
// make-up: identity, type lists, swatch size and buttons.
TEST_F(CapsDialog, IsCreatableByNameWithItsControls)
{
    // An unregistered class name gives null, and the cast passes null on, so the ASSERT below
    // covers both an unknown name and a wrong type.
    wxObject* made = wxCreateDynamicObject("ocCaps");
    ocCaps* caps = dynamic_cast<ocCaps*>(made);
    ASSERT_NE(caps, nullptr);
    EXPECT_EQ(caps->GetId(), ocCaps::ID_DIALOG);
    EXPECT_EQ(caps->m_helpId, 16u);
    EXPECT_EQ(caps->GetTitle(), "Top and bottom caps");
    for (const Group& group : {kTop, kBottom})
    {
        wxComboBox* choice = TypeChoice(*caps, group);
        ASSERT_NE(choice, nullptr);
        EXPECT_TRUE(choice->HasFlag(wxCB_READONLY));
        wxArrayString types;
        for (const char* type : {"Mirror ball", "Fill with color", "Image"})
            types.Add(type);
        // Order counts as well as content: wxArrayString compares element by element. No catalog
        // is installed here, so the labels are the English source strings.
        EXPECT_EQ(choice->GetStrings(), types);
        EXPECT_EQ(Swatch(*caps, group)->GetSize(), wxSize(20, 20));
        EXPECT_NE(FileField(*caps, group), nullptr);
        EXPECT_NE(caps->FindWindow(group.browse), nullptr);
    }
    for (int id : {wxID_OK, wxID_CANCEL, wxID_HELP})
        EXPECT_NE(caps->FindWindow(id), nullptr) << id;
    EXPECT_FALSE(caps->GetBitmapResource("any").IsOk());
    EXPECT_FALSE(caps->GetIconResource("any").IsOk());
    // Made on the heap without a parent, so nothing else would dispose of it.
    caps->Destroy();
}

// Covers the defaults in both directions: what empty settings show in the controls, and what a
// plain OK then writes.
TEST_F(CapsDialog, WithNothingStoredBothCapsAreWhiteFillsAndOkStoresThreeEntriesEach)
{
    const int answer = RunDialog([](ocCaps& caps) {
        for (const Group& group : {kTop, kBottom})
        {
            EXPECT_EQ(TypeChoice(caps, group)->GetValue(), "Fill with color") << group.key;
            EXPECT_EQ(Swatch(caps, group)->GetColor(), *wxWHITE) << group.key;
            EXPECT_EQ(FileField(caps, group)->GetValue(), "") << group.key;
            EXPECT_EQ(Enabled(caps, group), kFillControls) << group.key;
        }
        octest::Press(&caps, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    for (const Group& group : {kTop, kBottom})
    {
        EXPECT_EQ(Stored(group, "type"), "Fill with color") << group.key;
        // An empty name must really be written: had the entry been left out, Stored() would return
        // kNothing and not "".
        EXPECT_EQ(Stored(group, "filename"), "") << group.key;
        EXPECT_EQ(StoredColour(group), *wxWHITE) << group.key;
    }
}

// The top cap has a file name but no type, the bottom cap a type and colour but no file name. Two
// runs follow on the same settings: a Cancel that must write nothing, then an OK that must keep
// everything.
TEST_F(CapsDialog, StoredCapsFillTheControlsWithoutOpeningAMissingPicture)
{
    Store(kTop, "filename", "/nowhere/sky.jpg");  // no type stored: the file name makes it an image cap
    Store(kBottom, "type", "Mirror ball");
    app->WriteProfileColor(kSection, "bottom color", wxColour(10, 20, 30));

    // Capture spans both runs, since the search for "Cannot find" further down has to cover
    // opening the dialog as well as pressing OK.
    testing::internal::CaptureStderr();
    int answer = RunDialog([](ocCaps& caps) {
        EXPECT_EQ(TypeChoice(caps, kTop)->GetValue(), "Image");
        EXPECT_EQ(FileField(caps, kTop)->GetValue(), "/nowhere/sky.jpg");
        EXPECT_EQ(Enabled(caps, kTop), kImageControls);
        EXPECT_EQ(caps.m_TopCap.m_Image, nullptr);
        EXPECT_EQ(TypeChoice(caps, kBottom)->GetValue(), "Mirror ball");
        EXPECT_EQ(Swatch(caps, kBottom)->GetColor(), wxColour(10, 20, 30));
        EXPECT_EQ(Enabled(caps, kBottom), kNoControls);

        // Changes that Cancel throws away.
        Choose(caps, kTop, "Fill with color");
        FileField(caps, kBottom)->ChangeValue("/elsewhere/ground.png");
        octest::Press(&caps, wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    // The test never stored these two entries, so finding either would prove that Cancel had
    // written. The top file name would prove nothing, as it was there beforehand.
    EXPECT_EQ(Stored(kTop, "type"), kNothing);
    EXPECT_EQ(Stored(kBottom, "filename"), kNothing);

    // OK keeps the missing picture's name as it was stored, and the cap an image cap.
    answer = RunDialog([](ocCaps& caps) { octest::Press(&caps, wxID_OK); });
    EXPECT_EQ(answer, wxID_OK);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.find("Cannot find"), std::string::npos) << messages;
    EXPECT_EQ(Stored(kTop, "filename"), "/nowhere/sky.jpg");
    // Until this OK the type was only inferred from the file name; now it is stored in its own
    // right.
    EXPECT_EQ(Stored(kTop, "type"), "Image");
    EXPECT_EQ(Stored(kBottom, "type"), "Mirror ball");
    EXPECT_EQ(StoredColour(kBottom), wxColour(10, 20, 30));
}

TEST_F(CapsDialog, ATypeChoiceSwitchesItsOwnGroupAtOnceAndTypedNamesNeedNoEnter)
{
    for (const Group& group : {kTop, kBottom})
    {
        // Compared by control id because the loop variable refers to a copy in the initializer
        // list, so its address is not that of kTop.
        const Group other = group.type == kTop.type ? kBottom : kTop;
        // Each pass needs empty settings. Without this, the second pass would find the top cap
        // stored as "Image" by the first, and the checks that the other group is still a colour
        // fill would fail.
        SetUp();
        const int answer = RunDialog([&](ocCaps& caps) {
            Choose(caps, group, "Image");
            EXPECT_EQ(Enabled(caps, group), kImageControls) << group.key;
            EXPECT_EQ(Enabled(caps, other), kFillControls) << group.key;
            Choose(caps, group, "Mirror ball");
            EXPECT_EQ(Enabled(caps, group), kNoControls) << group.key;
            Choose(caps, group, "Fill with color");
            EXPECT_EQ(Enabled(caps, group), kFillControls) << group.key;

            Choose(caps, group, "Image");
            // ChangeValue() sends no text event, so the dialog hears nothing of the new name; OK
            // has to read the field itself for it to be stored.
            FileField(caps, group)->ChangeValue("/photos/sky one.png");  // typed, no Enter
            octest::Press(&caps, wxID_OK);
        });
        EXPECT_EQ(answer, wxID_OK);
        EXPECT_EQ(Stored(group, "type"), "Image") << group.key;
        EXPECT_EQ(Stored(group, "filename"), "/photos/sky one.png") << group.key;
        EXPECT_EQ(Stored(other, "type"), "Fill with color") << group.key;
        EXPECT_EQ(Stored(other, "filename"), "") << group.key;
    }
}

TEST_F(CapsDialog, TheSwatchOpensTheColourChooserAndKeepsItsColourOnCancel)
{
    // Black is seeded into the shared colour data so that the white offered later can only have
    // come from the cap, not from the colour last used.
    ocApp::ColourData.SetColour(*wxBLACK);
    // The script's steps answer the choosers in the order they open: the first accepts a colour,
    // the second picks green but cancels.
    octest::ChooserScript<wxColourDialog> chooser;
    wxColour offered;
    chooser
        .Then([&](wxColourDialog* shown) {
            offered = shown->GetColourData().GetColour();
            octest::PickColour(shown, wxColour(200, 40, 10));
            octest::Respond(shown, octest::ChooserOk);
        })
        .Then([](wxColourDialog* shown) {
            octest::PickColour(shown, wxColour(0, 255, 0));
            octest::Respond(shown, octest::ChooserCancel);
        });

    const int answer = RunDialog([&](ocCaps& caps) {
        ClickSwatch(caps, kTop);
        EXPECT_EQ(offered, *wxWHITE);
        EXPECT_EQ(Swatch(caps, kTop)->GetColor(), wxColour(200, 40, 10));
        EXPECT_EQ(caps.m_TopCap.m_Color, wxColour(200, 40, 10));
        // An accepted colour goes to three places: the swatch, the cap and the shared colour data.
        EXPECT_EQ(ocApp::ColourData.GetColour(), wxColour(200, 40, 10));

        ClickSwatch(caps, kBottom);
        EXPECT_EQ(Swatch(caps, kBottom)->GetColor(), *wxWHITE);
        EXPECT_EQ(caps.m_BottomCap.m_Color, *wxWHITE);
        octest::Press(&caps, wxID_OK);
    });
    EXPECT_EQ(chooser.m_shown, 2);
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(StoredColour(kTop), wxColour(200, 40, 10));
    EXPECT_EQ(StoredColour(kBottom), *wxWHITE);
}

// Three choosers in one run: a cancelled one, which must change nothing, an accepted one for the
// top cap, and one for the bottom cap that must start from what the accepted one left behind.
TEST_F(CapsDialog, BrowseTakesTheChosenFileAndRemembersFolderAndFilterForBothCaps)
{
    const std::string before = octest::MakeTempDir("caps-before");
    const std::string pictures = octest::MakeTempDir("caps-pictures");
    // Plain text under picture names: Browse has to work from the path alone.
    octest::WriteFile(before + "/old.jpg", "not opened here");
    octest::WriteFile(pictures + "/sky.png", "not opened here");
    Store(kTop, "filename", wxString(before + "/old.jpg"));
    Store(kBottom, "type", "Image");

    octest::ChooserScript<ocFileDialog> chooser;
    // Set inside the modal loop before the first press, because the chooser steps need the dialog
    // and it does not exist yet when they are written.
    ocCaps* running = nullptr;
    chooser
        .Then([&](ocFileDialog* shown) {
            // The first Browse of a run: the JPEG filter, in the current file's folder.
            EXPECT_EQ(shown->GetMessage(), "Image file for top cap");
            EXPECT_EQ(shown->GetFilterIndex(), 2);
            EXPECT_EQ(shown->GetWildcard(), ocFileDialog::AnyCaseWildcard(ocImageCap::PictureFilter()));
            EXPECT_EQ(shown->GetDirectory(), before + "/");
            // The caps dialog is disabled while its chooser is open; the check after the first
            // press makes sure it is enabled again.
            EXPECT_FALSE(running->IsEnabled());
            octest::Respond(shown, octest::ChooserCancel);
        })
        .Then([&](ocFileDialog* shown) {
            octest::ChoosePath(shown, pictures + "/sky.png");
            shown->SetFilterIndex(4);
            EXPECT_EQ(shown->GetFilterIndex(), 4);
            octest::Accept(shown);
        })
        .Then([&](ocFileDialog* shown) {
            EXPECT_EQ(shown->GetMessage(), "Image file for bottom cap");
            EXPECT_EQ(shown->GetFilterIndex(), 4);
            // The bottom cap has no file of its own, so its chooser opens in the folder remembered
            // from the top cap, with filter 4 instead of the initial 2.
            EXPECT_EQ(shown->GetDirectory(), pictures);
            octest::Respond(shown, octest::ChooserCancel);
        });

    const int answer = RunDialog([&](ocCaps& caps) {
        running = &caps;
        octest::Press(&caps, kTop.browse);
        EXPECT_EQ(FileField(caps, kTop)->GetValue(), before + "/old.jpg");
        // A cancelled chooser leaves the remembered folder empty, so the second Browse is still
        // the first to set it.
        EXPECT_EQ(ocCaps::m_CapsFolder, "");
        EXPECT_TRUE(caps.IsEnabled());

        octest::Press(&caps, kTop.browse);
        EXPECT_EQ(FileField(caps, kTop)->GetValue(), pictures + "/sky.png");
        EXPECT_EQ(ocCaps::m_CapsFolder, pictures);
        EXPECT_EQ(ocCaps::m_CapsFilterIndex, 4);

        octest::Press(&caps, kBottom.browse);
        EXPECT_EQ(FileField(caps, kBottom)->GetValue(), "");
        octest::Press(&caps, wxID_OK);
    });
    EXPECT_EQ(chooser.m_shown, 3);
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Stored(kTop, "filename"), pictures + "/sky.png");
    EXPECT_EQ(Stored(kTop, "type"), "Image");
    EXPECT_EQ(Stored(kBottom, "type"), "Image");
}

// Settings must not depend on the display language: the German label is only shown, while the
// English source string is what is read and stored.
TEST_F(CapsDialog, GermanShowsTranslatedTypesWhileTheSettingsKeepEnglish)
{
    // Installed before RunDialog() constructs the dialog, so that its title and type lists are
    // built from the catalog.
    octest::SwitchToGerman({{"Mirror ball", "Spiegelkugel"},
                            {"Fill with color", "Mit Farbe f\xc3\xbcllen"},
                            {"Image", "Bild"},
                            {"Top and bottom caps", "Kappen oben und unten"}});
    Store(kTop, "type", "Image");
    Store(kTop, "filename", "/photos/sky.png");

    const int answer = RunDialog([](ocCaps& caps) {
        EXPECT_EQ(caps.GetTitle(), "Kappen oben und unten");
        EXPECT_EQ(TypeChoice(caps, kTop)->GetValue(), "Bild");
        EXPECT_EQ(Enabled(caps, kTop), kImageControls);
        // The bytes c3 bc are the UTF-8 form of u-umlaut; FromUTF8() decodes them without
        // depending on the current locale.
        EXPECT_EQ(TypeChoice(caps, kBottom)->GetValue(), wxString::FromUTF8("Mit Farbe f\xc3\xbcllen"));
        EXPECT_EQ(Enabled(caps, kBottom), kFillControls);
        Choose(caps, kBottom, "Spiegelkugel");
        EXPECT_EQ(Enabled(caps, kBottom), kNoControls);
        octest::Press(&caps, wxID_OK);
    });
    EXPECT_EQ(answer, wxID_OK);
    EXPECT_EQ(Stored(kTop, "type"), "Image");
    // Chosen as "Spiegelkugel", stored as "Mirror ball": the way back from label to setting.
    EXPECT_EQ(Stored(kBottom, "type"), "Mirror ball");
}
