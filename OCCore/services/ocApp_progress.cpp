// The progress stack: nested operations drive the one progress dialog. Updates are throttled, and
// every update that reaches the dialog lets the event loop run with the other windows disabled,
// so Cancel can be pressed in the middle of work running on the main thread. The nesting count
// stays raised around every call that may yield, so the idle handler leaves the stack alone.
#include "services/Cor_Format.h"
#include "services/Cor_Memory.h"
#include "services/Cor_Trace.h"
#include "services/ocApp.h"

#include "decorations/ocActivatedWindow.h"
#include "dialogs/ocProgress.h"

#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <climits>

namespace
{
ocApp::ProgressClock g_clock = nullptr;
ocApp::ProgressDialogFactory g_dialogFactory = nullptr;

wxDateTime Now()
{
    return g_clock ? g_clock() : wxDateTime::UNow();
}

// Whole seconds of a time, -1 for an unset time or one outside the 32-bit second range.
long long WholeSeconds(const wxDateTime& time)
{
    if (!time.IsValid())
        return -1;
    const long long seconds = time.GetValue().GetValue() / 1000;
    return seconds < 0 || seconds >= INT_MAX ? -1 : seconds;
}

long long MillisecondsBetween(const wxDateTime& from, const wxDateTime& to)
{
    return (to - from).GetMilliseconds().GetValue();
}

// Holds the nesting count raised while a progress call may yield to the event loop.
class NestingGuard
{
public:
    explicit NestingGuard(int& count) : m_count(count) { ++m_count; }
    ~NestingGuard() { --m_count; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_count;
};
}  // namespace

void ocApp::SetProgressClock(ProgressClock clock)
{
    g_clock = clock;
}

void ocApp::SetProgressDialogFactory(ProgressDialogFactory factory)
{
    g_dialogFactory = factory;
}

// Every level uses the whole gauge; the outer level's position comes back when the inner ends.
int ocApp::PositionOf(double fraction) const
{
    if (m_progressSteps < 1)
        return 0;
    // In double: the settings file may hold any step count, and one past the last must not wrap.
    const double position = (m_progressSteps + 1.0) * fraction;
    return position < INT_MAX ? static_cast<int>(position) : INT_MAX;
}

// After Cancel, the gauge cycles one step per second while the operation winds down.
void ocApp::ShowPendingRequest()
{
    const wxDateTime now = Now();
    if (m_progressSteps > 0 && m_cycleTime.IsValid())
        m_gaugePosition = static_cast<int>(
            (WholeSeconds(now) + m_gaugePosition - WholeSeconds(m_cycleTime)) % m_progressSteps);
    m_cycleTime = now;
    const wxString message = Cor_String(
        m_progressOption == ProgressInterrupt ? _("Interrupting %1") : _("Cancelling %1"), m_progressTitle);
    m_progress->Update(m_gaugePosition, message.wc_str());
}

void ocApp::RingBellIfDue(const wxDateTime& now)
{
    if (m_soundEnabled && !m_bellClicked && m_runStart.IsValid() && m_previousCall.IsValid())
    {
        const long long before = MillisecondsBetween(m_runStart, m_previousCall) / 1000;
        const long long after = MillisecondsBetween(m_runStart, now) / 1000;
        if (before < m_soundDelay && after >= m_soundDelay)
        {
            m_progress->SetAnnunciator(!m_silent);
            m_bellOn = !m_silent;
        }
    }
    m_previousCall = now;
}

void ocApp::CreateProgressDialog(const wchar_t* text, ProgressOption option, const wxString& title,
                                 const wxString& steps)
{
    const bool hasCancel = option != ProgressCannotCancel;
    m_progress = g_dialogFactory ? g_dialogFactory(m_progressSteps, m_mainFrame, hasCancel)
                                 : new ocProgress(m_progressSteps, m_mainFrame, hasCancel);
    m_progress->SetAnnunciator(m_bellOn);
    m_progress->Update(0, text);

    m_progressStepsText = steps;
    wxString rest = steps;
    while (!rest.empty())
    {
        const size_t end = rest.find('\n');
        m_progress->AddStep(rest.substr(0, end));
        rest = end == wxString::npos ? wxString() : rest.substr(end + 1);
    }
    m_progress->Realize();

    // A progress dialog never becomes narrower than the widest one shown before.
    const wxSize size = m_progress->GetSize();
    if (size.x > m_widestDialog)
        m_widestDialog = size.x;
    else
    {
        m_progress->SetSize(m_widestDialog, size.y);
        m_progress->Centre(wxBOTH);
    }

    m_gaugePosition = -1;
    m_progressTitle = title;
    m_cancelOption = option;
    m_progressNesting = 1;
}

void ocApp::ShowProgress(double fraction, const wchar_t* text, ProgressOption option,
                         wxString title, wxString steps)
{
    const wxDateTime now = Now();
    if (!m_runStart.IsValid())
    {
        m_previousCall = m_lastUpdate = now - wxTimeSpan::Milliseconds(1000);
        m_runStart = now;
        m_bellOn = m_bellClicked = false;
    }

    if (m_progressStates.IsEmpty())
    {
        // A new run: a Cancel ended with the run it was pressed in, whether or not the event loop
        // went idle since (the start-up runs one operation after another without it). A dialog
        // whose Cancel was pressed keeps it pressed, so it is never reused.
        const bool same = option == m_cancelOption && title == m_progressTitle &&
                          steps == m_progressStepsText && m_progressOption == ProgressCannotCancel;
        if (m_progress && !same)
        {
            wxLogDebug("Destroying progress dialog in ShowProgress\n");
            m_progress->Destroy();
            m_progress = nullptr;
        }
        m_progressOption = ProgressCannotCancel;
    }

    ++m_progressNesting;
    if (!m_progress)
        CreateProgressDialog(text, option, title, steps);

    RingBellIfDue(now);
    const bool outermost = m_progressStates.IsEmpty();
    if (text)
        Cor_Trace(kTraceProgress, outermost ? "1" : "2", L"%s", text);
    else
        Cor_Trace(kTraceProgress, outermost ? "1" : "2");
    wxLogDebug(outermost ? "Show %s\n" : "Start %s\n", text ? text : L"");

    if (!m_progressStates.IsEmpty())
        m_progressStates.GetFirst()->GetData()->m_position = m_gaugePosition;
    ProgressState* level = new ProgressState;
    level->m_text = text ? text : L"";
    m_progressStates.Insert(level);
    level->m_position = PositionOf(fraction);

    CheckProgress();
    if (m_progressOption == ProgressCannotCancel)
    {
        if (text || level->m_position != m_gaugePosition)
        {
            m_gaugePosition = level->m_position;
            m_progress->Update(m_gaugePosition, text);
        }
    }
    else
        ShowPendingRequest();

    if (!m_silent)
    {
        m_progress->Show(true);
        m_progress->Update();
    }
    --m_progressNesting;
}

void ocApp::UpdateProgress(double fraction, const wchar_t* text)
{
    if (!m_progress)
        return;
    NestingGuard nesting(m_progressNesting);
    const wxDateTime now = Now();
    if (m_lastUpdate.IsValid() && MillisecondsBetween(m_lastUpdate, now) < m_updateInterval)
        return;
    m_lastUpdate = now;
    CheckProgress();
    RingBellIfDue(now);

    if (m_progressOption != ProgressCannotCancel)
    {
        ShowPendingRequest();
        return;
    }
    const int position = PositionOf(fraction);
    if (text)
    {
        if (!m_progressStates.IsEmpty())
            m_progressStates.GetFirst()->GetData()->m_text = text;
        m_gaugePosition = position;
        m_progress->Update(position, text);
    }
    else if (position != m_gaugePosition)
    {
        m_gaugePosition = position;
        m_progress->Update(position, nullptr);
    }
}

void ocApp::HideProgress()
{
    if (!m_progress)
        return;
    NestingGuard nesting(m_progressNesting);
    if (!m_progressStates.IsEmpty())
        m_progressStates.DeleteNode(m_progressStates.GetFirst());
    if (m_progressStates.IsEmpty())
    {
        m_progress->Show(false);
        Cor_ReleaseFreeMemory();
        return;
    }
    CheckProgress();
    if (m_progressOption != ProgressCannotCancel)
    {
        ShowPendingRequest();
        return;
    }
    const ProgressState* outer = m_progressStates.GetFirst()->GetData();
    if (outer->m_position != 0 || !outer->m_text.empty())
    {
        m_gaugePosition = outer->m_position;
        m_progress->Update(outer->m_position, outer->m_text.wc_str());
    }
}

void ocApp::SilentProgress(bool silent)
{
    m_silent = silent;
}

ProgressOption ocApp::Progress()
{
    return m_progressOption;
}

void ocApp::CheckProgress()
{
    if (!m_progress || !m_progress->IsShown() || m_outOfMemory)
        return;
    const bool canTakeRequest =
        m_cancelOption != ProgressCannotCancel && m_progressOption == ProgressCannotCancel;
    NestingGuard nesting(m_progressNesting);
    if (!m_progress->Update(m_gaugePosition, nullptr) && canTakeRequest)
    {
        m_progressOption = m_cancelOption;
        m_cycleTime = Now();
        m_gaugePosition = 0;
    }
    m_bellOn = m_progress->GetAnnunciator();
    if (m_progress->GetAnnunciatorClicked())
        m_bellClicked = true;
}

void ocApp::ResetProgress()
{
    m_progressOption = ProgressCannotCancel;
}

void ocApp::CancelProgress()
{
    if (m_cancelOption != ProgressCannotCancel)
        m_progressOption = m_cancelOption;
}

void ocApp::StartProgressStep(wxString name)
{
    if (!m_progress)
        return;
    NestingGuard nesting(m_progressNesting);
    m_progress->SetStep(name, true);
}

void ocApp::ResetProgressStep(wxString name)
{
    if (!m_progress)
        return;
    NestingGuard nesting(m_progressNesting);
    m_progress->SetStep(name, false);
}

void ocApp::CompleteProgressStep(wxString name)
{
    StartProgressStep(name);
}

bool ocApp::Progressing()
{
    return m_progress && m_progress->IsShown();
}

void ocApp::LetProgressRun()
{
    if (!Progressing())
        return;
    NestingGuard nesting(m_progressNesting);
    wxTheApp->Yield(true);
    CheckProgress();
}

bool ocApp::EnablePaintInProgress(bool enable, wxObject*)
{
    const bool previous = m_paintInProgress;
    m_paintInProgress = enable;
    if (enable)
        ocActivatedWindow::DoDelayedInvalidateNowAllWindows();
    return previous;
}
