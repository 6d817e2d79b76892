// Help for the frame: help requests from its windows and from the "What's this?" mode, the
// installed manuals, the software update check, and the Return key that presses the frame's
// default button.
#include "frame/ocFrame.h"

#include "frame/ocToolBar.h"
#include "startup/ocApplication.h"
#include "startup/ocSoftwareUpdate.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizard.h"

#include "services/Cor_Format.h"
#include "services/ocApp.h"

#include <wx/button.h>
#include <wx/cursor.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/intl.h>

namespace
{
// The help topics of the view modes whose image window has help of its own; 0 for the others.
int ModeHelpId(PanoramaMode mode)
{
    switch (mode)
    {
    case PanoramaModeTrimRectangle:
    case PanoramaModeCrop:
        return 107;
    case PanoramaModeTrimCorners:
    case PanoramaModeTrimFixed:
        return 104;
    case PanoramaModePanorama:
        return 105;
    case PanoramaModeOverlap:
        return 12108;
    case PanoramaModeSharpen:
        return 109;
    case PanoramaModeHotspots:
        return 118;
    default:
        return 0;
    }
}

bool ClientAreaHolds(wxWindow* window, const wxPoint& screen)
{
    return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()).Contains(screen);
}

// The first of the window and its parents that a help topic belongs to.
wxWindow* HelpOwner(wxWindow* window)
{
    for (; window; window = window->GetParent())
        if (dynamic_cast<wxDialog*>(window) || dynamic_cast<ocToolBar*>(window) ||
            dynamic_cast<ocWizard*>(window) || dynamic_cast<ocWiz*>(window))
            return window;
    return nullptr;
}

// The toolbar answers with the help of the tool under the request's position.
void ToolbarHelp(ocToolBar* toolbar, wxHelpEvent& event)
{
    toolbar->GetEventHandler()->ProcessEvent(event);
}

bool IsPress(wxEventType type)
{
    return type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK || type == wxEVT_RIGHT_DOWN ||
           type == wxEVT_RIGHT_DCLICK || type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK ||
           type == wxEVT_AUX1_DOWN || type == wxEVT_AUX1_DCLICK || type == wxEVT_AUX2_DOWN ||
           type == wxEVT_AUX2_DCLICK;
}

bool IsKey(wxEventType type)
{
    return type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN || type == wxEVT_CHAR;
}

// The "What's this?" mode: the pointer shows a question mark, and the next press of a mouse button
// anywhere in the program ends the mode; a left press asks for the help of the window it landed
// on, and neither reaches that window. Any key, the window losing the pointer to another grab (the
// menu bar's, opened with F10) and the program losing the keyboard to another application end it
// without help. The mode waits for the user's input as the program's main loop does, without
// spinning.
class WhatsThisMode : public wxEventFilter
{
public:
    // The mode over `window`, which takes the pointer while it runs.
    explicit WhatsThisMode(wxWindow* window) : m_window(window) {}
    ~WhatsThisMode() override
    {
        if (m_filtering)
            wxEvtHandler::RemoveFilter(this);
    }
    WhatsThisMode(const WhatsThisMode&) = delete;
    WhatsThisMode& operator=(const WhatsThisMode&) = delete;

    // Runs the mode; returns once it ended, after the help the user asked for.
    void Run();

private:
    int FilterEvent(wxEvent& event) override;
    void End();

    wxWindow* m_window;
    wxEventLoopBase* m_loop = nullptr;
    bool m_filtering = false;
    bool m_ended = false;
    // Where the left press that ended the mode landed, on the screen; none without one.
    bool m_asked = false;
    wxPoint m_at;
};

void WhatsThisMode::Run()
{
    const wxCursor previous = m_window->GetCursor();
    m_window->SetCursor(wxCursor(wxCURSOR_QUESTION_ARROW));
    wxGUIEventLoop loop;
    m_loop = &loop;
    wxEvtHandler::AddFilter(this);
    m_filtering = true;
    m_window->CaptureMouse();
    // Keys reach the program only through a window with the keyboard focus: without one, Escape
    // would go nowhere and F10 would open the menu bar behind the mode's back.
    if (!wxWindow::FindFocus())
        m_window->SetFocus();
    if (!m_ended)
        loop.Run();
    wxEvtHandler::RemoveFilter(this);
    m_filtering = false;
    m_loop = nullptr;
    // A grab that took the pointer took the capture with it.
    if (m_window->HasCapture())
        m_window->ReleaseMouse();
    m_window->SetCursor(previous);

    wxWindow* target = m_asked ? wxFindWindowAtPoint(m_at) : nullptr;
    if (!target)
        return;
    wxHelpEvent help(wxEVT_HELP, target->GetId(), m_at, wxHelpEvent::Origin_HelpButton);
    help.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(help);
}

void WhatsThisMode::End()
{
    m_ended = true;
    if (m_loop && m_loop->IsRunning())
        m_loop->ScheduleExit();
}

int WhatsThisMode::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    // The capture lost is answered here, whenever it comes: the window that had it takes no
    // notice. A dialog that took it keeps the mode waiting; the mode's own loop ends.
    if ((type == wxEVT_MOUSE_CAPTURE_LOST || type == wxEVT_MOUSE_CAPTURE_CHANGED) &&
        event.GetEventObject() == m_window)
    {
        if (wxEventLoopBase::GetActive() == m_loop)
            End();
        return Event_Processed;
    }
    // A dialog that comes up meanwhile takes its input as ever; the mode waits for it to close.
    if (m_ended || wxEventLoopBase::GetActive() != m_loop)
        return Event_Skip;
    if (IsPress(type))
    {
        wxWindow* pressed = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (type == wxEVT_LEFT_DOWN && pressed)
        {
            m_asked = true;
            m_at = pressed->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        }
        End();
        return Event_Processed;
    }
    if (IsKey(type))
    {
        End();
        return Event_Processed;
    }
    // The menu bar opens with a grab of its own, which the toolkit does not always report as the
    // capture lost.
    if (type == wxEVT_MENU_OPEN || (type == wxEVT_ACTIVATE_APP && !static_cast<wxActivateEvent&>(event).GetActive()))
        End();
    return Event_Skip;
}
}  // namespace

wxWindow* ocFrame::DockedPaneHolding(wxWindow* window)
{
    for (; window; window = window->GetParent())
    {
        if (m_Manager.GetPane(window).window)
            return window;
        if (wxWindow* pane = m_Manager.GetPaneWindow(window))
            return pane;
        if (window == this)
            break;
    }
    return nullptr;
}

void ocFrame::OnHelp(wxHelpEvent& event)
{
    int id = event.GetId();
    if (wxWindow* source = dynamic_cast<wxWindow*>(event.GetEventObject()))
    {
        wxWindow* owner = DockedPaneHolding(source);
        if (!owner)
            owner = HelpOwner(source);
        if (ocToolBar* toolbar = dynamic_cast<ocToolBar*>(owner))
        {
            ToolbarHelp(toolbar, event);
            return;
        }
        if (ocWizard* wizard = dynamic_cast<ocWizard*>(owner))
            if (wizard->GetActivePage())
                owner = wizard->GetActivePage();
        if (owner)
            id = owner->GetId();
    }
    if (id >= 1)
    {
        app->Help(id);
        return;
    }

    const wxPoint at = event.GetPosition();
    for (ocToolBarState* state : ocToolBar::ToolBars)
        if (state->m_visible && state->m_window && state->m_window->IsShown() && ClientAreaHolds(state->m_window, at))
        {
            ToolbarHelp(state->m_window, event);
            return;
        }
    for (wxWindow* child : GetChildren())
        if (child->IsShown() && !child->IsTopLevel() && ClientAreaHolds(child, at))
            return;
    const int topic = ModeHelpId(m_Mode);
    if (topic)
        app->Help(topic);
    else
        event.Skip();
}

void ocFrame::OnHelpContext(wxCommandEvent&)
{
    // The toolbars' own "What's this?" tools show the check mark exactly while the mode runs.
    const auto showMode = [this](bool on) {
        m_ContextHelp = on;
        for (ocToolBarState* state : ocToolBar::ToolBars)
            if (ToolbarShown(state))
                state->m_window->UpdateWindowUI();
    };
    showMode(true);
    WhatsThisMode(this).Run();
    showMode(false);
}

void ocFrame::OnUpdateHelpContext(wxUpdateUIEvent& event)
{
    event.Check(m_ContextHelp);
}

void ocFrame::OpenResourceDocument(const wxString& relative)
{
    const wxString path = app->m_resourceFolder + relative;
    if (!app->OpenWebPage(path))
        app->MessageBox(Cor_Message(_("Cannot open file %1."), path), wxOK | wxICON_ERROR, 0);
}

void ocFrame::OnHelpBatch(wxCommandEvent&)
{
    OpenResourceDocument("help_batch" + wxString(wxFileName::GetPathSeparator()) + "index.html");
}

void ocFrame::OnPdf(wxCommandEvent&)
{
    OpenResourceDocument("oculith.pdf");
}

void ocFrame::OnPdfBatch(wxCommandEvent&)
{
    OpenResourceDocument("ocbatch.pdf");
}

void ocFrame::OnSoftwareUpdate(wxCommandEvent&)
{
    ocApplication* application = ocApplication::Get();
    if (!application)
        return;
    if (const std::optional<wxString> reply = application->SoftwareUpdateCheck())
        application->RunUpdateDialog(ocSoftwareUpdate::ModeForReply(*reply), *reply);
}

void ocFrame::OnChar(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    wxButton* button = dynamic_cast<wxButton*>(m_DefaultItem);
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && button && button->IsEnabled())
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->Command(click);
        return;
    }
    event.Skip();
}
