// Switching the language: the new catalog at once, the windows and the stored setting once the
// event loop runs, and the warning when the language's characters cannot be shown.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "startup/ocApplication.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocTip.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

namespace
{
class Language : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Catalogs that name the characters their language needs.
        octest::AddCatalog("xa", {{"$QWERTYUIOP", "$QWERTY"}, {"$QWERTY.UUUU", "e9 263a"}, {"$QWERTY.00e9", "e"}});
        octest::AddCatalog("xb", {{"$QWERTYUIOP", "$QWERTY"}, {"$QWERTY.UUUU", " e9\t263a "},
                                  {"$QWERTY.00e9", "e"}, {"$QWERTY.263a", "s"}});
        octest::AddCatalog("xc", {{"$QWERTYUIOP", "QWERTY"}, {"$QWERTY.UUUU", "263a"}});
        octest::AddCatalog("xd", {{"Zoom in", "Hinein"}, {"View", "Ansicht"}, {"&Next >", "&Weiter >"}});
    }

    void TearDown() override
    {
        octest::Application().SetLanguage("en_US", nullptr);
        wxTheApp->ProcessPendingEvents();
    }

    // The warnings shown while switching to `language`.
    std::vector<wxString> Switch(const wxString& language, std::vector<wxString>* keys = nullptr)
    {
        std::vector<wxString> texts;
        octest::AnswerDialogs tips([&](wxDialog* dialog) {
            if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
            {
                wxString text;
                for (size_t i = 0; i < tip->m_items->GetCount(); ++i)
                    text += tip->m_items->Item(i).m_text;
                texts.push_back(text);
                if (keys)
                    keys->push_back(tip->m_tipId);
            }
            return wxID_OK;
        });
        octest::Application().SetLanguage(language, nullptr);
        return texts;
    }
};

TEST_F(Language, CharactersTheCatalogCannotShowAreListedInTheWarning)
{
    std::vector<wxString> keys;
    const std::vector<wxString> shown = Switch("xa", &keys);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].Contains("does not match the system character set")) << shown[0];
    EXPECT_TRUE(shown[0].Contains("_263a")) << shown[0];
    EXPECT_FALSE(shown[0].Contains("_00e9")) << shown[0];
    // Silenced for each language apart.
    EXPECT_EQ(keys, std::vector<wxString>{"can't translate some characters xa"});

    // Every character present: the warning without a list.
    const std::vector<wxString> complete = Switch("xb");
    ASSERT_EQ(complete.size(), 1u);
    EXPECT_FALSE(complete[0].Contains("_")) << complete[0];

    // A catalog that does not take part, and English, warn of nothing.
    EXPECT_TRUE(Switch("xc").empty());
    EXPECT_TRUE(Switch("en_US").empty());
    EXPECT_TRUE(Switch("").empty());
    EXPECT_EQ(app->m_language, "en_US");
}

TEST_F(Language, WindowsAndTheSettingFollowWhenTheLoopRunsAndTheLaterChangeWins)
{
    octest::MainFrame frame;
    app->WriteProfileString("Settings/Languages", "language", "en_US");
    octest::Application().SetLanguage("de", nullptr);
    // The catalog is switched at once; the menus and the stored setting wait for the loop.
    EXPECT_EQ(app->m_language, "de");
    EXPECT_EQ(wxGetTranslation("&File"), "&Datei");
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), "&File");
    EXPECT_EQ(app->GetProfileString("Settings/Languages", "language", wxString()), "en_US");

    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), "&Datei");
    EXPECT_EQ(app->GetProfileString("Settings/Languages", "language", wxString()), "de");

    // Two changes before the loop runs: both apply the texts, the later language stays.
    Switch("xb");
    octest::Application().SetLanguage("en_US", nullptr);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), "&File");
    EXPECT_EQ(app->GetProfileString("Settings/Languages", "language", wxString()), "en_US");
}

TEST_F(Language, ToolbarsAndTheWizardBarTakeTheNewTexts)
{
    octest::MainFrame frame;
    ASSERT_NE(octest::NewProject(), nullptr);
    frame->DoFileNewWizard(nullptr, nullptr, 11000);
    ASSERT_NE(frame->m_Wizard, nullptr);
    ocWiz* shown = frame->m_Wizard->GetActivePage();
    const WizardLayout layout = frame->m_Wizard->m_Layout;

    Switch("xd");
    wxTheApp->ProcessPendingEvents();

    ocToolBarState* view = ocToolBar::GetByName("View");
    ASSERT_TRUE(view && view->m_window);
    EXPECT_EQ(view->m_window->GetToolShortHelp(12085), "Hinein");
    wxMenuItem* toolbars = frame->GetMenuBar()->FindItem(12102);
    ASSERT_NE(toolbars, nullptr);
    wxMenu* list = toolbars->GetSubMenu();
    const int index = ocToolBar::ToolBars.Index(view);
    ASSERT_NE(list->FindItem(4000 + index), nullptr);
    EXPECT_EQ(list->FindItem(4000 + index)->GetItemLabel(), "Ansicht");

    wxWindow* next = frame->m_Wizard->FindWindow(wxID_FORWARD);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetLabel(), "&Weiter >");
    // The page that was shown stays, in the arrangement of its docking side.
    EXPECT_EQ(frame->m_Wizard->GetActivePage(), shown);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_EQ(frame->m_Wizard->m_Layout, layout);
}

TEST_F(Language, ResetToEnglishCommandSwitchesBack)
{
    octest::MainFrame frame;
    octest::Application().SetLanguage("de", nullptr);
    wxTheApp->ProcessPendingEvents();
    wxCommandEvent english(wxEVT_MENU, 12098);
    frame->GetEventHandler()->ProcessEvent(english);
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(app->m_language, "en_US");
    EXPECT_EQ(frame->GetMenuBar()->GetMenuLabel(0), "&File");
}
}  // namespace
