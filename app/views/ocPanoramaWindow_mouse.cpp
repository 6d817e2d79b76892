// The panorama window's mouse and keys: zooming, drag-scrolling, rubber-band selection and
// editing, chosen from the view mode, the modifier keys and the held hotkeys; presses, drags,
// releases, double clicks and keys go to the decoration under the pointer, the preview rectangle,
// the tool dialog's result image or the current image.
#include "views/ocPanoramaWindow.h"

#include "views/ocViewsTrace.h"
#include "frame/ocFrame.h"
#include "startup/ocApplication.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocMask.h"
#include "decorations/ocPolygonDecoration.h"
#include "dialogs/ocCompletion.h"
#include "image/ocImage.h"

#include <wx/utils.h>
#include <wx/weakref.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
using ocMask::Rint;

// Loops that move or delete decorations walk this copy, since AddHeadDecoration, AddTailDecoration
// and RemoveDecoration change the list under them. The copy holds plain pointers and keeps no
// decoration alive.
std::vector<ocDecoration*> Snapshot(ListOfDecorations& list)
{
    return std::vector<ocDecoration*>(list.begin(), list.end());
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Held keys

ocPanoramaWindow::Keys ocPanoramaWindow::KeysNow() const
{
    Keys keys;
    keys.shift = wxGetKeyState(WXK_SHIFT);
    keys.alt = wxGetKeyState(WXK_ALT);
    keys.command = wxGetKeyState(WXK_CONTROL);
    return keys;
}

ocPanoramaWindow::Keys ocPanoramaWindow::KeysOf(const wxKeyboardState& state) const
{
    Keys keys;
    keys.shift = state.ShiftDown();
    keys.alt = state.AltDown();
    keys.command = state.ControlDown();
    return keys;
}

// The event of a modifier key carries the state from before the key changed.
ocPanoramaWindow::Keys ocPanoramaWindow::KeysOf(const wxKeyEvent& event) const
{
    Keys keys = KeysOf(static_cast<const wxKeyboardState&>(event));
    const bool down = event.GetEventType() == wxEVT_KEY_DOWN;
    // Only the flag of the key that changed is overridden: pressing Shift while Ctrl is held takes
    // shift from the event type and command from the event state.
    switch (event.GetKeyCode())
    {
    case WXK_SHIFT:
        keys.shift = down;
        break;
    case WXK_CONTROL:
        keys.command = down;
        break;
    case WXK_ALT:
        keys.alt = down;
        break;
    default:
        break;
    }
    return keys;
}

// Zoom mode zooms in whatever the modifiers, until the zoom-out or drag hotkey is held; the
// zoom-in hotkey works in every mode but needs all modifiers up. With both zoom hotkeys held and
// no modifier, zooming in wins, because ZoomOutCondition yields to it.
bool ocPanoramaWindow::ZoomInCondition(const Keys& keys) const
{
    return (m_ViewMode == ViewModeZoom && !ocApplication::fZoomOut && !ocApplication::fDrag) ||
           (ocApplication::fZoomIn && keys.Plain());
}

bool ocPanoramaWindow::ZoomOutCondition(const Keys& keys) const
{
    return !ZoomInCondition(keys) && ocApplication::fZoomOut && keys.Plain();
}

// Can be true together with ZoomInCondition, for instance with fDrag and fZoomIn both held and no
// modifier, so OnMouseMove and ChooseKeyCursor test the zoom conditions first.
bool ocPanoramaWindow::DragCondition(const Keys& keys) const
{
    return (m_ViewMode == ViewModeDrag && !ocApplication::fZoomOut && !ocApplication::fZoomIn) ||
           (ocApplication::fDrag && keys.Plain());
}

void ocPanoramaWindow::SetSelectionFlags(const Keys& keys)
{
    // At most one flag is set: Shift alone extends, Ctrl alone toggles, and both together or
    // either with Alt set neither. Outside the normal mode both are cleared.
    const bool normal = m_ViewMode == ViewModeNormal;
    m_ExtendSelection = normal && keys.shift && !keys.alt && !keys.command;
    m_ToggleSelection = normal && keys.command && !keys.shift && !keys.alt;
}

// ---------------------------------------------------------------------------------------------------
// Cursor and view mode

void ocPanoramaWindow::SetCursor(const wxCursor* cursor, const wchar_t*)
{
    // m_Cursor is more than the look of the pointer: press, drag and release compare it by address
    // to decide what they do. A null cursor is recorded but leaves the shown one in place.
    m_Cursor = cursor;
    if (cursor)
        wxWindow::SetCursor(*cursor);
}

// Refuses the change, as a cursor set this way would leave m_Cursor naming another one.
bool ocPanoramaWindow::SetCursor(const wxCursor&)
{
    return false;
}

void ocPanoramaWindow::SetViewMode(ViewMode mode)
{
    m_ViewMode = mode;
    SetCursor(mode == ViewModeDrag ? crsHandAngle : mode == ViewModeZoom ? crsZoomIn : crsArrow, L"SetViewMode");
    if (ocCompletion* dialog = GetCompletionDialog())
        dialog->ViewModeChanged();
}

bool ocPanoramaWindow::ImageDecoratesItself()
{
    return m_CurrentImage &&
           (m_CurrentImage->IsKindOf(wxCLASSINFO(ocAlignImage)) || m_CurrentImage->DoesDecorateSelf());
}

// ---------------------------------------------------------------------------------------------------
// Rubber band. It is drawn by the paint; a change repaints only the strips of its outline.

void ocPanoramaWindow::DrawRubberBand(const ocRect& rect)
{
    const ocPoint s = GetScroll();
    auto refreshOutline = [this, s](const ocRect& r) {
        // The band is in scrolled coordinates, so the scroll is taken off. Each strip is three
        // pixels thick and covers its edge with one pixel to either side: for x = 10 and w = 50
        // the upright strips cover 9 to 11 and 58 to 60.
        const int x = r.left - s.x, y = r.top - s.y, w = r.right - r.left, h = r.bottom - r.top;
        const wxRect strips[] = {wxRect(x - 1, y - 1, w + 3, 3), wxRect(x - 1, y + h - 2, w + 3, 3),
                                 wxRect(x - 1, y - 1, 3, h + 3), wxRect(x + w - 2, y - 1, 3, h + 3)};
        for (const wxRect& strip : strips)
            Refresh(false, &strip);
    };
    // The old outline must be marked before m_SelectRect is overwritten, or it would stay on the
    // screen.
    if (m_SelectRectShown)
        refreshOutline(m_SelectRect);
    m_SelectRect = rect;
    m_SelectRectShown = true;
    refreshOutline(rect);
}

void ocPanoramaWindow::EraseRubberBand()
{
    if (!m_SelectRectShown)
        return;
    // Drawing the same band again only marks its outline for painting; the flag is cleared before
    // that paint runs, so the band vanishes. m_SelectRect keeps its value.
    DrawRubberBand(m_SelectRect);
    m_SelectRectShown = false;
}

void ocPanoramaWindow::StartRubberBand()
{
    // ocRect takes left, right, top, bottom, so this is an empty band at the press point.
    DrawRubberBand(ocRect(m_Press.x, m_Press.x, m_Press.y, m_Press.y));
}

// ---------------------------------------------------------------------------------------------------
// Press

void ocPanoramaWindow::PressCommon(wxMouseEvent& event, const char* where)
{
    const ocPoint s = GetScroll();
    const wxPoint sp = event.GetPosition() + wxPoint(s.x, s.y);
    m_lButtonDown = true;
    m_Capture.Capture();
    TellZoomMaximumAvailable(false, where);
    m_LastPointer = sp;
    // Both points start equal, so the first step of a group move is measured from the press.
    m_PointerImage = m_PreviousPointerImage = ImagePointOfScrolled(sp);
}

// Finds who makes a new decoration for a press that hit none: the result image, then the hotspot
// tool, then the current image. A null answer from one does not pass the press on to the next.
// askedImage is set only when the current image was asked, which keeps OnLButtonDown from starting
// a selection band.
ocDecoration* ocPanoramaWindow::AskForDecoration(wxMouseEvent& event, ocPoint point, bool doubleClick,
                                                 bool* askedImage)
{
    if (m_ResultImage)
        return doubleClick ? m_ResultImage->OnLButtonDblClk(this, event, point)
                           : m_ResultImage->OnLButtonDown(this, event, point);
    if (m_HotspotTool)
    {
        if (doubleClick)
            return nullptr;
        ocDecoration* clone = m_HotspotTool->Clone();
        if (clone)
            clone->SetSpot(point);
        return clone;
    }
    const bool asks = doubleClick ? ImageDecoratesItself()
                                  : ImageDecoratesItself() || m_CurrentImage->IsKindOf(wxCLASSINFO(ocAlignableImage));
    if (!asks)
        return nullptr;
    *askedImage = true;
    return doubleClick ? m_CurrentImage->OnLButtonDblClk(this, event, point)
                       : m_CurrentImage->OnLButtonDown(this, event, point);
}

void ocPanoramaWindow::OnLButtonDown(wxMouseEvent& event)
{
    if (!m_CurrentImage)
        return;
    const ocPoint s = GetScroll();
    m_Moved = false;
    m_Press = event.GetPosition() + wxPoint(s.x, s.y);
    if (FindFocus() != this)
        SetFocus();
    m_PressMouse = event.GetPosition();
    m_PressScroll = wxPoint(s.x, s.y);
    PressCommon(event, "OnLButtonDown");
    SetSelectionFlags(KeysOf(event));
    const ocPoint point = m_PointerImage;

    // The cursor chosen by the last hover or key decides the press. For the hand the values stored
    // above are enough; OnMouseMove does the scrolling.
    if (m_Cursor == crsHandAngle)
        return;
    if (m_Cursor == crsZoomIn || m_Cursor == crsZoomOut || m_ExtendSelection || m_ToggleSelection)
    {
        StartRubberBand();
        return;
    }
    if (m_CurrentDecoration)
    {
        // The open hand moves the whole selection in OnMouseMove, so the decoration itself gets
        // the press only with other cursors.
        if (m_Cursor != ocWindow::crsHandOpen)
            m_CurrentDecoration->OnLButtonDown(event, point);
        return;
    }
    if (PreviewRectShown())
    {
        m_PreviewRect.OnLButtonDown(event, point);
        return;
    }
    bool askedImage = false;
    ocDecoration* created = AskForDecoration(event, point, false, &askedImage);
    m_CurrentDecoration = created;
    if (created)
    {
        m_DecorationsDidChange = true;
        AddHeadDecoration(created);
        created->OnLButtonDown(event, point);
    }
    else if (!askedImage)
    {
        // Nobody offered a decoration and the current image was not asked, so the drag selects. An
        // image that was asked and declined gets no band, as OnMouseMove may still forward the
        // drag to it.
        m_SelectingDecorations = true;
        StartRubberBand();
    }
}

void ocPanoramaWindow::OnLButtonDblClk(wxMouseEvent& event)
{
    if (!m_CurrentImage)
        return;
    PressCommon(event, "OnLButtonDblClk");
    const ocPoint point = m_PointerImage;
    if (m_Cursor == crsZoomIn || m_Cursor == crsZoomOut || m_Cursor == crsHandAngle)
    {
        // Makes the release count as a click, so a double click with a zoom cursor zooms once more
        // instead of using the band.
        m_Moved = false;
        return;
    }
    if (m_ExtendSelection || m_ToggleSelection)
        return;
    if (m_CurrentDecoration)
    {
        m_CurrentDecoration->OnLButtonDblClk(event, point);
        return;
    }
    if (PreviewRectShown())
    {
        m_PreviewRect.ocDecoration::OnLButtonDblClk(event, point);
        return;
    }
    bool askedImage = false;
    ocDecoration* created = AskForDecoration(event, point, true, &askedImage);
    m_CurrentDecoration = created;
    if (created)
    {
        m_DecorationsDidChange = true;
        created->OnLButtonDblClk(event, point);
        AddHeadDecoration(created);
    }
}

// ---------------------------------------------------------------------------------------------------
// Motion

bool ocPanoramaWindow::DeselectAllBut(ocDecoration* keep, bool toTail)
{
    // keep may be null, which deselects everything. Sending the deselected ones to the tail puts
    // them under the rest, so a hit test meets the others first.
    bool changed = false;
    for (ocDecoration* d : Snapshot(m_Decorations))
    {
        if (d == keep || !d->GetSelected())
            continue;
        d->SetSelected(false);
        changed = true;
        if (toTail)
            AddTailDecoration(d);
    }
    return changed;
}

// Besides choosing the cursor this sets m_CurrentDecoration, on which the next press acts. While
// extending or toggling it returns earlier and leaves that pointer as it was.
const wxCursor* ocPanoramaWindow::HoverCursor(wxMouseEvent& event, ocPoint point)
{
    if (m_ExtendSelection)
        return crsPlus;
    if (m_ToggleSelection)
        return crsPlusMinus;
    m_CurrentDecoration = nullptr;
    for (ocDecoration* d : Snapshot(m_Decorations))
        if (const wxCursor* hit = d->HitTest(point))
        {
            m_CurrentDecoration = d;
            // The first hit is the topmost and comes to the head; one already there stays, which
            // spares the list a change on each motion.
            if (m_Decorations.GetFirst()->GetData() != d)
                AddHeadDecoration(d);
            return hit;
        }
    const wxCursor* cursor = nullptr;
    if (PreviewRectShown())
        cursor = crsPreviewRect;
    else if (m_HotspotTool)
        cursor = m_HotspotTool->CreateCursor();
    else if (m_ResultImage)
        cursor = m_ResultImage->OnMouseMove(this, event, point);
    else if (ImageDecoratesItself())
        cursor = m_CurrentImage->OnMouseMove(this, event, point);
    return cursor ? cursor : ocWindow::crsArrow;
}

void ocPanoramaWindow::OnMouseMove(wxMouseEvent& event)
{
    if (!m_CurrentImage)
        return;
    // ChooseKeyCursor and OnLButtonUp call this too, the first with an event that has no position,
    // so the real pointer position is put in.
    const wxPoint pointer = PointerInClient();
    event.SetPosition(pointer);
    const ocPoint s = GetScroll();
    const wxPoint sp = pointer + wxPoint(s.x, s.y);
    const Keys keys = KeysOf(event);

    const bool zoomIn = ZoomInCondition(keys), zoomOut = ZoomOutCondition(keys), drag = DragCondition(keys);
    if (zoomIn || zoomOut)
    {
        // A press with a zoom cursor becomes a drag only after 10 pixels on both axes: 30 across
        // and 4 down still count as a click. Until then m_Moved is left alone and the release
        // zooms at the point. A drag shows the zoom-in cursor even with the zoom-out key, because
        // its band zooms to a rectangle.
        const bool dragged = std::abs(sp.x - m_Press.x) >= 10 && std::abs(sp.y - m_Press.y) >= 10;
        if (event.LeftIsDown() && (m_Moved || dragged))
            SetCursor(crsZoomIn, L"OnMouseMove");
        else
        {
            SetCursor(zoomIn ? crsZoomIn : crsZoomOut, L"OnMouseMove");
            m_LastPointer = sp;
            return;
        }
    }
    else if (drag)
        SetCursor(crsHandAngle, L"OnMouseMove");

    m_Moved = sp != m_LastPointer;
    m_LastPointer = sp;
    m_PreviousPointerImage = m_PointerImage;
    m_PointerImage = ImagePointOfScrolled(sp);
    const ocPoint point = m_PointerImage;
    bool selectionChanged = false;

    if (m_lButtonDown)
    {
        if (m_Cursor == crsHandAngle)
        {
            int cw, ch;
            GetClientSize(&cw, &ch);
            // Measured from the press rather than the previous event, so clamping leaves no drift:
            // a press at x = 300 with scroll 100 and the pointer now at 250 gives 150.
            ScrollTo(ocPoint(ClampScroll(m_PressScroll.x + m_PressMouse.x - pointer.x, cw, m_CurrentImage->m_Width),
                             ClampScroll(m_PressScroll.y + m_PressMouse.y - pointer.y, ch, m_CurrentImage->m_Height)));
        }
        else if (m_Cursor == crsZoomIn || m_Cursor == crsZoomOut || m_SelectingDecorations || m_ExtendSelection ||
                 m_ToggleSelection)
        {
            ocRect band(m_Press.x, sp.x, m_Press.y, sp.y);
            band.NormalizeRect();
            DrawRubberBand(band);
        }
        else if (m_CurrentDecoration)
        {
            const bool groupMove = m_Cursor == ocWindow::crsHandOpen;
            // Dragging a selected decoration by the open hand keeps the selection, so the group
            // moves together. Otherwise the others are deselected and the dragged one is selected.
            if (!(m_CurrentDecoration->GetSelected() && groupMove))
            {
                selectionChanged = DeselectAllBut(m_CurrentDecoration, false);
                if (!m_CurrentDecoration->GetSelected())
                {
                    m_CurrentDecoration->SetSelected(true);
                    selectionChanged = true;
                }
            }
            if (groupMove)
            {
                // Steps between image points add up to the whole way without rounding loss: image
                // x of 10, 13 and 17 gives steps of 3 and 4, together 7.
                const ocPoint delta = m_PointerImage - m_PreviousPointerImage;
                for (ocDecoration* d : Snapshot(m_Decorations))
                    if (d->GetSelected() && d->GetMovable())
                    {
                        d->SetPosition(d->GetPosition() + delta);
                        d->SetChanged(true);
                    }
            }
            else
                m_CurrentDecoration->OnMouseMove(event, point);
        }
        else if (PreviewRectShown())
            m_PreviewRect.ocRectDecoration::OnMouseMove(event, point);
        else if (!m_HotspotTool && ImageDecoratesItself())
            m_CurrentImage->OnMouseMove(this, event, point);
    }
    else if (m_ViewMode == ViewModeNormal && !drag)
        SetCursor(HoverCursor(event, point), L"OnMouseMove");

    // Paints what was marked at once, so the band keeps up with the pointer.
    Update();
    if (selectionChanged)
        TellSelectionChanged();
}

// ---------------------------------------------------------------------------------------------------
// Release

bool ocPanoramaWindow::Qualifies(ocDecoration* d, ocPoint point)
{
    if (!d->GetVisible() || !d->GetEnabled())
        return false;
    if (!m_Moved)
        return d->HitTest(point) != nullptr;
    // After a drag the whole decoration must lie in the band, with its bounds scaled to scrolled
    // coordinates. At scale 0.5, bounds of 100 to 300 become 50 to 150: a band ending at 150
    // misses it, one ending at 151 takes it.
    const ocRect b = d->GetBounds();
    auto inside = [](int v, int low, int high) { return v >= low && v < high; };
    const ocRect& band = m_SelectRect;
    return inside(Rint(b.left * m_Scale), band.left, band.right) &&
           inside(Rint(b.right * m_Scale), band.left, band.right) &&
           inside(Rint(b.top * m_Scale), band.top, band.bottom) &&
           inside(Rint(b.bottom * m_Scale), band.top, band.bottom);
}

bool ocPanoramaWindow::ApplyReleaseSelection(wxMouseEvent& event, ocPoint point)
{
    bool changed = false;
    auto select = [&changed](ocDecoration* d, bool on) {
        if (d->GetSelected() != on)
        {
            d->SetSelected(on);
            changed = true;
        }
    };
    if (m_SelectingDecorations || m_ExtendSelection || m_ToggleSelection)
    {
        // A plain band replaces the selection; with Shift or Ctrl the old selection is the
        // starting point.
        if (m_SelectingDecorations && !m_ExtendSelection && !m_ToggleSelection)
            changed = DeselectAllBut(nullptr, false);
        for (ocDecoration* d : Snapshot(m_Decorations))
        {
            if (!Qualifies(d, point))
                continue;
            select(d, m_ToggleSelection ? !d->GetSelected() : true);
            // A click takes only the topmost hit, a band every qualifying decoration.
            if (!m_Moved)
                break;
        }
        EraseRubberBand();
        return changed;
    }
    if (m_Moved)
    {
        if (m_CurrentDecoration && m_Cursor == ocWindow::crsHandOpen)
        {
            bool other = false;
            for (ocDecoration* d : Snapshot(m_Decorations))
                if (d->GetSelected() && d->GetMovable())
                {
                    // The current decoration gets its own release only if it moved alone; in a
                    // group each member just reports its change.
                    other = other || d != m_CurrentDecoration;
                    d->FireDecorationChanged();
                }
            if (!other && m_CurrentDecoration)
                m_CurrentDecoration->OnLButtonUp(event, point);
        }
        else if (m_CurrentDecoration)
            m_CurrentDecoration->OnLButtonUp(event, point);
        else if (PreviewRectShown())
            m_PreviewRect.ocRectDecoration::OnLButtonUp(event, point);
        // OnMouseMove has already told of any selection change this drag made.
        return false;
    }
    ocDecoration* clicked = nullptr;
    // The first pass looks at unselected decorations only, so clicking again reaches what lies
    // beneath: with A over B, the first click selects A and the next one B. The second pass finds
    // a decoration that is already selected.
    for (int pass = 0; pass < 2 && !clicked; ++pass)
        for (ocDecoration* d : m_Decorations)
            if (d->GetVisible() && d->GetEnabled() && (pass == 1 || !d->GetSelected()) && d->HitTest(point))
            {
                clicked = d;
                break;
            }
    changed = DeselectAllBut(clicked, true);
    if (clicked)
    {
        select(clicked, true);
        // Last: the release may solve and show tips in a nested event loop that deletes the
        // decoration, or this window.
        clicked->OnLButtonUp(event, point);
    }
    return changed;
}

// Hides the rectangle without taking it out of the list, so PreviewRectShown() keeps its answer.
void ocPanoramaWindow::ParkPreviewRect()
{
    m_PreviewRect.SetSize(0, 0);
    m_PreviewRect.SetPosition(-1000000, -1000000);
    m_PreviewRect.SetSelected(false);
}

bool ocPanoramaWindow::RemoveEmptyDecorations()
{
    bool changed = false;
    for (ocDecoration* d : Snapshot(m_Decorations))
    {
        ocPolygonDecoration* polygon = dynamic_cast<ocPolygonDecoration*>(d);
        const ocSize size = d->GetSize();
        // Both sides must be positive to stay, so a 40 by 0 decoration goes. A polygon still being
        // given points may be empty for now.
        if (d->GetImmortal() || (polygon && polygon->GetEditMode() == ocPolygonDecoration::kAddPoints) ||
            (size.width > 0 && size.height > 0))
            continue;
        if (d->GetSelected())
        {
            d->SetSelected(false);
            changed = true;
        }
        if (d == &m_PreviewRect)
            ParkPreviewRect();
        else
        {
            RemoveDecoration(d);
            delete d;
        }
    }
    return changed;
}

void ocPanoramaWindow::OnLButtonUp(wxMouseEvent& event)
{
    // A release whose press was not seen, or was ended by OnCaptureLost, does nothing.
    if (!m_CurrentImage || !m_lButtonDown)
        return;
    const ocPoint s = GetScroll();
    const wxPoint sp = event.GetPosition() + wxPoint(s.x, s.y);
    m_lButtonDown = false;
    m_Capture.Release();
    if (!wxWindow::GetCapture())
        TellZoomMaximumAvailable(m_Scale < 5, "OnLButtonUp");
    m_LastPointer = sp;
    m_PointerImage = m_PreviousPointerImage = ImagePointOfScrolled(sp);
    const ocPoint point = m_PointerImage;

    bool selectionChanged = false;
    ocFrame* frame = GetFrame();
    const bool zoomCursor = m_Cursor == crsZoomIn || m_Cursor == crsZoomOut;
    if (m_Cursor == crsHandAngle)
    {
    }
    else if (zoomCursor)
    {
        const ocRect band = m_SelectRect;
        EraseRubberBand();
        // After a drag either zoom cursor fits the band, divided by the scale to get image pixels:
        // 50 to 150 at scale 0.5 is 100 to 300. A click zooms in or out at the point.
        if (frame && m_Moved)
            frame->ZoomRect(this,
                            ocRect(Rint(band.left / m_Scale), Rint(band.right / m_Scale), Rint(band.top / m_Scale),
                                   Rint(band.bottom / m_Scale)),
                            false);
        else if (frame && m_Cursor == crsZoomIn)
            frame->ZoomIn(this, Vector2(point.x, point.y));
        else if (frame)
            frame->ZoomOut(this, Vector2(point.x, point.y));
    }
    else
    {
        const wxWeakRef<ocPanoramaWindow> alive(this);
        selectionChanged = ApplyReleaseSelection(event, point);
        // No member may be touched once the window is gone, so the steps below are skipped.
        if (!alive)
            return;
    }

    // Outside the normal mode, a hand or zoom-in cursor survives only when it belongs to the
    // current mode; a hotkey's cursor falls back to the arrow, and the motion below chooses
    // afresh.
    if (m_ViewMode == ViewModeNormal || (m_Cursor == crsZoomIn && m_ViewMode != ViewModeZoom) ||
        m_Cursor == crsZoomOut || (m_Cursor == crsHandAngle && m_ViewMode != ViewModeDrag))
        SetCursor(ocWindow::crsArrow, L"OnLButtonUp");
    m_SelectingDecorations = false;
    SetSelectionFlags(KeysOf(event));
    // With the button now up this acts as a hover, which needs the flags refreshed above.
    OnMouseMove(event);
    // The removal stands first in the condition, so || cannot skip it.
    selectionChanged = RemoveEmptyDecorations() || selectionChanged;
    if (selectionChanged)
        TellSelectionChanged();
}

void ocPanoramaWindow::OnCaptureLost()
{
    // The press ends where it is: its band neither zooms nor selects, and the pointer hovers again.
    m_lButtonDown = false;
    m_SelectingDecorations = false;
    EraseRubberBand();
    if (!wxWindow::GetCapture())
        TellZoomMaximumAvailable(m_Scale < 5, "OnCaptureLost");
}

// ---------------------------------------------------------------------------------------------------
// Keys

void ocPanoramaWindow::ChooseKeyCursor(const wxCursor* answer, const wchar_t* tag, const Keys& keys)
{
    // The later tests override the answer, which counts only when no modifier, held press or
    // hotkey claims the cursor. A zoom or hand cursor is kept during a press, since the release
    // acts on it.
    const wxCursor* cursor = answer;
    const bool modeCursor = m_Cursor == crsZoomIn || m_Cursor == crsZoomOut || m_Cursor == crsHandAngle;
    if (m_ExtendSelection)
        cursor = crsPlus;
    else if (m_ToggleSelection)
        cursor = crsPlusMinus;
    else if (HasCapture() && modeCursor)
        cursor = m_Cursor;
    else if (ZoomInCondition(keys))
        cursor = crsZoomIn;
    else if (ZoomOutCondition(keys))
        cursor = crsZoomOut;
    else if (DragCondition(keys))
        cursor = crsHandAngle;
    if (cursor)
    {
        SetCursor(cursor, tag);
        return;
    }
    // Nobody chose a cursor, so a made-up motion with the same Shift and Ctrl state lets the hover
    // choose.
    wxMouseEvent move(wxEVT_MOTION);
    move.SetControlDown(keys.command);
    move.SetShiftDown(keys.shift);
    OnMouseMove(move);
}

void ocPanoramaWindow::OnKeyDown(wxKeyEvent& event)
{
    event.Skip();
    if (!m_CurrentImage || event.GetKeyCode() == WXK_F5)
        return;
    const Keys keys = KeysOf(event);
    auto held = [](bool on) { return on ? '+' : '-'; };
    Cor_Trace(kTraceViews, "12.3", L"A%c D%c Z%c SHFT%c CTRL%c ALT%c\n", held(ocApplication::fZoomOut),
              held(ocApplication::fDrag), held(ocApplication::fZoomIn), held(keys.shift), held(keys.command),
              held(keys.alt));
    // Once a drag is moving the flags stay as they are, so a key pressed midway does not change
    // what the release selects.
    if (!(m_lButtonDown && m_Moved))
    {
        m_SelectingDecorations = false;
        SetSelectionFlags(keys);
    }
    const wxCursor* answer = nullptr;
    if (!ZoomInCondition(keys) && !ZoomOutCondition(keys) && !DragCondition(keys))
    {
        ocDecoration* single = nullptr;
        int selected = 0;
        for (ocDecoration* d : m_Decorations)
            if (d->GetSelected())
            {
                single = d;
                ++selected;
            }
        // With two or more selected none of them gets the key; it goes straight to the result
        // image or the current image.
        if (selected == 1)
            answer = single->OnKeyDown(event, m_PointerImage);
        if (!answer && m_ResultImage)
            answer = m_ResultImage->OnKeyDown(this, event, m_PointerImage);
        else if (!answer && !m_HotspotTool && ImageDecoratesItself())
            answer = m_CurrentImage->OnKeyDown(this, event, m_PointerImage);
    }
    ChooseKeyCursor(answer, L"OnKeyDown", keys);
}

void ocPanoramaWindow::OnKeyUp(wxKeyEvent& event)
{
    event.Skip();
    if (!m_CurrentImage || event.GetKeyCode() == WXK_F5)
        return;
    const Keys keys = KeysOf(event);
    const wxCursor* cursor = nullptr;
    // While extending or toggling, a key release ends here: the flags are refreshed unless a drag
    // is moving, and neither decorations nor images are asked.
    if (m_ExtendSelection || m_ToggleSelection)
    {
        if (!(m_lButtonDown && m_Moved))
            SetSelectionFlags(keys);
        cursor = m_ExtendSelection ? crsPlus : m_ToggleSelection ? crsPlusMinus : ocWindow::crsArrow;
        SetCursor(cursor, L"OnKeyUp");
        return;
    }
    const wxCursor* answer = nullptr;
    const bool modeCursor = m_Cursor == crsZoomIn || m_Cursor == crsZoomOut || m_Cursor == crsHandAngle;
    if (!(HasCapture() && modeCursor) && !ZoomInCondition(keys) && !ZoomOutCondition(keys) && !DragCondition(keys))
    {
        // Unlike OnKeyDown, which wants exactly one selected decoration, this asks the selected
        // one nearest the tail.
        ocDecoration* last = nullptr;
        for (ocDecoration* d : m_Decorations)
            if (d->GetSelected())
                last = d;
        if (last)
            answer = last->OnKeyUp(event, m_PointerImage);
        if (!answer && m_ResultImage)
            answer = m_ResultImage->OnKeyUp(this, event, m_PointerImage);
        else if (!answer && !m_HotspotTool && ImageDecoratesItself())
            answer = m_CurrentImage->OnKeyUp(this, event, m_PointerImage);
    }
    ChooseKeyCursor(answer, L"OnKeyUp", keys);
}
