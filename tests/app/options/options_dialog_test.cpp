// The options dialog run modally as a user meets it: the page it opens on, Apply enabled only by
// a change, refused entries that keep their page current, OK applying page by page, and Cancel.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "app/options/options_driver.h"
#include "options/ocOptions.h"
#include "options/ocOptionsPages.h"

#include "frame/ocFrame.h"
#include "views/ocThumbWindow.h"

#include "services/CoreGlobals.h"
#include "startup/ocApplication.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/listbook.h>
#include <wx/splitter.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Drives the options dialog through its own controls and checks what reaches the global thumbnail
// sizes, the stored settings and the frame's thumbnail strips. Tests of a modal run hand Run a
// callback that types, presses and ends the dialog, and judge the outcome mostly after it returns.
// The others build the dialog directly and call InitDialog themselves. The sizes, the
// configuration, the last page shown and the language outlive a single dialog, so the fixture
// resets the first two around each test, while tests that depend on the page or change the
// language set those themselves.
class OptionsDialog : public ::testing::Test
{
protected:
    // Without their groups in the configuration, a value read back later can only have been
    // written by the test itself.
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup("/Settings/Thumbnails");
        wxConfigBase::Get()->DeleteGroup("/Settings/Sounds");
        m_sizes = {ImportedThumbnailWidth, ImportedThumbnailHeight, ComputedThumbnailWidth, ComputedThumbnailHeight};
    }
    // The globals go back first; SetUp then deletes the groups the test wrote and merely saves the
    // restored sizes again.
    void TearDown() override
    {
        ImportedThumbnailWidth = m_sizes[0];
        ImportedThumbnailHeight = m_sizes[1];
        ComputedThumbnailWidth = m_sizes[2];
        ComputedThumbnailHeight = m_sizes[3];
        SetUp();
    }

    // Shows the dialog; `user` acts inside its modal loop and ends it with a button.
    int Run(std::function<void(ocOptions*)> user)
    {
        // The callback is registered before ShowModal, which does not return until the dialog
        // ends. A callback that never ends the dialog would therefore leave the test waiting here.
        octest::WhenModal([user](wxDialog* dialog) { user(dynamic_cast<ocOptions*>(dialog)); });
        ocOptions options(nullptr);
        return options.ShowModal();
    }

    // Imported width, imported height, computed width and computed height, in that order, as they
    // were before the test; tests also use them as the expected value of a size that must not
    // change.
    std::vector<int> m_sizes;
};

// The button's state is brought up to date by update events, normally sent in idle time. They are
// sent here at once, down to the child windows, so that the answer reflects what was just typed or
// applied.
bool ApplyEnabled(ocOptions* options)
{
    options->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    return options->FindWindow(wxID_APPLY)->IsEnabled();
}

TEST_F(OptionsDialog, OpensOnLanguageFirstThenOnThePageLastShown)
{
    // The page is static and survives from earlier dialogs; -1 stands for no page shown yet and
    // leads to page 0.
    ocOptions::m_Page = -1;
    int first = -1;
    EXPECT_EQ(Run([&](ocOptions* options) {
                  first = options->m_Listbook->GetSelection();
                  // Nothing changed: Apply is off, and OK applies nothing.
                  EXPECT_FALSE(ApplyEnabled(options));
                  // The page is remembered even though the dialog ends with Cancel: the second run
                  // must open on 4.
                  options->m_Listbook->SetSelection(4);
                  octest::Press(options, wxID_CANCEL);
              }),
              wxID_CANCEL);
    EXPECT_EQ(first, 0);
    int second = -1;
    wxString label;
    Run([&](ocOptions* options) {
        second = options->m_Listbook->GetSelection();
        label = options->m_Listbook->GetPageText(second);
        octest::Press(options, wxID_OK);
    });
    EXPECT_EQ(second, 4);
    EXPECT_EQ(label, "Sounds");
    // SetUp removed the group, so it would exist only if OK had written a page without changes.
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("/Settings/Sounds"));
}

TEST_F(OptionsDialog, ARefusedEntryKeepsItsPageCurrentAndNothingIsApplied)
{
    ocOptions::m_Page = 0;
    bool stayed = false, vetoed = false;
    int current = -1, unapplied = -1;
    ::testing::internal::CaptureStderr();
    const int result = Run([&](ocOptions* options) {
        ocThumbnailOptions* thumbs = octest::PageOf<ocThumbnailOptions>(*options);
        ocSoundOptions* sounds = octest::PageOf<ocSoundOptions>(*options);
        // One above the upper bound of 1000, while the 12 seconds on the other page are valid.
        octest::Type(thumbs, ocThumbnailOptions::ID_IMPORTED_WIDTH, "1001");
        octest::Type(sounds, ocSoundOptions::ID_SECONDS, "12");
        EXPECT_TRUE(ApplyEnabled(options));
        // OK from another page: the refusing page comes forward; no page, not even the good
        // one, is applied.
        octest::Press(options, wxID_OK);
        // Still modal after OK means that the refusal kept the dialog from ending.
        stayed = options->IsModal();
        current = options->m_Listbook->GetSelection();
        // Leaving the page with the refused entry is vetoed.
        options->m_Listbook->SetSelection(0);
        vetoed = options->m_Listbook->GetSelection() == current;
        // The default 0 comes back as long as the key is missing, so 0 shows that the valid 12 was
        // not written either.
        unapplied = app->GetProfileInt("Settings/Sounds", "after seconds", 0);
        // With the entry corrected to the bound itself, the second OK applies both pages and ends
        // the dialog.
        octest::Type(thumbs, ocThumbnailOptions::ID_IMPORTED_WIDTH, "1000");
        octest::Press(options, wxID_OK);
    });
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(vetoed);
    EXPECT_EQ(current, 7);
    EXPECT_EQ(unapplied, 0);
    EXPECT_NE(shown.find("Please enter an integer between 10 and 1000"), std::string::npos) << shown;
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(ImportedThumbnailWidth, 1000);
    EXPECT_EQ(app->GetProfileInt("Settings/Thumbnails", "imported width", 0), 1000);
    EXPECT_EQ(app->GetProfileInt("Settings/Sounds", "after seconds", 0), 12);
}

TEST_F(OptionsDialog, ApplyKeepsTheDialogOpenAndCancelLeavesWhatWasApplied)
{
    ocOptions::m_Page = 7;
    Run([&](ocOptions* options) {
        ocThumbnailOptions* thumbs = octest::PageOf<ocThumbnailOptions>(*options);
        octest::Type(thumbs, ocThumbnailOptions::ID_COMPUTED_WIDTH, "321");
        octest::Press(options, wxID_APPLY);
        EXPECT_TRUE(options->IsModal());
        // Applying makes the current values the unmodified ones, which turns Apply off again until
        // the next change.
        EXPECT_FALSE(thumbs->IsModified());
        EXPECT_FALSE(ApplyEnabled(options));
        // Typed but not applied: gone with Cancel.
        octest::Type(thumbs, ocThumbnailOptions::ID_COMPUTED_HEIGHT, "456");
        octest::Press(options, wxID_CANCEL);
    });
    EXPECT_EQ(ComputedThumbnailWidth, 321);
    // The 456 never reached the global, which keeps its size from before the test.
    EXPECT_EQ(ComputedThumbnailHeight, m_sizes[3]);
    // Every key is written, the unchanged ones with their values.
    EXPECT_EQ(app->GetProfileInt("Settings/Thumbnails", "computed height", 0), m_sizes[3]);
    EXPECT_EQ(app->GetProfileInt("Settings/Thumbnails", "imported width", 0), m_sizes[0]);
}

TEST_F(OptionsDialog, AppliedThumbnailBoundsResizeBothStripsAtOnce)
{
    octest::MainFrame frame;
    ASSERT_NE(octest::NewProject(), nullptr);
    ASSERT_TRUE(frame->SetMode(PanoramaModeThumbnails, ChoiceKeep));
    ocThumbWindow* imported = dynamic_cast<ocThumbWindow*>(frame->m_Splitter->GetWindow2());
    ocThumbWindow* computed = dynamic_cast<ocThumbWindow*>(frame->m_Splitter->GetWindow1());
    ASSERT_NE(imported, nullptr);
    ASSERT_NE(computed, nullptr);
    // Taken from the strip itself before anything is applied, since only the computed height is
    // changed below.
    const int computedWidth = computed->ThumbWidth();

    ocOptions options(frame.get());
    // ShowModal is not used here, so the pages' fields are filled by this call before anything is
    // typed.
    options.InitDialog();
    ocThumbnailOptions* thumbs = octest::PageOf<ocThumbnailOptions>(options);
    octest::Type(thumbs, ocThumbnailOptions::ID_IMPORTED_WIDTH, "150");
    octest::Type(thumbs, ocThumbnailOptions::ID_COMPUTED_HEIGHT, "77");
    // Typed is not applied.
    EXPECT_EQ(imported->ThumbWidth(), m_sizes[0]);
    EXPECT_EQ(computed->ThumbHeight(), m_sizes[3]);
    octest::Press(&options, wxID_APPLY);
    EXPECT_EQ(imported->ThumbWidth(), 150);
    EXPECT_EQ(imported->ThumbHeight(), m_sizes[1]);
    EXPECT_EQ(computed->ThumbHeight(), 77);
    EXPECT_EQ(computed->ThumbWidth(), computedWidth);
}

TEST_F(OptionsDialog, ThumbnailBoundsAreTenToAThousand)
{
    ocOptions options(nullptr);
    options.InitDialog();
    ocThumbnailOptions* thumbs = octest::PageOf<ocThumbnailOptions>(options);
    // Both bounds are included: 10 and 1000 pass, 9 and 1001 lie just outside, and 12x starts with
    // digits but is no integer.
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {{"10", true}, {"1000", true}, {"9", false}, {"1001", false}, {"12x", false}};
    for (const auto& c : cases)
    {
        octest::Type(thumbs, ocThumbnailOptions::ID_IMPORTED_HEIGHT, c.text);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(thumbs->Validate(), c.accepted) << c.text;
        ::testing::internal::GetCapturedStderr();
    }
}

TEST_F(OptionsDialog, LanguageReloadRebuildsThePagesAndKeepsTheirUnappliedValues)
{
    ocOptions options(nullptr);
    options.InitDialog();
    ocSoundOptions* sounds = octest::PageOf<ocSoundOptions>(options);
    octest::Type(sounds, ocSoundOptions::ID_SECONDS, "77");
    // Moves the typed 77 from the field into the page's data, from which a rebuilt field can be
    // filled.
    ASSERT_TRUE(sounds->TransferDataFromWindow());
    // Kept only to compare addresses; it must not be used as a window after the reload, which
    // replaces the control.
    wxWindow* before = sounds->FindWindow(ocSoundOptions::ID_SECONDS);
    EXPECT_TRUE(options.LoadDialogStrings());
    EXPECT_EQ(options.m_Listbook->GetPageCount(), size_t(options.GetPageCount()));
    EXPECT_NE(sounds->FindWindow(ocSoundOptions::ID_SECONDS), before);
    EXPECT_EQ(octest::Text(sounds, ocSoundOptions::ID_SECONDS), "77");
    EXPECT_TRUE(sounds->IsModified());
}

// The dialog is sized from its pages, and in every language the program ships no page needs a
// wider screen than an 800 pixel one.
TEST_F(OptionsDialog, EveryPageFitsTheDialogAndTheDialogASmallScreen)
{
    std::vector<std::string> languages;
    for (const auto& entry : std::filesystem::directory_iterator(octest::BuildDir() + "/share/oculith/languages"))
        languages.push_back(entry.path().filename().string());
    // A missing or nearly empty languages directory would otherwise let the loop pass having
    // checked almost nothing.
    ASSERT_GT(languages.size(), 1u);
    for (const std::string& language : languages)
    {
        SCOPED_TRACE(language);
        octest::Application().SetLanguage(language, nullptr);
        // Events queued by the language change are handled before the next dialog is built and
        // measured.
        wxTheApp->ProcessPendingEvents();
        Run([](ocOptions* options) {
            EXPECT_LE(options->GetSize().x, 800);
            for (int i = 0; i < options->GetPageCount(); ++i)
            {
                options->SelectPage(i);
                ocOptionsPage* page = options->GetPage(i);
                // Lets the selected page be laid out first, so that its actual size is compared
                // and not an outdated one.
                wxTheApp->Yield(true);
                const wxSize room = page->GetSize(), wanted = page->GetBestSize();
                EXPECT_TRUE(room.x >= wanted.x && room.y >= wanted.y)
                    << "page " << i << " wants " << wanted.x << "x" << wanted.y << ", has " << room.x << "x" << room.y;
            }
            options->EndModal(wxID_CANCEL);
        });
    }
    // The application is shared with other tests, some of which expect English texts such as
    // "Sounds".
    octest::Application().SetLanguage("en_US", nullptr);
    wxTheApp->ProcessPendingEvents();
}
}  // namespace
