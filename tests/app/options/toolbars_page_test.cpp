// The toolbar editor page driven through its controls inside a real options dialog over the main
// frame: each edit must show at once on the frame's toolbars, Apply must store the toolbars, and
// Cancel must bring back what was stored.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "app/options/options_driver.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "options/ocOptions.h"
#include "options/ocToolBarOptions.h"
#include "views/ocFieldBox.h"

#include <gtest/gtest.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Ids = std::vector<int>;

class ToolbarsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wxConfigBase::Get()->DeleteGroup("/Settings/Toolbars");
        m_frame.reset(new octest::MainFrame);
    }
    void TearDown() override
    {
        m_frame.reset();
        wxConfigBase::Get()->DeleteGroup("/Settings/Toolbars");
        ocToolBar::ReadStatesFromStore();
    }

    ocFrame* Frame() const { return m_frame->get(); }

    // The dialog over the frame, as its opener shows it; `user` acts inside its modal loop and
    // ends it with a button. The name prompts take `m_names` in turn, and Cancel when none is left.
    int Run(std::function<void(ocOptions*, ocToolBarOptions*)> user)
    {
        octest::AnswerDialogs names([this](wxDialog* dialog) {
            wxTextEntryDialog* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            if (!entry)
                return int(wxID_NONE);
            EXPECT_EQ(entry->GetTitle(), "Toolbar name");
            m_prompts.push_back(Message(entry));
            if (m_names.empty())
                return int(wxID_CANCEL);
            entry->SetValue(m_names.front());
            m_names.pop_front();
            return int(wxID_OK);
        });
        octest::WhenModal([user](wxDialog* dialog) {
            ocOptions* options = dynamic_cast<ocOptions*>(dialog);
            user(options, octest::PageOf<ocToolBarOptions>(*options));
        });
        ocOptions options(Frame());
        return options.ShowModal();
    }

    // The prompt's text, as the dialog shows it.
    static wxString Message(wxDialog* dialog)
    {
        for (wxWindow* child : dialog->GetChildren())
            if (wxStaticText* text = dynamic_cast<wxStaticText*>(child))
                return text->GetLabel();
        return wxString();
    }
    static void SelectToolbar(ocToolBarOptions* page, const wxString& name)
    {
        const int row = page->m_ToolBarList->FindString(name, true);
        ASSERT_NE(row, wxNOT_FOUND) << name;
        page->m_ToolBarList->SetSelection(row);
        octest::Send(page->m_ToolBarList, wxEVT_LISTBOX, row);
    }
    static void SelectRow(ocFieldBox* list, int row) { list->SetSelection(row); }
    static void ChooseCategory(ocToolBarOptions* page, int index)
    {
        page->m_Category->SetSelection(index);
        octest::Send(page->m_Category, wxEVT_CHOICE, index);
    }
    // Clicks a button only when the page's update-UI pass leaves it enabled.
    static bool Click(ocToolBarOptions* page, int id)
    {
        if (!octest::Enabled(page, id))
            return false;
        octest::Press(page, id);
        return true;
    }

    static std::vector<std::string> Rows(const ocFieldBox* list)
    {
        std::vector<std::string> rows;
        for (unsigned int i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetString(i).ToStdString());
        return rows;
    }
    static Ids Commands(const ocToolBarState* state)
    {
        return state->m_commands ? Ids(state->m_commands->begin(), state->m_commands->end()) : Ids();
    }
    // The tool ids of the frame's toolbar for `state`, without its closing separator.
    static Ids Tools(const ocToolBarState* state)
    {
        Ids ids;
        if (!state->m_window)
            return ids;
        for (size_t i = 0; i + 1 < state->m_window->GetToolsCount(); ++i)
        {
            const wxToolBarToolBase* tool = state->m_window->GetToolByPos(int(i));
            ids.push_back(tool->IsSeparator() ? ocToolBar::SeparatorId : tool->GetId());
        }
        return ids;
    }
    bool Shown(const ocToolBarState* state) const
    {
        if (!state || !state->m_window)
            return false;
        const wxPaneInfo& pane = Frame()->m_Manager.GetPane(state->m_window);
        return pane.window && !(pane.state & wxPaneInfo::PaneHidden);
    }
    static wxString Stored(const wxString& key) { return wxConfigBase::Get()->Read("/Settings/Toolbars/" + key, "<none>"); }

    // The stderr text of the message boxes `action` shows.
    static std::string Said(std::function<void()> action)
    {
        ::testing::internal::CaptureStderr();
        action();
        return ::testing::internal::GetCapturedStderr();
    }

    std::unique_ptr<octest::MainFrame> m_frame;
    std::deque<wxString> m_names;
    std::vector<wxString> m_prompts;
};

TEST_F(ToolbarsPage, CommandListsShowEachCategoryBetweenSeparatorsWithPlainLabels)
{
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        // "All" is chosen from the start: every category, each after a separator, one more at the end.
        const std::vector<std::string> all = Rows(page->m_Commands);
        EXPECT_EQ(all.size(), 66u);
        EXPECT_EQ(std::count(all.begin(), all.end(), "----------"), 9);
        EXPECT_EQ(all[1], "New project");  // "&New project\tCtrl+N"
        EXPECT_EQ(all[5], "Rotation when importing images");
        EXPECT_NE(std::find(all.begin(), all.end(), "Zoom %"), all.end());
        for (const std::string& row : all)
            EXPECT_EQ(row.find_first_of("&\t"), std::string::npos) << row;
        EXPECT_EQ(page->m_Category->GetString(3), "Trim");
        ChooseCategory(page, 3);
        EXPECT_EQ(Rows(page->m_Commands),
                  (std::vector<std::string>{"----------", "Trim marking corners", "Trim rectangle", "----------"}));
        EXPECT_FALSE(page->IsModified());
        octest::Press(options, wxID_CANCEL);
    });
}

// The dialog keeps to a small screen, so its lists are narrower than their longest entries: both
// scroll sideways far enough to show each entry whole, and back.
TEST_F(ToolbarsPage, ListsNarrowerThanTheirEntriesScrollSidewaysToShowEachWhole)
{
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        EXPECT_LE(options->GetSize().x, 800);
        for (int i = 0; i < options->GetPageCount(); ++i)
            if (options->GetPage(i) == page)
                options->SelectPage(i);
        SelectToolbar(page, "Standard");
        for (ocFieldBox* list : {page->m_Commands, page->m_Contents})
        {
            SCOPED_TRACE(list == page->m_Commands ? "commands" : "contents");
            // Shown and drawn, as the user sees it.
            wxTheApp->Yield(true);
            int right = 0;
            for (unsigned int i = 0; i < list->GetCount(); ++i)
                right = std::max(right, list->m_ItemTextX + list->GetTextExtent(list->GetString(i)).GetWidth());
            const int width = list->GetClientSize().GetWidth();
            ASSERT_GT(right, width) << "the case needs a list narrower than its longest entry";
            EXPECT_GE(list->GetScrollRange(wxHORIZONTAL), right);
            EXPECT_EQ(list->GetScrollThumb(wxHORIZONTAL), width);
            wxScrollWinEvent toEnd(wxEVT_SCROLLWIN_BOTTOM, 0, wxHORIZONTAL);
            list->GetEventHandler()->ProcessEvent(toEnd);
            EXPECT_GE(list->GetScrollPos(wxHORIZONTAL) + width, right);
            wxScrollWinEvent toStart(wxEVT_SCROLLWIN_TOP, 0, wxHORIZONTAL);
            list->GetEventHandler()->ProcessEvent(toStart);
            EXPECT_EQ(list->GetScrollPos(wxHORIZONTAL), 0);
        }
        octest::Press(options, wxID_CANCEL);
    });
}

TEST_F(ToolbarsPage, AddRemoveAndMoveEditTheToolbarTheFrameShows)
{
    m_names = {"Mine"};
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        EXPECT_FALSE(octest::Enabled(page, ocToolBarOptions::ID_ADD));
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_NEW));
        ocToolBarState* mine = ocToolBar::GetByName("Mine");
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(page->SelectedToolbar(), mine);
        EXPECT_TRUE(page->m_ToolBarList->IsChecked(page->m_ToolBarList->GetSelection()));
        EXPECT_TRUE(Shown(mine));
        EXPECT_TRUE(page->IsModified());

        // Nothing selected in the contents: commands go to the end, and the offered command
        // moves on, so that repeated clicks add neighbours.
        SelectRow(page->m_Commands, 1);  // New project
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_ADD));
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_ADD));
        EXPECT_EQ(page->m_Commands->GetSelection(), 3);
        EXPECT_EQ(Commands(mine), (Ids{5002, 11912}));
        // A selected contents row: the command goes in before it.
        SelectRow(page->m_Contents, 1);
        SelectRow(page->m_Commands, 0);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_ADD));
        EXPECT_EQ(Commands(mine), (Ids{5002, ocToolBar::SeparatorId, 11912}));
        EXPECT_EQ(Rows(page->m_Contents), (std::vector<std::string>{"New project", "----------", "New project wizard"}));
        EXPECT_EQ(Tools(mine), (Ids{5002, ocToolBar::SeparatorId, 11912}));
        EXPECT_TRUE(page->m_Contents->GetFieldBitmap(0, 0).IsOk());

        // Moving swaps rows and ids; the first row cannot go up, the last not down.
        SelectRow(page->m_Contents, 0);
        EXPECT_FALSE(octest::Enabled(page, ocToolBarOptions::ID_UP));
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_DOWN));
        EXPECT_EQ(page->m_Contents->GetSelection(), 1);
        EXPECT_EQ(Commands(mine), (Ids{ocToolBar::SeparatorId, 5002, 11912}));
        EXPECT_EQ(page->m_Contents->GetString(1), "New project");
        EXPECT_EQ(Tools(mine), Commands(mine));
        SelectRow(page->m_Contents, 2);
        EXPECT_FALSE(octest::Enabled(page, ocToolBarOptions::ID_DOWN));
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_UP));
        EXPECT_EQ(Commands(mine), (Ids{ocToolBar::SeparatorId, 11912, 5002}));

        // Removing the last row selects the new last row and offers the removed command again;
        // removing the only row leaves nothing selected and the toolbar its blank tool.
        SelectRow(page->m_Commands, 10);
        SelectRow(page->m_Contents, 2);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_REMOVE));
        EXPECT_EQ(page->m_Contents->GetSelection(), 1);
        EXPECT_EQ(page->m_Commands->GetString(page->m_Commands->GetSelection()), "New project");
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_REMOVE));
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_REMOVE));
        EXPECT_EQ(page->m_Contents->GetCount(), 0u);
        EXPECT_EQ(page->m_Contents->GetSelection(), wxNOT_FOUND);
        EXPECT_FALSE(octest::Enabled(page, ocToolBarOptions::ID_REMOVE));
        EXPECT_EQ(Commands(mine), Ids());
        EXPECT_EQ(Tools(mine), (Ids{ocToolBar::PlaceholderId}));
        octest::Press(options, wxID_CANCEL);
    });
}

TEST_F(ToolbarsPage, ApplyStoresTheToolbarsAndCancelBringsBackWhatWasStored)
{
    m_names = {"Mine", "Scratch"};
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_NEW));
        SelectRow(page->m_Commands, 1);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_ADD));
        octest::Choose(page, ocToolBarOptions::ID_LARGE);
        EXPECT_EQ(Frame()->m_ToolbarSize, 2);
        EXPECT_EQ(ocToolBar::GetByName("Standard")->m_window->GetToolBitmapSize(), wxSize(32, 32));
        octest::Press(options, wxID_APPLY);
        EXPECT_FALSE(page->IsModified());
        EXPECT_EQ(Stored("size"), "large");
        EXPECT_EQ(Stored("Mine/contents"), "New_project");
        EXPECT_EQ(Stored("Mine/visible"), "1");

        // Live edits after Apply: a second toolbar, medium icons, the first one emptied.
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_NEW));
        ASSERT_NE(ocToolBar::GetByName("Scratch"), nullptr);
        octest::Choose(page, ocToolBarOptions::ID_MEDIUM);
        SelectToolbar(page, "Mine");
        SelectRow(page->m_Contents, 0);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_REMOVE));
        octest::Press(options, wxID_CANCEL);
    });
    EXPECT_EQ(ocToolBar::GetByName("Scratch"), nullptr);
    EXPECT_EQ(Frame()->m_ToolbarSize, 2);
    ocToolBarState* mine = ocToolBar::GetByName("Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(Commands(mine), (Ids{5002}));
    EXPECT_EQ(Tools(mine), (Ids{5002}));
    EXPECT_TRUE(Shown(mine));
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("/Settings/Toolbars/Scratch"));

    // Deleting goes live at once and from the store at the next Apply, through OK.
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        SelectToolbar(page, "Mine");
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_DELETE));
        EXPECT_EQ(ocToolBar::GetByName("Mine"), nullptr);
        EXPECT_EQ(page->m_ToolBarList->FindString("Mine"), wxNOT_FOUND);
        EXPECT_TRUE(wxConfigBase::Get()->HasGroup("/Settings/Toolbars/Mine"));
        octest::Press(options, wxID_OK);
    });
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("/Settings/Toolbars/Mine"));
    EXPECT_EQ(Stored("Standard/visible"), "1");
}

TEST_F(ToolbarsPage, NamesMustBeNewNonBlankAndUsableAsASettingsGroup)
{
    // New: a name in use in another letter case, a blank, a path, then a good name.
    m_names = {"standard", "   ", "a/b", "  Mine  ", "Other", "MINE", "MINE", "Mine 2"};
    std::string said, refusedRename;
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        said = Said([&] { ASSERT_TRUE(Click(page, ocToolBarOptions::ID_NEW)); });
        EXPECT_EQ(m_prompts.size(), 4u);
        ASSERT_NE(ocToolBar::GetByName("Mine"), nullptr);
        EXPECT_EQ(ocToolBar::GetByName("Mine")->m_name, "Mine");
        EXPECT_EQ(ocToolBar::GetByName("a/b"), nullptr);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_NEW));  // "Other"

        // Rename and Delete only for the user's toolbars, Reset only for built-in ones.
        SelectToolbar(page, "Standard");
        EXPECT_FALSE(octest::Enabled(page, ocToolBarOptions::ID_RENAME));
        EXPECT_FALSE(octest::Enabled(page, ocToolBarOptions::ID_DELETE));
        EXPECT_TRUE(octest::Enabled(page, ocToolBarOptions::ID_RESET));
        SelectToolbar(page, "Mine");
        EXPECT_FALSE(octest::Enabled(page, ocToolBarOptions::ID_RESET));
        // A toolbar may change the letters of its own name, but not take another's: the two
        // would share one settings group.
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_RENAME));
        EXPECT_EQ(page->m_ToolBarList->GetString(page->m_ToolBarList->GetSelection()), "MINE");
        EXPECT_EQ(ocToolBar::GetByName("Mine")->m_name, "MINE");
        SelectToolbar(page, "Other");
        refusedRename = Said([&] { ASSERT_TRUE(Click(page, ocToolBarOptions::ID_RENAME)); });
        EXPECT_EQ(m_prompts.size(), 8u);
        ocToolBarState* renamed = ocToolBar::GetByName("Mine 2");
        ASSERT_NE(renamed, nullptr);
        EXPECT_EQ(ocToolBar::GetByName("Other"), nullptr);
        EXPECT_TRUE(Shown(renamed));
        EXPECT_EQ(Frame()->m_Manager.GetPane(renamed->m_window).name, "Mine 2");
        // Cancelling the prompt changes nothing.
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_RENAME));
        EXPECT_EQ(renamed->m_name, "Mine 2");
        octest::Press(options, wxID_CANCEL);
    });
    EXPECT_NE(said.find("A toolbar named standard already exists."), std::string::npos) << said;
    EXPECT_NE(said.find("The toolbar name cannot be blank."), std::string::npos) << said;
    EXPECT_NE(said.find("A toolbar name must not contain"), std::string::npos) << said;
    EXPECT_NE(refusedRename.find("A toolbar named MINE already exists."), std::string::npos) << refusedRename;
    ASSERT_EQ(m_prompts.size(), 9u);
    EXPECT_EQ(m_prompts[0], "New toolbar");
    EXPECT_EQ(m_prompts[5], "Rename toolbar");
}

// A name becomes a settings group: it may not reach into another group, hide as a dotted name or
// hold characters the settings file cannot keep.
TEST_F(ToolbarsPage, NamesThatCannotBeASettingsGroupAreRefusedWithAMessage)
{
    const std::vector<std::string> refused = {"a\\b", ".x", "a\tb", "a\x7f"};
    m_names.assign(refused.begin(), refused.end());
    m_names.push_back("My tools");
    std::string said;
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        said = Said([&] { ASSERT_TRUE(Click(page, ocToolBarOptions::ID_NEW)); });
        for (const std::string& name : refused)
            EXPECT_EQ(ocToolBar::GetByName(name), nullptr) << name;
        EXPECT_NE(ocToolBar::GetByName("My tools"), nullptr);
        octest::Press(options, wxID_CANCEL);
    });
    EXPECT_EQ(m_prompts.size(), refused.size() + 1);
    size_t told = 0;
    for (size_t at = said.find("A toolbar name must not contain"); at != std::string::npos;
         at = said.find("A toolbar name must not contain", at + 1))
        ++told;
    EXPECT_EQ(told, refused.size()) << said;
}

TEST_F(ToolbarsPage, VisibilityFollowsTheChecksAndResetAllRestoresTheBuiltInToolbars)
{
    m_names = {"Mine"};
    Run([&](ocOptions* options, ocToolBarOptions* page) {
        ocToolBarState* standard = ocToolBar::GetByName("Standard");
        ocToolBarState* project = ocToolBar::GetByName("Project");
        const int standardRow = page->m_ToolBarList->FindString("Standard");
        EXPECT_TRUE(page->m_ToolBarList->IsChecked(standardRow));
        EXPECT_FALSE(page->m_ToolBarList->IsChecked(page->m_ToolBarList->FindString("Project")));

        // Unchecking hides the frame's toolbar; double-clicking shows it again.
        page->m_ToolBarList->Check(standardRow, false);
        octest::Send(page->m_ToolBarList, wxEVT_CHECKLISTBOX, standardRow);
        EXPECT_FALSE(standard->m_visible);
        EXPECT_FALSE(Shown(standard));
        SelectToolbar(page, "Standard");
        octest::Send(page->m_ToolBarList, wxEVT_LISTBOX_DCLICK, standardRow);
        EXPECT_TRUE(page->m_ToolBarList->IsChecked(standardRow));
        EXPECT_TRUE(Shown(standard));

        // Reset gives one built-in toolbar its commands back.
        const Ids standardDefaults = Commands(standard);
        SelectRow(page->m_Contents, 0);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_REMOVE));
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_RESET));
        EXPECT_EQ(Commands(standard), standardDefaults);
        EXPECT_EQ(page->m_Contents->GetCount(), standardDefaults.size());

        // Reset all: built-in contents and every toolbar's visibility and place go back; the
        // user's toolbar keeps its commands.
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_NEW));
        SelectRow(page->m_Commands, 1);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_ADD));
        ocToolBarState* mine = ocToolBar::GetByName("Mine");
        SelectToolbar(page, "Project");
        octest::Send(page->m_ToolBarList, wxEVT_LISTBOX_DCLICK, page->m_ToolBarList->GetSelection());
        SelectRow(page->m_Contents, 0);
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_REMOVE));
        project->m_docked = false;
        EXPECT_TRUE(Shown(project));
        ASSERT_TRUE(Click(page, ocToolBarOptions::ID_RESET_ALL));
        EXPECT_FALSE(project->m_visible);
        EXPECT_FALSE(Shown(project));
        EXPECT_TRUE(project->m_docked);
        EXPECT_EQ(project->m_row, project->m_defaultRow);
        EXPECT_FALSE(page->m_ToolBarList->IsChecked(page->m_ToolBarList->FindString("Project")));
        EXPECT_EQ(Commands(project).size(), page->m_Contents->GetCount());
        EXPECT_EQ(Commands(project)[0], 12057);
        EXPECT_EQ(Commands(mine), (Ids{5002}));
        EXPECT_FALSE(mine->m_visible);
        EXPECT_FALSE(Shown(mine));
        EXPECT_TRUE(Shown(standard));
        octest::Press(options, wxID_CANCEL);
    });
}
}  // namespace
