/*
 * Lets the user draw out, resize and move an axis-aligned rectangle on a window, and converts it
 * to and from pixel masks. A drag runs in three steps that share m_Moving, m_Fixed and the
 * window's cursor: HitTest picks the cursor and records the moving and the fixed corner, the press
 * stores the anchor, and each mouse move reads the cursor again to learn which axes to change. The
 * preview variant reuses all this and paints another image inside the frame.
 */
#include "decorations/ocRectDecoration.h"

#include "decorations/ocMask.h"
#include "decorations/ocWindow.h"
#include "document/ocProjectFile.h"
#include "image/ocImage.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/region.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocRectDecoration, ocDecoration);
wxIMPLEMENT_DYNAMIC_CLASS(ocPreviewRect, ocRectDecoration);
wxIMPLEMENT_DYNAMIC_CLASS(ocNullDecoration, ocDecoration);

namespace
{
// Files from this version up to the one before the decoration record gained the flag keep the
// rectangle's movable flag after the record.
constexpr int kFirstVersionWithRectMovable = 28;
constexpr int kLastVersionWithRectMovable = 36;

// The cast drops the fraction toward zero. Drawing and Invalidate both go through it, so the
// repainted strips fall on the pixels the frame was drawn on.
int Trunc(double v)
{
    return static_cast<int>(v);
}
} // namespace

ocRectDecoration::ocRectDecoration()
{
    m_Movable = false;
}

ocRectDecoration::ocRectDecoration(int x1, int y1, int x2, int y2) : ocDecoration(x1, y1, x2, y2)
{
    m_Movable = false;
}

ocRectDecoration::ocRectDecoration(ocPoint point, ocSize size) : ocDecoration(point, size)
{
    m_Movable = false;
}

ocRectDecoration::ocRectDecoration(ocRect rect) : ocDecoration(rect)
{
    m_Movable = false;
}

// The drag corners are not copied: both start at (0, 0) here until a hit test or a press on the
// copy sets them.
ocRectDecoration::ocRectDecoration(const ocRectDecoration& other) : ocDecoration(other) {}

ocDecoration* ocRectDecoration::Clone() const
{
    return new ocRectDecoration(*this);
}

void ocRectDecoration::Serialize(ocProjectFile& file)
{
    ocDecoration::Serialize(file);
    // The extra flag is read but not written back, and just for versions 28 to 36 inclusive.
    // Reading it from any other version would shift every field that follows in the file.
    if (file.IsLoading() && file.m_Version >= kFirstVersionWithRectMovable &&
        file.m_Version <= kLastVersionWithRectMovable)
        SerializeFlag(file, m_Movable);
}

wxCursor* ocRectDecoration::CreateCursor()
{
    // This is the window class's shared cursor with its const cast away, so the caller must
    // neither change nor delete it.
    return const_cast<wxCursor*>(ocWindow::crsMovableRect);
}

// ---------------------------------------------------------------------------------------------------
// Hit test and drag

const wxCursor* ocRectDecoration::HitTest(ocPoint pt)
{
    if (!StoredVisibleAndEnabled())
        return nullptr;
    // Distances are measured from the pixel's centre, so pixels 9 and 10 are both 0.5 away from an
    // edge at 10.
    const double px = pt.x + 0.5;
    const double py = pt.y + 0.5;
    const double t = Tolerance();
    const int L = m_Position.x, T = m_Position.y;
    const int R = L + m_Size.width, B = T + m_Size.height;
    auto near = [t](double p, int c) { return std::fabs(p - c) <= t; };
    // A hit on a corner or edge has a side effect: it stores the corners that OnMouseMove works
    // with, so the hit test has to come before the press.
    auto handle = [this](const wxCursor* cursor, ocPoint moving, ocPoint fixed) {
        m_Moving = moving;
        m_Fixed = fixed;
        return cursor;
    };
    const bool inRows = T < py && py < B;
    const bool inColumns = L < px && px < R;
    if (near(px, L) || near(px, R))
    {
        // In a rectangle narrower than the tolerance both edges are near; the left one wins here,
        // as the top one does in the row tests.
        const int X = near(px, L) ? L : R;
        const int other = X == L ? R : L;
        const bool left = X == L;
        if (near(py, T))
            return handle(left ? ocWindow::crsSizeNWSE : ocWindow::crsSizeNESW, ocPoint(X, T), ocPoint(other, B));
        if (near(py, B))
            return handle(left ? ocWindow::crsSizeNESW : ocWindow::crsSizeNWSE, ocPoint(X, B), ocPoint(other, T));
        // An edge drag changes one axis, so the other coordinate is stored as 0 and OnMouseMove
        // must skip it.
        if (inRows)
            return handle(ocWindow::crsSizeWE, ocPoint(X, 0), ocPoint(other, 0));
        return nullptr;
    }
    // Corners were answered above, so what remains here is the stretch of the top edge strictly
    // between the sides.
    if (near(py, T))
        return inColumns ? handle(ocWindow::crsSizeNS, ocPoint(0, T), ocPoint(0, B)) : nullptr;
    if (near(py, B))
        return inColumns ? handle(ocWindow::crsSizeNS, ocPoint(0, B), ocPoint(0, T)) : nullptr;
    // The cross uses the same integer halving as the drawing: left 10 and width 5 put the column
    // at 12.
    if (m_Movable && ((near(px, L + m_Size.width / 2) && T <= py && py <= B) ||
                      (near(py, T + m_Size.height / 2) && L <= px && px <= R)))
    {
        m_Moving = pt;
        return ocWindow::crsHandOpen;
    }
    return nullptr;
}

void ocRectDecoration::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    if (StoredVisibleAndEnabled())
    {
        const bool resizing = WindowCursorIs(ocWindow::crsSizeNS) || WindowCursorIs(ocWindow::crsSizeWE) ||
                              WindowCursorIs(ocWindow::crsSizeNWSE) || WindowCursorIs(ocWindow::crsSizeNESW);
        // Without a sizing cursor both corners start at the press point, so the next moves span a
        // new rectangle from there; under the open hand it is the point the first step is measured
        // from.
        if (!resizing)
            m_Moving = m_Fixed = pt;
    }
    m_DragAnchor = pt;
}

void ocRectDecoration::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonUp(event, pt);
}

// The moving corner may cross the fixed one: the rectangle then flips and keeps a size of 0 or more.
void ocRectDecoration::OnMouseMove(wxMouseEvent&, ocPoint pt)
{
    if (!StoredVisibleAndEnabled())
        return;
    // Repaints the old place before the members change; the call at the end covers the new place.
    Invalidate();
    // Without a window the rectangle keeps its place and size and is just marked changed.
    if (!m_Window)
    {
        SetChanged(true);
        Invalidate();
        return;
    }
    if (WindowCursorIs(ocWindow::crsHandOpen))
    {
        if (m_Movable)
        {
            // Adds the step since the last mouse point, then moves that point on so the next step
            // is not counted twice.
            m_Position = m_Position + (pt - m_Moving);
            m_Moving = pt;
        }
        Invalidate();
        return;
    }
    // An up-down cursor leaves the columns alone, since the stored x values are 0; corner cursors
    // pass both this test and the next one.
    if (!WindowCursorIs(ocWindow::crsSizeNS))
    {
        // Measuring from the anchor keeps the edge from jumping to the mouse: an edge at 100
        // pressed at 102 and dragged to 112 lands on 112 - 102 + 100 = 110.
        const int nx = pt.x - m_DragAnchor.x + m_Moving.x;
        // With the fixed side at 50, a moving side at 40 gives x 40 and width 10, and one at 70
        // gives x 50 and width 20.
        m_Position.x = nx > m_Fixed.x ? m_Fixed.x : nx;
        m_Size.width = nx > m_Fixed.x ? nx - m_Fixed.x : m_Fixed.x - nx;
    }
    if (!WindowCursorIs(ocWindow::crsSizeWE))
    {
        const int ny = pt.y - m_DragAnchor.y + m_Moving.y;
        m_Position.y = ny > m_Fixed.y ? m_Fixed.y : ny;
        m_Size.height = ny > m_Fixed.y ? ny - m_Fixed.y : m_Fixed.y - ny;
    }
    SetChanged(true);
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Repaint and drawing

void ocRectDecoration::Invalidate()
{
    // A movable rectangle has its centre cross inside, which the four frame strips below would
    // miss.
    if (m_Movable)
    {
        ocDecoration::Invalidate();
        return;
    }
    const ocRect r = GetRect();
    if (!m_Window || r.IsEmpty())
        return;
    const ocPoint scroll = m_Window->GetScroll();
    const double s = m_Window->GetScale();
    const int X0 = Trunc(r.left * s) - scroll.x, Y0 = Trunc(r.top * s) - scroll.y;
    const int X1 = Trunc(r.right * s) - scroll.x, Y1 = Trunc(r.bottom * s) - scroll.y;
    // Four strips one pixel thick. Right and bottom are exclusive: columns 10 to 20 at scale 2
    // without scroll give 20 to 40, and the right strip covers column 39.
    m_Window->InvalidateRect(ocRect(X0, X1, Y0, Y0 + 1));
    m_Window->InvalidateRect(ocRect(X0, X0 + 1, Y0, Y1));
    m_Window->InvalidateRect(ocRect(X0, X1, Y1 - 1, Y1));
    m_Window->InvalidateRect(ocRect(X1 - 1, X1, Y0, Y1));
}

void ocRectDecoration::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    const int L = m_Position.x, T = m_Position.y;
    const int R = L + m_Size.width, B = T + m_Size.height;
    // Both corners are scaled, not the size: left 1 and width 3 at scale 0.5 give 0 to 2, where
    // scaling the width alone would give 1.
    const int X0 = Trunc(L * s) + dx, Y0 = Trunc(T * s) + dy;
    const int X1 = Trunc(R * s) + dx, Y1 = Trunc(B * s) + dy;
    DrawRectangle(dc, X0, Y0, X1, Y1);
    if (m_Movable)
    {
        const int Ym = Trunc((T + m_Size.height / 2) * s) + dy;
        const int Xm = Trunc((L + m_Size.width / 2) * s) + dx;
        dc->DrawLine(X0, Ym, X1, Ym);
        dc->DrawLine(Xm, Y0, Xm, Y1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Masks

void ocRectDecoration::ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel,
                                Vector2 scale, Vector2 offset, unsigned char value)
{
    const int L = m_Position.x, T = m_Position.y;
    // The scaled rectangle is clipped to the mask before any write: left -10 and width 60 at scale
    // 0.5 without offset become columns 0 to 25.
    const int X0 = std::max(0, ocMask::Rint(L * scale.x + offset.x));
    const int Y0 = std::max(0, ocMask::Rint(T * scale.y + offset.y));
    const int X1 = std::min(width, ocMask::Rint((L + m_Size.width) * scale.x + offset.x));
    const int Y1 = std::min(height, ocMask::Rint((T + m_Size.height) * scale.y + offset.y));
    if (X0 >= X1)
        return;
    for (int r = Y0; r < Y1; r++)
    {
        // One byte is written per pixel, the one at the offset; with more bytes per pixel the
        // others keep their values.
        unsigned char* p = mask + ocMask::Offset(width, bytesPerPixel, r, X0);
        for (int c = X0; c < X1; c++, p += bytesPerPixel)
            *p = value;
    }
}

ocRectDecoration* ocRectDecoration::FromRaster(unsigned char* mask, int width, int height, int left,
                                               int top, int right, int bottom, unsigned char value)
{
    const ocRect r = ocMask::Clamp(width, height, left, top, right, bottom);
    // An empty region has no pixel to disagree, so it answers an empty rectangle and not null.
    for (int row = r.top; row < r.bottom && r.left < r.right; row++)
    {
        const unsigned char* p = mask + ocMask::Offset(width, 1, row, r.left);
        for (int c = r.left; c < r.right; c++)
            if (*p++ != value)
                return nullptr;
    }
    // The caller owns the new rectangle.
    return new ocRectDecoration(r.left, r.top, r.right, r.bottom);
}

// ---------------------------------------------------------------------------------------------------
// Preview rectangle

ocDecoration* ocPreviewRect::Clone() const
{
    // The copy constructor passes on the rectangle alone, so the clone shows no preview until
    // SetPreviewImage is called on it.
    return new ocPreviewRect(*this);
}

void ocPreviewRect::Serialize(ocProjectFile& file)
{
    ocRectDecoration::Serialize(file);
}

void ocPreviewRect::SetPreviewImage(ocImage* image)
{
    // Null is allowed and leaves a plain frame.
    m_PreviewImage = image;
}

ocImage* ocPreviewRect::GetPreviewImage()
{
    return m_PreviewImage;
}

void ocPreviewRect::Invalidate()
{
    // The preview fills the inside, so repainting the frame alone, as the base class does when not
    // movable, would leave old pixels there.
    ocDecoration::Invalidate();
}

void ocPreviewRect::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    if (m_PreviewImage)
        m_PreviewImage->InvalidateRaw();
    ocRectDecoration::OnLButtonDown(event, pt);
}

void ocPreviewRect::DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double s)
{
    if (GetVisible() && m_PreviewImage)
    {
        // A copy is narrowed to the frame's inside, because the caller's region is needed again
        // below.
        wxRegion clipped(region);
        IntersectClipRect(dc, clipped, static_cast<int>(m_Position.x * s) + dx, static_cast<int>(m_Position.y * s) + dy,
                          static_cast<int>((m_Position.x + m_Size.width) * s) + dx,
                          static_cast<int>((m_Position.y + m_Size.height) * s) + dy);
        m_PreviewImage->DrawPreviewAtWithScale(dc, clipped, m_Window->m_ColorWorld, dx, dy, s, -1);
        dc->DestroyClippingRegion();
        // Puts the caller's clipping back before the frame is drawn; the frame lies outside the
        // preview area and would otherwise be cut off.
        dc->SetDeviceClippingRegion(region);
    }
    const ocPoint position = m_Position;
    const ocSize size = m_Size;
    // The base class draws from the members, so they are grown for the call and restored after it:
    // columns 10 to 20 are drawn as 9 to 21. Nothing may return in between.
    m_Position = position - ocPoint(1, 1);
    m_Size = ocSize(size.width + 2, size.height + 2);
    ocRectDecoration::DrawAtWithScale(dc, region, dx, dy, s);
    m_Position = position;
    m_Size = size;
}

ocDecoration* ocNullDecoration::Clone() const
{
    // Callers must be ready for null here.
    return nullptr;
}
