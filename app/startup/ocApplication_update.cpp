// The software update check: the request to the maker's service and its reply, the program's
// version and edition text, and the schedule that decides at start-up whether to check, remind
// or stay quiet.
#include "startup/ocApplication.h"

#include "startup/ocAbout.h"
#include "startup/ocSoftwareUpdate.h"
#include "startup/ocUpdateRequest.h"

#include "document/ocSettingRanges.h"
#include "services/Cor_Format.h"
#include "services/Cor_Text.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/regex.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/utsname.h>

namespace
{
const wxString kUpdates = "Settings/Updates";
const wxString kUrl = "checkforupdate url";
const int kTimeoutSeconds = 60;
// Both bound the whole check, so that no server can hold the program or fill its memory: a reply
// is a few lines of text.
const std::chrono::seconds kLongestCheck(kTimeoutSeconds);
const size_t kMostReplyBytes = 64 << 10;
// How often a check the user waits for lets the windows repaint and looks for Cancel.
const std::chrono::milliseconds kWaitStep(50);

// Sends the request on a thread of its own, so that no server holds the program's windows;
// `finished` is called on that thread with the reply.
void StartRequest(const wxString& address, std::function<void(const ocUpdateReply&)> finished)
{
    std::thread([address = address.utf8_string(), finished = std::move(finished)] {
        finished(ocRequestUpdate(address, kMostReplyBytes, kLongestCheck));
    }).detach();
}

// The reply of a request that a waiting caller may give up on: the thread that brings it keeps
// it alive as long as the caller does.
struct AwaitedReply
{
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    ocUpdateReply reply;

    // Whether the reply came within `step`.
    bool WaitFor(std::chrono::milliseconds step)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, step, [this] { return done; });
    }
};

// The reply's text as the dialog reads it: UTF-8 lines, each ended by "\n"; an "[error]" line
// for a reply refused by its size or its time, empty when no connection was made.
wxString ReplyText(const ocUpdateReply& reply)
{
    switch (reply.outcome)
    {
    case ocUpdateReply::NoConnection:
        return wxString();
    case ocUpdateReply::TooLarge:
        return "[error] " +
               Cor_Message(_("The update service's reply is larger than %1 bytes."), static_cast<int>(kMostReplyBytes)) +
               "\n";
    case ocUpdateReply::TooSlow:
        return "[error] " + Cor_Message(_("The update service did not answer within %1 seconds."), kTimeoutSeconds) +
               "\n";
    case ocUpdateReply::Received:
        break;
    }
    wxString text;
    const wxString body = Cor_FromUtf8(reply.body.data(), reply.body.size());
    wxStringTokenizer lines(body, "\n", wxTOKEN_RET_EMPTY);
    while (lines.HasMoreTokens())
    {
        wxString line = lines.GetNextToken();
        if (!lines.HasMoreTokens() && line.empty())
            break; // after the last line's end
        if (line.EndsWith("\r"))
            line.RemoveLast();
        text += line + "\n";
    }
    return text;
}

bool HasBatchCompanion()
{
    return wxFileExists(app->m_exeFolder + "ocbatch");
}

// The version of "license.txt": the whole version and its optional third component with its dot.
void LicenceVersion(wxString* version, wxString* third)
{
    wxLogNull quiet;
    wxTextFile licence;
    if (!licence.Open(app->m_resourceFolder + "license.txt", wxConvUTF8))
        return;
    wxRegEx expression("THE OCULITH V([0-9]+\\.[0-9]+(\\.[0-9]+)?)", wxRE_EXTENDED);
    for (wxString line = licence.GetFirstLine(); !licence.Eof() || !line.empty(); line = licence.GetNextLine())
    {
        if (expression.Matches(line))
        {
            *version = expression.GetMatch(line, 1);
            if (third)
                *third = expression.GetMatch(line, 2);
            return;
        }
        if (licence.Eof())
            break;
    }
}
}  // namespace

wxString ocApplication::EditionToken()
{
    return HasBatchCompanion() ? "linux_batch" : "linux";
}

wxString ocApplication::SystemVersion()
{
    int major = 0, minor = 0, third = 0;
    struct utsname name;
    if (uname(&name) == 0)
        std::sscanf(name.release, "%d.%d.%d", &major, &minor, &third);
    return wxString::Format("%d.%d.%d", major, minor, third);
}

wxString ocApplication::UpdateRequestAddress()
{
    wxString version;
    LicenceVersion(&version, nullptr);
    return Cor_String(GetProfileString(kUpdates, kUrl, wxString()), EditionToken(), version, SystemVersion());
}

std::optional<wxString> ocApplication::SoftwareUpdateCheck()
{
    // The user's own check answers for a silent one still under way: one dialog per outcome.
    ++m_UserUpdateChecks;
    // No service is configured until the settings name one.
    if (GetProfileString(kUpdates, kUrl, wxString()).empty())
        return "[error] " + _("Checking for software updates is not configured.") + "\n";
    const std::shared_ptr<AwaitedReply> awaited = std::make_shared<AwaitedReply>();
    StartRequest(UpdateRequestAddress(), [awaited](const ocUpdateReply& reply) {
        const std::lock_guard<std::mutex> lock(awaited->mutex);
        awaited->reply = reply;
        awaited->done = true;
        awaited->arrived.notify_all();
    });
    ShowProgress(0, _("Checking for software updates").wc_str(), ProgressCancel, _("the update check"), wxString());
    const auto start = std::chrono::steady_clock::now();
    while (!awaited->WaitFor(kWaitStep))
    {
        // The gauge shows the time the check may still take.
        UpdateProgress(std::chrono::duration<double>(std::chrono::steady_clock::now() - start) / kLongestCheck);
        LetProgressRun();
        if (Progress() != ProgressCannotCancel)
        {
            // The request ends on its own within its time; nobody hears of its reply.
            HideProgress();
            return std::nullopt;
        }
    }
    HideProgress();
    return RecordUpdateReply(ReplyText(awaited->reply));
}

wxString ocApplication::RecordUpdateReply(const wxString& reply)
{
    if (reply.Contains("[version ") || reply.Contains("[uptodate]"))
        WriteProfileString(m_majorVersion, "last check for updates", ocSoftwareUpdate::Today());
    return reply;
}

void ocApplication::StartSilentUpdateCheck()
{
    const std::shared_ptr<ocUpdateCheckOwner> owner = m_UpdateCheckOwner;
    const unsigned userChecks = m_UserUpdateChecks;
    m_UpdateCheckPending = true;
    StartRequest(UpdateRequestAddress(), [owner, userChecks](const ocUpdateReply& reply) {
        // The application may have ended meanwhile: then nobody hears of the reply.
        const std::lock_guard<std::mutex> lock(owner->mutex);
        if (ocApplication* application = owner->application)
            application->CallAfter([application, reply, userChecks] {
                application->SilentUpdateCheckDone(ReplyText(reply), userChecks);
            });
    });
}

void ocApplication::SilentUpdateCheckDone(const wxString& checked, unsigned userChecks)
{
    m_UpdateCheckPending = false;
    const wxString reply = RecordUpdateReply(checked);
    // A check the user asked for since has shown, or is about to show, its own outcome.
    if (m_UserUpdateChecks != userChecks)
        return;
    // A silent check: "[uptodate]" anywhere in the reply is enough to show nothing.
    if (reply.Contains("[uptodate]") && !reply.Contains("[version "))
        return;
    RunUpdateDialog(reply.Contains("[version ") ? UpdateAvailable : UpdateFailed, reply);
}

wxString ocApplication::SoftwareVersion()
{
    wxString edition = "Linux Edition";
    if (HasBatchCompanion())
        edition += " with Batch Processing";
    wxString version, third;
    LicenceVersion(&version, &third);
    if (version.empty() || third.empty())
    {
        wxString name, year, month, day;
        version = ocAbout::ParseBuildString(wxString::From8BitData(Oculith_BuildString), &name, &year, &month, &day);
    }
    return version + " " + edition;
}

void ocApplication::RunUpdateDialog(UpdateOption mode, const wxString& reply)
{
    ocSoftwareUpdate dialog(nullptr);
    WriteProfileInt(m_majorVersion, "days until next check for updates", 7);
    if (dialog.ShowModal(mode, reply) != wxID_OK)
        return;
    dialog.StoreChoices();
    if (mode == UpdateInstructions || (mode == UpdateReminder && dialog.m_CheckNow))
        if (const std::optional<wxString> checked = SoftwareUpdateCheck())
            dialog.ShowModal(ocSoftwareUpdate::ModeForReply(*checked), *checked);
}

bool ocApplication::ScheduledUpdateCheck()
{
    // Without a service to ask, every start-up dialog would offer a check that cannot succeed.
    if (GetProfileString(kUpdates, kUrl, wxString()).empty())
        return false;
    const wxString group = m_majorVersion;
    const wxString last = GetProfileString(group, "last check for updates", wxString());
    const int schedule = ocSettingRange::kUpdateSchedule.Clamp(GetProfileInt(group, "schedule check for updates", 0));
    const int days = ocSettingRange::kUpdateDays.Clamp(GetProfileInt(group, "days until next check for updates", 7));
    if (last.empty())
    {
        RunUpdateDialog(UpdateInstructions, wxString());
        return true;
    }
    const int elapsed = ocSoftwareUpdate::DaysSince(last);
    if (schedule == 0 && elapsed >= days)
    {
        // The start-up goes on while the service answers; the answer is shown when it comes.
        StartSilentUpdateCheck();
        return false;
    }
    if (schedule == 1 && elapsed >= days)
    {
        RunUpdateDialog(UpdateReminder, wxString());
        return true;
    }
    return false;
}
