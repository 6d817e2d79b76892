// Editing a crop rectangle with the mouse: twelve handles found under the pointer, a press that
// records the state, drag steps that recompute the rectangle from that state and the mouse delta,
// and a release that enforces the perspective limits.
#include "stages/ocCropRect.h"

#include "decorations/ocWindow.h"

#include <wx/utils.h>

#include <cmath>

using namespace ocCropVector;

namespace
{
// HitTest uses these values as an index into CursorEdit, which has 16 entries, so a new handle
// must stay below 16. EditAt answers None to HorizonLine; the two New values are not among its
// results.
enum Edit
{
    None = 0,
    UpperLeft = 1,
    UpperRight = 2,
    LowerRight = 3,
    LowerLeft = 4,
    HorizonStart = 5,
    HorizonEnd = 6,
    TopEdge = 7,
    RightEdge = 8,
    BottomEdge = 9,
    LeftEdge = 10,
    CentreLine = 11,
    HorizonLine = 12,
    NewOnHorizon = 14,
    NewSpanned = 15
};

// Tests a square of half-side t around p, its border included, so a point offset by (t, t) still
// counts although its straight-line distance is larger than t.
bool Near(double px, double py, const Vector2& p, double t)
{
    return std::fabs(px - p.x) <= t && std::fabs(py - p.y) <= t;
}

// Whether (px, py) lies within t of the segment P-Q, with its projection along the segment in
// [from, L - to).
bool OnSegment(double px, double py, const Vector2& P, const Vector2& Q, double t, double from, double to)
{
    // With w a unit vector, the dot product is the distance along the segment and the cross
    // product the distance from its line. A segment without length has no direction, so it is left
    // before the division and is never hit.
    const double L = Length(Q - P);
    if (L <= 0)
        return false;
    const Vector2 w = (1 / L) * (Q - P);
    const double along = w.x * (px - P.x) + w.y * (py - P.y);
    return std::fabs(w.x * (py - P.y) - w.y * (px - P.x)) <= t && from <= along && along < L - to;
}

bool Any(int edit, std::initializer_list<int> edits)
{
    for (int e : edits)
        if (e == edit)
            return true;
    return false;
}
} // namespace

const wxCursor* ocCropRect::HitTest(ocPoint pt)
{
    // Cleared first, so a hidden or disabled rectangle does not keep the handle of an earlier
    // test.
    m_Edit = None;
    if (!m_Visible || !m_Enabled)
        return nullptr;
    // Half a pixel is added so that the test uses the centre of the pixel under the pointer.
    const double px = pt.x + 0.5, py = pt.y + 0.5;
    const double t = m_Window ? Tolerance() : 5.0;
    GetPanoramicAttributes();
    // A fixed horizon takes its two ends and its line out of the search unless Alt is held; the
    // same key lifts the lock in Drag.
    m_Edit = EditAt(px, py, t, !m_FixedHorizon || wxGetKeyState(WXK_ALT));
    Initialize();
    return CursorEdit[m_Edit];
}

// The first match wins, so the order settles overlaps: the point handles come before the lines
// that pass near them, and the outer edges before the two inner lines.
int ocCropRect::EditAt(double px, double py, double t, bool horizon)
{
    if (horizon && Near(px, py, m_Start, t))
        return HorizonStart;
    if (horizon && Near(px, py, m_End, t))
        return HorizonEnd;
    for (int k = 0; k < 4; ++k)
        if (Near(px, py, GetCorner(k), t))
            return EditCorner[k];
    const int edges[4] = {LeftEdge, TopEdge, RightEdge, BottomEdge};
    // Side k runs from corner k - 1 to corner k, wrapping at 0: k = 0 is corner 3 to corner 0, the
    // left edge, and k = 1 is corner 0 to corner 1, the top.
    for (int k = 0; k < 4; ++k)
        if (OnSegment(px, py, GetCorner((k + 3) % 4), GetCorner(k), t, 0, 0))
            return edges[k];
    if (OnSegment(px, py, m_Centre - m_Above * m_Normal, m_Centre + m_Below * m_Normal, t, 0, 0))
        return CentreLine;
    if (horizon && OnSegment(px, py, m_Start, m_End, t, t, t))
        return HorizonLine;
    return None;
}

void ocCropRect::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    if (!m_Visible || !m_Enabled)
        return;
    // Only a perspective crop with a focal length keeps a centre of its own. For the others the
    // midpoint is renewed before it is recorded, because KeepCentre measures from the recorded
    // centre.
    if (!(Perspective() && m_FocalLength != 0))
        m_Centre = 0.5 * (m_Start + m_End);
    // Drag and KeepCentre start from this snapshot and the whole mouse delta at each step, so
    // rounding does not build up over a long drag.
    m_Start0 = m_Start;
    m_Centre0 = m_Centre;
    m_End0 = m_End;
    m_Direction0 = m_Direction;
    m_Normal0 = m_Normal;
    m_Above0 = m_Above;
    m_Below0 = m_Below;
    ocDecoration::OnLButtonDown(event, pt);
}

void ocCropRect::OnMouseMove(wxMouseEvent&, ocPoint pt)
{
    if (!m_Visible || !m_Enabled)
        return;
    // Called before the geometry changes and again after it, so that both the old and the new area
    // are repainted.
    Invalidate();
    GetPanoramicAttributes();
    const bool alt = wxGetKeyState(WXK_ALT);
    if (m_Edit == NewSpanned)
    {
        const int x0 = std::min(m_DragAnchor.x, pt.x), x1 = std::max(m_DragAnchor.x, pt.x);
        const int y0 = std::min(m_DragAnchor.y, pt.y), y1 = std::max(m_DragAnchor.y, pt.y);
        // The halving drops a remainder that the extents take up: rows 10 to 15 give ym = 12,
        // m_Above = 2 and m_Below = 3, which still add up to 5.
        const int ym = (y0 + y1) / 2;
        m_Start = Vector2(x0, ym);
        m_End = Vector2(x1, ym);
        m_Direction = Vector2(1, 0);
        m_Normal = Vector2(0, 1);
        m_Above = ym - y0;
        m_Below = y1 - ym;
    }
    else
        Drag(Vector2(pt.x - m_DragAnchor.x, pt.y - m_DragAnchor.y), alt);
    if (m_Edit != NewOnHorizon && m_Edit != NewSpanned)
        KeepCentre(alt);
    // Must follow KeepCentre, which may still move the ends, and precede ComputeCorners and the
    // repaint, which need the final geometry.
    if (m_Edit == NewOnHorizon || m_Edit == NewSpanned || !Perspective() || m_FocalLength == 0)
        m_Centre = 0.5 * (m_Start + m_End);
    ComputeCorners();
    Invalidate();
    m_Changed = true;
    FireDecorationChanged();
}

// The handle's own change, from the press state and the mouse delta d.
void ocCropRect::Drag(Vector2 d, bool alt)
{
    // Splits the delta along the pressed horizon and across it, positive towards the lower edge.
    // On a level horizon d = (10, -20) gives along = 10 and across = -20, so dragging the top edge
    // adds 20 to m_Above.
    const double along = Dot(d, m_Direction0), across = Dot(d, m_Normal0);
    const bool locked = m_FixedHorizon && !alt;
    // A horizon end that the handle does not move itself follows the moved end's shift v.
    auto partner = [&](Vector2& E, const Vector2& E0, const Vector2& v) {
        // Fixed width is asked first and so beats symmetry. When one end slides by 10, fixed width
        // moves the other by 10 and keeps the length; symmetry alone moves it by -10.
        if (m_FixedWidth && !alt)
            E = E0 + v;
        else if (m_HSymmetric)
            E = E0 - v;
    };
    const Vector2 slide = along * m_Direction0;
    const int e = m_Edit;
    if (Any(e, {UpperLeft, UpperRight, TopEdge}))
    {
        m_Above = m_Above0 - across;
        if (m_VSymmetric)
            m_Below = m_Above;
    }
    if (Any(e, {LowerRight, NewOnHorizon, LowerLeft, BottomEdge}))
    {
        m_Below = m_Below0 + across;
        if (m_VSymmetric)
            m_Above = m_Below;
    }
    if (Any(e, {UpperLeft, LowerLeft, LeftEdge}))
    {
        m_Start = m_Start0 + slide;
        partner(m_End, m_End0, slide);
    }
    // NewOnHorizon is in the m_Below group too, so it shapes the rectangle as the lower right
    // corner would.
    if (Any(e, {UpperRight, LowerRight, NewOnHorizon, RightEdge}))
    {
        m_End = m_End0 + slide;
        partner(m_Start, m_Start0, slide);
    }
    if (e == HorizonStart && !locked)
    {
        // The horizon ends take the whole delta, not just its part along the horizon; this is what
        // lets them tilt the rectangle.
        m_Start = m_Start0 + d;
        partner(m_End, m_End0, d);
    }
    if (e == HorizonEnd && !locked)
    {
        m_End = m_End0 + d;
        partner(m_Start, m_Start0, d);
    }
    if (e == CentreLine)
    {
        m_Centre = m_Centre0 + slide;
        if (m_HSymmetric)
        {
            m_Start = m_Start0 + slide;
            m_End = m_End0 + slide;
        }
    }
    if (e == HorizonLine && !locked)
    {
        const Vector2 shift = across * m_Normal0;
        m_Start = m_Start0 + shift;
        m_Centre = m_Centre0 + shift;
        m_End = m_End0 + shift;
        // Changing the extents by the same amount in opposite senses leaves the top and bottom
        // edges where they were. With vertical symmetry the extents stay and the whole rectangle
        // moves.
        if (!m_VSymmetric)
        {
            m_Above = m_Above0 + across;
            m_Below = m_Below0 - across;
        }
    }
    // An edge dragged past the opposite one pushes it along.
    if (!m_VSymmetric && Any(e, {UpperLeft, UpperRight, TopEdge}))
        m_Below = -m_Below > m_Above ? -m_Above : m_Below0;
    // With m_Above0 = 20 and the bottom edge dragged up to m_Below = -30, m_Above becomes 30 and
    // the height is zero. Otherwise the pressed value returns, so dragging back releases the
    // pushed edge.
    if (!m_VSymmetric && Any(e, {LowerRight, LowerLeft, BottomEdge}))
        m_Above = -m_Above > m_Below ? -m_Below : m_Above0;
    if (m_VSymmetric)
    {
        m_Above = std::max(m_Above, 0.0);
        m_Below = std::max(m_Below, 0.0);
    }
}

// Keeps the view centre between the ends after a drag: within 70 degrees of the dragged end for
// the perspective style, at its distance from the end that was not dragged otherwise.
void ocCropRect::KeepCentre(bool alt)
{
    const double len = Length(m_End - m_Start);
    const Vector2 w = len > 0 ? (1 / len) * (m_End - m_Start) : Vector2(1, 0);
    const double lim = Limit();
    const int e = m_Edit;
    const bool leftSide = Any(e, {UpperLeft, LowerLeft, LeftEdge, HorizonStart});
    const bool rightSide = Any(e, {UpperRight, LowerRight, RightEdge, HorizonEnd});
    if (leftSide || rightSide)
    {
        // D is the signed distance from the dragged end to the recorded centre. With ends at 0 and
        // 100 and the centre at 60, dragging the start to 20 gives 80 - 40 = 40 and the centre
        // stays at 60; dragging it to 70 gives -10, and the centre moves to 70 with the end.
        const double D = leftSide ? Dot(m_End0 - m_Start, w) - Dot(m_End0 - m_Centre0, m_Direction0)
                                  : Dot(m_End - m_Start0, w) - Dot(m_Centre0 - m_Start0, m_Direction0);
        const Vector2& from = leftSide ? m_Start : m_End;
        const double sign = leftSide ? 1 : -1;
        // A symmetric crop keeps its centre, so an end dragged past it collapses both ends onto it
        // instead of turning the rectangle over.
        if (m_HSymmetric)
        {
            if (D < 0)
                m_Start = m_End = m_Centre;
        }
        else if (D >= 0)
            m_Centre = from + (sign * (Perspective() ? std::min(D, lim) : D)) * w;
        else
            m_Centre = from;
    }
    const bool keepWidth = m_FixedWidth && !alt;
    if (!m_HSymmetric && Any(e, {UpperLeft, LowerLeft, LeftEdge, CentreLine}))
    {
        // The far end returns to its pressed place while the centre has not passed it, and is
        // pushed along otherwise: with the end at 100, a centre at 110 takes it to 110, and back
        // at 90 the end is at 100 again.
        if (Dot(m_End0 - m_Centre, m_Direction0) >= 0)
        {
            if (!keepWidth)
                m_End = m_End0;
        }
        else
            m_End = m_Centre;
    }
    if (!m_HSymmetric && Any(e, {UpperRight, LowerRight, RightEdge, CentreLine}))
    {
        if (Dot(m_Centre - m_Start0, m_Direction0) >= 0)
        {
            if (!keepWidth)
                m_Start = m_Start0;
        }
        else
            m_Start = m_Centre;
    }
}

void ocCropRect::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    GetPanoramicAttributes();
    const double lim = Limit();
    if (Perspective() && m_FocalLength > 0)
    {
        bool limited = false;
        auto limit = [&](bool over, auto apply) {
            if (!over)
                return;
            // Marks the old area before apply changes the geometry; the new one is marked once,
            // after the corners are renewed.
            Invalidate();
            apply();
            limited = true;
        };
        // Both ends are checked, since KeepCentre limits the centre's distance from the dragged
        // end only. Each is pulled back along the horizon, so the tilt is kept.
        limit(Length(m_Start - m_Centre) > lim, [&] { m_Start = m_Centre - lim * m_Direction; });
        limit(Length(m_End - m_Centre) > lim, [&] { m_End = m_Centre + lim * m_Direction; });
        if (m_Projection == ProjectionSpherical)
        {
            limit(m_Above > lim, [&] { m_Above = lim; });
            limit(m_Below > lim, [&] { m_Below = lim; });
        }
        if (limited)
        {
            ComputeCorners();
            Invalidate();
        }
    }
    const ocRect b = GetBounds();
    m_Position = ocPoint(b.left, b.top);
    m_Size = ocSize(b.right - b.left, b.bottom - b.top);
    ocRectDecoration::OnLButtonUp(event, pt);
}
