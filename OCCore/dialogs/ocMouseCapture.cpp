#include "dialogs/ocMouseCapture.h"

#include <wx/event.h>
#include <wx/window.h>

ocMouseCapture::ocMouseCapture(wxWindow* window, std::function<void()> lost, wxEvtHandler* events)
    : m_window(window), m_lost(std::move(lost)), m_events(events ? events : window)
{
    // Bound for good: a handler unbound while the toolkit walks the handlers, with the owner's
    // answer to the end sending further events through them, upsets the walk.
    m_events->Bind(wxEVT_MOUSE_CAPTURE_LOST, &ocMouseCapture::OnLost, this);
    m_events->Bind(wxEVT_MOTION, &ocMouseCapture::OnMouse, this);
}

ocMouseCapture::~ocMouseCapture()
{
    // The toolkit keeps a window that still held the mouse as its holder once it is gone.
    Release();
    m_events->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &ocMouseCapture::OnLost, this);
    m_events->Unbind(wxEVT_MOTION, &ocMouseCapture::OnMouse, this);
}

void ocMouseCapture::Capture()
{
    if (m_held)
        return;
    if (!m_window->HasCapture())
        m_window->CaptureMouse();
    m_held = true;
}

void ocMouseCapture::Release()
{
    if (!m_held)
        return;
    m_held = false;
    if (m_window->HasCapture())
        m_window->ReleaseMouse();
}

void ocMouseCapture::Lost()
{
    m_held = false;
    if (m_lost)
        m_lost();
}

void ocMouseCapture::OnLost(wxMouseCaptureLostEvent& event)
{
    if (!m_held)
    {
        event.Skip();
        return;
    }
    // The toolkit has already taken the mouse: only the gesture is left to end.
    Lost();
}

void ocMouseCapture::OnMouse(wxMouseEvent& event)
{
    // The owner sees the motion either way.
    event.Skip();
    // A move with every button up: the release of the press went to no window of the program, as
    // while its windows were disabled, and would never come.
    if (!m_held || event.ButtonIsDown(wxMOUSE_BTN_ANY))
        return;
    if (m_window->HasCapture())
        m_window->ReleaseMouse();
    Lost();
}

void ocMouseCapture::LetGo()
{
    for (wxWindow* holder = wxWindow::GetCapture(); holder; holder = wxWindow::GetCapture())
    {
        holder->ReleaseMouse();
        wxMouseCaptureLostEvent lost(holder->GetId());
        lost.SetEventObject(holder);
        holder->GetEventHandler()->ProcessEvent(lost);
        // A holder that took the mouse again at once keeps it.
        if (wxWindow::GetCapture() == holder)
            return;
    }
}
