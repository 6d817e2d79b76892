// The software update check: the request sent to a service started here, the version and edition
// texts, the update dialog in each of its modes, and the start-up schedule.
#include "support/app/octest_app.h"
#include "support/octest.h"

#include "dialogs/dialog_driver.h"
#include "dialogs/ocProgress.h"
#include "dialogs/ocTextCtrl.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "services/LocalServers.h"
#include "services/ocApp_help.h"
#include "startup/ocAbout.h"
#include "startup/ocApplication.h"
#include "startup/ocSoftwareUpdate.h"
#include "startup/ocUpdateRequest.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/config.h>
#include <wx/datetime.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace
{
const wxString kGroup = "/5/";

wxString DaysAgo(int days)
{
    return (wxDateTime::Today() - wxDateSpan::Days(days)).Format("%Y.%m.%d");
}

class Update : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override
    {
        Clear();
        app->m_resourceFolder = m_resources;
        app->m_exeFolder = m_exe;
    }
    void Clear()
    {
        wxConfigBase::Get()->DeleteGroup("/5");
        wxConfigBase::Get()->DeleteGroup("/Settings/Updates");
    }

    void Serve(const octest::LocalHttpServer& server) { Serve(server.Host()); }
    void Serve(const std::string& host)
    {
        app->WriteProfileString("Settings/Updates", "checkforupdate url",
                                "http://" + host + "/cgi-bin/checkforupdate.pl?edition=%1&build=%2&osver=%3");
    }

    wxString Stored(const char* key) { return wxConfigBase::Get()->Read(kGroup + key, wxString()); }

    ocApplication& m_app = octest::Application();
    wxString m_resources = app->m_resourceFolder;
    wxString m_exe = app->m_exeFolder;
};

TEST_F(Update, RequestCarriesEditionBuildAndSystemAndAMarkedReplyRecordsTheDate)
{
    octest::LocalHttpServer server({{200, "Welcome\n[uptodate]\n"}, {200, "<html>Not found</html>"}});
    Serve(server);
    EXPECT_EQ(m_app.SoftwareUpdateCheck(), "Welcome\n[uptodate]\n");
    EXPECT_EQ(Stored("last check for updates"), ocSoftwareUpdate::Today());

    wxConfigBase::Get()->DeleteEntry(kGroup + "last check for updates");
    EXPECT_EQ(m_app.SoftwareUpdateCheck(), "<html>Not found</html>\n");
    EXPECT_EQ(Stored("last check for updates"), "");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/cgi-bin/checkforupdate.pl?edition=linux&build=5.2&osver=" +
                                    ocApplication::SystemVersion().utf8_string());
}

TEST_F(Update, NoServiceGivesAnEmptyReplyAndNoAddressSaysItIsNotConfigured)
{
    app->WriteProfileString("Settings/Updates", "checkforupdate url",
                            wxString::Format("http://127.0.0.1:%d/check", octest::ClosedPort()));
    EXPECT_EQ(m_app.SoftwareUpdateCheck(), "");
    Clear();
    const wxString reply = m_app.SoftwareUpdateCheck().value_or("cancelled");
    EXPECT_TRUE(reply.StartsWith("[error]")) << reply;
    EXPECT_EQ(ocSoftwareUpdate::ModeForReply(reply), UpdateFailed);
    EXPECT_EQ(Stored("last check for updates"), "");
}

// A service that never ends its reply, or sends far more than any reply holds, is left within
// the check's time and size, and the check says which.
TEST_F(Update, AReplyThatNeverEndsOrNeverStopsIsCutOffAndSaysWhy)
{
    const octest::EndlessHttpServer trickle(octest::EndlessHttpServer::Trickle);
    const auto start = std::chrono::steady_clock::now();
    const ocUpdateReply slow =
        ocRequestUpdate("http://" + trickle.Host() + "/check", 65536, std::chrono::milliseconds(1500));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(slow.outcome, ocUpdateReply::TooSlow);
    EXPECT_GE(seconds, 1.4);
    EXPECT_LT(seconds, 5.0);

    octest::EndlessHttpServer flood(octest::EndlessHttpServer::Flood);
    Serve(flood.Host());
    const wxString reply = m_app.SoftwareUpdateCheck().value_or("cancelled");
    EXPECT_EQ(reply, "[error] The update service's reply is larger than 65536 bytes.\n");
    EXPECT_EQ(ocSoftwareUpdate::ModeForReply(reply), UpdateFailed);
    EXPECT_EQ(Stored("last check for updates"), "");
    EXPECT_EQ(flood.Connections(), 1);
    EXPECT_LT(flood.BytesSent(), size_t(64) << 20);
}

// A check the user waits for runs beside the program, whichever way it was asked for: while a
// service that takes the request and never answers holds it, the main window repaints and the
// program answers, and Cancel on the progress display ends the check at once, with no dialog after.
TEST_F(Update, AServiceThatNeverAnswersLeavesTheWindowsAnsweringAndCancelEndsTheCheck)
{
    const octest::Listener stalled;
    Serve("127.0.0.1:" + std::to_string(stalled.Port()));
    octest::MainFrame frame;
    frame->SetSize(wxSize(700, 500));
    frame->Show();
    wxWindow* strip = frame->m_Splitter->GetWindow1();
    int paints = 0;
    strip->Bind(wxEVT_PAINT, [&](wxPaintEvent& paint) {
        ++paints;
        paint.Skip();
    });
    const struct
    {
        const char* asked;
        bool instructions;  // the check follows the confirmed instructions
        std::function<void()> ask;
    } cases[] = {
        {"Help > Check for software updates", false,
         [&] {
             wxCommandEvent command(wxEVT_MENU, ocID_SOFTWARE_UPDATE);
             frame->ProcessWindowEvent(command);
         }},
        {"OK on the first start's instructions", true,
         [&] { m_app.RunUpdateDialog(UpdateInstructions, wxString()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        // The instructions are confirmed; any other dialog is one too many.
        std::vector<wxString> dialogs;
        octest::AnswerDialogs answer([&](wxDialog* dialog) {
            dialogs.push_back(dialog->GetTitle());
            return dialogs.size() == 1 && c.instructions ? wxID_OK : wxID_CANCEL;
        });
        using Clock = std::chrono::steady_clock;
        const Clock::time_point asked = Clock::now();
        Clock::time_point cancelled;
        int step = 0, paintsBefore = 0;
        bool answered = false;
        wxUIActionSimulator user;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (step == 0 && app->Progressing())
            {
                paintsBefore = paints;
                strip->Refresh();
                wxTheApp->CallAfter([&] { answered = true; });
                step = 1;
            }
            else if (step == 1 && answered && paints > paintsBefore)
            {
                // As the user cancels: a click on the progress display's Cancel.
                wxWindow* cancel = app->m_progress->FindWindow(wxID_CANCEL);
                user.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
                user.MouseClick();
                cancelled = Clock::now();
                step = 2;
            }
        });
        watch.Start(100);
        c.ask();
        const Clock::time_point ended = Clock::now();
        watch.Stop();
        const auto seconds = [](Clock::duration span) { return std::chrono::duration<double>(span).count(); };
        EXPECT_EQ(step, 2) << "the windows did not repaint or answer while the check ran, for "
                           << seconds(ended - asked) << " s";
        if (step == 2)
        {
            EXPECT_LT(seconds(ended - cancelled), 5.0) << "Cancel did not end the check";
        }
        EXPECT_EQ(dialogs.size(), c.instructions ? 1u : 0u);
        octest::Idle();
        EXPECT_FALSE(app->Progressing()) << "the progress display stayed";
        // Only a confirmed dialog records a date: a cancelled check has no reply to record.
        EXPECT_EQ(Stored("last check for updates"), c.instructions ? ocSoftwareUpdate::Today() : wxString());
        Clear();
        Serve("127.0.0.1:" + std::to_string(stalled.Port()));
    }
}

TEST_F(Update, VersionTextComesFromTheLicenceWhenItHasThreeComponentsElseFromTheBuild)
{
    const std::string folder = octest::MakeTempDir("licence");
    app->m_resourceFolder = folder + "/";
    app->m_exeFolder = folder + "/";
    struct Case
    {
        const char* licence;
        bool batch;
        const char* request;
        const char* version;
    } cases[] = {
        {"Terms\nTHE OCULITH V5.2\n", false, "edition=linux&build=5.2&", "5.2.2760 Linux Edition"},
        {"THE OCULITH V5.2.1 and more\n", false, "edition=linux&build=5.2.1&", "5.2.1 Linux Edition"},
        {"the oculith v5.3\n", true, "edition=linux_batch&build=&",
         "5.2.2760 Linux Edition with Batch Processing"},
        {nullptr, false, "edition=linux&build=&", "5.2.2760 Linux Edition"},
    };
    app->WriteProfileString("Settings/Updates", "checkforupdate url", "http://h/?edition=%1&build=%2&");
    for (const Case& c : cases)
    {
        fs::remove(folder + "/license.txt");
        fs::remove(folder + "/ocbatch");
        if (c.licence)
            octest::WriteFile(folder + "/license.txt", c.licence);
        if (c.batch)
            octest::WriteFile(folder + "/ocbatch", "");
        EXPECT_EQ(m_app.UpdateRequestAddress(), wxString("http://h/?") + c.request) << c.version;
        EXPECT_EQ(m_app.SoftwareVersion(), c.version);
    }
}

// The texts and groups the dialog shows in one showing.
struct Shown
{
    bool instructions = false, failed = false, days = false, upToDate = false;
    bool patch = false, update = false, upgrade = false, checkNow = false;
    wxString failedText, daysText, updateLabel;
};

Shown Look(ocSoftwareUpdate* dialog)
{
    Shown s;
    s.instructions = dialog->m_InstructionsText->IsShown();
    s.failed = dialog->m_FailedText->IsShown();
    s.days = dialog->m_DaysText->IsShown();
    s.upToDate = dialog->m_UpToDateText->IsShown();
    s.patch = dialog->m_PatchSizer->GetStaticBox()->IsShown();
    s.update = dialog->m_UpdateSizer->GetStaticBox()->IsShown();
    s.upgrade = dialog->m_UpgradeSizer->GetStaticBox()->IsShown();
    s.checkNow = dialog->m_CheckNowSizer->IsShown(size_t(0));
    s.failedText = dialog->m_FailedText->GetLabel();
    s.daysText = dialog->m_DaysText->GetLabel();
    s.updateLabel = dialog->m_UpdateSizer->GetStaticBox()->GetLabel();
    return s;
}

// Shows the dialog; the user looks, optionally acts, and presses `button`.
Shown Show(UpdateOption mode, const wxString& reply, int button = wxID_CANCEL,
           std::function<void(ocSoftwareUpdate*)> act = nullptr, ocSoftwareUpdate* reuse = nullptr)
{
    Shown seen;
    octest::WhenModal([&](wxDialog* dialog) {
        ocSoftwareUpdate* update = dynamic_cast<ocSoftwareUpdate*>(dialog);
        seen = Look(update);
        if (act)
            act(update);
        octest::Press(dialog, button);
    });
    // Only the dialog shown may be the newest one made.
    std::unique_ptr<ocSoftwareUpdate> own(reuse ? nullptr : new ocSoftwareUpdate(nullptr));
    (reuse ? reuse : own.get())->ShowModal(mode, reply);
    return seen;
}

TEST_F(Update, DialogShowsWhatItsModeAndTheReplyOffer)
{
    Shown s = Show(UpdateAvailable, "Offers\n[version update] 5.3\n[download update]http://example.invalid/a b\n");
    EXPECT_FALSE(s.patch);
    EXPECT_TRUE(s.update);
    EXPECT_FALSE(s.upgrade);
    EXPECT_FALSE(s.instructions || s.failed || s.days || s.upToDate || s.checkNow);
    EXPECT_EQ(s.updateLabel, "Update V 5.3 is available");

    ocSoftwareUpdate dialog(nullptr);
    Show(UpdateAvailable, "[version patch]7\n[download patch]http://p/x\n[version upgrade]6\n", wxID_CANCEL,
         nullptr, &dialog);
    EXPECT_EQ(dialog.m_DownloadPatch, "http://p/x");
    // A later reply without a tag keeps the earlier text.
    s = Show(UpdateFailed, "[error]Server busy\n", wxID_CANCEL, nullptr, &dialog);
    EXPECT_EQ(dialog.m_VersionPatch, "7");
    EXPECT_TRUE(s.failed);
    EXPECT_FALSE(s.patch || s.upgrade);
    EXPECT_TRUE(s.failedText.StartsWith("Server busy\n\n")) << s.failedText;

    s = Show(UpdateFailed, "<html>\n");
    EXPECT_TRUE(s.failedText.StartsWith("Could not determine")) << s.failedText;
    s = Show(UpdateUpToDate, "[uptodate]\n");
    EXPECT_TRUE(s.upToDate);
    EXPECT_FALSE(s.failed || s.checkNow);
    s = Show(UpdateInstructions, "");
    EXPECT_TRUE(s.instructions && s.checkNow);
}

// The reply comes over plain HTTP: an address in it may have been changed on the way, so only web
// addresses are opened, never a file on this computer.
TEST_F(Update, OfferedAddressesAreOpenedOnlyWhenTheyAreWebAddresses)
{
    static std::vector<wxString> opened;
    opened.clear();
    const ocWebPageLauncher previous = ocSetWebPageLauncher([](const wxString& address, bool) {
        opened.push_back(address);
        return true;
    });
    ocSoftwareUpdate dialog(nullptr);
    const struct
    {
        int button;
        wxString* offered;
    } buttons[] = {{ocSoftwareUpdate::ID_DOWNLOAD_PATCH, &dialog.m_DownloadPatch},
                   {ocSoftwareUpdate::ID_DOWNLOAD_UPDATE, &dialog.m_DownloadUpdate},
                   {ocSoftwareUpdate::ID_INFO_PATCH, &dialog.m_InfoPatch},
                   {ocSoftwareUpdate::ID_INFO_UPDATE, &dialog.m_InfoUpdate},
                   {ocSoftwareUpdate::ID_INFO_UPGRADE, &dialog.m_InfoUpgrade}};
    for (const auto& b : buttons)
        for (const char* address : {"https://example.invalid/get", "/etc/hosts", "file:///etc/hosts"})
        {
            *b.offered = address;
            wxCommandEvent click(wxEVT_BUTTON, b.button);
            dialog.GetEventHandler()->ProcessEvent(click);
        }
    ocSetWebPageLauncher(previous);
    EXPECT_EQ(opened, std::vector<wxString>(5, "https://example.invalid/get"));
}

TEST_F(Update, ReminderCountsTheDaysAndTheChoicesComeFromTheSettings)
{
    app->WriteProfileString("5", "last check for updates", DaysAgo(1));
    app->WriteProfileInt("5", "days until next check for updates", 1);
    app->WriteProfileInt("5", "schedule check for updates", 1);
    bool tomorrow = false;
    int schedule = -1;
    Shown s = Show(UpdateReminder, "", wxID_CANCEL, [&](ocSoftwareUpdate* dialog) {
        tomorrow = wxStaticCast(dialog->FindWindow(ocSoftwareUpdate::ID_CHECK_TOMORROW), wxCheckBox)->GetValue();
        // Another schedule is taken over at once, before OK.
        wxRadioButton* never = wxStaticCast(dialog->FindWindow(ocSoftwareUpdate::ID_SCHEDULE_NEVER), wxRadioButton);
        never->SetValue(true);
        wxCommandEvent click(wxEVT_RADIOBUTTON, never->GetId());
        click.SetEventObject(never);
        never->GetEventHandler()->ProcessEvent(click);
        schedule = dialog->m_Schedule;
    });
    EXPECT_TRUE(s.days && s.checkNow);
    EXPECT_EQ(s.daysText, "It has been 1 day since you checked for updates.");
    EXPECT_TRUE(tomorrow);
    EXPECT_EQ(schedule, 2);

    app->WriteProfileString("5", "last check for updates", DaysAgo(8));
    app->WriteProfileInt("5", "days until next check for updates", 7);
    s = Show(UpdateReminder, "", wxID_CANCEL, [&](ocSoftwareUpdate* dialog) {
        tomorrow = wxStaticCast(dialog->FindWindow(ocSoftwareUpdate::ID_CHECK_TOMORROW), wxCheckBox)->GetValue();
    });
    EXPECT_EQ(s.daysText, "It has been 8 days since you checked for updates.");
    EXPECT_FALSE(tomorrow);
}

TEST_F(Update, StartUpShowsTheDialogOnlyWhenTheScheduleAndTheServiceCallForIt)
{
    octest::LocalHttpServer server(
        {{200, "[uptodate]\n"}, {200, "[version update] 5.3\n"}, {200, "[version update] 5.3\n"}});
    struct Case
    {
        const char* what;
        bool service;
        int schedule, daysAgo;  // daysAgo < 0: never checked
        int shown;              // the mode shown, or -1 for none
        int days = 7;           // between checks
    } cases[] = {
        {"no service: nothing to offer", false, 0, -1, -1},
        {"first start", true, 0, -1, UpdateInstructions},
        {"automatic, not yet due", true, 0, 3, -1},
        {"automatic, due and up to date", true, 0, 8, -1},
        {"automatic, due and an update", true, 0, 8, UpdateAvailable},
        {"ask each time, due", true, 1, 8, UpdateReminder},
        {"never", true, 2, 30, -1},
        // Numbers the dialog could not have stored come to its nearest choice: a schedule below
        // them is automatic, above them never; days past a week are a week, and none a day.
        {"schedule below the choices", true, INT_MIN, 8, UpdateAvailable},
        {"schedule above the choices", true, INT_MAX, 30, -1},
        {"days past a week", true, 1, 8, UpdateReminder, INT_MAX},
        {"no days at all", true, 1, 0, -1, INT_MIN},
    };
    for (const Case& c : cases)
    {
        Clear();
        if (c.service)
            Serve(server);
        app->WriteProfileInt("5", "schedule check for updates", c.schedule);
        app->WriteProfileInt("5", "days until next check for updates", c.days);
        if (c.daysAgo >= 0)
            app->WriteProfileString("5", "last check for updates", DaysAgo(c.daysAgo));
        // The dialog comes at once, or from a silent check once its reply has come: a timer, which
        // also runs in the dialog's loop, answers it whenever it shows.
        int shown = -1;
        wxTimer answer;
        answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxListOfDialogsNode* node = ocApp::AllDialogsGetFirst(); node; node = node->GetNext())
            {
                ocSoftwareUpdate* update = dynamic_cast<ocSoftwareUpdate*>(node->GetData());
                if (!update || !update->IsModal())
                    continue;
                const Shown s = Look(update);
                shown = s.instructions ? UpdateInstructions : s.days ? UpdateReminder : s.update ? UpdateAvailable : 99;
                octest::Press(update, wxID_CANCEL);
                return;
            }
        });
        answer.Start(20);
        m_app.ScheduledUpdateCheck();
        for (int wait = 0; wait < 1000 && m_app.UpdateCheckPending(); ++wait)
        {
            wxMilliSleep(10);
            wxTheApp->Yield(true);
        }
        answer.Stop();
        EXPECT_FALSE(m_app.UpdateCheckPending()) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST(About, BuildLinesShareTheirColumnsAndDropLeadingZeros)
{
    unsigned long name = 1, version = 1;
    EXPECT_EQ(ocAbout::FormatBuildString("{Oculith.2009.01.06.5.2.02760}", L"The Oculith.", &name, &version),
              "Oculith 5.2.2760 2009/01/06 The Oculith.");
    EXPECT_EQ(name, 7u);
    EXPECT_EQ(version, 8u);
    EXPECT_EQ(ocAbout::FormatBuildString("{X.2010.02.03.6.1.0000}", L"x", &name, &version),
              "X       6.1.0000 2010/02/03 x");
    EXPECT_EQ(ocAbout::FormatBuildString("{LongerName.2010.02.03.6.1.7}junk", L"y", &name, &version),
              "LongerName 6.1.7    2010/02/03 y");
    EXPECT_EQ(name, 10u);

    const int rows[][2] = {{5, 5}, {10, 10}, {11, 8}, {12, 10}, {30, 10}};
    for (const auto& r : rows)
        EXPECT_EQ(ocAbout::VisibleRows(r[0]), r[1]) << r[0];
}

TEST(About, MoreShowsTheDetailsAndTwiceHidesThemAgain)
{
    app->m_components.Clear();
    app->m_components.Add("{Zeta.2008.01.01.1.0.5}Zeta helper");
    app->m_components.Add("{Alpha.2008.01.01.2.0.0}Alpha helper");
    ocAbout about(nullptr);
    EXPECT_EQ(about.GetId(), ocAbout::ID_ABOUT);
    EXPECT_FALSE(about.m_Details->IsShown());
    const wxString details = about.m_Details->GetValue();
    EXPECT_TRUE(details.StartsWith(" The Oculith V5.2.2760\n Linux Edition\n\n Oculith ")) << details;
    EXPECT_NE(details.Find("Core image processing functions."), wxNOT_FOUND);
    // Components follow in sorted order.
    EXPECT_LT(details.Find("Alpha helper"), details.Find("Zeta helper"));

    const wxSize small = about.GetSize();
    wxCommandEvent more(wxEVT_BUTTON, ocAbout::ID_MORE);
    about.GetEventHandler()->ProcessEvent(more);
    EXPECT_TRUE(about.m_Details->IsShown());
    EXPECT_EQ(about.m_MoreButton->GetLabel(), "Less");
    EXPECT_GT(about.GetSize().y, small.y);
    about.GetEventHandler()->ProcessEvent(more);
    EXPECT_FALSE(about.m_Details->IsShown());
    EXPECT_EQ(about.m_MoreButton->GetLabel(), "More");
    EXPECT_EQ(about.GetSize(), small);
    app->m_components.Clear();
}
}  // namespace
