// The frame event queue, delivered at idle, and the rest of the idle-time housekeeping.
#include "services/Cor_Format.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"
#include "services/ocHangWatchdog.h"
#include "dialogs/ocProgress.h"

#include <wx/config.h>
#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

wxBEGIN_EVENT_TABLE(ocApp, wxApp)
    EVT_IDLE(ocApp::OnIdle)
wxEND_EVENT_TABLE()

void ocApp::PostEventToFrame(const wxEvent& event)
{
    m_frameEvents.Append(event.Clone());
}

int ocApp::RemoveEventsPostedToFrame(int type)
{
    int removed = 0;
    wxList::compatibility_iterator node = m_frameEvents.GetFirst();
    while (node)
    {
        wxList::compatibility_iterator next = node->GetNext();
        wxEvent* queued = static_cast<wxEvent*>(node->GetData());
        if (queued->GetEventType() == type)
        {
            node->SetData(nullptr);
            m_frameEvents.Erase(node);
            delete queued;
            ++removed;
        }
        node = next;
    }
    return removed;
}

// Takes the oldest event out of the queue before it is handled, so that a nested idle pass started
// by its handler can never deliver it a second time.
static std::unique_ptr<wxEvent> TakeOldest(wxList& queue)
{
    wxList::compatibility_iterator node = queue.GetFirst();
    std::unique_ptr<wxEvent> event(static_cast<wxEvent*>(node->GetData()));
    node->SetData(nullptr);
    queue.Erase(node);
    return event;
}

void ocApp::DeliverFrameEvents()
{
    // Only what is queued now: events posted by the handlers wait for the next idle pass. Without a
    // frame the events stay queued until one exists.
    for (size_t n = m_frameEvents.GetCount(); n > 0 && m_mainFrame && !m_frameEvents.IsEmpty(); --n)
    {
        std::unique_ptr<wxEvent> event = TakeOldest(m_frameEvents);
        m_mainFrame->GetEventHandler()->ProcessEvent(*event);
    }
}

void ocApp::OnIdle(wxIdleEvent& event)
{
    static ocHangWatchdog watchdog;
    const bool watched = m_mainFrame || m_initializing;
    if (watchdog.Check(watched, wxDateTime::Now().GetTicks()))
        ocHangWatchdog::ReportAndExit();
    if (!watched || m_progressNesting > 0)
    {
        event.Skip();
        return;
    }

    DeliverFrameEvents();

    wxConfigBase* config = wxConfigBase::Get(true);
    if (config)
        config->Flush(false);

    m_progressOption = ProgressCannotCancel;
    if (m_progress)
    {
        wxLogDebug("Destroying progress dialog in OnIdle\n");
        m_progress->Destroy();
        m_progress = nullptr;
    }
    if (!m_progressStates.IsEmpty())
    {
        wxLogDebug("Resetting progress stack in OnIdle\n");
        m_progressStates.Clear();
    }
    if (!EnablePaintInProgress(true, this))
        wxLogDebug("Enabling paint during progress udpates\n");
    ProcessingComplete();
    event.Skip();
}

bool ocHangWatchdog::Check(bool watched, time_t nowSeconds)
{
    if (watched)
    {
        m_fHaveFrame = true;
        return false;
    }
    if (m_fHung)
        return false;
    if (m_fHaveFrame)
    {
        m_tNoFrame = nowSeconds;
        m_fHaveFrame = false;
        return false;
    }
    const long long elapsed = static_cast<long long>(nowSeconds) - m_tNoFrame;
    if (elapsed < GraceSeconds)
        return false;
    m_fHung = true;
    return true;
}

wxString ocHangWatchdog::ReportText()
{
    wxString windows;
    for (wxWindow* window : wxTopLevelWindows)
    {
        const wxClassInfo* info = window->GetClassInfo();
        const wxString className = info && info->GetClassName() ? info->GetClassName() : L"";
        windows << "     " << className << " \"" << window->GetLabel() << "\"\n";
    }
    if (windows.empty())
        windows = _("     No orphan windows were found.");
    // Window titles may hold file names, so only the catalog text is formatted as a template.
    return Cor_Message(_("The application appears to be hung.\n\nPlease send a screen capture of "
                         "this message box to support@oculith.invalid.\n\n")) +
           windows;
}

void ocHangWatchdog::ReportAndExit()
{
    const wxString text = ReportText();
    if (app)
        app->MessageBox(nullptr, text, wxOK | wxICON_INFORMATION, 0);
    else
        fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    // A hang is a failure, whatever the user answered.
    exit(EXIT_FAILURE);
}
