/*
 * Two draggable decorations: a corner mark with two arms, and a frame of fixed size. A button
 * press records the decoration's position and the pointer, and mouse moves place the decoration
 * relative to that pair, so the press must come before the moves. When the button is released, the
 * corner also snaps to an edge crossing in the current image: Snap gathers the pixel rows and
 * SnapOnRows shifts the position step by step until both arms lie on edges. The frame is moved
 * without snapping.
 */
#include "stages/ocCorner.h"

#include "decorations/ocWindow.h"
#include "document/ocProjectFile.h"
#include "image/ocImage.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <vector>

wxIMPLEMENT_DYNAMIC_CLASS(ocCorner, ocDecoration);
wxIMPLEMENT_DYNAMIC_CLASS(ocFixedSizeRect, ocDecoration);

namespace
{
int Floor(double v)
{
    return static_cast<int>(std::floor(v));
}

// Edge strength of one image over a window of pixels: the Sobel difference across the arm, summed
// over the colour channels. Pixels on the image's outer ring have no neighbours and are skipped.
template <typename T, int Stride>
struct EdgeWindow
{
    // Held by reference, so the vector of rows must outlive the window; Snap keeps it alive during
    // the search.
    const std::vector<const T*>& rows;
    int width, height;
    // Half-open ranges: c1 and r1 are the first column and row outside.
    int c0, c1, r0, r1;
    bool vertical; // the vertical arm: a horizontal difference

    // Reads the eight neighbours, so the pixel must not lie on the image's outer ring; ForEach
    // sees to that. With 10 to the left and 20 to the right in all three channels, the vertical
    // arm gets 40 per channel and about 69.3 in total.
    double Strength(int c, int r) const
    {
        double sum = 0;
        for (int k = 0; k < 3; ++k)
        {
            auto p = [&](int cc, int rr) { return static_cast<double>(rows[rr][cc * Stride + k]); };
            const double g = vertical ? (p(c + 1, r - 1) + 2 * p(c + 1, r) + p(c + 1, r + 1)) -
                                            (p(c - 1, r - 1) + 2 * p(c - 1, r) + p(c - 1, r + 1))
                                      : (p(c - 1, r + 1) + 2 * p(c, r + 1) + p(c + 1, r + 1)) -
                                            (p(c - 1, r - 1) + 2 * p(c, r - 1) + p(c + 1, r - 1));
            sum += g * g;
        }
        return std::sqrt(sum);
    }

    template <typename F>
    void ForEach(F f) const
    {
        for (int r = std::max(r0, 1); r < std::min(r1, height - 1); ++r)
            for (int c = std::max(c0, 1); c < std::min(c1, width - 1); ++c)
                f(c, r, Strength(c, r));
    }

    // The strength-weighted mean offset of the window's pixels from (x, y) along the arm's normal;
    // false for a flat window.
    bool Centroid(double x, double y, double& shift) const
    {
        // Starting values that any pixel replaces. If clipping leaves no pixels they stay as they
        // are, and the test below returns false instead of dividing zero by zero.
        double least = 1e12, greatest = 0;
        ForEach([&](int, int, double g) {
            least = std::min(least, g);
            greatest = std::max(greatest, g);
        });
        if (least >= greatest)
            return false;
        double sum = 0, weight = 0;
        ForEach([&](int c, int r, double g) {
            // Scales strengths to 0 to 1, so the weakest pixel has no pull and the strongest
            // counts fully, which also keeps the divisor at 1 or more. Strengths 10, 30 and 50 at
            // offsets -1, 0 and 1 get weights 0, 0.5 and 1, a shift of about 0.67.
            const double q = (g - least) / (greatest - least);
            sum += q * (vertical ? c - x : r - y);
            weight += q;
        });
        shift = sum / weight;
        return true;
    }
};

// Moves (x, y) repeatedly by the centroids of two windows, one on each arm, and succeeds once both
// shifts are below 0.1 pixel. On failure x and y may already have moved, so the caller must
// discard them.
template <typename T, int Stride>
bool SnapOnRows(const std::vector<const T*>& rows, int width, int height, int w, int h, CornerStyle style, double& x,
                double& y)
{
    const int hw = w / 2, hh = h / 2;
    // The windows are centred halfway along the arms, so the offsets point the way the arms do:
    // right and down for an upper left corner.
    const int ox = style == CornerUpperRight || style == CornerLowerRight ? -hw : hw;
    const int oy = style == CornerLowerRight || style == CornerLowerLeft ? -hh : hh;
    // The total distance each coordinate may travel. A round that does not settle uses up at least
    // 0.1 of one of them, so the loop always ends.
    double bx = hh, by = hw;
    for (;;)
    {
        if (x < 2 || x >= width - 2 || y < 2 || y >= height - 2)
            return false;
        // Covers the middle part of the arm and leaves out the vertex, where the other edge would
        // disturb the result. For an upper left corner of 40 by 40 at (100, 100) it spans columns
        // 90 to 109 and rows 110 to 129.
        const EdgeWindow<T, Stride> vertical{rows, width, height, Floor(x - hh / 2.0 + 0.5), Floor(x + hh / 2.0 + 0.5),
                                             Floor(y + oy - (h - hh) / 2.0 + 0.5), Floor(y + oy + (h - hh) / 2.0 + 0.5), true};
        const EdgeWindow<T, Stride> horizontal{rows, width, height, Floor(x + ox - (w - hw) / 2.0 + 0.5),
                                               Floor(x + ox + (w - hw) / 2.0 + 0.5), Floor(y - hw / 2.0 + 0.5),
                                               Floor(y + hw / 2.0 + 0.5), false};
        double dx, dy;
        if (!vertical.Centroid(x, y, dx) || !horizontal.Centroid(x, y, dy))
            return false;
        x += dx;
        y += dy;
        bx -= std::fabs(dx);
        by -= std::fabs(dy);
        // Tested before the allowance, so a last small step that exhausts it still counts as
        // success.
        if (std::fabs(dx) < 0.1 && std::fabs(dy) < 0.1)
            return true;
        if (bx <= 0 || by <= 0)
            return false;
    }
}

// The tolerance of a hit test: that of the window showing the decoration, five pixels without one.
double HitTolerance(ocDecoration* d, double windowTolerance)
{
    return d->GetWindow() ? windowTolerance : 5.0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------
// Corner

ocCorner::ocCorner() = default;

// The size is the length of the arms and, through Snap, also decides how far the edge search
// reaches.
ocCorner::ocCorner(ocPoint p, CornerStyle style) : ocDecoration(p, ocSize(40, 40)), m_Style(style) {}

ocCorner::ocCorner(const ocCorner& other) : ocDecoration(other), m_Style(other.m_Style) {}

ocDecoration* ocCorner::Clone() const
{
    return new ocCorner(*this);
}

void ocCorner::Serialize(ocProjectFile& file)
{
    ocDecoration::Serialize(file);
    if (file.IsStoring())
        file << m_Style;
    else
        file >> m_Style;
}

// The style changes the bounds, so the area is invalidated once for the old arms and once for the
// new ones.
void ocCorner::SetStyle(CornerStyle style)
{
    if (style == m_Style)
        return;
    Invalidate();
    m_Style = style;
    Invalidate();
}

// The ends of the arms relative to the vertex, with signs: a lower left corner of 40 by 40 gives
// (40, -40). An unknown style gives zero, that is, no arms.
ocPoint ocCorner::GetOffsets() const
{
    const int w = m_Size.width, h = m_Size.height;
    switch (m_Style)
    {
    case CornerUpperLeft:
        return ocPoint(w, h);
    case CornerUpperRight:
        return ocPoint(-w, h);
    case CornerLowerRight:
        return ocPoint(-w, -h);
    case CornerLowerLeft:
        return ocPoint(w, -h);
    default:
        return ocPoint(0, 0);
    }
}

ocRect ocCorner::GetBounds()
{
    const ocPoint a = GetOffsets();
    // Negative offsets put the edges in reverse order until NormalizeRect sorts them. A lower
    // right corner of 40 by 40 at (100, 100) covers 60 to 100, and 59 to 101 with the margin.
    ocRect r(m_Position.x, m_Position.x + a.x, m_Position.y, m_Position.y + a.y);
    r.NormalizeRect();
    return ocRect(r.left - 1, r.right + 1, r.top - 1, r.bottom + 1);
}

void ocCorner::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    const ocPoint a = GetOffsets();
    // The shift is added after scaling, so dx and dy are in units of the drawing surface, not of
    // the image.
    auto X = [&](int x) { return static_cast<int>(x * s) + dx; };
    auto Y = [&](int y) { return static_cast<int>(y * s) + dy; };
    const int x = m_Position.x, y = m_Position.y;
    dc->DrawLine(X(x + a.x), Y(y), X(x), Y(y));
    dc->DrawLine(X(x), Y(y), X(x), Y(y + a.y));
}

const wxCursor* ocCorner::HitTest(ocPoint pt)
{
    // A corner of no known style has no arms to take hold of.
    if (!m_Visible || !m_Enabled || !m_Movable || m_Style < CornerUpperLeft || m_Style > CornerLowerLeft)
        return nullptr;
    const double t = HitTolerance(this, m_Window ? Tolerance() : 0);
    // The pointer is taken at the centre of its pixel.
    const double px = pt.x + 0.5, py = pt.y + 0.5;
    const ocPoint a = GetOffsets();
    ocRect b(m_Position.x, m_Position.x + a.x, m_Position.y, m_Position.y + a.y);
    b.NormalizeRect();
    // An arm can be gripped within the tolerance on either side and beyond both of its ends.
    const bool onVertical = std::fabs(px - m_Position.x) <= t && b.top - t <= py && py < b.bottom + t;
    const bool onHorizontal = std::fabs(py - m_Position.y) <= t && b.left - t <= px && px < b.right + t;
    return onVertical || onHorizontal ? ocWindow::crsHandOpen : nullptr;
}

void ocCorner::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    if (StoredVisibleAndEnabled())
    {
        m_DragOrigin = m_Position;
        m_DragAnchor = pt;
    }
}

void ocCorner::OnMouseMove(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnMouseMove(event, pt);
    if (!StoredVisibleAndEnabled() || !m_Movable)
        return;
    Invalidate();
    // Worked out from the start of the drag rather than from the last move, so errors cannot add
    // up. With origin (100, 100), anchor (105, 102) and pointer (115, 98) the corner goes to (110,
    // 96).
    m_Position = m_DragOrigin + (pt - m_DragAnchor);
    Invalidate();
    m_Changed = true;
}

// Holding Alt keeps the corner where it was dropped. Snapping comes before the base class handler,
// which therefore sees the final position.
void ocCorner::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    if (!wxGetKeyState(WXK_ALT))
        Snap();
    ocDecoration::OnLButtonUp(event, pt);
}

// Searches in doubles and stores a rounded position at the end. Without a window, an image or a
// complete set of rows, or when the search fails, the corner stays put and is not marked as
// changed.
void ocCorner::Snap()
{
    ocImage* image = m_Window ? m_Window->GetCurrentImage() : nullptr;
    if (!image || image->m_Width <= 0 || image->m_Height <= 0)
        return;
    double x = m_Position.x, y = m_Position.y;
    bool converged;
    if (image->Has45BitImage())
    {
        // These scan lines hold three 16-bit samples per pixel, the raster lines in the other
        // branch four bytes; the stride given to SnapOnRows must match.
        std::vector<const unsigned short*> rows(image->m_Height);
        for (int r = 0; r < image->m_Height; ++r)
            rows[r] = image->ScanLine(r);
        if (std::find(rows.begin(), rows.end(), nullptr) != rows.end())
            return;
        converged = SnapOnRows<unsigned short, 3>(rows, image->m_Width, image->m_Height, m_Size.width, m_Size.height,
                                                  m_Style, x, y);
    }
    else
    {
        // The raster has to be computed before its lines are fetched.
        image->ComputeRaster();
        std::vector<const unsigned char*> rows(image->m_Height);
        for (int r = 0; r < image->m_Height; ++r)
            rows[r] = image->RasterLine(r);
        if (std::find(rows.begin(), rows.end(), nullptr) != rows.end())
            return;
        converged = SnapOnRows<unsigned char, 4>(rows, image->m_Width, image->m_Height, m_Size.width, m_Size.height,
                                                 m_Style, x, y);
    }
    if (!converged)
        return;
    Invalidate();
    m_Position = ocPoint(Floor(x + 0.5), Floor(y + 0.5));
    Invalidate();
    m_Changed = true;
}

// ---------------------------------------------------------------------------------------------------
// Fixed-size frame

ocFixedSizeRect::ocFixedSizeRect(ocPoint p, ocSize size) : ocDecoration(p, size) {}

ocDecoration* ocFixedSizeRect::Clone() const
{
    return new ocFixedSizeRect(*this);
}

ocRect ocFixedSizeRect::GetBounds()
{
    ocRect r(m_Position.x, m_Position.x + m_Size.width, m_Position.y, m_Position.y + m_Size.height);
    // Puts the edges in order should the size be negative.
    r.NormalizeRect();
    return r;
}

void ocFixedSizeRect::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    // Both corners are scaled from image coordinates instead of scaling the size, so an edge lands
    // where any other point at that coordinate does. Position 3 and width 5 at scale 0.5 give
    // edges 1 and 4, while a scaled width would end at 3.
    DrawRectangle(dc, static_cast<int>(m_Position.x * s) + dx, static_cast<int>(m_Position.y * s) + dy,
                  static_cast<int>((m_Position.x + m_Size.width) * s) + dx,
                  static_cast<int>((m_Position.y + m_Size.height) * s) + dy);
}

const wxCursor* ocFixedSizeRect::HitTest(ocPoint pt)
{
    if (!m_Visible || !m_Enabled || !m_Movable)
        return nullptr;
    const double t = HitTolerance(this, m_Window ? Tolerance() : 0);
    // The grip reaches k pixels outside the frame and k2 inside it. With a tolerance of 5, a frame
    // from 100 to 200 is gripped at 95 to 109 and at 190 to 204; one too small to have an inner
    // area is gripped anywhere.
    const int k = static_cast<int>(std::nearbyint(t)), k2 = static_cast<int>(std::nearbyint(2 * t));
    const ocRect b = GetBounds();
    const bool band = b.left - k <= pt.x && pt.x < b.right + k && b.top - k <= pt.y && pt.y < b.bottom + k;
    const bool inner = b.left + k2 <= pt.x && pt.x < b.right - k2 && b.top + k2 <= pt.y && pt.y < b.bottom - k2;
    return band && !inner ? ocWindow::crsHandOpen : nullptr;
}

void ocFixedSizeRect::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    if (StoredVisibleAndEnabled())
    {
        // The pair that OnMouseMove measures from; it stays fixed for the whole drag.
        m_DragOrigin = m_Position;
        m_DragAnchor = pt;
    }
}

void ocFixedSizeRect::OnMouseMove(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnMouseMove(event, pt);
    if (!StoredVisibleAndEnabled() || !m_Movable)
        return;
    // Invalidated before and after the move, so that the old outline is erased and the new one
    // drawn.
    Invalidate();
    m_Position = m_DragOrigin + (pt - m_DragAnchor);
    Invalidate();
    m_Changed = true;
}
