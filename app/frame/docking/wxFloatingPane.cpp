// Floating frames, and the owner manager's side of their reports.
#include "frame/docking/wxFloatingPane.h"

#include "frame/ocOnScreen.h"

#include <wx/sizer.h>
#include <wx/utils.h>

namespace
{
// Control or Alt held during a move keeps the pane floating where it is dropped.
bool DockingSuppressed()
{
    return wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_ALT);
}

const unsigned int OwnManagerFlags = 25;
const int PlaceCheckDelay = 250;
}  // namespace

wxBEGIN_EVENT_TABLE(wxFloatingPane, wxMiniFrame)
    EVT_SIZE(wxFloatingPane::OnSize)
    EVT_MOVE(wxFloatingPane::OnMoveEvent)
    EVT_MOVING(wxFloatingPane::OnMoveEvent)
    EVT_CLOSE(wxFloatingPane::OnClose)
    EVT_IDLE(wxFloatingPane::OnIdle)
    EVT_ACTIVATE(wxFloatingPane::OnActivate)
    EVT_TIMER(wxID_ANY, wxFloatingPane::OnPlaceCheck)
wxEND_EVENT_TABLE()

wxFloatingPane::wxFloatingPane(wxWindow* parent, wxFrameManager* ownerManager, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxMiniFrame(parent, id, wxEmptyString, pos, size, style, wxFrameNameStr), m_ownerManager(ownerManager),
      m_placeCheck(this), m_manager(nullptr, OwnManagerFlags)
{
    m_manager.SetFrame(this);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
}

wxFloatingPane::~wxFloatingPane()
{
    m_manager.UnInit();
}

void wxFloatingPane::SetPaneWindow(const wxPaneInfo& pane)
{
    m_paneWindow = pane.window;
    m_paneWindow->Reparent(this);

    wxPaneInfo contained = pane;
    contained.direction = wxPaneInfo::DockCenter;
    contained.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneFloating | wxPaneInfo::PaneHidden |
                                                  wxPaneInfo::PaneBorder | wxPaneInfo::PaneCaption);
    // The window fills the floating frame, whatever the pane's own docked size rules are.
    contained.state |= wxPaneInfo::PaneResizable;
    contained.layer = contained.row = contained.position = 0;
    contained.frame = nullptr;
    // A toolbar torn off a row it had no room in has all the room of its own frame.
    contained.no_room = false;
    m_manager.AddPane(m_paneWindow, contained);
    m_manager.Update();

    if (pane.min_size.x != -1 && pane.min_size.y != -1 && GetSizer())
    {
        const wxSize current = GetSize();
        SetMinClientSize(GetSizer()->GetMinSize());
        SetSize(current);
    }
    SetTitle(pane.caption);
    if (!pane.Has(wxPaneInfo::PaneResizable))
        SetWindowStyleFlag(GetWindowStyleFlag() & ~wxRESIZE_BORDER);

    if (pane.float_size != wxDefaultSize)
        SetSize(pane.float_size);
    else
    {
        wxSize size = pane.best_sizes[0];
        if (size == wxDefaultSize)
            size = pane.min_size;
        if (size == wxDefaultSize)
            size = m_paneWindow->GetSize();
        if (pane.Has(wxPaneInfo::PaneGripper))
            size.x += m_ownerManager->GetArtProvider()->GetMetric(wxDockArt::MetricGripperSize);
        SetClientSize(size);
    }
}

void wxFloatingPane::ReleasePaneWindow()
{
    if (m_paneWindow)
        m_manager.DetachPane(m_paneWindow);
    SetSizer(nullptr);
    m_paneWindow = nullptr;
}

void wxFloatingPane::OnSize(wxSizeEvent& event)
{
    m_ownerManager->OnFloatingPaneResized(m_paneWindow, event.GetSize());
}

void wxFloatingPane::OnMoveEvent(wxMoveEvent& event)
{
    m_placeCheck.StartOnce(PlaceCheckDelay);
    const wxRect rect = GetScreenRect();
    // The first move after construction, and moves that come with resizing, are no drags.
    if (m_lastRect.width <= 0 || m_lastRect.height <= 0 || rect.GetSize() != m_lastRect.GetSize())
    {
        m_lastRect = rect;
        return;
    }
    m_lastRect = rect;
    if (!wxGetMouseState().LeftIsDown())
        return;
    if (!m_moving)
    {
        m_moving = true;
        m_ownerManager->OnFloatingPaneMoveStart(m_paneWindow);
    }
    m_ownerManager->OnFloatingPaneMoving(m_paneWindow);
}

void wxFloatingPane::OnPlaceCheck(wxTimerEvent&)
{
    // While the window manager frames a window, it reports places the window passes through; under
    // load the toolkit may pass one on last, and the framework then keeps that place for good.
    const wxPoint place = ToolkitPlaceOf(this);
    if (place == wxDefaultPosition || place == GetPosition())
        return;
    m_x = place.x;
    m_y = place.y;
    wxMoveEvent moved(place, GetId());
    moved.SetEventObject(this);
    HandleWindowEvent(moved);
}

void wxFloatingPane::OnIdle(wxIdleEvent& event)
{
    if (!m_moving)
        return;
    // The end of a move is seen at the first idle time after the button is released.
    if (wxGetMouseState().LeftIsDown())
    {
        event.RequestMore();
        return;
    }
    m_moving = false;
    m_ownerManager->OnFloatingPaneMoved(m_paneWindow);
}

void wxFloatingPane::OnClose(wxCloseEvent& event)
{
    wxPaneInfo& pane = m_ownerManager->GetPane(m_paneWindow);
    m_ownerManager->OnFloatingPaneClosed(m_paneWindow);
    if (pane.window && pane.Has(wxPaneInfo::PaneToolbar))
        Destroy();
}

void wxFloatingPane::OnActivate(wxActivateEvent& event)
{
    if (event.GetActive())
        m_ownerManager->OnFloatingPaneActivated(m_paneWindow);
}

// ---- the owner manager's side -----------------------------------------------------------------

wxPoint wxFrameManager::FloatingPointerAndOffset(wxWindow* window, wxPoint& offset) const
{
    const wxPoint mouse = wxGetMousePosition();
    const wxPaneInfo& pane = const_cast<wxFrameManager*>(this)->GetPane(window);
    offset = pane.frame ? mouse - pane.frame->GetPosition() : wxPoint(0, 0);
    return m_frame->ScreenToClient(mouse);
}

void wxFrameManager::OnFloatingPaneActivated(wxWindow* window)
{
    if (!(m_flags & ManagerAllowActivePane) || !GetPane(window).window)
        return;
    SetActivePane(m_panes, window);
    Repaint();
}

void wxFrameManager::OnFloatingPaneResized(wxWindow* window, const wxSize& size)
{
    wxPaneInfo& pane = GetPane(window);
    if (pane.window && pane.frame)
        pane.float_size = pane.frame->GetClientSize();
}

void wxFrameManager::OnFloatingPaneMoveStart(wxWindow* window)
{
    GetPane(window);
}

void wxFrameManager::OnFloatingPaneMoving(wxWindow* window)
{
    wxPaneInfo& pane = GetPane(window);
    if (!pane.window)
        return;
    wxPoint offset;
    const wxPoint pointer = FloatingPointerAndOffset(window, offset);

    if (!pane.Has(wxPaneInfo::PaneToolbar) || m_action != ActionDragFloatingPane)
    {
        if (DockingSuppressed())
            HideHint();
        else
        {
            DrawHintRect(window, pointer, offset);
            m_frame->Update();
        }
        return;
    }

    // A toolbar the manager drags after tearing it off snaps into a dock while the button is
    // still held, and the drag goes on as a toolbar drag.
    wxDockInfoArray docks;
    wxPaneInfoArray panes;
    CopyDocksAndPanes(docks, panes, m_docks, m_panes);
    wxPaneInfo copy = pane;
    if (DoDrop(docks, panes, copy, pointer, wxPoint(0, 0)) && !copy.Has(wxPaneInfo::PaneFloating))
    {
        pane = copy;
        m_action = ActionDragToolbar;
        m_actionWindow = pane.window;
        Update();
    }
}

void wxFrameManager::OnFloatingPaneMoved(wxWindow* window)
{
    wxPaneInfo& pane = GetPane(window);
    if (!pane.window)
        return;
    wxPoint offset;
    const wxPoint pointer = FloatingPointerAndOffset(window, offset);
    if (DockingSuppressed())
    {
        HideHint();
        return;
    }
    DoDrop(m_docks, m_panes, pane, pointer, offset);
    if (pane.Has(wxPaneInfo::PaneFloating) && pane.frame)
        pane.float_pos = pane.frame->GetPosition();
    Update();
    HideHint();
    SendToFrame(wxEVT_AUI_PERSPECTIVE);
}

void wxFrameManager::OnFloatingPaneClosed(wxWindow* window)
{
    wxPaneInfo& pane = GetPane(window);
    if (!pane.window)
        return;
    if (pane.Has(wxPaneInfo::PaneToolbar))
    {
        // The toolbar comes home hidden; the closed frame destroys itself.
        window->Hide();
        if (wxFloatingPane* floating = dynamic_cast<wxFloatingPane*>(pane.frame))
            floating->ReleasePaneWindow();
        window->Reparent(m_frame);
        pane.frame = nullptr;
        pane.state |= wxPaneInfo::PaneHidden;
    }
    else
    {
        wxFrameManagerEvent close(wxEVT_AUI_CLOSE);
        close.pane = &pane;
        window->ProcessWindowEvent(close);
    }
    Update();
    SendToFrame(wxEVT_AUI_PERSPECTIVE);
}
