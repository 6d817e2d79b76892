/*
 * Lets the user view, resize and shift a rectangle over the alignment picture. The window's cursor
 * links the mouse handlers: HitTest offers the hand over the centre, and OnLButtonDown and
 * OnMouseMove read that cursor back to choose between dragging m_Vector and the parent's own
 * handling. Edits of the shift by mouse or key raise m_ManualVector before the change is marked,
 * while a double click or a move without the hand lowers it. Drawing fetches composed pixels from
 * the window's current ocAlignImage and paints the outline and a line for the shift over them.
 */
#include "align/ocAlignRect.h"

#include "align/ocAlignImage.h"
#include "decorations/ocArrowKeys.h"
#include "decorations/ocMask.h"
#include "decorations/ocWindow.h"
#include "document/ocProjectFile.h"

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/region.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocAlignRect, ocRectDecoration);

namespace
{
using ocMask::Rint;

// Copies `count` preview pixels (4 bytes each, `stride` pixels apart) as RGB into `out`.
void CopyColours(const unsigned char* from, int count, int stride, unsigned char* out)
{
    for (int i = 0; i < count; ++i, from += 4 * stride, out += 3)
    {
        out[0] = from[0];
        out[1] = from[1];
        out[2] = from[2];
    }
}
} // namespace

ocAlignRect::ocAlignRect() = default;

ocAlignRect::ocAlignRect(int x1, int y1, int x2, int y2) : ocRectDecoration(x1, y1, x2, y2) {}

ocAlignRect::ocAlignRect(ocRect rect) : ocRectDecoration(rect) {}

ocAlignRect::ocAlignRect(ocPoint point, ocSize size) : ocRectDecoration(point, size) {}

ocAlignRect::ocAlignRect(const ocAlignRect& other)
    : ocRectDecoration(other),
      m_Vector(other.m_Vector),
      m_ReferencePoint(other.m_ReferencePoint),
      m_SourcePoint(other.m_SourcePoint)
{
}

ocDecoration* ocAlignRect::Clone() const
{
    return new ocAlignRect(*this);
}

void ocAlignRect::Serialize(ocProjectFile& file)
{
    ocRectDecoration::Serialize(file);
    if (file.IsStoring())
        file << m_Vector;
    else
    {
        file >> m_Vector;
        // A loaded shift does not count as set by hand, and the points are zeroed because the
        // record holds none; values from before the load would not belong to the new rectangle.
        m_ManualVector = false;
        m_ReferencePoint = m_SourcePoint = Vector2();
    }
}

void ocAlignRect::Invalidate()
{
    // Calls the ocDecoration version directly, passing over ocRectDecoration.
    ocDecoration::Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Mouse and keys

const wxCursor* ocAlignRect::HitTest(ocPoint pt)
{
    // The parent's handles win where they overlap the centre handle, as on a very small rectangle.
    if (const wxCursor* cursor = ocRectDecoration::HitTest(pt))
        return cursor;
    if (!StoredVisibleAndEnabled() || !m_Window)
        return nullptr;
    // Pixel centres are compared, hence the 0.5. With position 10 and width 40 the handle sits at
    // 30, and a tolerance of 3 accepts pt.x from 27 to 32.
    const double t = Tolerance();
    const int cx = m_Position.x + m_Size.width / 2;
    const int cy = m_Position.y + m_Size.height / 2;
    if (std::fabs(pt.x + 0.5 - cx) <= t && std::fabs(pt.y + 0.5 - cy) <= t)
        return ocWindow::crsMyHand;
    return nullptr;
}

void ocAlignRect::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocRectDecoration::OnLButtonDown(event, pt);
    // The cursor at the moment of the press decides whether this drag sets the shift.
    if (StoredVisibleAndEnabled())
        m_ManualVector = WindowCursorIs(ocWindow::crsMyHand);
}

// A double click hands the shift back to the view, which measures it at the next change report.
void ocAlignRect::OnLButtonDblClk(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDblClk(event, pt);
    if (StoredVisibleAndEnabled())
    {
        m_ManualVector = false;
        SetChanged(true);
    }
}

void ocAlignRect::OnMouseMove(wxMouseEvent& event, ocPoint pt)
{
    if (!WindowCursorIs(ocWindow::crsMyHand))
    {
        // Without the hand the parent handles the move, and the shift is left open to measurement
        // because it may no longer suit the area.
        ocRectDecoration::OnMouseMove(event, pt);
        m_ManualVector = false;
        SetChanged(true);
        return;
    }
    // Skips the ocRectDecoration handler, so the same movement is not also handled as an edit of
    // the rectangle itself.
    ocDecoration::OnMouseMove(event, pt);
    if (!StoredVisibleAndEnabled())
        return;
    // A dragged shift is not limited: the user may pull it anywhere.
    m_Vector = m_Vector + (pt - m_DragAnchor);
    // The anchor follows the pointer, so each event adds only the movement since the last one.
    // From anchor (10, 10) a move to (13, 9) adds (3, -1); a fixed anchor would count the earlier
    // part again.
    m_DragAnchor = pt;
    Invalidate();
    m_ManualVector = true;
    SetChanged(true);
}

const wxCursor* ocAlignRect::OnKeyDown(wxKeyEvent& event, ocPoint pt)
{
    ocDecoration::OnKeyDown(event, pt);
    // Keys do not nudge the shift while the left button is down, so they cannot interfere with a
    // drag.
    if (m_Window && m_Window->m_lButtonDown)
        return nullptr;
    ocPoint step;
    if (ocArrowKeys::Step(event, step))
        SetVectorOnKeyDown(m_Vector + step);
    return m_Window ? &m_Window->GetCursor() : nullptr;
}

const wxCursor* ocAlignRect::OnKeyUp(wxKeyEvent&, ocPoint)
{
    return m_Window ? &m_Window->GetCursor() : nullptr;
}

void ocAlignRect::SetVectorOnKeyDown(ocPoint vector)
{
    const ocRect r = GetRect();
    // Keeps the shifted area overlapping the original by at least one pixel each way: a width of
    // 40 allows shifts from -39 to 39.
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (vector.x >= w)
        vector.x = w - 1;
    else if (vector.x <= -w)
        vector.x = 1 - w;
    if (vector.y >= h)
        vector.y = h - 1;
    else if (vector.y <= -h)
        vector.y = 1 - h;
    m_Vector = vector;
    Invalidate();
    // The flag must be up while FireDecorationChanged runs, so that listeners see a shift set by
    // hand. It is lowered straight afterwards and therefore covers this one report only.
    m_ManualVector = true;
    SetChanged(true);
    FireDecorationChanged();
    m_ManualVector = false;
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void ocAlignRect::DrawAtWithScale(wxDC* dc, const wxRegion& region, int dx, int dy, double scale)
{
    if (!m_Visible)
        return;
    // The preview goes first because it fills the area and would hide the outline and the shift
    // line.
    DrawPreview(dc, region, dx, dy, scale);
    ocRectDecoration::DrawAtWithScale(dc, region, dx, dy, scale);
    if (!m_Window)
        return;
    SetStatePen(dc);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    const ocRect r = GetRect();
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // Image coordinates are scaled before the window offset is added. At scale 0.5 with dx 10, a
    // centre at 100 and a shift of 20 give a line from 60 to 70.
    dc->DrawLine(Rint(cx * scale) + dx, Rint(cy * scale) + dy, Rint((cx + m_Vector.x) * scale) + dx,
                 Rint((cy + m_Vector.y) * scale) + dy);
}

void ocAlignRect::DrawPreview(wxDC* dc, const wxRegion& region, int dx, int dy, double scale)
{
    ocAlignImage* view = m_Window ? dynamic_cast<ocAlignImage*>(m_Window->GetCurrentImage()) : nullptr;
    if (!view)
        return;

    // The region's box in window pixels, widened to whole image pixels when zoomed in and kept on
    // the image.
    const wxRect box = region.GetBox();
    double left = box.x, top = box.y, right = box.x + box.width, bottom = box.y + box.height;
    // At scale 4 a box from 5 to 10 grows to 4 to 12, so no magnified pixel is cut through.
    if (scale > 1.0)
    {
        left = std::nearbyint(std::floor(left / scale) * scale);
        top = std::nearbyint(std::floor(top / scale) * scale);
        right = std::nearbyint(std::ceil(right / scale) * scale);
        bottom = std::nearbyint(std::ceil(bottom / scale) * scale);
    }
    left = std::max(left, static_cast<double>(dx));
    top = std::max(top, static_cast<double>(dy));
    right = std::min(right, std::floor(view->m_Width * scale + dx));
    bottom = std::min(bottom, std::floor(view->m_Height * scale + dy));
    if (left >= right || top >= bottom)
        return;

    const ocRect bounds = GetRect();
    ocRect source;
    // The ocRect arguments here run left, right, top, bottom. Dividing by the scale takes the box
    // back to image pixels, and nothing is drawn if it misses the rectangle.
    if (!source.IntersectRect(ocRect(Rint((left - dx) / scale), Rint((right - dx) / scale),
                                     Rint((top - dy) / scale), Rint((bottom - dy) / scale)),
                              bounds))
        return;
    const unsigned char* pixels = view->AlignedRect(this);
    const int stride = bounds.right - bounds.left;
    // The buffer starts at the rectangle's top left corner and has rows as wide as the rectangle,
    // so image coordinates are made relative first. With bounds at (10, 20) and width 30, pixel
    // (12, 21) is 32 pixels or 128 bytes in.
    auto at = [&](int x, int y) {
        return pixels + (static_cast<size_t>(y - bounds.top) * stride + (x - bounds.left)) * 4;
    };

    if (scale >= 0.9999 && scale < 1.0001)
    {
        const int w = source.right - source.left, h = source.bottom - source.top;
        wxImage image(w, h, false);
        for (int y = 0; y < h; ++y)
            CopyColours(at(source.left, source.top + y), w, 1, image.GetData() + static_cast<size_t>(y) * w * 3);
        dc->DrawBitmap(wxBitmap(image), source.left + dx, source.top + dy, false);
        return;
    }

    const ocRect target(Rint(source.left * scale + dx), Rint(source.right * scale + dx), Rint(source.top * scale + dy),
                        Rint(source.bottom * scale + dy));
    const int width = target.right - target.left;
    // Rounding can leave nothing to paint: at scale 0.25 a single column from 4 to 5 becomes 1 to
    // 1.
    if (width <= 0 || target.bottom <= target.top)
        return;
    if (scale >= 1.0001)
    {
        wxImage row(width, 1, true);
        unsigned char* out = row.GetData();
        // Each source pixel becomes a square of n x n window pixels.
        const int n = Rint(scale);
        int y = target.top;
        for (int sy = source.top; sy < source.bottom && y < target.bottom; ++sy)
        {
            int x = 0;
            // The test on x keeps writes inside the row, since n may be rounded up. At scale 2.6
            // ten pixels get a width of 26, but squares of 3 would need 30.
            for (int sx = source.left; sx < source.right && x < width; ++sx)
                for (int k = 0; k < n && x < width; ++k, ++x)
                    CopyColours(at(sx, sy), 1, 1, out + static_cast<size_t>(x) * 3);
            // One bitmap serves all n window rows of this source row.
            const wxBitmap bitmap(row);
            for (int k = 0; k < n && y < target.bottom; ++k, ++y)
                dc->DrawBitmap(bitmap, target.left, y, false);
        }
        return;
    }

    // Reduced: every n-th pixel of every n-th row.
    const int n = std::max(1, Rint(1.0 / scale));
    wxLogDebug("rectSrc %d %d %d %d\n", source.left, source.top, source.right, source.bottom);
    wxLogDebug("rectDst %d %d %d %d\n", target.left, target.top, target.right, target.bottom);
    // Rounding up keeps the last sample inside the source: 10 columns with n = 3 give 4 samples,
    // at 0, 3, 6 and 9.
    const int count = std::min(width, (source.right - source.left + n - 1) / n);
    wxImage reduced(count, 1, false);
    for (int y = target.top, sy = source.top; y < target.bottom && sy < source.bottom; ++y, sy += n)
    {
        CopyColours(at(source.left, sy), count, n, reduced.GetData());
        dc->DrawBitmap(wxBitmap(reduced), target.left, y, false);
    }
}
