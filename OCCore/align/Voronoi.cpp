// Construction of the mesh, its triangle and edge output and the assembly of the cell outlines.
#include "align/Voronoi_Records.h"

#include "align/Matrix.h"
#include "services/Cor_Memory.h"

#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
template <typename T>
T* Grow(T* array, size_t count)
{
    return static_cast<T*>(Cor_Realloc(array, count * sizeof(T)));
}

// Ascending order with NaN after every number, so that the order stays consistent for the sort.
int CompareCoordinates(double a, double b)
{
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    if (std::isnan(a) != std::isnan(b))
        return std::isnan(a) ? 1 : -1;
    return 0;
}

int compare_triangle_y(const void* a, const void* b)
{
    return CompareCoordinates(static_cast<const Voronoi_Triangle*>(a)->ymin,
                              static_cast<const Voronoi_Triangle*>(b)->ymin);
}

int compare_triangle_x(const void* a, const void* b)
{
    return CompareCoordinates(static_cast<const Voronoi_Triangle*>(a)->xmin,
                              static_cast<const Voronoi_Triangle*>(b)->xmin);
}

// Positive when c lies left of the line from a to b.
double Orientation(const Vector2& a, const Vector2& b, const Vector2& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Near(const Vector2& a, const Vector2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y) <= 0.5;
}
}  // namespace

bool Voronoi_Triangle::Contains(double x, double y) const
{
    const Vector2 p(x, y);
    return Orientation(corner[0], corner[1], p) <= 0.0 && Orientation(corner[1], corner[2], p) <= 0.0 &&
           Orientation(corner[2], corner[0], p) <= 0.0;
}

Vector2 Voronoi_Triangle::ShiftAt(double x, double y) const
{
    return Vector2(dxcoef[0] * x + dxcoef[1] * y + dxcoef[2], dycoef[0] * x + dycoef[1] * y + dycoef[2]);
}

CVoronoi::CVoronoi(Voronoi_Site* input, int count, int debug)
{
    debugsite = debug;
    npolygons = std::max(count, 0);
    polygons = static_cast<Voronoi_Polygon*>(Cor_Malloc(std::max(npolygons, 1) * sizeof(Voronoi_Polygon)));
    for (int i = 0; i < npolygons; ++i)
        polygons[i] = Voronoi_Polygon{Vector2(input[i].x, input[i].y), 0, nullptr, nullptr, 0};

    sites = static_cast<Voronoi_Site*>(Cor_Malloc(std::max(npolygons, 1) * sizeof(Voronoi_Site)));
    if (npolygons)
        std::memcpy(sites, input, npolygons * sizeof(Voronoi_Site));
    std::qsort(sites, npolygons, sizeof(Voronoi_Site), scomp);
    for (int i = 0; i < npolygons; ++i)
        if (nsites == 0 || sites[i].x != sites[nsites - 1].x || sites[i].y != sites[nsites - 1].y)
            sites[nsites++] = sites[i];

    geominit();
    sqrt_nsites = static_cast<int>(std::sqrt(npolygons + 4.0));
    plotinit();
    freeinit_site();
    freeinit_edge();
    freeinit_halfedge();
    if (nsites >= 2)
        Sweep();
    BuildPolygons();
    ReleaseSweepStorage();
}

CVoronoi::~CVoronoi()
{
    for (int i = 0; i < npolygons; ++i)
    {
        Cor_Free(polygons[i].points);
        Cor_Free(polygons[i].segments);
    }
    Cor_Free(polygons);
    Cor_Free(triangles);
    Cor_Free(sites);
    ReleaseSweepStorage();
}

void CVoronoi::geominit()
{
    nedges = nvertices = 0;
    if (nsites == 0)
        return;
    xmin = xmax = sites[0].x;
    for (int i = 1; i < nsites; ++i)
    {
        xmin = std::min(xmin, sites[i].x);
        xmax = std::max(xmax, sites[i].x);
    }
    ymin = sites[0].y;
    ymax = sites[nsites - 1].y;
    deltax = xmax - xmin;
    deltay = ymax - ymin;
}

// A square of 1.1 times the larger extent, centred on the sites.
void CVoronoi::plotinit()
{
    const double d = 1.1 * std::max(deltax, deltay);
    pxmin = xmin - (d - deltax) / 2;
    pxmax = xmax + (d - deltax) / 2;
    pymin = ymin - (d - deltay) / 2;
    pymax = ymax + (d - deltay) / 2;
}

void CVoronoi::SortTrianglesByY()
{
    std::qsort(triangles, ntriangles, sizeof(Voronoi_Triangle), compare_triangle_y);
    sortedByY = true;
}

void CVoronoi::SortTrianglesByX()
{
    std::qsort(triangles, ntriangles, sizeof(Voronoi_Triangle), compare_triangle_x);
    sortedByY = false;
}

const Voronoi_Triangle* CVoronoi::FindTriangle(double x, double y) const
{
    for (int i = 0; i < ntriangles; ++i)
    {
        const Voronoi_Triangle& t = triangles[i];
        if (sortedByY && t.ymin > y)
            break;
        if (x >= t.xmin && x <= t.xmax && y >= t.ymin && y <= t.ymax && t.Contains(x, y))
            return &t;
    }
    return nullptr;
}

// One triangle per circle event, with the affine functions that take each corner's shift there.
// Nearly collinear corners leave NaN coefficients, as the solver reports them.
void CVoronoi::out_triple(const Voronoi_Site* s0, const Voronoi_Site* s1, const Voronoi_Site* s2)
{
    if (ntriangles % 10 == 0)
        triangles = Grow(triangles, ntriangles + 11);
    Voronoi_Triangle& t = triangles[ntriangles];
    const Voronoi_Site* s[3] = {s0, s1, s2};
    Matrix corners(3, 3);
    Vector dx(3), dy(3);
    for (int i = 0; i < 3; ++i)
    {
        t.corner[i] = Vector2(s[i]->x, s[i]->y);
        corners(i, 0) = s[i]->x;
        corners(i, 1) = s[i]->y;
        corners(i, 2) = 1.0;
        dx[i] = s[i]->dx;
        dy[i] = s[i]->dy;
    }
    t.xmin = std::min({s0->x, s1->x, s2->x});
    t.xmax = std::max({s0->x, s1->x, s2->x});
    t.ymin = std::min({s0->y, s1->y, s2->y});
    t.ymax = std::max({s0->y, s1->y, s2->y});
    const Vector cx = SolveLeastSquares(corners, dx);
    const Vector cy = SolveLeastSquares(corners, dy);
    for (int i = 0; i < 3; ++i)
    {
        t.dxcoef[i] = cx[i];
        t.dycoef[i] = cy[i];
    }
    ++ntriangles;
}

namespace
{
// Clips the line q = c - k p between its known ends (p being the coordinate along which the
// line is steep) to the box [pmin, pmax] x [qmin, qmax]. False when nothing of it lies inside.
bool ClipAlong(double c, double k, const double* end1, const double* end2, double pmin, double pmax, double qmin,
               double qmax, double clipped[4])
{
    double p1 = end1 && *end1 > pmin ? *end1 : pmin;
    if (p1 > pmax)
        return false;
    double q1 = c - k * p1;
    double p2 = end2 && *end2 < pmax ? *end2 : pmax;
    if (p2 < pmin)
        return false;
    double q2 = c - k * p2;
    if ((q1 > qmax && q2 > qmax) || (q1 < qmin && q2 < qmin))
        return false;
    if (q1 > qmax || q1 < qmin)
    {
        q1 = q1 > qmax ? qmax : qmin;
        p1 = (c - q1) / k;
    }
    if (q2 > qmax || q2 < qmin)
    {
        q2 = q2 > qmax ? qmax : qmin;
        p2 = (c - q2) / k;
    }
    clipped[0] = p1;
    clipped[1] = q1;
    clipped[2] = p2;
    clipped[3] = q2;
    return true;
}
}  // namespace

// Clips a Voronoi edge to the box and hands it to the cells of its two sites.
void CVoronoi::clip_line(const Voronoi_Edge* e)
{
    const Voronoi_Site* s1 = e->ep[0];
    const Voronoi_Site* s2 = e->ep[1];
    if (e->a == 1.0 && e->b >= 0.0)
        std::swap(s1, s2);
    double c[4];
    double x1, y1, x2, y2;
    if (e->a == 1.0)
    {
        if (!ClipAlong(e->c, e->b, s1 ? &s1->y : nullptr, s2 ? &s2->y : nullptr, pymin, pymax, pxmin, pxmax, c))
            return;
        y1 = c[0], x1 = c[1], y2 = c[2], x2 = c[3];
    }
    else
    {
        if (!ClipAlong(e->c, e->a, s1 ? &s1->x : nullptr, s2 ? &s2->x : nullptr, pxmin, pxmax, pymin, pymax, c))
            return;
        x1 = c[0], y1 = c[1], x2 = c[2], y2 = c[3];
    }
    for (const Voronoi_Site* site : e->reg)
        // A number outside the polygon table would write past it: such a site gets no cell edges.
        if (site->index >= 0 && site->index < npolygons)
            polygon_segment(site->index, x1, y1, x2, y2);
}

void CVoronoi::polygon_segment(int i, double x1, double y1, double x2, double y2)
{
    if (i == debugsite)
        wxLogDebug("polygon_segment  %8.2lf %8.2lf  %8.2lf %8.2lf\n", x1, y1, x2, y2);
    if (y1 > y2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    Voronoi_Polygon& p = polygons[i];
    if (p.nsegments % 10 == 0)
        p.segments = Grow(p.segments, p.nsegments + 10);
    int at = p.nsegments;
    while (at > 0 && p.segments[at - 1].y1 > y1)
    {
        p.segments[at] = p.segments[at - 1];
        --at;
    }
    p.segments[at] = Voronoi_Segment{x1, y1, x2, y2};
    ++p.nsegments;
}

void CVoronoi::BuildPolygons()
{
    for (int i = 0; i < npolygons; ++i)
        BuildPolygon(i);
}

// Chains the cell's segments into an outline: each segment joins the end nearer its lower point.
// Points closer than half a pixel to their neighbour are dropped, and the outline is turned so
// that its first corner has positive orientation.
void CVoronoi::BuildPolygon(int i)
{
    Voronoi_Polygon& p = polygons[i];
    const int n = p.nsegments;
    if (n == 0)
        return;
    // Room for two points per segment at either end, starting in the middle.
    Vector2* outline = static_cast<Vector2*>(Cor_Malloc((4 * n + 2) * sizeof(Vector2)));
    int first = 2 * n, end = 2 * n;
    outline[end++] = Vector2(p.segments[0].x1, p.segments[0].y1);
    outline[end++] = Vector2(p.segments[0].x2, p.segments[0].y2);
    for (int k = 1; k < n; ++k)
    {
        const Vector2 lower(p.segments[k].x1, p.segments[k].y1);
        const Vector2 upper(p.segments[k].x2, p.segments[k].y2);
        const double toLast = std::hypot(lower.x - outline[end - 1].x, lower.y - outline[end - 1].y);
        const double toFirst = std::hypot(lower.x - outline[first].x, lower.y - outline[first].y);
        if (toLast < toFirst)
        {
            if (!Near(lower, outline[end - 1]))
                outline[end++] = lower;
            outline[end++] = upper;
        }
        else
        {
            if (!Near(lower, outline[first]))
                outline[--first] = lower;
            outline[--first] = upper;
        }
    }
    int count = end - first;
    std::memmove(outline, outline + first, count * sizeof(Vector2));
    if (count > 2)
    {
        Vector2 previous = outline[count - 1];
        int kept = 0;
        for (int k = 0; k < count; ++k)
        {
            if (Near(outline[k], previous))
            {
                wxLogDebug("Deleted point %d from polygons %d\n", k, i);
                continue;
            }
            previous = outline[kept++] = outline[k];
        }
        count = kept;
        if (count > 2 && Orientation(outline[1], outline[0], outline[2]) < 0.0)
            std::reverse(outline, outline + count);
    }
    p.points = outline;
    p.npoints = count;
}
