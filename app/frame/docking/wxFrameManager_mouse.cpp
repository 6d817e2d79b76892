// The interactive side of the docking manager: hit testing, sizing cursors, sash drags, caption
// buttons, the active pane, live toolbar drags, tearing panes off, the drop rules and the hints.
#include "frame/docking/wxDockHint.h"
#include "frame/docking/wxFloatingPane.h"
#include "frame/docking/wxFrameManager.h"

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace
{
// A default wxRect is 0 by 0, so an empty rectangle serves in this file as the mark for "no hint
// drawn", and this is the test for it.
bool IsPositive(const wxRect& rect)
{
    return rect.width > 0 && rect.height > 0;
}

// Layer-insertion band at the frame's edges, and where it starts inside the client area.
const int EdgeBand = 40;
// Lets an ordinary pane be dropped at an edge from just inside the client area; DropAtEdge uses 0
// for toolbars, whose band starts right outside it. The band keeps its width of EdgeBand and only
// shifts.
const int EdgeInset = 5;
// Row-insertion band inside a hovered pane's edge.
const int RowBand = 10;
// New-row band inside the centre pane's edges (at most a fifth of its size).
const int CentreBand = 40;
// A toolbar dropped this close to a toolbar dock's top or bottom opens a row of its own.
const int ToolbarRowSplit = 2;
// Thickness in pixels of the four bars that ShowHint puts together into the drop frame.
const int HintBar = 5;
}  // namespace

// Of several sashes, captions, buttons or grippers under the point the last in m_parts wins, while
// a pane or border is returned only when none of those is hit. Null means that nothing but a dock,
// or nothing at all, lies there. The pointer goes into m_parts and must not be used once that list
// is rebuilt.
wxDockUIPart* wxFrameManager::HitTest(int x, int y)
{
    wxDockUIPart* result = nullptr;
    for (size_t i = 0; i < m_parts.GetCount(); ++i)
    {
        wxDockUIPart& part = m_parts[i];
        if (part.type == wxDockUIPart::PartDock || !part.rect.Contains(x, y))
            continue;
        // Panes and their borders lie under everything drawn over them.
        if (part.type == wxDockUIPart::PartPane || part.type == wxDockUIPart::PartPaneBorder)
        {
            if (!result)
                result = &part;
            continue;
        }
        result = &part;
    }
    return result;
}

// The border part is looked for first, through the whole list, and the bare pane part is only the
// fallback. Callers get null for a window that is not laid out in m_parts, such as one of a pane
// without a part, and must check for it.
wxDockUIPart* wxFrameManager::GetPanePart(wxWindow* window)
{
    for (size_t i = 0; i < m_parts.GetCount(); ++i)
    {
        wxDockUIPart& part = m_parts[i];
        if (part.type == wxDockUIPart::PartPaneBorder && part.pane && part.pane->window == window)
            return &part;
    }
    for (size_t i = 0; i < m_parts.GetCount(); ++i)
    {
        wxDockUIPart& part = m_parts[i];
        if (part.type == wxDockUIPart::PartPane && part.pane && part.pane->window == window)
            return &part;
    }
    return nullptr;
}

// Fixed docks do not count, so toolbar rows do not push new layers further out. A side without
// ordinary docks gives 0, the same answer as a side with docks in layer 0 only.
int wxFrameManager::GetMaxLayer(const wxDockInfoArray& docks, int direction)
{
    int maxLayer = 0;
    for (size_t i = 0; i < docks.GetCount(); ++i)
        if (docks[i].direction == direction && !docks[i].fixed)
            maxLayer = std::max(maxLayer, docks[i].layer);
    return maxLayer;
}

// Clears the flag on each pane before setting it, so one window at a time is active; a window that
// no pane holds leaves none active. It changes only the records: the caller has to repaint.
void wxFrameManager::SetActivePane(wxPaneInfoArray& panes, wxWindow* window)
{
    for (size_t i = 0; i < panes.GetCount(); ++i)
    {
        panes[i].state &= ~static_cast<unsigned int>(wxPaneInfo::PaneActive);
        if (panes[i].window == window)
            panes[i].state |= wxPaneInfo::PaneActive;
    }
}

// The cast calls the frame's own ProcessEvent. ProcessWindowEvent would start at the top of the
// handler stack instead, where the manager sits. A frame handler that calls Skip leaves the result
// false, so the manager then handles the event as well.
void wxFrameManager::ProcessMgrEvent(wxFrameManagerEvent& event)
{
    // The frame's own handlers first: the manager sits above them on the frame's handler stack.
    if (!static_cast<wxEvtHandler*>(m_frame)->ProcessEvent(event))
        ProcessEvent(event);
}

// Draws one button at once without a repaint of the frame. The state comes from the event: over
// the button a press gives pressed, and a motion or release gives hover; away from it a motion or
// release gives normal. The part must be a PartPaneButton, since its button and pane are used
// unchecked.
void wxFrameManager::UpdateButtonOnScreen(wxDockUIPart* buttonPart, const wxMouseEvent& event)
{
    wxDockUIPart* hit = HitTest(event.GetX(), event.GetY());
    int state = wxPaneButton::ButtonStateNormal;
    if (hit == buttonPart)
        state = event.LeftDown() ? wxPaneButton::ButtonStatePressed : wxPaneButton::ButtonStateHover;
    else if (event.LeftDown())
        state = wxPaneButton::ButtonStateHover;

    wxClientDC dc(m_frame);
    const wxPoint origin = m_frame->GetClientAreaOrigin();
    if (origin != wxPoint(0, 0))
        dc.SetDeviceOrigin(origin.x, origin.y);
    m_art->DrawPaneButton(dc, buttonPart->button->id, state, buttonPart->rect, *buttonPart->pane);
}

// ---- cursor and mouse -------------------------------------------------------------------------

namespace
{
// Sashes next to a pane that cannot be resized do nothing.
bool IsDeadSash(const wxDockUIPart& part)
{
    // A dock sash counts as dead only when the dock holds a single pane that cannot be resized;
    // with two or more panes it stays live whatever their flags. A pane sash is judged by the pane
    // it belongs to, in the return below.
    if (part.type == wxDockUIPart::PartDockSash && part.dock->panes.size() == 1 &&
        !part.dock->panes[0]->Has(wxPaneInfo::PaneResizable))
        return true;
    return part.pane && !part.pane->Has(wxPaneInfo::PaneResizable);
}
}  // namespace

void wxFrameManager::OnSetCursor(wxSetCursorEvent& event)
{
    wxCursor cursor = wxNullCursor;
    if (wxDockUIPart* part = HitTest(event.GetX(), event.GetY()))
    {
        if (part->type == wxDockUIPart::PartDockSash || part->type == wxDockUIPart::PartPaneSash)
        {
            // The orientation is that of the sash itself: a vertical one stands upright and moves
            // sideways, so it gets the west-east cursor.
            if (!IsDeadSash(*part))
                cursor = wxCursor(part->orientation == wxVERTICAL ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS);
        }
        else if (part->type == wxDockUIPart::PartGripper)
            cursor = wxCursor(wxCURSOR_SIZING);
    }
    event.SetCursor(cursor);
}

void wxFrameManager::OnLeftDown(wxMouseEvent& event)
{
    wxDockUIPart* part = HitTest(event.GetX(), event.GetY());
    if (!part)
    {
        // Skipped so that presses outside the manager's parts go on to the frame's other handlers.
        event.Skip();
        return;
    }
    // Parts of the centre dock start no action, so nothing in it can be dragged or sized from
    // here.
    if (part->dock && part->dock->direction == wxPaneInfo::DockCenter)
        return;

    switch (part->type)
    {
    case wxDockUIPart::PartDockSash:
    case wxDockUIPart::PartPaneSash:
        if (IsDeadSash(*part))
            return;
        m_action = ActionResize;
        m_actionPart = part;
        // Emptied so that the first motion does not try to take away a hint left from an earlier
        // drag; with the toggling of DrawResizeHint that would show it again.
        m_actionHintRect = wxRect();
        m_actionStart = event.GetPosition();
        // How far inside the sash it was gripped. OnMotion and EndSashDrag subtract it so that the
        // sash does not jump to the pointer: a sash at x 200 pressed at 203 gives 3, and a pointer
        // at 253 then means a sash at 250.
        m_actionOffset = event.GetPosition() - part->rect.GetTopLeft();
        m_capture->Capture();
        break;
    case wxDockUIPart::PartPaneButton:
        m_action = ActionClickButton;
        m_actionPart = part;
        m_actionStart = event.GetPosition();
        m_capture->Capture();
        UpdateButtonOnScreen(part, event);
        break;
    case wxDockUIPart::PartCaption:
    case wxDockUIPart::PartGripper:
        if (m_flags & ManagerAllowActivePane)
        {
            SetActivePane(m_panes, part->pane->window);
            Repaint();
        }
        // A press on a caption or gripper is not yet a drag. OnMotion turns it into one once the
        // pointer has left the system's drag distance; released before that, EndAction finds
        // nothing to do.
        m_action = ActionClickCaption;
        m_actionPart = part;
        m_actionStart = event.GetPosition();
        m_actionOffset = event.GetPosition() - part->rect.GetTopLeft();
        m_capture->Capture();
        break;
    default:
        event.Skip();
        break;
    }
}

void wxFrameManager::OnMotion(wxMouseEvent& event)
{
    const wxPoint pos = event.GetPosition();
    // A motion event without movement is dropped, which spares a layout during toolbar drags. The
    // stored position is also what OnCaptureLost takes as the last known place of the pointer.
    if (pos == m_lastMouse)
        return;
    m_lastMouse = pos;

    switch (m_action)
    {
    case ActionResize:
    {
        wxRect rect = m_actionPart->rect;
        // Only the hint follows the pointer; the dock or panes are resized once, in EndAction. The
        // clamp at 0 keeps the hint from leaving the client area at the top or left.
        if (m_actionPart->orientation == wxHORIZONTAL)
            rect.y = std::max(0, pos.y - m_actionOffset.y);
        else
            rect.x = std::max(0, pos.x - m_actionOffset.x);
        rect.SetPosition(m_frame->ClientToScreen(rect.GetPosition()));
        // Drawing the old rectangle a second time hides it, so it must come before the new one is
        // drawn and must use exactly the rectangle drawn last.
        if (IsPositive(m_actionHintRect))
            DrawResizeHint(m_actionHintRect);
        DrawResizeHint(rect);
        m_actionHintRect = rect;
        break;
    }
    case ActionClickCaption:
    {
        // With a metric of 4 a movement of 4 pixels is still a click and 5 starts the drag; either
        // axis is enough. GetMetric gives -1 for a metric the platform lacks, and then the first
        // movement starts it.
        const int dragX = wxSystemSettings::GetMetric(wxSYS_DRAG_X, m_frame);
        const int dragY = wxSystemSettings::GetMetric(wxSYS_DRAG_Y, m_frame);
        if (std::abs(pos.x - m_actionStart.x) <= dragX && std::abs(pos.y - m_actionStart.y) <= dragY)
            break;
        wxPaneInfo* pane = m_actionPart->pane;
        // Toolbars are tested first and slide live within the docks; they float only when DoDrop
        // says so. Other panes tear off at once, if both the manager's flag and the pane's own
        // allow it.
        if (pane->Has(wxPaneInfo::PaneToolbar))
        {
            m_action = ActionDragToolbar;
            m_actionWindow = pane->window;
        }
        else if ((m_flags & ManagerAllowFloating) && pane->Has(wxPaneInfo::PaneFloatable))
        {
            // The position has to be in the record before Update, which makes the floating frame
            // from it; pane->frame is read only afterwards. From here on m_actionWindow is the
            // frame and no longer the pane's window.
            pane->float_pos = m_frame->ClientToScreen(pos) - m_actionOffset;
            pane->state |= wxPaneInfo::PaneFloating;
            Update();
            m_action = ActionDragFloatingPane;
            m_actionWindow = pane->frame;
            // A docked caption can be much wider than the floating frame. Gripped 400 pixels along
            // it with a frame 250 wide, the pointer would lie right of the frame, so the grip is
            // moved to 30 pixels from its left.
            if (m_actionWindow && m_actionOffset.x >= m_actionWindow->GetSize().x)
                m_actionOffset.x = 30;
        }
        break;
    }
    case ActionDragFloatingPane:
        if (m_actionWindow)
            m_actionWindow->Move(m_frame->ClientToScreen(pos) - m_actionOffset);
        break;
    case ActionDragToolbar:
    {
        wxPaneInfo& pane = GetPane(m_actionWindow);
        // GetPane answers with wxNullPaneInfo when the pane has been taken out during the drag;
        // its null window is the sign to leave it alone.
        if (!pane.window)
            break;
        pane.state |= wxPaneInfo::PaneActionMarker;
        // Runs on the live lists, unlike the trial in DrawHintRect, so the toolbar and those
        // around it are laid out anew at each movement.
        DoDrop(m_docks, m_panes, pane, pos, m_actionOffset);
        if (pane.Has(wxPaneInfo::PaneFloating))
            pane.float_pos = m_frame->ClientToScreen(pos) - m_actionOffset;
        Update();
        // The drop has floated the toolbar, so the rest of the drag moves its frame. The marker is
        // cleared here because EndToolbarDrag, which clears it for a toolbar that stays docked,
        // will not run for this drag.
        if (pane.Has(wxPaneInfo::PaneFloating))
        {
            pane.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneActionMarker);
            m_action = ActionDragFloatingPane;
            m_actionWindow = pane.frame;
        }
        break;
    }
    default:
    {
        // Reached with no action and also while a caption button is held down. The button left
        // behind is redrawn first: as the pointer is no longer on it and a motion is no press, it
        // comes out normal, and the new one then comes out hovered.
        wxDockUIPart* part = HitTest(pos.x, pos.y);
        if (part && part->type == wxDockUIPart::PartPaneButton)
        {
            if (part != m_hoverButton)
            {
                if (m_hoverButton)
                    UpdateButtonOnScreen(m_hoverButton, event);
                m_hoverButton = part;
                UpdateButtonOnScreen(part, event);
            }
        }
        else if (m_hoverButton)
        {
            m_hoverButton = nullptr;
            Repaint();
        }
        else
            event.Skip();
        break;
    }
    }
}

void wxFrameManager::OnLeftUp(wxMouseEvent& event)
{
    if (m_action == ActionNone)
    {
        event.Skip();
        m_lastMouse = wxPoint(0, 0);
        return;
    }
    // The capture ends before EndAction, because that can run the frame's own handlers for a
    // button or a layout change, which should not run with the mouse still held.
    m_capture->Release();
    EndAction(event, true);
}

void wxFrameManager::OnCaptureLost()
{
    // A motion event stands in for the missing release: its LeftDown is false, so a held button is
    // not redrawn as pressed, and `released` false keeps EndAction from resizing or clicking.
    wxMouseEvent last(wxEVT_MOTION);
    last.SetPosition(m_lastMouse);
    EndAction(last, false);
}

void wxFrameManager::EndAction(const wxMouseEvent& event, bool released)
{
    const wxPoint pos = event.GetPosition();
    switch (m_action)
    {
    case ActionResize:
        // The hint is still on screen if the sash was moved at all; drawing the same rectangle
        // again hides it, before any new layout.
        if (IsPositive(m_actionHintRect))
            DrawResizeHint(m_actionHintRect);
        m_actionHintRect = wxRect();
        if (!released || !EndSashDrag(pos))
        {
            // Nothing to resize: only the action ends.
            m_action = ActionNone;
            return;
        }
        break;
    case ActionClickButton:
    {
        m_hoverButton = nullptr;
        wxDockUIPart* part = m_actionPart;
        UpdateButtonOnScreen(part, event);
        // A click counts only when the button is let go over the same part it was pressed on;
        // sliding off it first cancels. The event goes out last, since its handlers may change the
        // layout and `part` is not used after it.
        if (released && HitTest(pos.x, pos.y) == part)
        {
            wxFrameManagerEvent buttonEvent(wxEVT_AUI_PANEBUTTON);
            buttonEvent.pane = part->pane;
            buttonEvent.button = part->button->id;
            ProcessMgrEvent(buttonEvent);
        }
        break;
    }
    case ActionDragFloatingPane:
        // A pane torn off and let go floats where it was dropped: the layout changed.
        if (wxWindow* window = GetPaneWindow(m_actionWindow))
            GetPane(window).float_pos = m_actionWindow->GetPosition();
        SendToFrame(wxEVT_AUI_PERSPECTIVE);
        break;
    case ActionDragToolbar:
        EndToolbarDrag();
        break;
    default:
        break;
    }
    m_action = ActionNone;
    m_lastMouse = wxPoint(0, 0);
}

bool wxFrameManager::EndSashDrag(const wxPoint& pointer)
{
    // Where the sash's top left corner ends up, which is the pointer less the grip taken in
    // OnLeftDown.
    const wxPoint newPos = pointer - m_actionOffset;
    wxDockUIPart& part = *m_actionPart;
    if (part.type == wxDockUIPart::PartDockSash)
    {
        wxDockInfo& dock = *part.dock;
        const wxRect& r = dock.rect;
        switch (dock.direction)
        {
        case wxPaneInfo::DockTop:
            dock.size = newPos.y - r.y;
            break;
        case wxPaneInfo::DockRight:
            // A right or bottom dock grows towards the centre, so its size runs from the far side
            // of the sash to the dock's outer edge. With a dock at x 700, 200 wide, and a sash of
            // 4 dropped at 650, it is 700 + 200 - 650 - 4 = 246. For left and top docks the sash
            // position less the dock's start is enough.
            dock.size = r.x + r.width - newPos.x - part.rect.width;
            break;
        case wxPaneInfo::DockBottom:
            dock.size = r.y + r.height - newPos.y - part.rect.height;
            break;
        case wxPaneInfo::DockLeft:
            dock.size = newPos.x - r.x;
            break;
        default:
            break;
        }
        Update();
        Repaint();
    }
    else if (!ResizePanesAtSash(newPos))
        return false;
    SendToFrame(wxEVT_AUI_PERSPECTIVE);
    return true;
}

// Converts the new pixel length of the pane before the sash into a share of the row and takes the
// difference from the next resizable pane. The sum of the two shares stays the same, so the other
// panes keep their lengths. Returns false, with nothing changed, when there is no such pane or no
// length to share.
bool wxFrameManager::ResizePanesAtSash(const wxPoint& newPos)
{
    wxDockInfo& dock = *m_actionPart->dock;
    wxPaneInfo& pane = *m_actionPart->pane;
    wxDockUIPart* panePart = GetPanePart(pane.window);
    if (!panePart)
        return false;
    const bool horizontal = dock.IsHorizontal();
    const int sash = m_art->GetMetric(wxDockArt::MetricSashSize);
    const int border = m_art->GetMetric(wxDockArt::MetricPaneBorderSize);
    const int caption = m_art->GetMetric(wxDockArt::MetricCaptionSize);

    const long long newPixels = horizontal ? newPos.x - panePart->rect.x : newPos.y - panePart->rect.y;
    // Becomes the length that the resizable panes share: the dock's length less one sash between
    // each two panes and less the best size of each pane that cannot be resized.
    long long dockPixels = horizontal ? dock.rect.width : dock.rect.height;
    long long totalProportion = 0;
    wxPaneInfo* borrower = nullptr;
    bool afterPane = false;
    for (size_t i = 0; i < dock.panes.size(); ++i)
    {
        wxPaneInfo& p = *dock.panes[i];
        if (i > 0)
            dockPixels -= sash;
        if (p.Has(wxPaneInfo::PaneResizable))
        {
            totalProportion += p.proportion;
            // The flag is raised at the end of each turn, so the pane itself cannot be chosen, and
            // fixed panes that follow it are passed over.
            if (afterPane && !borrower)
                borrower = &p;
        }
        else
        {
            const wxSize best = p.BestSize(dock.direction);
            dockPixels -= horizontal ? best.x : best.y;
        }
        afterPane |= &p == &pane;
    }
    if (dockPixels == 0 || totalProportion == 0 || !borrower)
        return false;

    // The share of a pane's minimum plus one pixel.
    const bool verticalPart = panePart->orientation == wxVERTICAL;
    auto minimumProportion = [&](const wxPaneInfo& p) {
        long long pixels = 1;
        // A pane without a full minimum size keeps a share of one pixel. With one, the border on
        // both sides counts, and the caption too when the part's orientation is vertical: a
        // minimum of 100 across with no border asks for 101.
        if (p.min_size.x != -1 && p.min_size.y != -1)
        {
            pixels = p.Has(wxPaneInfo::PaneBorder) ? 2 * border : 0;
            if (verticalPart)
                pixels += p.min_size.y + (p.Has(wxPaneInfo::PaneCaption) ? caption : 0);
            else
                pixels += p.min_size.x;
            pixels += 1;
        }
        return pixels * totalProportion / dockPixels;
    };
    const long long pairProportion = static_cast<long long>(pane.proportion) + borrower->proportion;
    // In a dock 604 wide with a sash of 4, two panes of 100000 each share 600 pixels. Dropping the
    // sash at 450 gives 450 * 200000 / 600 = 150000, and the other pane keeps 50000. The products
    // are long long because pixels times proportions can pass the range of int.
    long long newProportion = newPixels * totalProportion / dockPixels;
    // The pane that gives way keeps its own minimum share too: a proportion below it would
    // collapse or invert it.
    newProportion = std::min(newProportion, pairProportion - minimumProportion(*borrower));
    newProportion = std::max(newProportion, minimumProportion(pane));

    borrower->proportion -= static_cast<int>(newProportion - pane.proportion);
    pane.proportion = static_cast<int>(newProportion);
    Update();
    Repaint();
    return true;
}

void wxFrameManager::EndToolbarDrag()
{
    wxPaneInfo& pane = GetPane(m_actionWindow);
    if (!pane.window)
        return;
    wxDockInfoPtrArray found;
    FindDocks(m_docks, pane.direction, pane.layer, pane.row, found);
    // Only a single dock at the toolbar's place can be read back. The positions measured for it
    // become the panes' own before the layout is made again.
    if (found.size() == 1)
    {
        // The toolbars pushed aside keep their new places.
        std::vector<int> positions, sizes;
        GetPanePositionsAndSizes(*found[0], positions, sizes);
        for (size_t i = 0; i < found[0]->panes.size(); ++i)
            found[0]->panes[i]->position = positions[i];
    }
    // Where the user dropped it is the toolbar's own place now.
    pane.wrapped = false;
    pane.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneActionMarker);
    Update();
    SendToFrame(wxEVT_AUI_PERSPECTIVE);
}

void wxFrameManager::OnLeaveWindow(wxMouseEvent& event)
{
    if (m_hoverButton)
    {
        m_hoverButton = nullptr;
        // No button is redrawn singly here: a full repaint with m_hoverButton cleared takes the
        // highlight away.
        Repaint();
    }
    event.Skip();
}

void wxFrameManager::OnChildFocus(wxChildFocusEvent& event)
{
    if (m_flags & ManagerAllowActivePane)
    {
        wxWindow* window = event.GetWindow();
        // A focused window that is not itself a pane's window leaves the active pane as it was.
        // The event is skipped in either case, so others still see the focus change.
        if (window && GetPane(window).window)
        {
            SetActivePane(m_panes, window);
            m_frame->Refresh();
        }
    }
    event.Skip();
}

void wxFrameManager::OnPaneButton(wxFrameManagerEvent& event)
{
    wxPaneInfo* pane = event.pane;
    if (!pane)
        return;
    if (event.button == wxPaneButton::ButtonClose)
    {
        // Closing only hides: the pane stays in the manager and its window stays alive. The flag
        // is set before the window is told and Update runs after, so the layout follows what the
        // handler left in the record. Toolbars get no close event.
        pane->state |= wxPaneInfo::PaneHidden;
        if (!pane->Has(wxPaneInfo::PaneToolbar) && pane->window)
        {
            wxFrameManagerEvent close(wxEVT_AUI_CLOSE);
            close.pane = pane;
            pane->window->ProcessWindowEvent(close);
        }
        Update();
        SendToFrame(wxEVT_AUI_PERSPECTIVE);
    }
    else if (event.button == wxPaneButton::ButtonPin)
    {
        if ((m_flags & ManagerAllowFloating) && pane->Has(wxPaneInfo::PaneFloatable))
            pane->state |= wxPaneInfo::PaneFloating;
        Update();
        SendToFrame(wxEVT_AUI_PERSPECTIVE);
    }
}

// ---- drops ------------------------------------------------------------------------------------

bool wxFrameManager::ProcessDockResult(wxPaneInfo& target, const wxPaneInfo& newPlace)
{
    // A target takes over the new place only if it may dock on that side, and is otherwise left
    // untouched. The centre and DockNone fall to the default and are refused.
    bool allowed = false;
    switch (newPlace.direction)
    {
    case wxPaneInfo::DockTop:
        allowed = target.Has(wxPaneInfo::PaneTopDockable);
        break;
    case wxPaneInfo::DockRight:
        allowed = target.Has(wxPaneInfo::PaneRightDockable);
        break;
    case wxPaneInfo::DockBottom:
        allowed = target.Has(wxPaneInfo::PaneBottomDockable);
        break;
    case wxPaneInfo::DockLeft:
        allowed = target.Has(wxPaneInfo::PaneLeftDockable);
        break;
    default:
        break;
    }
    if (allowed)
        target = newPlace;
    return allowed;
}

namespace
{
// Writes a complete docked place into a record. Clearing the floating flag belongs to it: with the
// flag left set the pane would stay in its frame whatever its direction and row say.
void PlaceDocked(wxPaneInfo& pane, int direction, int layer, int row, int position)
{
    pane.direction = direction;
    pane.layer = layer;
    pane.row = row;
    pane.position = position;
    pane.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneFloating);
}
}  // namespace

bool wxFrameManager::DoDrop(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxPaneInfo& target, const wxPoint& point,
                            const wxPoint& offset)
{
    // The rules work on a copy, so a refused drop leaves `target` as it was; ProcessDockResult
    // alone writes the copy back.
    wxPaneInfo drop = target;
    drop.state &= ~static_cast<unsigned int>(wxPaneInfo::PaneHidden);

    bool result = false;
    // A point in an edge band is settled there, even when the side refuses the pane; it does not
    // go on to the hit test.
    if (DropAtEdge(docks, target, drop, point, offset, result))
        return result;

    // The hit test reads the layout on screen even when `docks` and `panes` are trial copies. The
    // part therefore points at live docks and panes, and the rules below must shift the rows of
    // `panes` and not of what the part points at.
    wxDockUIPart* part = HitTest(point.x, point.y);
    if (drop.Has(wxPaneInfo::PaneToolbar))
        return DropToolbar(panes, target, drop, part, point, offset);
    return DropPane(docks, panes, target, drop, part, point);
}

bool wxFrameManager::DropAtEdge(wxDockInfoArray& docks, wxPaneInfo& target, wxPaneInfo& drop, const wxPoint& point,
                                const wxPoint& offset, bool& result)
{
    const wxSize client = m_frame->GetClientSize();
    const int inset = drop.Has(wxPaneInfo::PaneToolbar) ? 0 : EdgeInset;
    const int x = point.x, y = point.y;
    // The highest ordinary layer on the side itself and the two sides that meet it. One layer more
    // therefore lies outside them all, and the new dock runs along the whole edge.
    auto maxLayer = [&docks](int a, int b, int c) {
        return std::max({GetMaxLayer(docks, a), GetMaxLayer(docks, b), GetMaxLayer(docks, c)});
    };

    int side = wxPaneInfo::DockNone, layer = 0;
    bool alongY = false;
    // A pane takes the left band for x from -34 to 4, a toolbar from -39 to -1. In a client area
    // 800 wide the right band is 795 to 834 for a pane and 800 to 839 for a toolbar. The sides are
    // tried in order, so a corner goes to left before top, and to top before right.
    if (inset - EdgeBand < x && x < inset)
    {
        side = wxPaneInfo::DockLeft;
        layer = maxLayer(wxPaneInfo::DockLeft, wxPaneInfo::DockBottom, wxPaneInfo::DockTop);
        alongY = true;
    }
    else if (inset - EdgeBand < y && y < inset)
    {
        side = wxPaneInfo::DockTop;
        layer = maxLayer(wxPaneInfo::DockTop, wxPaneInfo::DockLeft, wxPaneInfo::DockRight);
    }
    else if (client.x - inset <= x && x < client.x - inset + EdgeBand)
    {
        side = wxPaneInfo::DockRight;
        layer = maxLayer(wxPaneInfo::DockRight, wxPaneInfo::DockTop, wxPaneInfo::DockBottom);
        alongY = true;
    }
    else if (client.y - inset <= y && y < client.y - inset + EdgeBand)
    {
        side = wxPaneInfo::DockBottom;
        layer = maxLayer(wxPaneInfo::DockBottom, wxPaneInfo::DockLeft, wxPaneInfo::DockRight);
    }
    else
        return false;

    // Measured with the place the pane has before it moves.
    const int pixelOffset = GetDockPixelOffset(drop);
    // The pointer less the dock's start and the grip inside the pane: y 300 with a dock starting
    // at 40 and a grip of 10 gives 250.
    const int position = alongY ? y - pixelOffset - offset.y : x - pixelOffset - offset.x;
    PlaceDocked(drop, side, layer + 1, 0, position);
    // Two answers leave this method: the return value says that the point lay in a band, `result`
    // whether the pane may dock on that side.
    result = ProcessDockResult(target, drop);
    return true;
}

bool wxFrameManager::DropToolbar(wxPaneInfoArray& panes, wxPaneInfo& target, wxPaneInfo& drop, wxDockUIPart* part,
                                 const wxPoint& point, const wxPoint& offset)
{
    if (!part || !part->dock)
        return false;
    const wxDockInfo& dock = *part->dock;
    int along = dock.IsHorizontal() ? point.x - dock.rect.x - offset.x : point.y - dock.rect.y - offset.y;
    // A toolbar let go past the row's end stays inside the row.
    along = std::min(along, (dock.IsHorizontal() ? dock.rect.width : dock.rect.height) - PaneLength(dock, drop));

    // Over an ordinary dock or the centre a toolbar is not docked but floats, if the manager
    // allows floating; over a dock on one of the sides it does so even without PaneFloatable. The
    // copy keeps its old direction, and that is the side ProcessDockResult tests.
    if (!dock.fixed || dock.direction == wxPaneInfo::DockCenter)
    {
        if ((m_flags & ManagerAllowFloating) &&
            (drop.Has(wxPaneInfo::PaneFloatable) ||
             (dock.direction != wxPaneInfo::DockCenter && dock.direction != wxPaneInfo::DockNone)))
            drop.state |= wxPaneInfo::PaneFloating;
        return ProcessDockResult(target, drop);
    }

    int row = dock.row;
    if (point.y < dock.rect.y + ToolbarRowSplit && dock.panes.size() > 1)
        DoInsertDockRow(panes, dock.direction, dock.layer, dock.row);
    else if (point.y > dock.rect.y + dock.rect.height - ToolbarRowSplit && dock.panes.size() > 1)
    {
        row = dock.row + 1;
        DoInsertDockRow(panes, dock.direction, dock.layer, row);
    }
    PlaceDocked(drop, dock.direction, dock.layer, row, along);
    return ProcessDockResult(target, drop);
}

bool wxFrameManager::DropPane(wxDockInfoArray& docks, wxPaneInfoArray& panes, wxPaneInfo& target, wxPaneInfo& drop,
                              wxDockUIPart* part, const wxPoint& point)
{
    if (!part)
        return false;
    if (part->type == wxDockUIPart::PartDockSash)
    {
        // A sash stands for its dock's pane only when there is just one; with several it is not
        // clear which is meant, and the drop is refused.
        if (part->dock->panes.size() != 1)
            return false;
        part = GetPanePart(part->dock->panes[0]->window);
        if (!part)
            return false;
    }

    if (part->dock && part->dock->toolbar)
    {
        // Next to a toolbar dock: a new outermost row of that side.
        const int side = part->dock->direction;
        // The highest layer in use there, taken as it is: DropAtEdge opens a layer beyond it,
        // while this opens row 0 inside it.
        int layer = 0;
        switch (side)
        {
        case wxPaneInfo::DockLeft:
            layer = std::max({GetMaxLayer(docks, wxPaneInfo::DockLeft), GetMaxLayer(docks, wxPaneInfo::DockBottom),
                              GetMaxLayer(docks, wxPaneInfo::DockTop)});
            break;
        case wxPaneInfo::DockTop:
            layer = std::max({GetMaxLayer(docks, wxPaneInfo::DockTop), GetMaxLayer(docks, wxPaneInfo::DockLeft),
                              GetMaxLayer(docks, wxPaneInfo::DockRight)});
            break;
        case wxPaneInfo::DockRight:
            layer = std::max({GetMaxLayer(docks, wxPaneInfo::DockRight), GetMaxLayer(docks, wxPaneInfo::DockTop),
                              GetMaxLayer(docks, wxPaneInfo::DockBottom)});
            break;
        case wxPaneInfo::DockBottom:
            layer = std::max({GetMaxLayer(docks, wxPaneInfo::DockBottom), GetMaxLayer(docks, wxPaneInfo::DockLeft),
                              GetMaxLayer(docks, wxPaneInfo::DockRight)});
            break;
        default:
            break;
        }
        DoInsertDockRow(panes, side, layer, 0);
        PlaceDocked(drop, side, layer, 0, 0);
        return ProcessDockResult(target, drop);
    }

    if (!part->pane)
        return false;
    // The hovered part may be a caption, button or gripper, so the bands below are measured on the
    // whole pane's rectangle.
    wxDockUIPart* panePart = GetPanePart(part->pane->window);
    if (!panePart)
        return false;
    const wxPaneInfo& hovered = *part->pane;
    const wxRect& r = panePart->rect;
    const int x = point.x, y = point.y;
    const int right = r.x + r.width, bottom = r.y + r.height;

    int direction = hovered.direction, layer = hovered.layer, row = hovered.row;
    bool newRow = false;
    switch (hovered.direction)
    {
    case wxPaneInfo::DockTop:
        newRow = y >= r.y && y < r.y + RowBand;
        break;
    case wxPaneInfo::DockBottom:
        newRow = y > bottom - RowBand && y <= bottom;
        break;
    case wxPaneInfo::DockLeft:
        newRow = x >= r.x && x < r.x + RowBand;
        break;
    case wxPaneInfo::DockRight:
        newRow = x > right - RowBand && x <= right;
        break;
    case wxPaneInfo::DockCenter:
    {
        // The fifth keeps a middle free in a small centre pane. At 500 by 150 the side bands are
        // 40 wide and the top and bottom ones 30 high; a point between them refuses the drop.
        const int bx = std::min(CentreBand, r.width / 5), by = std::min(CentreBand, r.height / 5);
        layer = 0;
        if (x >= r.x && x < r.x + bx)
            direction = wxPaneInfo::DockLeft;
        else if (y >= r.y && y < r.y + by)
            direction = wxPaneInfo::DockTop;
        else if (x >= right - bx && x < right)
            direction = wxPaneInfo::DockRight;
        else if (y >= bottom - by && y < bottom)
            direction = wxPaneInfo::DockBottom;
        else
            return false;
        // Row numbers grow towards the centre, so one above the highest in layer 0 lands right
        // beside it. All records of that side count, whether docked, hidden or floating, and a
        // side without any gives row 1.
        int highest = 0;
        for (size_t i = 0; i < panes.GetCount(); ++i)
            if (panes[i].direction == direction && panes[i].layer == 0)
                highest = std::max(highest, panes[i].row);
        row = highest + 1;
        newRow = true;
        break;
    }
    default:
        break;
    }

    if (newRow)
    {
        DoInsertDockRow(panes, direction, layer, row);
        PlaceDocked(drop, direction, layer, row, 0);
        return ProcessDockResult(target, drop);
    }

    // Joining the hovered pane's row, before it or after it by the half the pointer is in.
    const bool vertical = panePart->orientation == wxVERTICAL;
    const int along = vertical ? y - r.y : x - r.x;
    const int length = vertical ? r.height : r.width;
    const int hoveredPosition = hovered.position;
    // On a pane 200 wide starting at x 100, a pointer up to x 200 goes before it and from 201
    // after it. The place is worked out before DoInsertPane, which may renumber the very pane
    // hovered when `panes` is the live list.
    const int position = along <= length / 2 ? hoveredPosition : hoveredPosition + 1;
    const wxDockInfo* dock = part->dock;
    DoInsertPane(panes, dock->direction, dock->layer, dock->row, position);
    PlaceDocked(drop, dock->direction, dock->layer, dock->row, position);
    return ProcessDockResult(target, drop);
}

void wxFrameManager::LayoutTrial(wxPaneInfoArray& panes, wxDockInfoArray& docks, wxDockUIPartArray& parts)
{
    // Spacers stand in for the windows, so the trial can be laid out without moving anything on
    // screen.
    wxSizer* sizer = LayoutAll(panes, docks, parts, true);
    const wxSize client = m_frame->GetClientSize();
    sizer->SetDimension(wxPoint(0, 0), client);
    for (size_t i = 0; i < parts.GetCount(); ++i)
    {
        wxDockUIPart& part = parts[i];
        part.rect = wxRect(part.sizer_item->GetPosition(), part.sizer_item->GetSize());
        if (part.type == wxDockUIPart::PartDock)
            part.dock->rect = part.rect;
        // The items belong to the sizer deleted below, so the pointers are cleared once the
        // rectangles have been copied. The parts still point into `docks` and `panes`, which must
        // live as long as they do.
        part.sizer_item = nullptr;
        part.container = nullptr;
    }
    delete sizer;
}

// Lays out copies of the docks and panes with `pane` added at its recorded place and reads where
// its dock begins, along the dock. The live layout is not touched; 0 means that no dock matches
// direction, layer and row.
int wxFrameManager::GetDockPixelOffset(wxPaneInfo& pane)
{
    wxDockInfoArray docks;
    wxPaneInfoArray panes;
    CopyDocksAndPanes(docks, panes, m_docks, m_panes);
    panes.Add(pane);
    wxDockUIPartArray parts;
    LayoutTrial(panes, docks, parts);
    for (size_t i = 0; i < docks.GetCount(); ++i)
    {
        const wxDockInfo& dock = docks[i];
        if (dock.direction == pane.direction && dock.layer == pane.layer && dock.row == pane.row)
        {
            const bool vertical = dock.direction == wxPaneInfo::DockRight || dock.direction == wxPaneInfo::DockLeft ||
                                  dock.direction == wxPaneInfo::DockCenter;
            return vertical ? dock.rect.y : dock.rect.x;
        }
    }
    return 0;
}

// ---- hints ------------------------------------------------------------------------------------

void wxFrameManager::DrawHintRect(wxWindow* paneWindow, const wxPoint& point, const wxPoint& offset)
{
    const wxPaneInfo& real = GetPane(paneWindow);
    if (!real.window)
        return;
    wxPaneInfo hint = real;
    // The trial finds its pane again by this name, so no real pane may carry it.
    hint.name = wxS("__HINT__");

    wxDockInfoArray docks;
    wxPaneInfoArray panes;
    CopyDocksAndPanes(docks, panes, m_docks, m_panes);
    // The pane leaves both copies before the drop is tried, so that it neither takes up room at
    // its old place nor shows up twice. The loop below runs backwards because RemoveAt moves the
    // later entries down.
    RemovePaneFromDocks(docks, hint);
    for (size_t i = panes.GetCount(); i-- > 0;)
        if (panes[i].window == paneWindow)
            panes.RemoveAt(i);

    if (!DoDrop(docks, panes, hint, point, offset))
    {
        HideHint();
        return;
    }
    panes.Add(hint);
    wxDockUIPartArray parts;
    LayoutTrial(panes, docks, parts);
    wxRect rect;
    for (size_t i = 0; i < parts.GetCount(); ++i)
        if (parts[i].type == wxDockUIPart::PartPaneBorder && parts[i].pane && parts[i].pane->name == wxS("__HINT__"))
        {
            rect = parts[i].rect;
            break;
        }
    if (!IsPositive(rect))
    {
        HideHint();
        return;
    }
    rect.SetPosition(m_frame->ClientToScreen(rect.GetPosition()));
    ShowHint(rect);
}

void wxFrameManager::ShowHint(const wxRect& rect)
{
    // Repaints the frame only when the hint has moved. The shape below is built anew on each call,
    // so floating frames that moved in the meantime are still cut out of it.
    if (rect != m_lastHint)
    {
        m_lastHint = rect;
        m_frame->Refresh();
        m_frame->Update();
    }
    // Four bars round the rectangle, never over this manager's floating frames.
    wxRegion shape(rect.x, rect.y, HintBar, rect.height);
    // The top and bottom bars fit between the upright ones: a rectangle 200 wide gets them 190
    // long, starting 5 in from the left.
    shape.Union(rect.x + HintBar, rect.y, rect.width - 2 * HintBar, HintBar);
    shape.Union(rect.x + rect.width - HintBar, rect.y, HintBar, rect.height);
    shape.Union(rect.x + HintBar, rect.y + rect.height - HintBar, rect.width - 2 * HintBar, HintBar);
    for (size_t i = 0; i < m_panes.GetCount(); ++i)
    {
        wxWindow* floating = m_panes[i].frame;
        if (floating && floating->IsShown())
            shape.Subtract(floating->GetScreenRect());
    }
    if (!m_hintWindow)
        m_hintWindow = new wxDockHintWindow(m_frame);
    m_hintWindow->ShowShape(rect, shape);
}

void wxFrameManager::HideHint()
{
    // The frame is repainted only if a hint was recorded, so repeated calls during a drag cost
    // little. Forgetting the rectangle makes the next ShowHint treat even the same place as new.
    if (IsPositive(m_lastHint))
    {
        m_frame->Refresh();
        m_frame->Update();
        m_lastHint = wxRect();
    }
    if (m_hintWindow)
        m_hintWindow->HideHint();
}

void wxFrameManager::DrawResizeHint(const wxRect& rect)
{
    if (!m_resizeHintWindow)
        m_resizeHintWindow = new wxDockHintWindow(m_frame);
    // Compares with what the window shows and not with a flag, so only an exact repeat hides it;
    // another rectangle simply replaces the one shown.
    if (m_resizeHintWindow->IsShown() && m_resizeHintWindow->GetShownRect() == rect)
        m_resizeHintWindow->HideHint();
    else
        m_resizeHintWindow->ShowShape(rect, wxRegion(rect));
}
