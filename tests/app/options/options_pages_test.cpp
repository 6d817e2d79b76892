// The pages of the options dialog, each shown as the dialog shows it and driven through its
// controls: what it starts from, what its controls enable, what it refuses, and what Apply stores
// in the settings and hands to the running program.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "app/options/options_driver.h"
#include "options/ocOptions.h"
#include "options/ocOptionsPages.h"

#include "dialogs/ocColorWell.h"
#include "dialogs/ocTip.h"
#include "services/CoreGlobals.h"
#include "services/Cor_Path.h"

#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/colordlg.h>
#include <wx/config.h>
#include <wx/listbox.h>
#include <wx/pen.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/translation.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
// A fresh dialog with its pages loaded as when it is shown; the settings sections the pages use
// are emptied first.
class Pages : public ::testing::Test
{
protected:
    // Emptying the groups before the dialog is built means a test meets the pages' defaults unless
    // it writes settings of its own. Such settings have to be written before Show, because its
    // InitDialog is what makes the pages load them.
    void SetUp() override
    {
        for (const char* group : {"/Settings/Automatic recovery", "/Settings/Initial folders", "/Settings/Recent folders",
                                  "/Settings/Sounds", "/Settings/Colors", "/Settings/Compatibility", "/Settings/Tips"})
            wxConfigBase::Get()->DeleteGroup(group);
        // This is a field of the running program, not a stored setting, so emptying the groups
        // doesn't reset it. It is kept here because a page's Apply can change it, as the first
        // recovery test does.
        m_recovery = app->m_autoRecovery;
        m_options.reset(new ocOptions(nullptr));
    }
    void TearDown() override
    {
        // The dialog and its pages are destroyed before the groups are emptied, so what they
        // stored up to that point can't reach a later test.
        m_options.reset();
        // Left on, it would give later tests' projects recovery copies, and those ask to be saved on closing.
        app->m_autoRecovery = m_recovery;
        for (const char* group : {"/Settings/Automatic recovery", "/Settings/Initial folders", "/Settings/Recent folders",
                                  "/Settings/Sounds", "/Settings/Tips"})
            wxConfigBase::Get()->DeleteGroup(group);
    }

    // The page returned belongs to m_options and is valid until TearDown. PageOf gives nullptr
    // when the dialog has no page of class T, and the tests use the result unchecked, so T must be
    // one of the dialog's page classes.
    template <class T>
    T* Show()
    {
        m_options->InitDialog();
        return octest::PageOf<T>(*m_options);
    }

    // The stderr text of the message boxes `action` shows, its line breaks made blanks.
    std::string Said(std::function<void()> action)
    {
        ::testing::internal::CaptureStderr();
        // The action may contain EXPECT macros: GoogleTest reports failures on stdout, so they
        // don't mix with the captured text. It must not call Said itself, since GoogleTest allows
        // only one stderr capture at a time.
        action();
        std::string said = ::testing::internal::GetCapturedStderr();
        // A message can be wrapped in the middle of a phrase. With blanks for the breaks, a search
        // for "storing projects doesn't exist" still matches.
        std::replace(said.begin(), said.end(), '\n', ' ');
        return said;
    }

    std::unique_ptr<ocOptions> m_options;
    bool m_recovery = false;
};

TEST_F(Pages, RecoveryStartsOnAndTurningItOffDisablesAllButBrowse)
{
    ocRecoveryOptions* page = Show<ocRecoveryOptions>();
    EXPECT_TRUE(octest::Ticked(page, ocRecoveryOptions::ID_ENABLED));
    EXPECT_TRUE(octest::Chosen(page, ocRecoveryOptions::ID_TEMP));
    EXPECT_EQ(octest::Text(page, ocRecoveryOptions::ID_FOLDER), "");
    EXPECT_TRUE(octest::Ticked(page, ocRecoveryOptions::ID_WIZARD));
    // The folder field is disabled even though recovery is on, because the temporary folder is the
    // one chosen.
    EXPECT_FALSE(octest::Enabled(page, ocRecoveryOptions::ID_FOLDER));

    octest::Tick(page, ocRecoveryOptions::ID_ENABLED, false);
    EXPECT_TRUE(page->IsModified());
    for (int id : {ocRecoveryOptions::ID_TEMP, ocRecoveryOptions::ID_SPECIFIED, ocRecoveryOptions::ID_FOLDER,
                   ocRecoveryOptions::ID_WIZARD})
        EXPECT_FALSE(octest::Enabled(page, id)) << id;
    EXPECT_TRUE(octest::Enabled(page, ocRecoveryOptions::ID_BROWSE));
    ASSERT_TRUE(page->Apply());
    EXPECT_FALSE(app->m_autoRecovery);
    // The default passed is the opposite of the value expected, here and for "wizard recovery"
    // below, so a key that Apply failed to write makes the check fail instead of passing by its
    // default.
    EXPECT_FALSE(app->GetProfileBool("Settings/Automatic recovery", "enabled", true));
    // With the temporary folder chosen the stored folder is empty, so the test asks whether the
    // key exists; reading it with an empty default could not tell an empty value from a missing
    // one.
    EXPECT_TRUE(wxConfigBase::Get()->Exists("/Settings/Automatic recovery/folder"));
    // The wizard box is disabled by now but still ticked: disabling a control must not lose the
    // value Apply stores.
    EXPECT_TRUE(app->GetProfileBool("Settings/Automatic recovery", "wizard recovery", false));
}

TEST_F(Pages, RecoveryFolderIsCheckedAndStoredWithItsSeparatorOrAsTheDefault)
{
    const std::string root = octest::MakeTempDir("recovery-page");
    fs::create_directories(root + "/good");
    // The folder is made before the child process below changes user, so that it belongs to
    // someone other than the user who then tries to write there.
    const std::string others = octest::OthersFolder("recovery-others");
    ocRecoveryOptions* page = Show<ocRecoveryOptions>();
    octest::Choose(page, ocRecoveryOptions::ID_SPECIFIED);
    // The field shows the folder in effect when the choice switches.
    EXPECT_EQ(octest::Text(page, ocRecoveryOptions::ID_FOLDER), ocRecoveryOptions::DefaultFolder());

    // EXPECT_EXIT runs its block in a child process, so the change of user ends with the child and
    // the rest of the test keeps its own rights. Failed expectations in the child wouldn't reach
    // the parent, so the outcome travels as the exit code: 0 only if the user was really changed
    // and the read-only message appeared.
    octest::Type(page, ocRecoveryOptions::ID_FOLDER, others);
    EXPECT_EXIT(
        {
            const bool other = octest::BecomeOtherUser();
            const std::string said = Said([&] { page->Apply(); });
            _exit(other && said.find("automatic recovery is read-only") != std::string::npos ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Back in the parent the page is as it was before the child ran; only the field's text changes
    // for the next refusal.
    octest::Type(page, ocRecoveryOptions::ID_FOLDER, root + "/missing");
    std::string said = Said([&] { EXPECT_FALSE(page->Apply()); });
    EXPECT_NE(said.find("doesn't exist"), std::string::npos) << said;

    octest::Type(page, ocRecoveryOptions::ID_FOLDER, root + "/good");
    ASSERT_TRUE(page->Apply());
    // Typed without a final separator, stored with one: root + "/good" becomes root + "/good/".
    EXPECT_EQ(app->GetProfileString("Settings/Automatic recovery", "folder", wxString()), root + "/good/");

    octest::Choose(page, ocRecoveryOptions::ID_TEMP);
    EXPECT_EQ(octest::Text(page, ocRecoveryOptions::ID_FOLDER), "");
    ASSERT_TRUE(page->Apply());
    // The default "x" would come back if the key were missing, so "" proves that an empty folder
    // was stored over the earlier one.
    EXPECT_EQ(app->GetProfileString("Settings/Automatic recovery", "folder", "x"), "");
}

TEST_F(Pages, FoldersOfferTheMostRecentFolderAndStoreASpecifiedOneInBothSections)
{
    const std::string root = octest::MakeTempDir("folders-page");
    fs::create_directories(root + "/recent");
    const std::string others = octest::OthersFolder("folders-others");
    // Written before Show, so the page finds a most recent folder for importing and for saving
    // images, but none for projects. The initial folders stay empty, which is why the page starts
    // with the recent choice.
    app->WriteProfileString("Settings/Recent folders", "import", root + "/recent/");
    app->WriteProfileString("Settings/Recent folders", "saveimage", root + "/recent/");
    ocFolderOptions* page = Show<ocFolderOptions>();
    EXPECT_TRUE(octest::Chosen(page, ocFolderOptions::ID_IMPORT_RECENT));
    EXPECT_EQ(octest::Text(page, ocFolderOptions::ID_IMPORT_FOLDER), "");
    EXPECT_FALSE(octest::Enabled(page, ocFolderOptions::ID_IMPORT_FOLDER));
    octest::Choose(page, ocFolderOptions::ID_IMPORT_SPECIFIED);
    // Switching to a specified folder fills the empty field with the most recent one as a starting
    // point, and only now is the field enabled.
    EXPECT_EQ(octest::Text(page, ocFolderOptions::ID_IMPORT_FOLDER), root + "/recent/");
    EXPECT_TRUE(octest::Enabled(page, ocFolderOptions::ID_IMPORT_FOLDER));

    // A folder the user may only read is enough to import from, not to store projects in.
    octest::Type(page, ocFolderOptions::ID_IMPORT_FOLDER, others);
    octest::Choose(page, ocFolderOptions::ID_PROJECT_SPECIFIED);
    octest::Type(page, ocFolderOptions::ID_PROJECT_FOLDER, others);
    // Both fields name the same folder, which the other user may read but not write. The child
    // exits with 0 only if the message complains about storing projects and doesn't mention
    // importing images, so one run covers both the stricter and the looser check.
    EXPECT_EXIT(
        {
            const bool other = octest::BecomeOtherUser();
            const std::string said = Said([&] { page->Apply(); });
            _exit(other && said.find("storing projects is read-only") != std::string::npos &&
                          said.find("importing images") == std::string::npos
                      ? 0
                      : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // An empty specified folder is refused like one that doesn't exist.
    octest::Type(page, ocFolderOptions::ID_PROJECT_FOLDER, "");
    std::string said = Said([&] { EXPECT_FALSE(page->Apply()); });
    EXPECT_NE(said.find("storing projects doesn't exist"), std::string::npos) << said;

    octest::Type(page, ocFolderOptions::ID_PROJECT_FOLDER, root + "/recent");
    octest::Choose(page, ocFolderOptions::ID_SAVE_RECENT);
    ASSERT_TRUE(page->Apply());
    // A specified folder goes to the initial and the recent section alike, each time with the
    // separator added. The project keys had no value before, so both come from this Apply.
    EXPECT_EQ(app->GetProfileString("Settings/Initial folders", "project", wxString()), root + "/recent/");
    EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "project", wxString()), root + "/recent/");
    EXPECT_EQ(app->GetProfileString("Settings/Initial folders", "import", wxString()), others + "/");
    // The most recent folder: an empty initial folder, the recent one left alone.
    EXPECT_EQ(app->GetProfileString("Settings/Initial folders", "saveimage", "x"), "");
    // Unchanged from what the test wrote at the start: choosing the most recent folder must not
    // erase the record of which folder that is.
    EXPECT_EQ(app->GetProfileString("Settings/Recent folders", "saveimage", wxString()), root + "/recent/");
}

// The program writes as the user who runs it: what that user may do decides, not the owner's bits.
TEST_F(Pages, AFolderCountsAsWritableWhenTheUserMayWriteIt)
{
    // One folder of each kind, so that a check that refuses everything or accepts everything fails
    // one of the two cases.
    const struct
    {
        std::string folder;
        bool accepted;
    } cases[] = {{octest::OthersFolder("pages-others"), false}, {octest::OwnFolder("pages-own"), true}};
    ocFolderOptions* page = Show<ocFolderOptions>();
    // Each folder gets a child process of its own, since the change of user is confined to the
    // child. CheckExistence is called directly, without Apply and the page's other fields. The
    // message must appear exactly when the folder is refused: for the first case accepted is false
    // and told is true, for the second the reverse.
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                const bool other = octest::BecomeOtherUser();
                bool accepted = false;
                const std::string said = Said([&] { accepted = page->CheckExistence("storing projects", c.folder, true); });
                const bool told = said.find("storing projects is read-only") != std::string::npos;
                _exit(other && accepted == c.accepted && told != c.accepted ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.folder;
}

TEST_F(Pages, SoundsPlayAfterThirtySecondsByDefaultAndAFileMustBeASound)
{
    ocSoundOptions* page = Show<ocSoundOptions>();
    EXPECT_TRUE(octest::Ticked(page, ocSoundOptions::ID_PLAY));
    EXPECT_EQ(octest::Text(page, ocSoundOptions::ID_SECONDS), "30");
    EXPECT_TRUE(octest::Chosen(page, ocSoundOptions::ID_DEFAULT));
    EXPECT_FALSE(octest::Enabled(page, ocSoundOptions::ID_FILE));

    const std::string root = octest::MakeTempDir("sounds-page");
    fs::copy_file(OC_SOURCE_DIR "/resources/riff.wav", root + "/chime.wav");
    // The file exists and has the right extension, but its content is plain text, so a check of
    // the name alone would let it through.
    octest::WriteFile(root + "/noise.wav", "not a sound");
    octest::Choose(page, ocSoundOptions::ID_SPECIFIED);
    octest::Type(page, ocSoundOptions::ID_FILE, root + "/noise.wav");
    std::string said = Said([&] { EXPECT_FALSE(page->Apply()); });
    EXPECT_NE(said.find("noise.wav was not found or is not a valid sound file."), std::string::npos) << said;
    octest::Type(page, ocSoundOptions::ID_FILE, root + "/chime.wav");
    // The file is valid by now, so the number of seconds is the only thing left to refuse; 0 is
    // the nearest value below the minimum of 1.
    octest::Type(page, ocSoundOptions::ID_SECONDS, "0");
    said = Said([&] { EXPECT_FALSE(page->Apply()); });
    EXPECT_NE(said.find("Please enter an integer no smaller than 1"), std::string::npos) << said;
    octest::Type(page, ocSoundOptions::ID_SECONDS, "5");
    ASSERT_TRUE(page->Apply());
    // Apply has to reach two places: the fields the running program uses, and the settings read by
    // the next start.
    EXPECT_EQ(app->m_soundFile, root + "/chime.wav");
    EXPECT_EQ(app->m_soundDelay, 5);
    EXPECT_EQ(app->GetProfileString("Settings/Sounds", "sound file", wxString()), root + "/chime.wav");

    // Default sound empties the field, the choice comes back with the file, and unticking the box
    // disables the rest while the values survive.
    octest::Choose(page, ocSoundOptions::ID_DEFAULT);
    EXPECT_EQ(octest::Text(page, ocSoundOptions::ID_FILE), "");
    octest::Choose(page, ocSoundOptions::ID_SPECIFIED);
    // The page keeps the file while the default sound is chosen, though the field is empty, so a
    // user who changes their mind needn't look for it again.
    EXPECT_EQ(octest::Text(page, ocSoundOptions::ID_FILE), root + "/chime.wav");
    octest::Choose(page, ocSoundOptions::ID_DEFAULT);
    octest::Tick(page, ocSoundOptions::ID_PLAY, false);
    for (int id : {ocSoundOptions::ID_SECONDS, ocSoundOptions::ID_DEFAULT, ocSoundOptions::ID_SPECIFIED,
                   ocSoundOptions::ID_FILE, ocSoundOptions::ID_PLAY_NOW, ocSoundOptions::ID_BROWSE})
        EXPECT_FALSE(octest::Enabled(page, id)) << id;
    ASSERT_TRUE(page->Apply());
    EXPECT_FALSE(app->m_soundEnabled);
    // The default sound is stored as an empty file name. "x" and, below, 0 are defaults that
    // differ from the expected values, so both keys must really have been written, even with
    // sounds turned off.
    EXPECT_EQ(app->GetProfileString("Settings/Sounds", "sound file", "x"), "");
    EXPECT_EQ(app->GetProfileInt("Settings/Sounds", "after seconds", 0), 5);
    // TearDown empties the settings but doesn't touch these fields of the program, so the test
    // puts them back to the values the page showed at first: sounds on, no file, 30 seconds.
    app->m_soundEnabled = true;
    app->m_soundFile.clear();
    app->m_soundDelay = 30;
}

TEST_F(Pages, ColorsStartFromThoseInUseAndApplyReplacesColoursPensAndSettings)
{
    // Copies, because Apply assigns to the globals. They serve later as the expected values of the
    // two colours the user leaves alone.
    const wxColour active = colorActive, inactive = colorInactive, selected = colorSelected;
    ocColorOptions* page = Show<ocColorOptions>();
    EXPECT_EQ(page->m_ActiveWell->GetColor(), colorActive);
    {
        // The chooser opens on the well's colour, and the user takes what it shows.
        page->m_InactiveWell->SetColor(wxColour(10, 20, 30));
        int choosers = 0;
        // Every dialog shown in this block is answered with OK, but only a colour chooser is
        // counted, so the count of 1 proves that the button opened the chooser and opened it once.
        octest::AnswerDialogs chooser([&](wxDialog* dialog) {
            choosers += dynamic_cast<wxColourDialog*>(dialog) != nullptr;
            return int(wxID_OK);
        });
        // The event is processed before Send returns, and the chooser is answered within it, so
        // the results can be checked at once.
        octest::Send(page->m_InactiveWell, wxEVT_BUTTON);
        EXPECT_EQ(choosers, 1);
        EXPECT_EQ(ocApp::ColourData.GetColour(), wxColour(10, 20, 30));
    }
    EXPECT_EQ(page->m_InactiveWell->GetColor(), wxColour(10, 20, 30));
    EXPECT_TRUE(page->IsModified());
    // The chosen colour is in the well only; the decorations in use must not change before Apply.
    EXPECT_EQ(colorInactive, inactive);

    ASSERT_TRUE(page->Apply());
    EXPECT_EQ(colorInactive, wxColour(10, 20, 30));
    ASSERT_NE(penInactive, nullptr);
    EXPECT_EQ(penInactive->GetColour(), wxColour(10, 20, 30));
    // White is the default for all three reads and differs from the expected 10, 20, 30, so a
    // missing key would show here. The other two colours are stored as well, although only one was
    // changed.
    EXPECT_EQ(app->GetProfileColor("Settings/Colors", "inactive decorations", *wxWHITE), wxColour(10, 20, 30));
    EXPECT_EQ(app->GetProfileColor("Settings/Colors", "active decorations", *wxWHITE), active);
    EXPECT_EQ(app->GetProfileColor("Settings/Colors", "selected decorations", *wxWHITE), selected);
    colorInactive = inactive;
}

TEST_F(Pages, CompatibilityWithoutADocumentStoresOnlyTheFourSettings)
{
    // Stored before Show so that the page loads it. Apply must write it back as true, which shows
    // that a switch the user never touched keeps its value.
    app->WriteProfileBool("Settings/Compatibility", "v2_mdi", true);
    const bool format = app->m_v4ProjectFormat;
    ocCompatibilityOptions* page = Show<ocCompatibilityOptions>();
    EXPECT_EQ(page->m_DocumentBox->GetStaticBox()->GetLabel(), "Document options");
    EXPECT_FALSE(octest::Enabled(page, ocCompatibilityOptions::ID_FALLOFF));

    // Each switch explains itself in a tip of its own.
    std::vector<std::pair<wxString, wxString>> tips;
    {
        octest::Interactive interactive;
        octest::AnswerDialogs answer([&](wxDialog* dialog) {
            ocTip* tip = dynamic_cast<ocTip*>(dialog);
            wxString text;
            for (size_t i = 0; tip && i < tip->m_items->GetCount(); ++i)
                text += tip->m_items->Item(i).m_text;
            // The id tells which tip was shown and the joined text what it said; a dialog that
            // isn't an ocTip leaves an empty id, which fails the checks below.
            tips.push_back({tip ? tip->m_tipId : wxString(), text});
            return int(wxID_OK);
        });
        // The first two ticks show both tips whatever the program's present format is, and the
        // third leaves the box on for Apply. Tick sends its event even when the box already has
        // that value, so the third counts too and three tips are expected.
        octest::Tick(page, ocCompatibilityOptions::ID_V4_FORMAT, !format);
        octest::Tick(page, ocCompatibilityOptions::ID_V4_FORMAT, format);
        octest::Tick(page, ocCompatibilityOptions::ID_V4_FORMAT, true);
    }
    ASSERT_EQ(tips.size(), 3u);
    // The first tick sets the opposite of the present format. If format is true, tips[0] is the
    // one for off and tips[1] the one for on; if it is false, they are the other way round.
    const wxString& on = format ? tips[1].second : tips[0].second;
    const wxString& off = format ? tips[0].second : tips[1].second;
    EXPECT_EQ(format ? tips[1].first : tips[0].first, "V4 format on");
    EXPECT_EQ(format ? tips[0].first : tips[1].first, "V4 format off");
    // The bytes E2 80 A2 are the UTF-8 form of a bullet, so this looks for an indented list item
    // and not just for the words.
    EXPECT_NE(on.Find(wxString::FromUTF8("    \xE2\x80\xA2  Color management is not implemented in V4.4")),
              wxNOT_FOUND)
        << on;
    EXPECT_EQ(off.Find("Color management"), wxNOT_FOUND);

    ASSERT_TRUE(page->Apply());
    EXPECT_TRUE(app->m_v4ProjectFormat);
    EXPECT_TRUE(app->GetProfileBool("Settings/Compatibility", "v4_project_format", false));
    EXPECT_TRUE(app->GetProfileBool("Settings/Compatibility", "v2_mdi", false));
    // The test sets no value for this switch, so it only asks that Apply wrote the key.
    EXPECT_TRUE(wxConfigBase::Get()->Exists("/Settings/Compatibility/v2_delete"));
    app->m_v4ProjectFormat = format;
}

TEST_F(Pages, TipsListEachSilencedFragmentOnceAndApplyReenablesTheChecked)
{
    // A leading 1 marks a silenced tip and 0 one that still shows; the rest is the fragment to
    // list. Keys a and b share a fragment across a subgroup, d isn't silenced, and e has no
    // fragment at all, so only "Fragment A" and "Another" are left to list.
    app->WriteProfileString("Settings/Tips", "a", "1 Fragment A");
    app->WriteProfileString("Settings/Tips/group", "b", "1 Fragment A");
    app->WriteProfileString("Settings/Tips", "c", "1 Another");
    app->WriteProfileString("Settings/Tips", "d", "0 Shown again");
    app->WriteProfileBool("Settings/Tips", "e", true);
    // A tip that still shows, with the fragment of a silenced one.
    app->WriteProfileString("Settings/Tips", "f", "0 Another");
    ocTipOptions* page = Show<ocTipOptions>();
    page->LoadTipsCtrl();
    ASSERT_EQ(page->m_Tips->GetCount(), 2u);
    EXPECT_EQ(page->m_Tips->GetString(0), "Another");
    EXPECT_EQ(page->m_Tips->GetString(1), "Fragment A");
    EXPECT_TRUE(octest::Enabled(page, ocTipOptions::ID_ALL));

    octest::Tick(page, ocTipOptions::ID_ALL, true);
    EXPECT_TRUE(page->m_Tips->IsChecked(0) && page->m_Tips->IsChecked(1));
    // Selecting an item toggles it.
    page->m_Tips->SetSelection(0);
    // SetSelection sends no event in wxWidgets, so the one a click would cause is sent by hand.
    // Item 0, "Another", was checked by the box for all and is now unchecked.
    octest::Send(page->m_Tips, wxEVT_LISTBOX, 0);
    EXPECT_FALSE(page->m_Tips->IsChecked(0));
    ASSERT_TRUE(page->Apply());
    // One checked line stands for every key with that fragment: a and the nested b both turn from
    // 1 to 0 and keep their text. The unchecked "Another" leaves c at 1.
    EXPECT_EQ(app->GetProfileString("Settings/Tips", "a", wxString()), "0 Fragment A");
    EXPECT_EQ(app->GetProfileString("Settings/Tips/group", "b", wxString()), "0 Fragment A");
    EXPECT_TRUE(ocTip::WouldShow("group/b"));
    EXPECT_EQ(app->GetProfileString("Settings/Tips", "c", wxString()), "1 Another");
    // Silenced but without a fragment, this tip had no line to check, so Apply must leave it
    // silenced.
    EXPECT_FALSE(ocTip::WouldShow("e"));
    EXPECT_TRUE(ocTip::WouldShow("f")) << "a tip the user never silenced stays as it was";

    wxConfigBase::Get()->DeleteGroup("/Settings/Tips");
    // Loading again replaces the list and doesn't add to it: the count falls from 2 to 0, and with
    // nothing to check the box for all is disabled.
    page->LoadTipsCtrl();
    EXPECT_EQ(page->m_Tips->GetCount(), 0u);
    EXPECT_FALSE(octest::Enabled(page, ocTipOptions::ID_ALL));
}

// Catalogs installed in a resource folder of the test's own.
class LanguagePage : public Pages
{
protected:
    // The resource folder and the catalog search path of wxWidgets are both pointed at the test's
    // folder before Pages::SetUp builds the dialog, so the pages never see the installed languages
    // folder.
    void SetUp() override
    {
        m_folder = octest::MakeTempDir("languages");
        m_resources = app->m_resourceFolder;
        app->m_resourceFolder = m_folder + "/";
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(m_folder + "/languages");
        Pages::SetUp();
    }
    // The dialog is destroyed while the test's folder is still in effect, and only then does the
    // program get its own folder back.
    void TearDown() override
    {
        Pages::TearDown();
        app->m_resourceFolder = m_resources;
    }

    // Writes a text catalog for a language code and compiles it with msgfmt, which must be
    // installed. The entry with the empty msgid is the header; its charset tells readers how names
    // such as the French one are encoded. The texts go in unescaped, so quotes and backslashes
    // must be escaped by the caller. A failed ASSERT leaves this method only, not the test that
    // called it.
    void Catalog(const std::string& code, const std::map<std::string, std::string>& texts)
    {
        const std::string folder = m_folder + "/languages/" + code;
        fs::create_directories(folder);
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (const auto& t : texts)
            po += "msgid \"" + t.first + "\"\nmsgstr \"" + t.second + "\"\n\n";
        octest::WriteFile(folder + "/oculith.po", po);
        ASSERT_EQ(octest::Run({"msgfmt", "-o", folder + "/oculith.mo", folder + "/oculith.po"}), 0);
    }

    std::vector<std::string> Labels(ocLanguageOptions* page)
    {
        std::vector<std::string> labels;
        for (unsigned int i = 0; i < page->m_List->GetCount(); ++i)
            labels.push_back(page->m_List->GetString(i).utf8_string());
        return labels;
    }

    std::string m_folder;
    wxString m_resources;
};

TEST_F(LanguagePage, ListsEnglishFirstThenEachCatalogByItsNamesInOrder)
{
    // The literal is split because a hex escape takes in every hex digit that follows, and the a
    // of "ais" is one.
    const std::string french = "Fran\xC3\xA7" "ais";
    Catalog("fr", {{"language~name", french}, {"language~name~in~english", "French"}});
    Catalog("fr_CA", {{"language~name", french}, {"language~name~in~english", "French"}});
    // With only an English name, the label is that name alone, without the slash. The en catalog
    // below adds no line: the list expects just one entry for English, whose leading blank sorts
    // it before the letters.
    Catalog("es", {{"language~name~in~english", "spanish"}});
    Catalog("en", {{"language~name", "English"}});
    ocLanguageOptions* page = Show<ocLanguageOptions>();
    // A label two catalogs share is listed twice with their codes; the order ignores case.
    EXPECT_EQ(Labels(page), (std::vector<std::string>{" U.S. English", french + " / French (fr)",
                                                      french + " / French (fr_CA)", "spanish"}));
    EXPECT_EQ(page->m_List->GetSelection(), 0);
    // Scanning leaves the program in its own language.
    EXPECT_EQ(wxGetTranslation("language~name~in~english"), "language~name~in~english");

    page->m_List->SetSelection(2);
    octest::Send(page->m_List, wxEVT_LISTBOX, 2);
    EXPECT_TRUE(page->IsModified());
    // Two lines have the same names, so the program has to go by the code kept as client data;
    // index 2 is the second of the two French catalogs.
    EXPECT_EQ(wxString(static_cast<const wchar_t*>(page->m_List->GetClientData(2))), "fr_CA");
}

TEST(LanguageOrder, CaseInsensitiveThenCaseSensitive)
{
    // By character codes "Banana" would come before "apple", since capitals have the lower codes;
    // ignoring case, apple is first. "abc" and "ABC" tie without case, so the codes decide and the
    // capitals come first. Only identical strings give 0.
    const struct
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {{"apple", "Banana", -1}, {"Banana", "apple", 1}, {"abc", "ABC", 1}, {"ABC", "abc", -1},
                 {"same", "same", 0}};
    for (const auto& c : cases)
    {
        wxString a(c.a), b(c.b);
        const int result = ocLanguageOptions::CompareStrings(&a, &b);
        // Reduces the result to -1, 0 or 1, as a comparison only promises a sign: 5 gives 1 - 0 =
        // 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " " << c.b;
    }
}
}  // namespace
