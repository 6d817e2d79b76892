// The application-wide event filter: every event of the program passes here before any window
// sees it. It stops the program's own events once memory has run out, drives the capture and
// trace keys, tracks the held drag and zoom hotkeys, and makes Return and leaving a tracked text
// field commit its value. It also notes when the user last pressed or released a mouse button or
// a key.
#include "startup/ocApplication.h"
#include "startup/ocInputWaiting.h"
#include "frame/ocFrame.h"
#include "views/ocPanoramaWindow.h"

#include "frame/ocMenus.h"

#include "dialogs/ocTextCtrl.h"
#include "services/Cor_Trace.h"
#include "services/ocEvent.h"

#include <wx/docview.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <iterator>

namespace
{
// A key went down and no character has followed it yet.
bool fKeyDown = false;
// Ctrl with a digit or a letter switches trace categories on until Ctrl+\ ends the trace.
bool fUpdateTrace = false;
// A text-enter event is being handed to its own field.
bool fInTextEnter = false;

// When the user last pressed or released a mouse button or a key, turned the wheel, moved the
// pointer or came back to a window, in milliseconds.
wxLongLong fLastInput = 0;
// How long after the last input the user still counts as at work: longer than the pause between
// the press and the release of a click, between keys typed in a row, or between moving the pointer
// to a button and clicking it.
const int kAtWorkMilliseconds = 500;

const int kCaptureDelayShifted = 10000;
const int kCaptureDelay = 1;

// The upper-case key code of the character at `i`, or -1 when there is none.
int HotkeyAt(const wxString& label, size_t i)
{
    if (i >= label.length() || label[i] == '\n')
        return -1;
    return static_cast<int>(wxToupper(label[i]));
}
}  // namespace

int ocApplication::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (m_outOfMemory)
        return ocIsOwnEventType(type) ? Event_Ignore : Event_Skip;

    // A window that takes the keyboard back from a dialog just closed counts too: the user's keys
    // in a file dialog, say, are no events of the program.
    if (IsUserInput(type) || type == wxEVT_MOTION || type == wxEVT_ACTIVATE)
        fLastInput = wxGetLocalTimeMillis();
    if (type == wxEVT_KEY_DOWN)
        fKeyDown = true;
    else if (type == wxEVT_CHAR)
        fKeyDown = false;
    else if (type == wxEVT_KEY_UP && fKeyDown)
    {
        // A key that produced no character still reaches the character handlers once.
        wxKeyEvent character(static_cast<wxKeyEvent&>(event));
        character.SetEventType(wxEVT_CHAR);
        wxLogDebug("Generating wxEVT_CHAR");
        wxWindow* target = wxWindow::FindFocus();
        if (!target)
            target = m_mainFrame;
        if (target)
            target->GetEventHandler()->ProcessEvent(character);
        fKeyDown = false;
    }

    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP)
        return FilterKey(static_cast<wxKeyEvent&>(event));
    if (type == wxEVT_TEXT_ENTER)
        return FilterTextEnter(event);
    if (type == wxEVT_KILL_FOCUS)
        return FilterLostFocus(static_cast<wxFocusEvent&>(event));
    return Event_Skip;
}

bool ocApplication::IsUserInput(wxEventType type)
{
    // The second press of a double click arrives as a double click of its own.
    static const wxEventType kInput[] = {
        wxEVT_LEFT_DOWN,   wxEVT_LEFT_UP,   wxEVT_LEFT_DCLICK,
        wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP, wxEVT_MIDDLE_DCLICK,
        wxEVT_RIGHT_DOWN,  wxEVT_RIGHT_UP,  wxEVT_RIGHT_DCLICK,
        wxEVT_MOUSEWHEEL,  wxEVT_KEY_DOWN,  wxEVT_KEY_UP,
        wxEVT_CHAR,        wxEVT_CHAR_HOOK,
    };
    return std::find(std::begin(kInput), std::end(kInput), type) != std::end(kInput);
}

bool ocApplication::UserAtWork()
{
    // The toolkit may see a click's press before a timer and its release after it: a dialog the
    // timer opened in between takes the release, and the click the user began goes nowhere.
    // A click made as a window came up, or the keyboard given back as a dialog of the toolkit's
    // closed, may still be on its way: the window waits for it too.
    return wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY) ||
           wxGetLocalTimeMillis() - fLastInput < kAtWorkMilliseconds || ocInputWaiting();
}

int ocApplication::FilterKey(wxKeyEvent& key)
{
    const bool down = key.GetEventType() == wxEVT_KEY_DOWN;
    const int k = key.GetKeyCode();

    if (k == WXK_F7 && key.ControlDown())
    {
        if (down && !m_CaptureBusy)
        {
            m_CaptureTimer.StartOnce(key.ShiftDown() ? kCaptureDelayShifted : kCaptureDelay);
            m_CaptureOption = key.AltDown();
        }
        return Event_Processed;
    }

    if ((fUpdateTrace || k == '\\') && TraceKey(key, down))
        return Event_Processed;

    if (k == WXK_SHIFT || k == WXK_ALT || k == WXK_CONTROL || k == vkDrag || k == vkZoomIn || k == vkZoomOut)
        TrackHotkeys(key, down);
    return Event_Skip;
}

bool ocApplication::TraceKey(wxKeyEvent& key, bool down)
{
    if (!key.ControlDown())
    {
        fUpdateTrace = false;
        return false;
    }
    if (!down)
        return true;
    const int k = key.GetKeyCode();
    if (k == '\\')
    {
        const bool wasOn = fUpdateTrace;
        fUpdateTrace = !fUpdateTrace;
        if (wasOn)
            Cor_TraceOff(false);
    }
    else if (k >= '0' && k <= '9')
        Cor_TraceOn(k - '0');
    else if (k >= 'A' && k <= 'X')
        Cor_TraceOn(k - 'A' + 10);
    return true;
}

void ocApplication::TrackHotkeys(wxKeyEvent& key, bool down)
{
    const int k = key.GetKeyCode();
    // Translations may give two hotkeys the same letter: each follows its own key.
    if (k == vkDrag)
        fDrag = down;
    if (k == vkZoomIn)
        fZoomIn = down;
    if (k == vkZoomOut)
        fZoomOut = down;
    if (!m_mainFrame)
        return;
    // Only the latest state counts: one zoom event waits in the queue at most.
    RemoveEventsPostedToFrame(ocEVT_OC_ZOOM_MAXIMUM);
    RemoveEventsPostedToFrame(ocEVT_OC_ZOOM_NORMAL);
    const bool maximum = !key.AltDown() && key.ShiftDown() && key.ControlDown();
    PostEventToFrame(ocEvent(maximum ? ocEVT_OC_ZOOM_MAXIMUM : ocEVT_OC_ZOOM_NORMAL));
    // The window under the zoom may hold no focus; it still follows the keys for its cursor.
    ocFrame* frame = GetFrame();
    ocPanoramaWindow* window = frame && !maximum ? frame->GetPanoramaWindow() : nullptr;
    if (window && wxWindow::FindFocus() != window)
        down ? window->OnKeyDown(key) : window->OnKeyUp(key);
}

int ocApplication::FilterTextEnter(wxEvent& event)
{
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(event.GetEventObject());
    if (!field || fInTextEnter)
        return Event_Skip;
    fInTextEnter = true;
    const bool handled = field->GetEventHandler()->ProcessEvent(event);
    fInTextEnter = false;
    if (!handled)
        return Event_Skip;
    field->MarkClean();
    // Handled: a field told its Return went unanswered would let the toolkit press the dialog's
    // default button, closing the dialog over the values it has just recalculated.
    return Event_Processed;
}

int ocApplication::FilterLostFocus(wxFocusEvent& event)
{
    ocTextCtrl* field = dynamic_cast<ocTextCtrl*>(event.GetEventObject());
    if (!field)
        return Event_Skip;
    if (!field->IsModified())
        return Event_Processed;
    // Leaving a changed field applies it exactly as Return would.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, event.GetId());
    enter.SetEventObject(field);
    enter.SetString(field->GetValue());
    if (!field->GetEventHandler()->ProcessEvent(enter))
        return Event_Processed;
    field->MarkClean();
    return Event_Ignore;
}

void ocApplication::SetPanZoomHotkeys()
{
    HotkeysFromLabels(wxGetTranslation(ocDragModeLabel), wxGetTranslation(ocZoomModeLabel), &vkDrag, &vkZoomIn,
                      &vkZoomOut);
}

void ocApplication::HotkeysFromLabels(const wxString& drag, const wxString& zoom, int* dragKey, int* zoomInKey,
                                      int* zoomOutKey)
{
    *dragKey = *zoomInKey = *zoomOutKey = -1;

    const size_t dragTab = drag.find('\t');
    if (dragTab != wxString::npos)
        *dragKey = HotkeyAt(drag, dragTab + 1);

    const size_t zoomTab = zoom.find('\t');
    if (zoomTab == wxString::npos)
        return;
    *zoomInKey = HotkeyAt(zoom, zoomTab + 1);
    if (*zoomInKey == -1)
        return;
    size_t i = zoomTab + 2;
    if (i >= zoom.length() || (zoom[i] != ',' && zoom[i] != ' '))
        return;
    while (i < zoom.length() && (zoom[i] == ',' || zoom[i] == ' '))
        ++i;
    *zoomOutKey = HotkeyAt(zoom, i);
}
