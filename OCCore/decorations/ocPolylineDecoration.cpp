/*
 * Shows a set of points, some joined by lines and some carrying round handles, and tells its owner
 * what the mouse and the arrow keys do to them. The owner fills the list with AddPoint, gives
 * handles and lines their cursors, and then calls CalculatePositionAndSize, because HitTest and
 * drawing rely on the bounds. HitTest records the handle or line under the pointer in
 * m_ActiveIndex. The event handlers do not move the points: they store the press and current
 * positions and fire a change, with a flag raised for a press, a release or a key.
 */
#include "decorations/ocPolylineDecoration.h"

#include "decorations/ocArrowKeys.h"
#include "decorations/ocMask.h"
#include "decorations/ocOutlineSearch.h"
#include "decorations/ocWindow.h"

#include <wx/arrimpl.cpp>
#include <wx/dc.h>
#include <wx/region.h>

#include <algorithm>
#include <cmath>

// Generates the bodies of the point array; Polypoint must be complete and arrimpl.cpp included by
// this line.
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfPolypoint);

wxIMPLEMENT_DYNAMIC_CLASS(ocPolylineDecoration, ocDecoration);

ocPolylineDecoration::ocPolylineDecoration()
{
    m_Visible = true;
    m_Enabled = true;
}

// The clone gets its own points, but the cursor pointers inside them still refer to the same
// cursors.
ocPolylineDecoration::ocPolylineDecoration(const ocPolylineDecoration& other)
    : ocDecoration(other), m_Points(other.m_Points)
{
}

ocDecoration* ocPolylineDecoration::Clone() const
{
    return new ocPolylineDecoration(*this);
}

void ocPolylineDecoration::Serialize(ocProjectFile& file)
{
    // The points are not part of the record; they have to be added again after loading.
    ocDecoration::Serialize(file);
}

int ocPolylineDecoration::AddPoint(Vector2 p, bool connected, int tag, int handleSize)
{
    // A connected point is joined to the one before it, and point 0 to the last. The returned
    // index is the one that the cursor setters take. The bounds are not updated here, so that
    // several points can be added before one recalculation.
    Polypoint point;
    point.x = p.x;
    point.y = p.y;
    point.connected = connected;
    point.tag = tag;
    point.handleSize = handleSize;
    m_Points.Add(point);
    return static_cast<int>(m_Points.GetCount()) - 1;
}

void ocPolylineDecoration::ResetPoints()
{
    // The bounds keep their old value, which lets the next CalculatePositionAndSize repaint the
    // area the points used to cover.
    m_Points.Clear();
}

void ocPolylineDecoration::SetHandleCursor(int i, const wxCursor* cursor)
{
    // The index must name an existing point. NearHandle passes over a point whose handle cursor is
    // null.
    m_Points[i].handleCursor = cursor;
}

void ocPolylineDecoration::SetSegmentCursor(int i, const wxCursor* cursor)
{
    // The cursor belongs to the line that ends at point i, not to the one that starts there.
    m_Points[i].segmentCursor = cursor;
}

void ocPolylineDecoration::CalculatePositionAndSize()
{
    // Repaints the old bounds; the call at the end repaints the new ones.
    Invalidate();
    if (m_Points.IsEmpty())
    {
        m_Position = ocPoint(0, 0);
        m_Size = ocSize(0, 0);
    }
    else
    {
        double minX = m_Points[0].x, maxX = minX, minY = m_Points[0].y, maxY = minY;
        for (size_t i = 1; i < m_Points.GetCount(); i++)
        {
            minX = std::min(minX, m_Points[i].x);
            maxX = std::max(maxX, m_Points[i].x);
            minY = std::min(minY, m_Points[i].y);
            maxY = std::max(maxY, m_Points[i].y);
        }
        m_Position = ocPoint(static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)));
        // The extra pixel keeps a level or upright line from having an empty box: points that all
        // have y = 3.0 get height 0 + 1 = 1. Drawing clips to this box and HitTest rejects what
        // lies outside it.
        m_Size = ocSize(static_cast<int>(std::ceil(maxX - m_Position.x)) + 1,
                        static_cast<int>(std::floor(maxY - m_Position.y)) + 1);
    }
    Invalidate();
}

void ocPolylineDecoration::SetPosition(int x, int y)
{
    SetPosition(ocPoint(x, y));
}

void ocPolylineDecoration::SetPosition(ocPoint p)
{
    Invalidate();
    // The shift is measured from the old position, so it has to be computed before m_Position is
    // set.
    const double dx = p.x - m_Position.x, dy = p.y - m_Position.y;
    for (size_t i = 0; i < m_Points.GetCount(); i++)
    {
        m_Points[i].x += dx;
        m_Points[i].y += dy;
    }
    m_Position = p;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void ocPolylineDecoration::DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    // Clipping is narrowed on a copy, because the region as passed is needed again at the end.
    wxRegion clip(region);
    IntersectClipRect(dc, clip, static_cast<int>(m_Position.x * s) + dx, static_cast<int>(m_Position.y * s) + dy,
                      static_cast<int>((m_Position.x + m_Size.width) * s) + dx,
                      static_cast<int>((m_Position.y + m_Size.height) * s) + dy);
    SetStatePen(dc);
    SetStateBrush(dc);
    const size_t n = m_Points.GetCount();
    auto at = [&](size_t i) {
        return wxPoint(ocMask::Rint(s * m_Points[i].x + dx), ocMask::Rint(s * m_Points[i].y + dy));
    };
    for (size_t i = 0; i < n; i++)
    {
        const Polypoint& point = m_Points[i];
        // For an open line point 0 must be unconnected, otherwise a line from the last point
        // closes the shape.
        if (point.connected)
            dc->DrawLine(at(i == 0 ? n - 1 : i - 1), at(i));
        // A negative tag means a point without a drawn handle; its line has been drawn already.
        if (point.tag < 0)
            continue;
        // Splitting the size keeps odd sizes exact: 7 gives 3 and 4, so a handle at 10 runs from 7
        // to 14. The size is not multiplied by the scale, so handles stay equally large at every
        // zoom.
        const int half = point.handleSize / 2;
        const int rest = point.handleSize - half;
        DrawEllipse(dc, ocMask::Rint(s * point.x - half) + dx, ocMask::Rint(s * point.y - half) + dy,
                    ocMask::Rint(s * point.x + rest) + dx, ocMask::Rint(s * point.y + rest) + dy);
    }
    // Removes the narrowed clip so that it does not affect later drawing, then puts the caller's
    // region back if there was one.
    dc->DestroyClippingRegion();
    if (!region.IsEmpty())
        dc->SetDeviceClippingRegion(region);
}

// ---------------------------------------------------------------------------------------------------
// Hit test

int ocPolylineDecoration::NearHandle(ocPoint pt)
{
    const int n = static_cast<int>(m_Points.GetCount());
    if (n == 0)
        return -1;
    // Only a point that shows can be hit: it has a handle, a line ends at it, or a line leaves it
    // for the next point. The modulo lets the last point look at point 0.
    return ocOutlineSearch::NearPoint(
        n, Vector2(pt.x + 0.5, pt.y + 0.5), Tolerance(),
        [this](int i) { return Vector2(m_Points[i].x, m_Points[i].y); },
        [this, n](int i) {
            const Polypoint& point = m_Points[i];
            return point.handleCursor &&
                   (point.tag >= 0 || point.connected || m_Points[(i + 1) % n].connected);
        });
}

int ocPolylineDecoration::NearSegment(ocPoint pt)
{
    const int n = static_cast<int>(m_Points.GetCount());
    if (n == 0)
        return -1;
    // The result is the index of the point at which the line ends, in keeping with
    // SetSegmentCursor.
    return ocOutlineSearch::NearSegment(
        n, Vector2(pt.x + 0.5, pt.y + 0.5), Tolerance(),
        [this](int i) { return Vector2(m_Points[i].x, m_Points[i].y); },
        [this](int i) { return m_Points[i].connected && m_Points[i].segmentCursor; });
}

const wxCursor* ocPolylineDecoration::HitTest(ocPoint pt)
{
    const double px = pt.x + 0.5, py = pt.y + 0.5;
    // No tolerance is added to the box, so a pointer just outside is refused even if a line is
    // near. With position 10 and width 5, pixel 14 (centre 14.5) passes and pixel 15 does not.
    const bool inside = m_Position.x <= px && px <= m_Position.x + m_Size.width && m_Position.y <= py &&
                        py <= m_Position.y + m_Size.height;
    m_ActiveIndex = -1;
    if (!StoredVisibleAndEnabled() || !inside)
        return nullptr;
    // Handles are tried first because they sit on the ends of lines, which would otherwise claim
    // the hit.
    const int handle = NearHandle(pt);
    if (handle >= 0)
    {
        m_ActiveIndex = handle;
        // A fixed polyline answers with the arrow, which the move and release handlers take as a
        // sign to do nothing.
        return m_Movable ? m_Points[handle].handleCursor : ocWindow::crsArrow;
    }
    const int segment = NearSegment(pt);
    if (segment < 0)
        return nullptr;
    // The same field holds a handle's or a line's index; the cursor returned is what tells them
    // apart.
    m_ActiveIndex = segment;
    return m_Movable ? m_Points[segment].segmentCursor : ocWindow::crsArrow;
}

// ---------------------------------------------------------------------------------------------------
// Events, each reported to the owner

void ocPolylineDecoration::Report(bool& eventFlag)
{
    // The flag is up only during the notification, so a listener must read it inside that call.
    eventFlag = true;
    FireDecorationChanged();
    eventFlag = false;
}

void ocPolylineDecoration::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    if (!StoredVisibleAndEnabled())
        return;
    // Both points start equal, so that a move can be told from a press that stays on its pixel.
    m_PressPoint = pt;
    m_CurrentPoint = pt;
    SetChanged(true);
    Report(m_PressEvent);
}

void ocPolylineDecoration::OnMouseMove(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnMouseMove(event, pt);
    if (!StoredVisibleAndEnabled() || !m_Window || WindowCursorIs(ocWindow::crsArrow))
        return;
    m_CurrentPoint = pt;
    if (m_CurrentPoint == m_PressPoint)
        return;
    SetChanged(true);
    // No flag is raised here, which is how a listener tells a drag from a press, release or key.
    FireDecorationChanged();
}

// A current cursor other than the arrow means the button went down on a handle or line.
void ocPolylineDecoration::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    if (!m_Window || WindowCursorIs(ocWindow::crsArrow))
        return;
    SetChanged(true);
    // The flag stays up while the base class handles the release, so whatever it notifies can
    // recognise the event.
    m_ReleaseEvent = true;
    ocDecoration::OnLButtonUp(event, pt);
    m_ReleaseEvent = false;
    Invalidate();
    // Cleared only after the release has been handled, so that the active handle or line can still
    // be read until then.
    m_ActiveIndex = -1;
    Invalidate();
}

const wxCursor* ocPolylineDecoration::OnKeyDown(wxKeyEvent& event, ocPoint pt)
{
    ocDecoration::OnKeyDown(event, pt);
    // Keys are ignored during a drag, since both would change m_CurrentPoint.
    if (m_Window->m_lButtonDown)
        return nullptr;
    ocPoint step;
    if (ocArrowKeys::Step(event, step))
    {
        // Steps add up from the last known point: with a step of (1, 0), two presses take (10, 10)
        // to (12, 10). m_PressPoint stays where it was.
        m_CurrentPoint = m_CurrentPoint + step;
        SetChanged(true);
        Report(m_KeyEvent);
    }
    return &m_Window->GetCursor();
}

const wxCursor* ocPolylineDecoration::OnKeyUp(wxKeyEvent&, ocPoint)
{
    // Returning the window's own cursor leaves it as it is; m_Window must be set when a key event
    // arrives.
    return &m_Window->GetCursor();
}
