#include "wizard/ocQuickTip.h"

#include "startup/ocApplication.h"

#include <wx/display.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

namespace
{
// How long a tip that came up by itself is in sight before it takes input: the time a user needs
// to see a window appear and hold back a click or a key already on its way.
const int kInSightMilliseconds = 400;
// How long the pointer keeps its place before a tip takes input: a hand on its way to a click has
// not stopped yet, wherever on the screen it moves.
const int kRestMilliseconds = 500;
// How long after it came up a tip is drawn on the screen, on a busy machine.
const int kDrawnWithinMilliseconds = 600;
// Room for the window manager's frame around a tip, and a little more.
const int kFrameRoom = 40;
}  // namespace

ocQuickTip::ocQuickTip(const ArrayOfTipItem& tip, wxWindow* page) : m_page(page)
{
    m_key = tip.IsEmpty() ? wxString() : tip.Item(0).m_text;
    for (size_t i = 1; i < tip.GetCount(); ++i)
        m_items.Add(tip.Item(i));
}

ocQuickTip::~ocQuickTip()
{
    StopWatching();
}

wxString ocQuickTip::TipId() const
{
    return wxS("wizard quick tip/") + m_key;
}

ocTip& ocQuickTip::Dialog()
{
    if (!m_dialog)
        m_dialog = std::make_unique<ocTip>(&m_items, TipId(), m_page, m_page->GetId(), wxOK, wxID_CANCEL);
    return *m_dialog;
}

void ocQuickTip::ShowModal()
{
    StopWatching();
    Dialog().ShowModal();
    m_up = false;
}

void ocQuickTip::ComeUp()
{
    m_up = true;
    m_interrupted = false;
    m_inSight = 0;
    m_cameUp = wxGetLocalTimeMillis();
    m_pointer = wxGetMousePosition();
    m_pointerSince = m_cameUp;
    // A silenced tip shows nothing, modal or not.
    if (!ocTip::WouldShow(TipId()))
        return;
    ocTip& dialog = Dialog();
    if (!m_watching)
        wxEvtHandler::AddFilter(this);
    m_watching = true;
    KeepOffPointer();
    dialog.ShowWithoutActivating();
}

void ocQuickTip::Withdraw()
{
    StopWatching();
    if (m_dialog)
        m_dialog->Hide();
    m_up = false;
}

void ocQuickTip::StopWatching()
{
    if (m_watching)
        wxEvtHandler::RemoveFilter(this);
    m_watching = false;
}

void ocQuickTip::KeepOffPointer()
{
    const wxPoint pointer = wxGetMousePosition();
    // The window manager's frame goes round the tip.
    const wxRect framed = m_dialog->GetScreenRect().Inflate(kFrameRoom);
    if (!framed.Contains(pointer))
        return;
    const int display = wxDisplay::GetFromPoint(pointer);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    // Below the pointer, above it, to its right, to its left: the first place on the screen.
    const wxPoint places[] = {{framed.x, pointer.y + 1},
                              {framed.x, pointer.y - framed.height},
                              {pointer.x + 1, framed.y},
                              {pointer.x - framed.width, framed.y}};
    for (const wxPoint& place : places)
    {
        wxRect there(place, framed.GetSize());
        there.x = std::max(area.x, std::min(there.x, area.GetRight() + 1 - there.width));
        there.y = std::max(area.y, std::min(there.y, area.GetBottom() + 1 - there.height));
        if (area.Contains(there) && !there.Contains(pointer))
        {
            m_dialog->Move(there.Deflate(kFrameRoom).GetPosition());
            return;
        }
    }
}

ocQuickTip::Progress ocQuickTip::GetProgress()
{
    if (!m_watching)
        return Seen;
    if (m_interrupted)
        return Interrupted;
    if (!m_dialog->IsShown())
        return Closed;
    // A tip the toolkit does not draw again, showing it a second time, counts as in sight a while
    // after it came up.
    const wxLongLong inSight = m_inSight != 0 ? m_inSight : m_cameUp + kDrawnWithinMilliseconds;
    const wxLongLong now = wxGetLocalTimeMillis();
    // The program hears of the pointer only over its own windows: it is asked where it is.
    const wxPoint pointer = wxGetMousePosition();
    if (pointer != m_pointer)
    {
        m_pointer = pointer;
        m_pointerSince = now;
    }
    const bool resting = now - m_pointerSince >= kRestMilliseconds && !ocApplication::UserAtWork();
    // A pointer over the tip is on its way to the tip: the tip takes its click as soon as it can.
    const bool headedForTip = m_dialog->GetScreenRect().Contains(pointer);
    return now - inSight >= kInSightMilliseconds && (resting || headedForTip) ? Seen : ComingUp;
}

int ocQuickTip::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    wxWindow* target = dynamic_cast<wxWindow*>(event.GetEventObject());
    const bool onTip = target && wxGetTopLevelParent(target) == m_dialog.get();
    if (type == wxEVT_PAINT && onTip && m_inSight == 0)
        m_inSight = wxGetLocalTimeMillis();
    if (!ocApplication::IsUserInput(type))
        return Event_Skip;
    // Input that reaches the tip before it was long in sight was not meant for it.
    if (onTip)
        return Event_Processed;
    m_interrupted = true;
    return Event_Skip;
}
