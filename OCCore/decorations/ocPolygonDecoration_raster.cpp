// Mask outline tracing: every boundary of the region is followed along the pixel edges, unit
// staircases become slanted edges through their midpoints, the boundaries are joined into one
// polygon by bridge edges, and corners that do not change how the outline falls on the pixel
// rows are dropped.
#include "decorations/ocPolygonDecoration.h"

#include "decorations/ocMask.h"

#include <wx/log.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
enum Direction
{
    kUp = 0,
    kRight = 1,
    kLeft = 2,
    kDown = 3,
    kOff = 4
};

// The direction in which a trace leaves a corner, by the corner's code and the direction it
// arrived in. Bits of a code: 1 the pixel below right, 2 below left, 4 above right, 8 above left.
constexpr unsigned char kLeave[16][4] = {
    {kOff, kOff, kOff, kOff},   {kRight, kOff, kDown, kOff}, {kLeft, kDown, kOff, kOff},
    {kOff, kRight, kLeft, kOff}, {kOff, kOff, kUp, kRight},   {kUp, kOff, kOff, kDown},
    {kUp, kRight, kLeft, kDown}, {kOff, kUp, kOff, kLeft},    {kOff, kUp, kOff, kLeft},
    {kUp, kRight, kLeft, kDown}, {kUp, kOff, kOff, kDown},    {kOff, kOff, kUp, kRight},
    {kOff, kRight, kLeft, kOff}, {kLeft, kDown, kOff, kOff},  {kRight, kOff, kDown, kOff},
    {kOff, kOff, kOff, kOff}};

constexpr int kStepX[4] = {0, 1, -1, 0};
constexpr int kStepY[4] = {-1, 0, 0, 1};

// The top-left corner of a part of the region (only the pixel below right belongs to it), and the
// top-left corner of a hole in it (only that pixel is missing). Boundaries are started only there;
// a hole with straight sides has no corner of the first kind.
constexpr unsigned char kPartCorner = 1;
constexpr unsigned char kHoleCorner = 14;

bool StartsTrace(unsigned char code)
{
    return code == kPartCorner || code == kHoleCorner;
}

// The corner codes of the region: (width + 1) x (height + 1) bytes, row after row.
class CornerGrid
{
public:
    CornerGrid(const unsigned char* mask, int width, int height, unsigned char value)
        : m_Stride(static_cast<size_t>(width) + 1), m_Codes(m_Stride * (static_cast<size_t>(height) + 1), 0)
    {
        for (int y = 0; y < height; y++)
        {
            const unsigned char* row = mask + ocMask::Offset(width, 1, y, 0);
            unsigned char* top = &m_Codes[m_Stride * y];
            unsigned char* bottom = top + m_Stride;
            for (int x = 0; x < width; x++)
            {
                if (row[x] != value)
                    continue;
                top[x] |= 1;
                top[x + 1] |= 2;
                bottom[x] |= 4;
                bottom[x + 1] |= 8;
            }
        }
    }

    unsigned char& At(ocPoint c) { return m_Codes[m_Stride * c.y + c.x]; }

private:
    size_t m_Stride;
    std::vector<unsigned char> m_Codes;
};

bool IsExtremum(const Vector2& prev, const Vector2& c, const Vector2& next)
{
    return (c.x > prev.x && c.x > next.x) || (c.x < prev.x && c.x < next.x) ||
           (c.y > prev.y && c.y > next.y) || (c.y < prev.y && c.y < next.y);
}

bool IsAxisCollinear(const Vector2& prev, const Vector2& c, const Vector2& next)
{
    return (prev.x == c.x && c.x == next.x) || (prev.y == c.y && c.y == next.y);
}

double XAtRow(const Vector2& a, const Vector2& b, double y)
{
    return a.y == b.y ? a.x : a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
}

bool StrictlyBetween(double y, double a, double b)
{
    return (a < y && y < b) || (b < y && y < a);
}

// Whether the outline through c falls on every row it spans where the chord from prev to next
// falls, so that c can go without changing the rows.
bool RowsUnchangedWithout(const Vector2& prev, const Vector2& c, const Vector2& next)
{
    const double minY = std::min({prev.y, c.y, next.y});
    const double maxY = std::max({prev.y, c.y, next.y});
    const int last = static_cast<int>(std::floor(maxY + 0.5)) - 1;
    for (int y = static_cast<int>(std::ceil(minY - 0.5)) + 1; y <= last; y++)
    {
        const double outline = StrictlyBetween(y, prev.y, c.y) ? XAtRow(prev, c, y) : XAtRow(c, next, y);
        if (ocMask::Rint(outline) != ocMask::Rint(XAtRow(prev, next, y)))
            return false;
    }
    return true;
}

// One walk over the corners; true when it removed any. `removable` sees prev, corner, next.
template <typename Removable> bool SimplifyWalk(ArrayOfVector2& corners, Removable removable)
{
    bool removed = false;
    for (size_t i = 0; i < corners.GetCount() && corners.GetCount() > 3;)
    {
        const size_t n = corners.GetCount();
        const Vector2& prev = corners[(i + n - 1) % n];
        const Vector2& next = corners[(i + 1) % n];
        if (removable(prev, corners[i], next))
        {
            corners.RemoveAt(i);
            removed = true;
        }
        else
            i++;
    }
    return removed;
}

void Simplify(ArrayOfVector2& corners)
{
    if (corners.GetCount() <= 3)
        return;
    while (SimplifyWalk(corners, [](const Vector2& prev, const Vector2& c, const Vector2& next) {
        wxLogDebug("%.2lf %.2lf\n", c.x, c.y);
        return !IsExtremum(prev, c, next) && IsAxisCollinear(prev, c, next);
    }))
    {
    }
    bool removed = true;
    while (corners.GetCount() > 3 && removed)
    {
        removed = SimplifyWalk(corners, [](const Vector2& prev, const Vector2& c, const Vector2& next) {
            if (IsExtremum(prev, c, next))
                return false;
            return IsAxisCollinear(prev, c, next) || RowsUnchangedWithout(prev, c, next);
        });
    }
}

// Follows one boundary from its start corner S and emits its corners into the polygon; false when
// the trace leaves the boundary.
bool TraceBoundary(CornerGrid& grid, ocPoint s, ocPolygonDecoration& polygon)
{
    int direction = kRight;
    int run = 0;
    ocPoint p3(0, 0), p2(0, 0), p1 = s;
    int a = 0, b = 0;
    ocPoint t1, t2;
    int l1 = 0, l2 = 0;
    ocPoint at = s;
    for (;;)
    {
        at = ocPoint(at.x + kStepX[direction], at.y + kStepY[direction]);
        run++;
        unsigned char& code = grid.At(at);
        const int leave = kLeave[code][direction];
        if (leave == kOff)
            return false;
        if (StartsTrace(code))
            code = 0;
        if (leave == direction)
        {
            if (at == s)
                return false;
            continue;
        }
        if (a == 0 && b > 0)
        {
            t1 = p1;
            t2 = at;
            l1 = b;
            l2 = run;
        }
        else if (a > 0 && b > 0)
            polygon.FromRasterEmit(p3, a, p2, b, p1, run, at);
        a = b;
        p3 = p2;
        p2 = p1;
        p1 = at;
        direction = leave;
        if (at == s)
            break;
        b = run;
        run = 0;
    }
    polygon.FromRasterEmit(p3, a, p2, run, s, l1, t1);
    polygon.FromRasterEmit(p2, run, s, l1, t1, l2, t2);
    return true;
}
} // namespace

void ocPolygonDecoration::FromRasterEmit(ocPoint a, int la, ocPoint b, int lb, ocPoint c, int lc, ocPoint d)
{
    const bool staircase = (d.y - c.y) * (b.y - a.y) >= 0 && (d.x - c.x) * (b.x - a.x) >= 0;
    if (!staircase)
    {
        AddPoint(b);
        AddPoint(c);
        return;
    }
    const Vector2 middle((b.x + c.x) * 0.5, (b.y + c.y) * 0.5);
    if (la < 2)
    {
        if (!(lb < 2 && lc > 1))
            AddPoint(middle);
    }
    else if (lb >= 2)
    {
        AddPoint(b);
        AddPoint(middle);
    }
}

ocPolygonDecoration* ocPolygonDecoration::FromRaster(unsigned char* mask, int width, int height, int, int,
                                                     int, int, unsigned char value)
{
    if (!mask || width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<ocPolygonDecoration> polygon(new ocPolygonDecoration(ocPoint(0, 0)));
    polygon->m_Corners.Clear();
    {
        CornerGrid grid(mask, width, height, value);
        for (int cy = 0; cy <= height; cy++)
        {
            for (int cx = 0; cx <= width; cx++)
            {
                const ocPoint s(cx, cy);
                if (!StartsTrace(grid.At(s)))
                    continue;
                const size_t first = polygon->m_Corners.GetCount();
                if (!TraceBoundary(grid, s, *polygon))
                    return nullptr;
                if (polygon->m_Corners.GetCount() == first)
                    continue;
                polygon->m_Corners.Add(Vector2(polygon->m_Corners[first]));
                if (first > 0)
                    polygon->m_Corners.Add(Vector2(polygon->m_Corners[first - 1]));
            }
        }
        Simplify(polygon->m_Corners);
    }
    if (polygon->m_Corners.IsEmpty())
        return nullptr;
    polygon->CalculatePositionAndSize();
    return polygon.release();
}
