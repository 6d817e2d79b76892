// The field box's mouse, keyboard and auto-scroll handling.
#include "views/ocFieldBox.h"

#include <wx/utils.h>

#include <algorithm>

namespace
{
const int kAutoScrollMs = 50;
}  // namespace

// The flags are copied for each row, so a range that shrinks again during a drag can give the rows
// it leaves what they had before.
void ocFieldBox::SaveSelectionBits()
{
    for (size_t i = 0; i < m_Items.GetCount(); ++i)
        m_Items[i].m_SavedFlags = m_Items[i].m_Flags;
}

// Rows between the anchor and the pressed row take the range state, and the rest first get their
// saved selection back. The saved bits of the rows other than the anchor are then cleared, so the
// SelectItems call in TrackPointer leaves just the range selected.
bool ocFieldBox::PressExtendedRange(bool shift)
{
    m_SavedBitsValid = true;
    m_RangeState = true;
    if (!shift)
        m_Anchor = m_Current;
    const int lo = std::min(m_Current, m_Anchor), hi = std::max(m_Current, m_Anchor);
    const int rows = static_cast<int>(m_Items.GetCount());
    for (int row = 0; row < rows; ++row)
        Select(row, row >= lo && row <= hi ? m_RangeState : m_Items[row].SavedSelected());
    // The range ran past the last row: the press ends without tracking the pointer.
    if (hi >= rows)
        return false;
    for (int row = 0; row < rows; ++row)
        if (row != m_Anchor)
            m_Items[row].m_SavedFlags &= ~1;
    return true;
}

void ocFieldBox::OnLButtonDown(wxMouseEvent& event)
{
    m_Current = RowAt(event.GetY());
    m_Changed = false;
    if (IsExtended())
    {
        SaveSelectionBits();
        if (event.CmdDown())
        {
            m_Anchor = m_Current;
            m_SavedBitsValid = true;
            // The pressed row decides what the drag does: starting on an unselected row selects
            // the rows passed, starting on a selected one deselects them.
            m_RangeState = !IsSelected(m_Current);
            Select(m_Current, m_RangeState);
            SaveSelectionBits();
        }
        else if (!PressExtendedRange(event.ShiftDown()))
            return;
    }
    else if (IsMultiple() && IsValidRow(m_Current))
        Select(m_Current, !IsSelected(m_Current));
    // TrackPointer does nothing without the capture, so this comes before it. In single style that
    // call is what selects the pressed row.
    m_Capture.Capture();
    m_Timer.Start(kAutoScrollMs);
    TrackPointer(event.GetY());
    event.Skip();
}

void ocFieldBox::TrackPointer(int y)
{
    if (!m_Capture.Held())
        return;
    m_Current = RowAt(y);
    if (IsExtended())
    {
        if (!m_SavedBitsValid)
            m_Anchor = m_Current;
        SelectItems(m_Anchor, m_Current);
    }
    else if (IsSingle() && IsValidRow(m_Current))
        SetSelection(m_Current);
}

void ocFieldBox::OnMouseMove(wxMouseEvent& event)
{
    TrackPointer(event.GetY());
}

void ocFieldBox::OnTimer(wxTimerEvent&)
{
    const wxPoint pointer = ScreenToClient(wxGetMousePosition());
    TrackPointer(pointer.y);
    // The list moves one row per tick, at most 20 rows a second at 50 ms.
    if (pointer.y < 0)
    {
        ScrollToRow(m_Top - 1);
        RepaintNow();
    }
    else if (pointer.y >= GetClientSize().GetHeight())
    {
        ScrollToRow(m_Top + 1);
        RepaintNow();
    }
}

void ocFieldBox::OnLButtonUp(wxMouseEvent&)
{
    m_Timer.Stop();
    m_Capture.Release();
    SendEvent(wxEVT_LISTBOX);
}

void ocFieldBox::OnCaptureLost()
{
    m_Timer.Stop();
}

void ocFieldBox::OnLButtonDblClk(wxMouseEvent&)
{
    SendEvent(wxEVT_LISTBOX_DCLICK);
}

void ocFieldBox::OnKeyDown(wxKeyEvent& event)
{
    int step = 0;
    switch (event.GetKeyCode())
    {
    case WXK_LEFT:
    case WXK_UP:
        step = -1;
        break;
    case WXK_RIGHT:
    case WXK_DOWN:
        step = 1;
        break;
    default:
        event.Skip();
        return;
    }
    const int rows = static_cast<int>(m_Items.GetCount());
    // With no rows, rows - 1 is -1 and the outer max still brings m_Current to 0; clamping in the
    // other order would leave -1.
    m_Current = std::max(std::min(m_Current + step, rows - 1), 0);
    if (rows == 0)
        return;
    // Cleared first, so the event goes out only when the calls in between set it.
    m_Changed = false;
    if (IsExtended() && event.ShiftDown())
        SelectItems(m_Anchor, m_Current);
    else
        SetSelection(m_Current);
    ShowItem(m_Current);
    if (m_Changed)
        SendEvent(wxEVT_LISTBOX);
}
