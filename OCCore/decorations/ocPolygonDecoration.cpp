/*
 * Keeps a closed polygon as a list of sub-pixel corners and draws it, fills it into a mask,
 * hit-tests it and edits it with the mouse. HitTest comes first in an edit: it leaves the edge or
 * corner under the pointer in m_HitIndex and answers with a cursor, and the press and move
 * handlers then act on that index according to m_EditMode. Bounds are not kept up to date by the
 * corner list itself, so a change to the corners has to be followed by CalculatePositionAndSize,
 * which EndEdit does for the mouse edits. Releasing the button removes corners that ended up on
 * their neighbour.
 */
#include "decorations/ocPolygonDecoration.h"

#include "decorations/ocMask.h"
#include "decorations/ocOutlineSearch.h"
#include "decorations/ocWindow.h"
#include "document/ocProjectFile.h"

#include <wx/arrimpl.cpp>
#include <wx/brush.h>
#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <vector>

// Generates the bodies of the array class declared in the header; arrimpl.cpp must be included
// before it, and Vector2 must be a complete type here.
WX_DEFINE_USER_EXPORTED_OBJARRAY(ArrayOfVector2);

wxIMPLEMENT_DYNAMIC_CLASS(ocPolygonDecoration, ocDecoration);

namespace
{
Vector2 PixelCentre(ocPoint pt)
{
    // Pixel (3, 7) covers 3 to 4 across and 7 to 8 down, so its centre is (3.5, 7.5). Hit tests
    // measure from there.
    return Vector2(pt.x + 0.5, pt.y + 0.5);
}

int Floor(double v)
{
    // A plain cast rounds toward zero: -0.5 would become 0, where floor gives the pixel to the
    // left, -1.
    return static_cast<int>(std::floor(v));
}

int Ceil(double v)
{
    return static_cast<int>(std::ceil(v));
}
} // namespace

ocProjectFile& operator<<(ocProjectFile& file, const ArrayOfVector2& corners)
{
    // The count goes first because the reader needs it to know how many corners follow.
    file.WriteCount(static_cast<int>(corners.GetCount()));
    for (size_t i = 0; i < corners.GetCount(); i++)
        file << corners[i];
    return file;
}

// Each corner is read before it is appended, so a list cut short keeps only whole corners.
ocProjectFile& operator>>(ocProjectFile& file, ArrayOfVector2& corners)
{
    const int count = file.ReadCount();
    // Loading replaces the corners already held instead of adding to them.
    corners.Clear();
    for (int i = 0; i < count; i++)
    {
        Vector2 v(0, 0);
        file >> v;
        corners.Add(v);
    }
    return file;
}

// ---------------------------------------------------------------------------------------------------
// Construction

ocPolygonDecoration::ocPolygonDecoration() = default;

ocPolygonDecoration::ocPolygonDecoration(ocPoint p) : ocDecoration(p, ocSize(0, 0))
{
    AddPoint(p);
}

// The position rounds down and the far side rounds up, so the box encloses the point: (2.3, 4.0)
// gives position (2, 4) and size (1, 0).
ocPolygonDecoration::ocPolygonDecoration(Vector2 v)
    : ocDecoration(ocPoint(Floor(v.x), Floor(v.y)),
                   ocSize(Ceil(v.x) - Floor(v.x), Ceil(v.y) - Floor(v.y)))
{
    AddPoint(v);
}

// The array copies its elements, so the clone has corners of its own. The hit index, last mouse
// point and deletion flag are left at their defaults: they belong to a mouse action on the
// original.
ocPolygonDecoration::ocPolygonDecoration(const ocPolygonDecoration& other)
    : ocDecoration(other), m_Corners(other.m_Corners), m_EditMode(other.m_EditMode)
{
}

ocDecoration* ocPolygonDecoration::Clone() const
{
    return new ocPolygonDecoration(*this);
}

void ocPolygonDecoration::Serialize(ocProjectFile& file)
{
    // The base record comes before the corners in both directions; changing the order on one side
    // only would make files unreadable. The edit mode is not stored.
    ocDecoration::Serialize(file);
    if (file.IsStoring())
        file << m_Corners;
    else
        file >> m_Corners;
}

wxCursor* ocPolygonDecoration::CreateCursor()
{
    // The cast only fits the return type. The cursor is the shared one that HitTest also returns,
    // so a caller must neither change nor delete it.
    return const_cast<wxCursor*>(ocWindow::crsInsert);
}

void ocPolygonDecoration::AddPoint(Vector2 v)
{
    m_Corners.Add(v);
}

void ocPolygonDecoration::AddPoint(ocPoint p)
{
    m_Corners.Add(Vector2(p.x, p.y));
}

void ocPolygonDecoration::CalculatePositionAndSize()
{
    if (m_Corners.IsEmpty())
    {
        m_Position = ocPoint(0, 0);
        m_Size = ocSize(0, 0);
        return;
    }
    // The extremes start from the first corner, which is why the empty list has to return earlier.
    double minX = m_Corners[0].x, maxX = minX, minY = m_Corners[0].y, maxY = minY;
    for (size_t i = 1; i < m_Corners.GetCount(); i++)
    {
        minX = std::min(minX, m_Corners[i].x);
        maxX = std::max(maxX, m_Corners[i].x);
        minY = std::min(minY, m_Corners[i].y);
        maxY = std::max(maxY, m_Corners[i].y);
    }
    m_Position = ocPoint(Floor(minX), Floor(minY));
    // Sizes are measured from the rounded position, not from the smallest corner. With x from 1.2
    // to 4.1 the position is 1 and the width is ceil(3.1) = 4; with y from 1.5 to 4.7 the height
    // is floor(3.7) = 3.
    m_Size = ocSize(Ceil(maxX - m_Position.x), Floor(maxY - m_Position.y));
}

void ocPolygonDecoration::SetPosition(int x, int y)
{
    SetPosition(ocPoint(x, y));
}

void ocPolygonDecoration::SetPosition(ocPoint p)
{
    Invalidate();
    // The shift must be taken before m_Position is overwritten. Adding a whole-pixel shift keeps
    // the sub-pixel part of each corner.
    const double dx = p.x - m_Position.x, dy = p.y - m_Position.y;
    for (size_t i = 0; i < m_Corners.GetCount(); i++)
    {
        m_Corners[i].x += dx;
        m_Corners[i].y += dy;
    }
    m_Position = p;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// Drawing

void ocPolygonDecoration::DrawAtWithScale(wxDC* dc, const wxRegion&, int dx, int dy, double scale)
{
    if (!m_Visible || !m_Window)
        return;
    SetStatePen(dc);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    const size_t n = m_Corners.GetCount();
    auto at = [&](size_t i) {
        return wxPoint(ocMask::Rint(scale * m_Corners[i].x + dx), ocMask::Rint(scale * m_Corners[i].y + dy));
    };
    for (size_t i = 0; i < n; i++)
    {
        // Corner 0 is joined to the last one, which draws the closing edge.
        const wxPoint from = at(i == 0 ? n - 1 : i - 1);
        const wxPoint to = at(i);
        dc->DrawLine(from, to);
    }
}

// Scan-line filling with the even-odd rule: the crossings of every row centre pair off from the
// left, so holes that the outline walks around stay empty.
void ocPolygonDecoration::ToRaster(unsigned char* mask, int width, int height, int bytesPerPixel,
                                   Vector2 scale, Vector2 offset, unsigned char value)
{
    const size_t n = m_Corners.GetCount();
    if (n < 3)
        return;
    std::vector<Vector2> q(n);
    double minY = 0, maxY = 0;
    for (size_t i = 0; i < n; i++)
    {
        // Corners are brought into mask pixels once, before the row loop, which then works on q
        // alone.
        q[i] = Vector2(scale.x * m_Corners[i].x + offset.x, scale.y * m_Corners[i].y + offset.y);
        minY = i ? std::min(minY, q[i].y) : q[i].y;
        maxY = i ? std::max(maxY, q[i].y) : q[i].y;
    }
    minY = std::min(static_cast<double>(height), minY);
    maxY = std::max(0.0, maxY);
    // Rows are sampled at their centres, y = row + 0.5, within the mask. For corners from 2.3 to
    // 5.0 the first centre is ceil(1.8) + 0.5 = 2.5 and the last is floor(5.5) - 0.5 = 4.5, so
    // rows 2 to 4 are visited.
    const double y0 = std::max(0.5, std::ceil(minY - 0.5) + 0.5);
    const double y1 = std::min(height - 0.5, std::floor(maxY + 0.5) - 0.5);
    std::vector<int> crossings;
    crossings.reserve(n);
    for (double y = y0; y <= y1; y += 1.0)
    {
        crossings.clear();
        for (size_t i = 0; i < n; i++)
        {
            const Vector2& a = q[i == 0 ? n - 1 : i - 1];
            const Vector2& b = q[i];
            // One end of the edge counts and the other does not, so a corner exactly on a row
            // centre gives one crossing where the outline passes through and none or two where it
            // turns back. Crossings therefore stay even in number. Horizontal edges fail the test,
            // which also keeps the division below from dividing by zero.
            if (!((a.y <= y && y < b.y) || (b.y <= y && y < a.y)))
                continue;
            // The upper limit is width, not width - 1, because a crossing may be the exclusive end
            // of a span.
            const int x = std::clamp(ocMask::Rint((y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x), 0, width);
            // Inserting in sorted order keeps the list ready for pairing from the left.
            crossings.insert(std::upper_bound(crossings.begin(), crossings.end(), x), x);
        }
        const int row = static_cast<int>(y);
        for (size_t k = 0; k + 1 < crossings.size(); k += 2)
        {
            // Crossings 3 and 7 fill pixels 3 to 6; two equal crossings fill nothing.
            unsigned char* p = mask + ocMask::Offset(width, bytesPerPixel, row, crossings[k]);
            for (int x = crossings[k]; x < crossings[k + 1]; x++, p += bytesPerPixel)
                *p = value;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Hit test

int ocPolygonDecoration::NearSegment(ocPoint pt)
{
    if (m_Corners.IsEmpty())
        return -1;
    return ocOutlineSearch::NearSegment(
        static_cast<int>(m_Corners.GetCount()), PixelCentre(pt), Tolerance(),
        [this](int i) { return m_Corners[i]; }, [](int) { return true; });
}

int ocPolygonDecoration::NearCorner(ocPoint pt)
{
    return ocOutlineSearch::NearPoint(
        static_cast<int>(m_Corners.GetCount()), PixelCentre(pt), Tolerance(),
        [this](int i) { return m_Corners[i]; }, [](int) { return true; });
}

const wxCursor* ocPolygonDecoration::HitTest(ocPoint pt)
{
    m_HitIndex = -1;
    if (!StoredVisibleAndEnabled())
        return nullptr;
    // While corners are being added, a press anywhere counts, so neither distance nor selection
    // matters and the hit index stays -1.
    if (m_EditMode == kAddPoints)
        return ocWindow::crsInsert;
    m_HitIndex = NearSegment(pt);
    const wxCursor* edgeAnswer = nullptr;
    if (m_HitIndex >= 0)
        edgeAnswer = m_Movable ? ocWindow::crsHandOpen : ocWindow::crsArrow;
    if (!m_Selected)
        return edgeAnswer;
    switch (m_EditMode)
    {
    case kInsertPoint:
        return m_HitIndex >= 0 ? ocWindow::crsInsert : nullptr;
    case kMovePoint:
    case kDeletePoint:
        // The edge index found above is replaced by a corner index. Over an edge but away from its
        // corners it becomes -1, so a press there cannot move or delete a corner.
        m_HitIndex = NearCorner(pt);
        if (m_HitIndex >= 0)
            return m_EditMode == kMovePoint ? ocWindow::crsMove : ocWindow::crsDelete;
        // Right after a deletion the emptied spot keeps the arrow until the button comes up.
        if (!edgeAnswer && !m_Corners.IsEmpty() && m_PointDeleted)
            return ocWindow::crsArrow;
        return edgeAnswer;
    default:
        return edgeAnswer;
    }
}

// ---------------------------------------------------------------------------------------------------
// Editing

void ocPolygonDecoration::BeginEdit()
{
    // Must run before the corners change, while the bounds still describe the old outline that has
    // to be repainted.
    Invalidate();
}

void ocPolygonDecoration::EndEdit()
{
    // The bounds are renewed before the repaint, so that it covers the new outline.
    CalculatePositionAndSize();
    Invalidate();
    SetChanged(true);
}

void ocPolygonDecoration::OnLButtonDown(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnLButtonDown(event, pt);
    if (!StoredVisibleAndEnabled())
        return;
    m_PointDeleted = false;
    m_LastMousePoint = pt;
    switch (m_EditMode)
    {
    case kAddPoints:
        // An added corner can only enlarge up-to-date bounds, so the repaint in EndEdit is enough
        // and BeginEdit is not needed.
        AddPoint(pt);
        EndEdit();
        break;
    case kInsertPoint:
        if (WindowCursorIs(ocWindow::crsInsert) && HitsCorner())
        {
            // The hit edge ends at corner m_HitIndex, so inserting there puts the new corner
            // inside that edge. It takes over the index, and OnMouseMove goes on dragging it.
            m_Corners.Insert(Vector2(pt.x, pt.y), m_HitIndex);
            EndEdit();
        }
        break;
    case kDeletePoint:
        if (WindowCursorIs(ocWindow::crsDelete) && HitsCorner())
        {
            BeginEdit();
            m_Corners.RemoveAt(m_HitIndex);
            // The index would otherwise name the corner that slid into the freed place.
            m_HitIndex = -1;
            EndEdit();
            m_PointDeleted = true;
        }
        break;
    default:
        break;
    }
}

void ocPolygonDecoration::OnMouseMove(wxMouseEvent& event, ocPoint pt)
{
    ocDecoration::OnMouseMove(event, pt);
    if (!StoredVisibleAndEnabled())
        return;
    switch (m_EditMode)
    {
    case kMovePolygon:
    case 4:
        if (m_Movable && WindowCursorIs(ocWindow::crsInsert))
        {
            BeginEdit();
            const double dx = pt.x - m_LastMousePoint.x, dy = pt.y - m_LastMousePoint.y;
            for (size_t i = 0; i < m_Corners.GetCount(); i++)
            {
                m_Corners[i].x += dx;
                m_Corners[i].y += dy;
            }
            m_LastMousePoint = pt;
            EndEdit();
        }
        break;
    case kMovePoint:
    case kInsertPoint:
        if (HitsCorner())
        {
            BeginEdit();
            // In insert mode this is the corner that the press has just created.
            m_Corners[m_HitIndex] = Vector2(pt.x, pt.y);
            EndEdit();
        }
        break;
    case kAddPoints:
        if (!m_Corners.IsEmpty())
        {
            BeginEdit();
            // The corner added by the latest press follows the pointer; Last() needs a non-empty
            // array, hence the test above.
            m_Corners.Last() = Vector2(pt.x, pt.y);
            EndEdit();
        }
        break;
    default:
        break;
    }
}

// A corner equal to the one after it (the first after the last) is dropped; at least one stays.
void ocPolygonDecoration::RemoveRepeatedCorners()
{
    const size_t n = m_Corners.GetCount();
    std::vector<bool> repeated(n);
    size_t kept = 0;
    for (size_t i = 0; i < n; i++)
    {
        repeated[i] = m_Corners[i] == m_Corners[(i + 1) % n];
        kept += repeated[i] ? 0 : 1;
    }
    // A single corner is compared with itself and so counts as repeated, as do corners that are
    // all equal; one is spared to keep the list from becoming empty.
    if (kept == 0 && n > 0)
        repeated[0] = false;
    // Going from the back keeps the marks in step with the indices still to be visited.
    for (size_t i = n; i-- > 0;)
    {
        if (!repeated[i])
            continue;
        m_Corners.RemoveAt(i);
        SetChanged(true);
    }
}

void ocPolygonDecoration::OnLButtonUp(wxMouseEvent& event, ocPoint pt)
{
    // Cleaning up waits for the release, since corners may coincide for a moment during a drag. A
    // dropped corner has an equal one left, so the bounds stay valid.
    RemoveRepeatedCorners();
    m_PointDeleted = false;
    ocDecoration::OnLButtonUp(event, pt);
}
