// The frame's help: the manuals and the batch help opened from the resource folder, help requests
// from its windows and from its empty surface by view mode, the "What's this?" mode, the update
// check's schedule, Return pressing the default button, and every help the program's windows can
// ask for (the frame with its toolbars and panes, every wizard page, every dialog a menu command
// shows), each leading to its page of the installed help at its section.
#include "commands_fixture.h"

#include "dialogs/dialog_driver.h"
#include "support/octest.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "startup/ocSoftwareUpdate.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizLearn.h"
#include "wizard/ocWizard.h"

#include "dialogs/ocLocalizedDialog.h"
#include "services/ocApp.h"
#include "services/ocApp_help.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
using frametest::CommandFixture;
using frametest::Messages;

std::vector<wxString> g_opened;

bool RecordLaunch(const wxString& address, bool)
{
    g_opened.push_back(address);
    return true;
}

class HelpCommands : public CommandFixture
{
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        m_launcher = ocSetWebPageLauncher(RecordLaunch);
        g_opened.clear();
        m_resources = app->m_resourceFolder;
        m_helpFolder = app->m_helpFolder;
        m_helpUrl = app->m_helpUrl;
        app->m_resourceFolder = wxString::FromUTF8(octest::MakeTempDir("resources")) + "/";
        app->m_helpFolder.clear();
        app->m_helpUrl = "https://help.example/";
        octest::WriteFile(std::string(app->m_resourceFolder.fn_str()) + "oculith.hm",
                          "panorama.html 105\ntoolbars.html 126\ntrim.html 104\ndialog.html 12345\n");
    }

    void TearDown() override
    {
        ocSetWebPageLauncher(m_launcher);
        app->m_resourceFolder = m_resources;
        app->m_helpFolder = m_helpFolder;
        app->m_helpUrl = m_helpUrl;
        CommandFixture::TearDown();
    }

    static wxString Page(const wxString& topic) { return "https://help.example/help.html?p=" + topic; }

    // Sends the frame a help request from `source` at a screen position; whether it was passed on.
    bool RequestHelp(wxWindow* source, wxPoint at)
    {
        wxHelpEvent request(wxEVT_HELP, source ? source->GetId() : wxID_ANY, at);
        request.SetEventObject(source);
        frame->ProcessWindowEvent(request);
        return request.GetSkipped();
    }

    wxPoint OutsideFrame() const { return frame->GetScreenRect().GetBottomRight() + wxPoint(50, 50); }

    ocWebPageLauncher m_launcher = nullptr;
    wxString m_resources, m_helpFolder, m_helpUrl;
};

// What one help request asked for and opened, and where it was made.
struct Request
{
    wxString where;
    std::vector<int> asked;
    std::vector<wxString> opened;
};

// The help as installed, found as the installed program finds it (through its bin/ folder), asked
// for by every window the program builds.
class HelpSweep : public HelpCommands
{
protected:
    void SetUp() override
    {
        HelpCommands::SetUp();
        app->m_resourceFolder = wxString::FromUTF8(octest::InstalledResources());
        app->HelpInitialize("en_US");
    }

    // Makes one request and keeps what it asked for and what that opened; the web site, which
    // the Learn page's other buttons open, is no help.
    void Ask(const wxString& where, const std::function<void()>& request)
    {
        g_opened.clear();
        octest::HelpAsked asked;
        request();
        std::vector<wxString> help;
        for (const wxString& address : g_opened)
            if (!ocIsWebAddress(address))
                help.push_back(address);
        requests.push_back({where, asked.ids, help});
    }

    static void Press(wxWindow* button)
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // F1 on the window, as the toolkit sends it to the window with the focus.
    static void HelpKey(wxWindow* window)
    {
        wxHelpEvent help(wxEVT_HELP, window->GetId(), window->GetScreenRect().GetPosition() + window->GetSize() / 2,
                         wxHelpEvent::Origin_Keyboard);
        help.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(help);
    }

    // Asks for help from `window` and every shown window inside it as the user can: F1 on each,
    // a click of each help button, the help of each tool of a toolbar as "What's this?" gives it,
    // and the help of each page of a book, shown in turn. A dialog is walked as it is about to show.
    void Walk(wxWindow* window, const wxString& where)
    {
        if (!window->IsShown() && !window->IsTopLevel())
            return;
        const wxString here = where + "/" + window->GetClassInfo()->GetClassName();
        Ask(here + " F1", [window] { HelpKey(window); });
        if (window->GetId() == wxID_HELP && dynamic_cast<wxButton*>(window))
            Ask(here + " pressed", [window] { Press(window); });
        if (ocToolBar* toolbar = dynamic_cast<ocToolBar*>(window))
        {
            // "What's this?" on each tool, and on the toolbar away from its tools.
            const auto whatsThis = [toolbar](const wxPoint& at) {
                wxHelpEvent help(wxEVT_HELP, toolbar->GetId(), toolbar->ClientToScreen(at),
                                 wxHelpEvent::Origin_HelpButton);
                help.SetEventObject(toolbar);
                toolbar->GetEventHandler()->ProcessEvent(help);
            };
            for (size_t i = 0; i < toolbar->GetToolsCount(); ++i)
            {
                const wxToolBarToolBase* tool = toolbar->GetToolByPos(static_cast<int>(i));
                const wxRect area = toolbar->ToolRect(tool);
                if (tool->IsButton() && !area.IsEmpty())
                    Ask(here + wxString::Format(" tool %d", tool->GetId()),
                        [&] { whatsThis(area.GetPosition() + area.GetSize() / 2); });
            }
            Ask(here + " away from its tools", [&] { whatsThis(wxPoint(toolbar->GetClientSize().x - 1, toolbar->GetClientSize().y - 1)); });
        }
        if (wxBookCtrlBase* book = dynamic_cast<wxBookCtrlBase*>(window))
        {
            wxWindow* top = wxGetTopLevelParent(book);
            wxWindow* help = top->FindWindow(wxID_HELP);
            for (size_t page = 0; page < book->GetPageCount(); ++page)
            {
                book->ChangeSelection(page);
                if (help)
                    Ask(here + wxString::Format(" page %zu help", page), [help] { Press(help); });
            }
            for (size_t page = 0; page < book->GetPageCount(); ++page)
            {
                book->ChangeSelection(page);
                Walk(book->GetPage(page), here);
            }
            return;
        }
        for (wxWindow* child : window->GetChildren())
            if (!child->IsTopLevel())
                Walk(child, here);
    }

    // Whether the help asked for with `id` is a topic of the maps whose page is installed and holds
    // its section, and `opened` is that page at that section.
    static ::testing::AssertionResult Reached(int id, const wxString& opened)
    {
        const wxString topic = octest::Application().HelpTopic(id);
        if (topic.empty())
            return ::testing::AssertionFailure() << "no topic for " << id;
        const wxString page = app->m_helpFolder + topic.BeforeFirst('#');
        const wxString section = topic.AfterFirst('#');
        if (!wxFileName::FileExists(page))
            return ::testing::AssertionFailure() << "no page " << page << " for " << id;
        if (!section.empty() &&
            octest::ReadFile(std::string(page.fn_str())).find(" id=\"" + section.ToStdString() + "\"") ==
                std::string::npos)
            return ::testing::AssertionFailure() << "no section \"" << section << "\" in " << page << " for " << id;
        const wxString shown = opened.BeforeFirst('#');
        const wxString file = shown.StartsWith("file:") ? wxFileSystem::URLToFileName(shown).GetFullPath() : shown;
        std::error_code missing;
        if (!std::filesystem::equivalent(file.ToStdString(), page.ToStdString(), missing) ||
            opened.AfterFirst('#') != section)
            return ::testing::AssertionFailure() << id << " opened " << opened << ", not " << topic;
        return ::testing::AssertionSuccess();
    }

    std::vector<Request> requests;
};

TEST_F(HelpCommands, ManualsOpenFromTheResourceFolderOrAreReportedMissing)
{
    const std::string resources(app->m_resourceFolder.fn_str());
    octest::WriteFile(resources + "oculith.pdf", "%PDF-1.4\n");
    wxMkdir(app->m_resourceFolder + "help_batch");
    octest::WriteFile(resources + "help_batch/index.html", "<html></html>");

    const struct
    {
        int id;
        const char* file;
        bool present;
    } cases[] = {{ocID_PDF, "oculith.pdf", true},
                 {ocID_HELP_BATCH, "help_batch/index.html", true},
                 {ocID_PDF_BATCH, "ocbatch.pdf", false}};
    for (const auto& c : cases)
    {
        g_opened.clear();
        Messages messages;
        EXPECT_TRUE(Enabled(c.id));
        Command(c.id);
        const wxString path = app->m_resourceFolder + c.file;
        if (c.present)
        {
            EXPECT_EQ(g_opened, std::vector<wxString>{path}) << c.file;
            EXPECT_TRUE(messages.texts.empty()) << c.file;
        }
        else
        {
            EXPECT_TRUE(g_opened.empty());
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_TRUE(messages.texts[0].Contains("Cannot open file " + path + ".")) << messages.texts[0];
        }
    }
}

TEST_F(HelpCommands, RequestsWithoutAnIdFollowTheViewModeOutsideTheChildWindows)
{
    const struct
    {
        PanoramaMode mode;
        const char* page;  // null: no help, the request is passed on
    } cases[] = {{PanoramaModePanorama, "panorama.html"},
                 {PanoramaModeTrimFixed, "trim.html"},
                 {PanoramaModeThumbnails, nullptr},
                 {PanoramaModeEnhance, nullptr}};
    const PanoramaMode mode = frame->m_Mode;
    for (const auto& c : cases)
    {
        g_opened.clear();
        frame->m_Mode = c.mode;
        const bool passedOn = RequestHelp(nullptr, OutsideFrame());
        EXPECT_EQ(passedOn, c.page == nullptr) << c.mode;
        EXPECT_EQ(g_opened, c.page ? std::vector<wxString>{Page(c.page)} : std::vector<wxString>()) << c.mode;
    }

    // Over a shown child window of the frame there is no help, whatever the mode.
    g_opened.clear();
    frame->m_Mode = PanoramaModePanorama;
    wxWindow* child = frame->m_Splitter;
    ASSERT_TRUE(child->IsShown());
    EXPECT_FALSE(RequestHelp(nullptr, child->GetScreenRect().GetPosition() + wxPoint(5, 5)));
    EXPECT_TRUE(g_opened.empty());
    frame->m_Mode = mode;
}

TEST_F(HelpCommands, RequestsFromADialogOrAToolbarGetTheirOwnTopics)
{
    ocLocalizedDialog dialog(12345);
    dialog.Create(frame, 12345, "Tool");
    wxButton* button = new wxButton(&dialog, wxID_ANY, "Apply");
    RequestHelp(button, OutsideFrame());
    EXPECT_EQ(g_opened, std::vector<wxString>{Page("dialog.html")});

    ocToolBar* toolbar = nullptr;
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_window && state->m_window->IsShown())
            toolbar = state->m_window;
    ASSERT_NE(toolbar, nullptr);
    g_opened.clear();
    // Away from every tool, the toolbar's own topic.
    RequestHelp(toolbar, toolbar->ClientToScreen(wxPoint(toolbar->GetClientSize().x - 1, toolbar->GetClientSize().y - 1)));
    EXPECT_EQ(g_opened, std::vector<wxString>{Page("toolbars.html")});
}

TEST_F(HelpCommands, WhatsThisChecksItsItemWhileTheModeRuns)
{
    // The mode's own loop gives the application idle time, in which the test looks and then
    // ends the mode with a key, which asks for no help.
    bool ran = false;
    bool checkedWhileRunning = false;
    std::function<void(wxIdleEvent&)> look = [&](wxIdleEvent& idle) {
        idle.Skip();
        if (ran)
            return;
        ran = true;
        // The mode's handler on the top window takes every event, so the rule is asked directly.
        wxUpdateUIEvent update(wxID_HELP_CONTEXT);
        frame->OnUpdateHelpContext(update);
        checkedWhileRunning = update.GetSetChecked() && update.GetChecked();
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = WXK_ESCAPE;
        wxTheApp->GetTopWindow()->GetEventHandler()->ProcessEvent(key);
    };
    wxTheApp->Bind(wxEVT_IDLE, look);
    Command(wxID_HELP_CONTEXT);
    wxTheApp->Unbind(wxEVT_IDLE, look);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(checkedWhileRunning);
    bool checkedAfter = true;
    Enabled(wxID_HELP_CONTEXT, &checkedAfter);
    EXPECT_FALSE(checkedAfter);
    EXPECT_FALSE(frame->m_ContextHelp);
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(HelpCommands, UpdateCheckResetsTheIntervalEvenWhenCancelled)
{
    const wxString group = app->m_majorVersion;
    app->WriteProfileString(group, "last check for updates", "2026.12.01");
    app->WriteProfileInt(group, "days until next check for updates", 1);
    app->WriteProfileInt(group, "schedule check for updates", 0);

    bool failureShown = false;
    octest::WhenModal([&](wxDialog* dialog) {
        failureShown = dynamic_cast<ocSoftwareUpdate*>(dialog)->m_FailedText->IsShown();
        octest::Press(dialog, wxID_CANCEL);
    });
    Command(ocID_SOFTWARE_UPDATE);
    // No service is configured: the check failed.
    EXPECT_TRUE(failureShown);
    EXPECT_EQ(app->GetProfileInt(group, "days until next check for updates", 0), 7);
    EXPECT_EQ(app->GetProfileString(group, "last check for updates", ""), "2026.12.01");

    octest::WhenModal([&](wxDialog* dialog) {
        dynamic_cast<ocSoftwareUpdate*>(dialog)->m_Schedule = 1;
        dynamic_cast<ocSoftwareUpdate*>(dialog)->m_CheckTomorrow = true;
        dialog->TransferDataToWindow();
        octest::Press(dialog, wxID_OK);
    });
    Command(ocID_SOFTWARE_UPDATE);
    EXPECT_EQ(app->GetProfileInt(group, "schedule check for updates", 0), 1);
    EXPECT_EQ(app->GetProfileString(group, "last check for updates", ""), ocSoftwareUpdate::Today());
    EXPECT_EQ(app->GetProfileInt(group, "days until next check for updates", 0), 1);
}

TEST_F(HelpCommands, ReturnPressesAnEnabledDefaultButtonOnly)
{
    wxButton* button = new wxButton(frame, 4711, "Go");
    int pressed = 0;
    button->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) {
        EXPECT_EQ(event.GetEventObject(), button);
        ++pressed;
    });
    wxWindow* previous = frame->SetDefaultItem(button);

    const struct
    {
        int key;
        bool enabled;
        bool presses;
    } cases[] = {{WXK_RETURN, true, true},
                 {WXK_NUMPAD_ENTER, true, true},
                 {WXK_RETURN, false, false},
                 {'a', true, false}};
    for (const auto& c : cases)
    {
        button->Enable(c.enabled);
        pressed = 0;
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = c.key;
        key.SetEventObject(frame);
        frame->ProcessWindowEvent(key);
        EXPECT_EQ(pressed, c.presses ? 1 : 0) << c.key;
        EXPECT_EQ(key.GetSkipped(), !c.presses) << c.key;
    }
    frame->SetDefaultItem(previous);
    button->Destroy();
}

TEST_F(HelpSweep, EveryHelpAWindowAsksForOpensItsPageAtItsSection)
{
    ASSERT_FALSE(app->m_helpFolder.empty()) << "no installed help";
    Import();
    Import();

    // The frame as built, its toolbars and panes.
    Walk(frame, "frame");

    // Every page of the wizard, each shown in turn; the Learn page's buttons lead to help pages.
    frame->DoFileNewWizard(nullptr, nullptr, ocID_WIZARD_IMPORT);
    ocWizard* wizard = frame->m_Wizard;
    ASSERT_TRUE(wizard);
    ASSERT_FALSE(wizard->m_Pages.IsEmpty());
    for (ocWiz* page : wizard->m_Pages)
    {
        wizard->SetActivePage(page);
        const wxString where = wxString::Format("wizard page %d", page->GetId());
        Walk(wizard, where);
        if (dynamic_cast<ocWizLearn*>(page))
            for (wxWindow* child : page->GetChildren())
                if (wxButton* button = dynamic_cast<wxButton*>(child))
                    Ask(where + " " + button->GetLabel(), [button] { Press(button); });
    }
    frame->WizardDone();

    // Every dialog a command of the menus shows, walked before it would show and then cancelled.
    // Some commands may not run here: the one that ends the program, those that take the project
    // away, and "What's this?", which waits for the next click.
    const std::set<int> notRun = {wxID_EXIT, wxID_CLOSE, wxID_NEW, wxID_HELP_CONTEXT, ocID_RESET_TO_ENGLISH};
    wxMenuBar* bar = frame->GetMenuBar();
    std::vector<wxMenuItem*> items;
    std::function<void(wxMenu*)> collect = [&](wxMenu* menu) {
        for (wxMenuItem* item : menu->GetMenuItems())
            if (item->IsSubMenu())
                collect(item->GetSubMenu());
            else if (!item->IsSeparator())
                items.push_back(item);
    };
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        collect(bar->GetMenu(i));
    int dialogs = 0;
    for (wxMenuItem* item : items)
    {
        const int id = item->GetId();
        if (notRun.count(id) || !Enabled(id))
            continue;
        const wxString where = "menu " + item->GetItemLabelText();
        octest::AnswerDialogs walk([&](wxDialog* dialog) {
            ++dialogs;
            Walk(dialog, where);
            return static_cast<int>(wxID_CANCEL);
        });
        Command(id);
    }
    EXPECT_GT(dialogs, 10);

    // Each fault once, with the first window that met it.
    size_t asked = 0;
    std::map<std::string, wxString> faults;
    for (const Request& request : requests)
    {
        asked += request.asked.size();
        ASSERT_EQ(request.asked.size(), request.opened.size()) << request.where;
        for (size_t i = 0; i < request.asked.size(); ++i)
            if (const ::testing::AssertionResult reached = Reached(request.asked[i], request.opened[i]); !reached)
                faults.emplace(reached.message(), request.where);
    }
    for (const auto& [fault, where] : faults)
        ADD_FAILURE() << fault << "\n    asked by " << where;
    EXPECT_GT(asked, 100u);
}
}  // namespace
