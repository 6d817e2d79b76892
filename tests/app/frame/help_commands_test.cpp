// The frame's help: the manuals and the batch help opened from the resource folder, help requests
// from its windows and from its empty surface by view mode, the "What's this?" mode, the update
// check's schedule, and Return pressing the default button.
#include "commands_fixture.h"

#include "dialogs/dialog_driver.h"
#include "support/octest.h"

#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "frame/ocToolBar.h"
#include "startup/ocSoftwareUpdate.h"

#include "dialogs/ocLocalizedDialog.h"
#include "services/ocApp.h"
#include "services/ocApp_help.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/splitter.h>
#include <wx/stattext.h>

#include <functional>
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
}  // namespace
