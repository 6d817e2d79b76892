/*
 * Lets the user place, drag and draw one marked point of an image, as a disc or as a flag, and
 * writes the disc into a byte mask or recognises it there. The spot and the bounds' position are
 * separate fields that have to move together. The setters do this through PlaceSpot with the
 * offset of their class; a drag adds the mouse step to both and so serves the flag too. A press
 * comes before a move, since it sets the point the first step is measured from.
 */
#include "decorations/ocSpotDecoration.h"

#include "decorations/ocMask.h"
#include "decorations/ocWindow.h"
#include "document/ocProjectFile.h"

#include <wx/brush.h>
#include <wx/dc.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocSpotDecoration, ocDecoration);
wxIMPLEMENT_DYNAMIC_CLASS(ocFlagDecoration, ocSpotDecoration);

namespace
{
// Where the bounds' position lies from the spot.
const ocPoint kSpotOffset(10, 10);
const ocPoint kFlagOffset(3, 20);
// Twice kSpotRadius, with kSpotOffset one radius each way: the three must change together, or the
// disc no longer fills its bounds.
constexpr int kSpotSide = 20;
constexpr int kSpotRadius = 10;
constexpr int kDotRadius = 5;
constexpr int kFlagWidth = 16;
constexpr int kClothWidth = 12;
constexpr int kClothHeight = 8;
constexpr int kFootSpread = 3;
} // namespace

ocSpotDecoration::ocSpotDecoration(ocPoint spot)
    : ocDecoration(spot - kSpotOffset, ocSize(kSpotSide, kSpotSide)), m_Spot(spot)
{
}

ocDecoration* ocSpotDecoration::Clone() const
{
    return new ocSpotDecoration(*this);
}

void ocSpotDecoration::Serialize(ocProjectFile& file)
{
    ocDecoration::Serialize(file);
    if (file.IsStoring())
        file << m_Spot;
    else
        file >> m_Spot;
}

wxCursor* ocSpotDecoration::CreateCursor()
{
    return const_cast<wxCursor*>(ocWindow::crsSpot);
}

bool ocSpotDecoration::IsSpot()
{
    return true;
}

ocPoint ocSpotDecoration::GetSpot()
{
    return m_Spot;
}

void ocSpotDecoration::PlaceSpot(ocPoint spot, ocPoint offset)
{
    // Called once while the old place still stands and once with the new one, so that both get
    // repainted.
    Invalidate();
    m_Spot = spot;
    m_Position = spot - offset;
    Invalidate();
}

void ocSpotDecoration::SetSpot(ocPoint spot) { PlaceSpot(spot, kSpotOffset); }
void ocSpotDecoration::SetSpot(int x, int y) { PlaceSpot(ocPoint(x, y), kSpotOffset); }
void ocSpotDecoration::SetPosition(ocPoint p) { PlaceSpot(p + kSpotOffset, kSpotOffset); }
void ocSpotDecoration::SetPosition(int x, int y) { PlaceSpot(ocPoint(x, y) + kSpotOffset, kSpotOffset); }

const wxCursor* ocSpotDecoration::HitTest(ocPoint pt)
{
    if (!StoredVisibleAndEnabled())
        return nullptr;
    // The radius is 10 window pixels turned into image pixels, but at least 2 image pixels: 5 at
    // scale 2, and 2 rather than 1 at scale 10.
    const double r = std::max(kSpotRadius / Scale(), 2.0);
    const double dx = pt.x + 0.5 - m_Spot.x, dy = pt.y + 0.5 - m_Spot.y;
    return dx * dx + dy * dy <= r * r ? ocWindow::crsHandOpen : nullptr;
}

void ocSpotDecoration::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    if (StoredVisibleAndEnabled())
        m_LastPoint = pt;
}

void ocSpotDecoration::OnMouseMove(wxMouseEvent&, ocPoint pt)
{
    if (!StoredVisibleAndEnabled() || !m_Movable)
        return;
    Invalidate();
    const ocPoint delta = pt - m_LastPoint;
    m_Position = m_Position + delta;
    m_Spot = m_Spot + delta;
    // Steps are taken from the previous event, so the point must advance here or the next move
    // would add this step again.
    m_LastPoint = pt;
    Invalidate();
    SetChanged(true);
}

void ocSpotDecoration::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    // From scale 1 up the ring and dot keep their window size; below it one filled disc shrinks
    // with the bounds, about 10 pixels wide at scale 0.5.
    if (s >= 1.0)
    {
        const double sx = m_Spot.x * s, sy = m_Spot.y * s;
        auto disc = [&](int radius) {
            DrawEllipse(dc, static_cast<int>(std::floor(sx - radius)) + dx,
                        static_cast<int>(std::floor(sy - radius)) + dy,
                        static_cast<int>(std::ceil(sx + radius)) + dx, static_cast<int>(std::ceil(sy + radius)) + dy);
        };
        dc->SetBrush(*wxTRANSPARENT_BRUSH);
        disc(kSpotRadius);
        SetStateBrush(dc);
        disc(kDotRadius);
        return;
    }
    SetStateBrush(dc);
    DrawEllipse(dc, static_cast<int>(m_Position.x * s) + dx, static_cast<int>(m_Position.y * s) + dy,
                static_cast<int>((m_Position.x + m_Size.width) * s) + dx,
                static_cast<int>((m_Position.y + m_Size.height) * s) + dy);
}

void ocSpotDecoration::ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel,
                                Vector2 scale, Vector2 offset, unsigned char value)
{
    const int cx = ocMask::Rint(m_Spot.x * scale.x + offset.x);
    const int cy = ocMask::Rint(m_Spot.y * scale.y + offset.y);
    const int c0 = std::max(cx - kSpotRadius, 0), c1 = std::min(cx + kSpotRadius, width);
    const int r0 = std::max(cy - kSpotRadius, 0), r1 = std::min(cy + kSpotRadius, height);
    // A disc wholly left of the raster leaves c1 below c0: with cx = -15, c0 is 0 and c1 is -5.
    // The column test then skips the rows before p is formed.
    for (int row = r0; row < r1 && c0 < c1; row++)
    {
        unsigned char* p = mask + ocMask::Offset(width, bytesPerPixel, row, c0);
        const double ry = row + 0.5 - cy;
        for (int col = c0; col < c1; col++, p += bytesPerPixel)
        {
            const double rx = col + 0.5 - cx;
            // Pixel centres decide: 9.5 across and 2.5 down gives 96.5, inside; 9.5 and 3.5 gives
            // 102.5, outside. Just the first byte of a pixel is written.
            if (rx * rx + ry * ry < kSpotRadius * kSpotRadius)
                *p = value;
        }
    }
}

// Reads a mask of one byte per pixel with the same disc test as ToRaster, so the two must change
// together. The caller receives a new object.
ocSpotDecoration* ocSpotDecoration::FromRaster(unsigned char* mask, int width, int height, int left,
                                               int top, int right, int bottom, unsigned char value)
{
    const ocRect r = ocMask::Clamp(width, height, left, top, right, bottom);
    if (r.right - r.left != kSpotSide || r.bottom - r.top != kSpotSide)
        return nullptr;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    for (int row = r.top; row < r.bottom; row++)
    {
        const unsigned char* p = mask + ocMask::Offset(width, 1, row, r.left);
        const double ry = row + 0.5 - cy;
        for (int col = r.left; col < r.right; col++, p++)
        {
            const double rx = col + 0.5 - cx;
            const bool inside = rx * rx + ry * ry < kSpotRadius * kSpotRadius;
            // A pixel can fail both ways: a disc pixel without the value, or an outside pixel with
            // it. One stray value in a corner is enough for null.
            if ((*p == value) != inside)
                return nullptr;
        }
    }
    return new ocSpotDecoration(ocPoint(r.left + kSpotRadius, r.top + kSpotRadius));
}

// ---------------------------------------------------------------------------------------------------
// Flag

ocFlagDecoration::ocFlagDecoration(ocPoint spot) : ocSpotDecoration(spot)
{
    // The base constructor has set the square bounds of a disc; these replace them. A spot at
    // (100, 100) gives the position (97, 80).
    m_Position = spot - kFlagOffset;
    m_Size = ocSize(kFlagWidth, kSpotSide);
}

ocDecoration* ocFlagDecoration::Clone() const
{
    return new ocFlagDecoration(*this);
}

void ocFlagDecoration::Serialize(ocProjectFile& file)
{
    ocSpotDecoration::Serialize(file);
}

wxCursor* ocFlagDecoration::CreateCursor()
{
    return const_cast<wxCursor*>(ocWindow::crsFlag);
}

bool ocFlagDecoration::IsSpot()
{
    return true;
}

void ocFlagDecoration::SetSpot(ocPoint spot) { PlaceSpot(spot, kFlagOffset); }
void ocFlagDecoration::SetSpot(int x, int y) { PlaceSpot(ocPoint(x, y), kFlagOffset); }
void ocFlagDecoration::SetPosition(ocPoint p) { PlaceSpot(p + kFlagOffset, kFlagOffset); }
void ocFlagDecoration::SetPosition(int x, int y) { PlaceSpot(ocPoint(x, y) + kFlagOffset, kFlagOffset); }

// The flag is 12 window pixels wide and 20 high above its spot at every scale.
const wxCursor* ocFlagDecoration::HitTest(ocPoint pt)
{
    if (!StoredVisibleAndEnabled() || !m_Movable)
        return nullptr;
    const double s = Scale();
    const double px = pt.x + 0.5, py = pt.y + 0.5;
    const double m = std::max(2.0, 5.0 / s);
    // With the spot at (100, 100) and scale 1 the margin is 5, and the box runs from 95 to 117
    // across and from 75 to 105 down.
    const bool over = m_Spot.x - m <= px && px <= m_Spot.x + kClothWidth / s + m &&
                      m_Spot.y - kSpotSide / s - m <= py && py <= m_Spot.y + m;
    return over ? ocWindow::crsHandOpen : nullptr;
}

void ocFlagDecoration::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double s)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    SetStateBrush(dc);
    const double unit = s >= 1.0 ? 1.0 : s;
    const double sx = m_Spot.x * s, sy = m_Spot.y * s;
    auto P = [&](double ox, double oy) {
        return wxPoint(ocMask::Rint(sx + ox * unit) + dx, ocMask::Rint(sy + oy * unit) + dy);
    };
    const wxPoint foot = P(0, 0);
    dc->DrawLine(P(-kFootSpread, -kFootSpread), foot);
    // DrawLine leaves out its end point, so the pole runs one pixel further to cover the foot,
    // where the two side strokes also stop.
    dc->DrawLine(P(0, -kSpotSide), foot + wxPoint(0, 1));
    dc->DrawLine(P(kFootSpread, -kFootSpread), foot);
    const wxPoint clothTop = P(0, -kSpotSide), clothBottom = P(kClothWidth, -kSpotSide + kClothHeight);
    DrawRectangle(dc, clothTop.x, clothTop.y, clothBottom.x, clothBottom.y);
}
