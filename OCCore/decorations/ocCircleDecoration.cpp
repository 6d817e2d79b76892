/*
 * Lets the user move and resize a circle held as a bounding box in m_Position and m_Size, and
 * converts it to and from a mask. HitTest picks a cursor by the part under the pointer, and
 * OnMouseMove reads that cursor back to decide between moving and resizing, so the two must agree
 * on its meaning. ToRaster and FromRaster share one rule: a pixel belongs to the circle when its
 * centre lies strictly inside the radius.
 */
#include "decorations/ocCircleDecoration.h"

#include "decorations/ocMask.h"
#include "decorations/ocWindow.h"

#include <wx/brush.h>
#include <wx/dc.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocCircleDecoration, ocDecoration);

ocDecoration* ocCircleDecoration::Clone() const
{
    return new ocCircleDecoration(*this);
}

void ocCircleDecoration::Serialize(ocProjectFile& file)
{
    ocDecoration::Serialize(file);
}

wxCursor* ocCircleDecoration::CreateCursor()
{
    return const_cast<wxCursor*>(ocWindow::crsMovableCircle);
}

const wxCursor* ocCircleDecoration::HitTest(ocPoint pt)
{
    if (!StoredVisibleAndEnabled())
        return nullptr;
    const double cx = m_Position.x + 0.5 * m_Size.width;
    const double cy = m_Position.y + 0.5 * m_Size.height;
    const double dx = pt.x - cx, dy = pt.y - cy;
    const double adx = std::fabs(dx), ady = std::fabs(dy);
    const double dist = std::hypot(dx, dy);
    const double r = 0.5 * m_Size.width;
    const double t = Tolerance();
    if (std::fabs(dist - r) <= t)
    {
        // Near the horizontal axis the rim resizes sideways, near the vertical one up and down,
        // and between them diagonally. An offset of (50, 10) gives 20 > 10, so sideways; (40, 30)
        // fails both tests. As y grows downwards, that point is at the lower right and gets the
        // NWSE cursor.
        if (0.4 * adx > ady)
            return ocWindow::crsSizeWE;
        if (0.4 * ady > adx)
            return ocWindow::crsSizeNS;
        const bool lowerLeftOrUpperRight = (dx <= 0 && dy > 0) || (dx > 0 && dy <= 0);
        return lowerLeftOrUpperRight ? ocWindow::crsSizeNESW : ocWindow::crsSizeNWSE;
    }
    // Inside the rim only the two centre lines take hold, the cross that DrawAtWithScale shows on
    // a movable circle.
    if (dist < r && m_Movable && (adx <= t || ady <= t))
        return ocWindow::crsHandOpen;
    return nullptr;
}

void ocCircleDecoration::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    // A move is measured from this position rather than from the previous mouse event, so the
    // steps do not add up errors.
    if (StoredVisibleAndEnabled())
        m_PressPosition = m_Position;
}

void ocCircleDecoration::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonUp(event, pt);
}

void ocCircleDecoration::OnMouseMove(wxMouseEvent&, ocPoint pt)
{
    if (!StoredVisibleAndEnabled())
        return;
    // Invalidated before and after the change, so that both the old and the new outline are
    // repainted.
    Invalidate();
    if (WindowCursorIs(ocWindow::crsHandOpen))
    {
        // Pressed at (110, 90) with the box at (100, 50), a pointer at (115, 88) puts the box at
        // (105, 48).
        if (m_Movable)
            m_Position = m_PressPosition + (pt - m_DragAnchor);
        Invalidate();
        return;
    }
    const double cx = m_Position.x + 0.5 * m_Size.width;
    const double cy = m_Position.y + 0.5 * m_Size.height;
    const int r = ocMask::Rint(std::hypot(pt.x - cx, pt.y - cy));
    // Rounding outwards on both sides keeps the centre where it was, even on a half pixel: a box
    // at 10 of width 21 has its centre at 20.5, and radius 15 gives 5 to 36, width 31, centre
    // still 20.5.
    m_Position = ocPoint(static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)));
    m_Size = ocSize(static_cast<int>(std::ceil(cx + r)) - m_Position.x,
                    static_cast<int>(std::ceil(cy + r)) - m_Position.y);
    SetChanged(true);
    Invalidate();
}

void ocCircleDecoration::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    const double x = m_Position.x, y = m_Position.y;
    const double w = m_Size.width, h = m_Size.height;
    const int X0 = static_cast<int>(x * s) + dx, Y0 = static_cast<int>(y * s) + dy;
    const int X1 = static_cast<int>((x + w) * s) + dx, Y1 = static_cast<int>((y + h) * s) + dy;
    DrawEllipse(dc, X0, Y0, X1, Y1);
    if (m_Movable)
    {
        const int Ym = static_cast<int>((y + 0.5 * h) * s) + dy;
        const int Xm = static_cast<int>((x + 0.5 * w) * s) + dx;
        dc->DrawLine(X0, Ym, X1, Ym);
        dc->DrawLine(Xm, Y0, Xm, Y1);
    }
}

// The radius comes from the width and the horizontal scale only.
void ocCircleDecoration::ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel,
                                  Vector2 scale, Vector2 offset, unsigned char value)
{
    const double rx = 0.5 * m_Size.width;
    const int cx = ocMask::Rint((m_Position.x + rx) * scale.x + offset.x);
    const int cy = ocMask::Rint((m_Position.y + 0.5 * m_Size.height) * scale.y + offset.y);
    const int R = ocMask::Rint(rx * scale.x);
    // Squared in 64 bits, since a radius above 46340 would overflow an int.
    const long long R2 = static_cast<long long>(R) * R;
    const int c0 = std::max(cx - R, 0), c1 = std::min(cx + R, width);
    const int r0 = std::max(cy - R, 0), r1 = std::min(cy + R, height);
    for (int row = r0; row < r1 && c0 < c1; row++)
    {
        unsigned char* p = mask + ocMask::Offset(width, bytesPerPixel, row, c0);
        const double ry = row + 0.5 - cy;
        for (int col = c0; col < c1; col++, p += bytesPerPixel)
        {
            const double rxp = col + 0.5 - cx;
            // Strictly inside, measured at the pixel's centre: radius 1 fills the 2 by 2 pixels
            // around the centre, radius 0 none. Only one byte of each pixel is written, the others
            // keep their values.
            if (rxp * rxp + ry * ry < R2)
                *p = value;
        }
    }
}

// Gives a new circle, owned by the caller, only if the clamped box is square and its pixels match
// a disc exactly; otherwise null.
ocCircleDecoration* ocCircleDecoration::FromRaster(unsigned char* mask, int width, int height, int left,
                                                   int top, int right, int bottom, unsigned char value)
{
    const ocRect r = ocMask::Clamp(width, height, left, top, right, bottom);
    if (r.right - r.left != r.bottom - r.top)
        return nullptr;
    const double radius = (r.right - r.left) / 2.0;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    for (int row = r.top; row < r.bottom; row++)
    {
        const unsigned char* p = mask + ocMask::Offset(width, 1, row, r.left);
        for (int col = r.left; col < r.right; col++, p++)
        {
            // Both directions count: a pixel inside must hold the value and one outside must not.
            // In a 4 by 4 box the corner centres lie 2.12 from the middle, beyond the radius of 2,
            // so a filled square is refused.
            const bool inside = std::hypot(col + 0.5 - cx, row + 0.5 - cy) < radius;
            if ((*p == value) != inside)
                return nullptr;
        }
    }
    return new ocCircleDecoration(r.left, r.top, r.right, r.bottom);
}
