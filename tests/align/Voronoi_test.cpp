/*
 * Tests the triangulation, shift interpolation, triangle lookup and cells that CVoronoi builds in
 * its constructor from an array of sites. Point lists are turned into numbered sites with optional
 * shifts, the mesh is built from them, and its public arrays are then read directly.
 * ExpectDelaunay judges a mesh by properties that a correct result must have, such as triangle
 * count, total area, empty circumcircles and single coverage, so it needs no stored output.
 * Sorting reorders the triangle array in place, so lookups are repeated after it. The last tests
 * cover cell edges, clipping, the closed outline and sites without a cell.
 */
#include "align/Voronoi.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace
{
using Shift = std::function<Vector2(double, double)>;

std::vector<Voronoi_Site> Sites(const std::vector<Vector2>& points, const Shift& shift = nullptr)
{
    std::vector<Voronoi_Site> sites;
    for (const Vector2& p : points)
    {
        const Vector2 d = shift ? shift(p.x, p.y) : Vector2(0.0, 0.0);
        // The size is read before the element is added, so sites are numbered 0, 1, 2 in input
        // order and polygons[i] later belongs to points[i]. Without a shift function both shifts
        // are zero.
        sites.push_back(Voronoi_Site{p.x, p.y, static_cast<int32_t>(sites.size()), 0, d.x, d.y});
    }
    return sites;
}

// The vector is taken by value, so the constructor gets a writable array and the caller's sites
// stay as they were. That array is gone when this function returns, and the mesh is used long
// after. The last argument is -1 here, where the debug log test passes site number 2.
std::unique_ptr<CVoronoi> Mesh(std::vector<Voronoi_Site> sites)
{
    return std::make_unique<CVoronoi>(sites.data(), static_cast<int>(sites.size()), -1);
}

std::vector<Vector2> RandomPoints(int n, unsigned seed, double size = 1000.0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(0.0, size);
    std::vector<Vector2> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(coordinate(rng), coordinate(rng));
    return points;
}

// Points are laid out row by row, with (x0, y0) as the first one.
std::vector<Vector2> Grid(int columns, int rows, double step, double x0 = 0.0, double y0 = 0.0)
{
    std::vector<Vector2> points;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            points.emplace_back(x0 + c * step, y0 + r * step);
    return points;
}

// Twice the signed area of the triangle o, a, b. With Y pointing up it is positive for a
// counter-clockwise turn: (0,0), (1,0), (0,1) gives 1. Zero means the three points lie on one
// line.
double Cross(const Vector2& o, const Vector2& a, const Vector2& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull, counter-clockwise; with `keepCollinear` the points along its sides are kept too.
std::vector<Vector2> Hull(std::vector<Vector2> p, bool keepCollinear)
{
    // The chains below need the points ordered by x and then y. Sorting also brings equal points
    // together, which unique needs in order to remove them.
    std::sort(p.begin(), p.end(), [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3)
        return p;
    std::vector<Vector2> h(2 * p.size());
    size_t k = 0;
    // For (0,0), (1,0), (2,0) the cross product is zero: the strict test keeps the middle point as
    // a boundary point, the other one drops it.
    auto turnsWrong = [&](const Vector2& q) {
        const double c = Cross(h[k - 2], h[k - 1], q);
        return keepCollinear ? c < 0 : c <= 0;
    };
    // The first pass builds the lower chain from left to right, taking back points as long as the
    // newest one makes a wrong turn.
    for (size_t i = 0; i < p.size(); ++i)
    {
        while (k >= 2 && turnsWrong(p[i]))
            --k;
        h[k++] = p[i];
    }
    // The second pass returns from right to left for the upper chain. The bound t stops it from
    // removing the lower chain. The index is kept one above the point used because an unsigned
    // counter cannot go below zero.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i)
    {
        while (k >= t && turnsWrong(p[i - 1]))
            --k;
        h[k++] = p[i - 1];
    }
    // The upper chain ends on the starting point again, so the last entry is dropped. Points that
    // all lie on one line leave just the two ends when collinear points are not kept.
    h.resize(k - 1);
    return h;
}

// Shoelace sum with the last point joined to the first. The absolute value makes the result the
// same for either direction of travel.
double Area(const std::vector<Vector2>& polygon)
{
    double twice = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - a.y * b.x;
    }
    return std::fabs(twice) / 2;
}

// Needs a counter-clockwise hull. The small margin also rejects points on or very near a side,
// where rounding could decide whether a triangle holds them.
bool StrictlyInside(const std::vector<Vector2>& ccwHull, const Vector2& p)
{
    for (size_t i = 0; i < ccwHull.size(); ++i)
        if (Cross(ccwHull[i], ccwHull[(i + 1) % ccwHull.size()], p) <= 1e-9)
            return false;
    return true;
}

double Orientation(const Voronoi_Triangle& t)
{
    return Cross(t.corner[0], t.corner[1], t.corner[2]);
}

// Checks that the triangles form the Delaunay triangulation of the distinct points: each with the
// stated orientation, box and interpolating coefficients, none with a site inside its circumcircle,
// together tiling the convex hull exactly once.
void ExpectDelaunay(const CVoronoi& mesh, const std::vector<Voronoi_Site>& sites, unsigned seed)
{
    std::vector<Vector2> points;
    for (const Voronoi_Site& s : sites)
        points.emplace_back(s.x, s.y);
    std::vector<Vector2> distinct = points;
    std::sort(distinct.begin(), distinct.end(), [](const Vector2& a, const Vector2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

    // Euler: a triangulation of n points with h on the hull's boundary has 2n - h - 2 triangles.
    const std::vector<Vector2> boundary = Hull(points, true);
    // For the grid of 12 by 9 there are 108 points, 38 of them on the boundary: 216 - 38 - 2 =
    // 176, which is two triangles for each of the 88 squares. Sites along a straight side must
    // count as boundary, hence the collinear hull.
    EXPECT_EQ(mesh.ntriangles, static_cast<int>(2 * distinct.size() - boundary.size() - 2));

    double area = 0.0;
    int inCircle = 0;
    for (int i = 0; i < mesh.ntriangles; ++i)
    {
        const Voronoi_Triangle& t = mesh.triangles[i];
        // Corners run clockwise in the sense of Cross, so the value is negative. A flat triangle
        // has to stop the check here, because the circumcentre below divides by a multiple of this
        // value.
        ASSERT_LT(Orientation(t), 0.0) << "triangle " << i;
        area += -Orientation(t) / 2;
        // The box is compared exactly, since its limits are corner coordinates and not computed
        // values.
        EXPECT_EQ(t.xmin, std::min({t.corner[0].x, t.corner[1].x, t.corner[2].x}));
        EXPECT_EQ(t.ymax, std::max({t.corner[0].y, t.corner[1].y, t.corner[2].y}));

        // Circumcircle, then every distinct site against it.
        const Vector2 &a = t.corner[0], &b = t.corner[1], &c = t.corner[2];
        const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
        const Vector2 centre((a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                             (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d);
        const double r2 = (a.x - centre.x) * (a.x - centre.x) + (a.y - centre.y) * (a.y - centre.y);
        for (const Vector2& p : distinct)
        {
            const double d2 = (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
            // The relative margin leaves out the triangle's own corners and other sites on the
            // same circle, whose distance equals the radius up to rounding. Without it every
            // square of a grid could count as a violation.
            inCircle += d2 < r2 * (1 - 1e-9);
        }

        // The affine functions take each corner's own shift.
        for (const Vector2& corner : t.corner)
            for (const Voronoi_Site& s : sites)
                if (s.x == corner.x && s.y == corner.y)
                {
                    const Vector2 shift = t.ShiftAt(corner.x, corner.y);
                    EXPECT_NEAR(shift.x, s.dx, 1e-6);
                    EXPECT_NEAR(shift.y, s.dy, 1e-6);
                    // One matching site is enough. The callers compute shifts from the position or
                    // leave them zero, so coinciding sites carry equal ones.
                    break;
                }
    }
    EXPECT_EQ(inCircle, 0);
    const double hullArea = Area(Hull(points, false));
    // Overlaps would make the sum too large and gaps would make it too small. The point samples
    // below catch the case where the two cancel out.
    EXPECT_NEAR(area, hullArea, hullArea * 1e-9);

    // Points strictly inside the hull lie in exactly one triangle.
    const std::vector<Vector2> hull = Hull(points, false);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // The samples are drawn from the hull's bounding box, and those not strictly inside the hull
    // are skipped.
    double x0 = hull[0].x, x1 = x0, y0 = hull[0].y, y1 = y0;
    for (const Vector2& h : hull)
        x0 = std::min(x0, h.x), x1 = std::max(x1, h.x), y0 = std::min(y0, h.y), y1 = std::max(y1, h.y);
    for (int k = 0; k < 500; ++k)
    {
        const Vector2 p(x0 + u(rng) * (x1 - x0), y0 + u(rng) * (y1 - y0));
        if (!StrictlyInside(hull, p))
            continue;
        // A gap gives 0 holders and an overlap gives 2 or more. FindTriangle must then find a
        // triangle for the same point.
        int holders = 0;
        for (int i = 0; i < mesh.ntriangles; ++i)
            holders += mesh.triangles[i].Contains(p.x, p.y);
        ASSERT_EQ(holders, 1) << "at " << p.x << ", " << p.y;
        EXPECT_NE(mesh.FindTriangle(p.x, p.y), nullptr);
    }
}
}  // namespace

// ---- Triangulation

TEST(CVoronoi, RandomSitesGiveTheDelaunayTriangulation)
{
    for (int n : {3, 4, 10, 100, 1500})
        for (unsigned seed : {1u, 2u})
        {
            SCOPED_TRACE(testing::Message() << n << " sites, seed " << seed);
            // Each combination gets its own points: seed 1 with 100 sites draws from 1100. The
            // shift is not linear in the position, so neighbouring triangles need different
            // interpolating functions.
            const auto sites = Sites(RandomPoints(n, seed * 1000 + n), [](double x, double y) {
                return Vector2(std::sin(x / 50), std::cos(y / 70));
            });
            const auto mesh = Mesh(sites);
            ExpectDelaunay(*mesh, sites, seed);
        }
}

// Grids make every cell corner a point where four sites share a circle, and rows of sites at one
// height; fine-tune rectangles are usually laid out this way.
TEST(CVoronoi, GridsWithCocircularSitesAreTiledExactlyOnce)
{
    // In the grids two points wide every site lies on the hull's boundary: 7 by 2 gives 28 - 14 -
    // 2 = 12 triangles, two for each of the 6 squares. The last grid adds a negative and
    // fractional origin.
    const struct
    {
        const char* name;
        std::vector<Vector2> points;
    } cases[] = {
        {"square grid", Grid(12, 9, 50.0)},
        {"single row pair", Grid(7, 2, 10.0)},
        {"single column pair", Grid(2, 7, 10.0)},
        {"offset grid", Grid(5, 5, 3.0, -7.5, 100.25)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto sites = Sites(c.points, [](double x, double y) { return Vector2(x * 0.01, -y * 0.02); });
        const auto mesh = Mesh(sites);
        ExpectDelaunay(*mesh, sites, 3);
    }
}

// Small integer lattices are full of coinciding, collinear and cocircular sites at once.
TEST(CVoronoi, IntegerSitesWithManyDegeneraciesStillTriangulate)
{
    for (unsigned seed = 1; seed <= 200; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // The seed sets both the lattice size, from 3 by 3 up to 11 by 11, and the number of
        // points. Seed 9 puts 14 points on 9 places, so at least five must repeat an earlier one.
        std::uniform_int_distribution<int> coordinate(0, 2 + seed % 9);
        std::vector<Vector2> points;
        for (int i = 0; i < 5 + static_cast<int>(seed % 40); ++i)
            points.emplace_back(coordinate(rng) * 10.0, coordinate(rng) * 10.0);
        // Points on a single line have no triangles and no hull area, so the Delaunay check does
        // not apply to them.
        if (Hull(points, false).size() < 3)
            continue;
        const auto sites = Sites(points, [](double x, double y) { return Vector2(x + y, x - y); });
        ExpectDelaunay(*Mesh(sites), sites, seed);
        // A failed ASSERT inside ExpectDelaunay returns only from that helper. Without this exit
        // the loop would go on through the remaining seeds.
        if (HasFatalFailure())
            return;
    }
}

TEST(CVoronoi, DegenerateInputGivesNoTriangles)
{
    const struct
    {
        const char* name;
        std::vector<Vector2> points;
    } cases[] = {
        {"no sites", {}},
        {"one site", {{5, 5}}},
        {"two sites", {{0, 0}, {10, 3}}},
        {"horizontal line", {{0, 0}, {1, 0}, {2, 0}}},
        {"vertical line", {{4, -1}, {4, 7}, {4, 3}}},
        {"diagonal line", {{0, 0}, {1, 1}, {2, 2}, {5, 5}, {9, 9}, {3, 3}}},
        {"one point repeated", {{2, 2}, {2, 2}, {2, 2}, {2, 2}}},
        {"line with a duplicate", {{0, 0}, {0, 0}, {1, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto mesh = Mesh(Sites(c.points));
        EXPECT_EQ(mesh->ntriangles, 0);
        // The cell table has an entry for each site, repeated ones included, even where no
        // triangle exists.
        EXPECT_EQ(mesh->npolygons, static_cast<int>(c.points.size()));
        // The lookup uses the first site when there is one. An empty list has no such element, so
        // the origin stands in for it.
        EXPECT_EQ(mesh->FindTriangle(c.points.empty() ? 0 : c.points[0].x, c.points.empty() ? 0 : c.points[0].y), nullptr);
    }
}

TEST(CVoronoi, CoincidingSitesTakePartOnce)
{
    const std::vector<Vector2> points = RandomPoints(200, 77);
    // Every fourth point is added again, which makes 250 sites at 200 places. The triangle count
    // has to match that of the 200 alone.
    std::vector<Vector2> doubled = points;
    for (int i = 0; i < 200; i += 4)
        doubled.push_back(points[i]);
    const auto sites = Sites(doubled);
    const auto mesh = Mesh(sites);
    EXPECT_EQ(mesh->ntriangles, Mesh(Sites(points))->ntriangles);
    ExpectDelaunay(*mesh, sites, 4);

    // The repeated corner leaves four distinct points, all on the boundary: 8 - 4 - 2 = 2
    // triangles.
    const auto square = Mesh(Sites({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_EQ(square->ntriangles, 2);
}

TEST(CVoronoi, ThreeSitesGiveOneInterpolatingTriangle)
{
    std::vector<Voronoi_Site> sites = {
        {100, 50, 0, 0, 1.5, -2.0},
        {40, 200, 1, 0, 0.0, 3.0},
        {260, 180, 2, 0, -4.0, 0.5},
    };
    const auto mesh = Mesh(sites);
    ASSERT_EQ(mesh->ntriangles, 1);
    const Voronoi_Triangle& t = mesh->triangles[0];
    EXPECT_LT(Orientation(t), 0.0);
    EXPECT_EQ(t.xmin, 40);
    EXPECT_EQ(t.xmax, 260);
    EXPECT_EQ(t.ymin, 50);
    EXPECT_EQ(t.ymax, 200);
    for (const Voronoi_Site& s : sites)
    {
        const Vector2 shift = t.ShiftAt(s.x, s.y);
        EXPECT_NEAR(shift.x, s.dx, 1e-12);
        EXPECT_NEAR(shift.y, s.dy, 1e-12);
    }
    // Midway along an edge the shift is the mean of its ends.
    const Vector2 mid = t.ShiftAt(70, 125);
    // The point (70, 125) is the middle of the edge from (100, 50) to (40, 200). The shifts there
    // are (1.5, -2) and (0, 3), and their mean is (0.75, 0.5).
    EXPECT_NEAR(mid.x, 0.75, 1e-12);
    EXPECT_NEAR(mid.y, 0.5, 1e-12);
}

// The fine tuning's input: rectangle centres inside the image and a ring of 36 sites on an ellipse
// around it with no shift. Every pixel then finds a triangle, a linear field among the centres is
// reproduced exactly, and the shift falls to zero at the ring.
TEST(CVoronoi, FineTuneMeshCoversTheImageAndInterpolates)
{
    const double width = 1200, height = 800;
    auto field = [](double x, double y) { return Vector2(0.002 * x - 0.001 * y + 1.5, -0.003 * x + 0.5); };
    // The centres cover x from 225 to 975 and y from 175 to 625. The interpolation probes further
    // down stay just within that block.
    std::vector<Vector2> centres = Grid(6, 4, 150.0, 225.0, 175.0);
    std::vector<Voronoi_Site> sites = Sites(centres, field);
    for (int k = 0; k < 36; ++k)
    {
        // The ring has a site every 10 degrees, on an ellipse with half axes 900 and 600 around
        // (600, 400). An image corner gives (600/900)² + (400/600)² = 0.89, less than 1, so the
        // whole image fits inside even with straight sides between the sites.
        const double a = k * 10 * 3.14159265358979323846 / 180;
        // Numbering goes on after the centres, so the ring sites are 24 to 59 and no cell number
        // is used twice.
        sites.push_back(Voronoi_Site{width / 2 + width * 0.75 * std::cos(a), height / 2 + height * 0.75 * std::sin(a),
                                     static_cast<int32_t>(sites.size()), 0, 0.0, 0.0});
    }
    const auto mesh = Mesh(sites);
    mesh->SortTrianglesByY();
    for (int i = 1; i < mesh->ntriangles; ++i)
        ASSERT_LE(mesh->triangles[i - 1].ymin, mesh->triangles[i].ymin);

    for (double y = 0; y < height; y += 9)
        for (double x = 0; x < width; x += 7)
            ASSERT_NE(mesh->FindTriangle(x, y), nullptr) << "pixel " << x << ", " << y;

    // Inside the block of centres every triangle has centres for corners.
    for (double y = 180; y < 620; y += 13)
        for (double x = 230; x < 970; x += 11)
        {
            const Vector2 shift = mesh->FindTriangle(x, y)->ShiftAt(x, y);
            // A linear field is reproduced by each triangle's affine function, so the result does
            // not depend on how the square cells of the grid were split.
            ASSERT_NEAR(shift.x, field(x, y).x, 1e-9);
            ASSERT_NEAR(shift.y, field(x, y).y, 1e-9);
        }
    // Ring sites are corners of the hull, so the lookup has to accept points on the very edge of
    // the mesh.
    for (size_t k = centres.size(); k < sites.size(); ++k)
    {
        const Voronoi_Triangle* t = mesh->FindTriangle(sites[k].x, sites[k].y);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->ShiftAt(sites[k].x, sites[k].y).x, 0.0, 1e-9);
    }
    // The point (-1200, 400) lies well to the left of the ring, which ends at x = -300, so no
    // triangle may claim it.
    EXPECT_EQ(mesh->FindTriangle(-width, height / 2), nullptr);
}

TEST(CVoronoi, SortingKeepsTheTrianglesAndTheirLookups)
{
    const auto sites = Sites(RandomPoints(300, 8), [](double x, double y) { return Vector2(x / 100, y / 100); });
    const auto mesh = Mesh(sites);
    // The first corner of each triangle serves as its mark. Both lists are sorted before they are
    // compared, because only the order of the triangles may change, not the set of them.
    std::vector<std::pair<double, double>> before;
    for (int i = 0; i < mesh->ntriangles; ++i)
        before.emplace_back(mesh->triangles[i].corner[0].x, mesh->triangles[i].corner[0].y);
    // Some probes may fall outside the hull. Those must find nothing both before and after
    // sorting.
    std::vector<Vector2> probes = RandomPoints(200, 9);
    std::vector<const Voronoi_Triangle*> found;
    for (const Vector2& p : probes)
        found.push_back(mesh->FindTriangle(p.x, p.y));

    mesh->SortTrianglesByX();
    for (int i = 1; i < mesh->ntriangles; ++i)
        ASSERT_LE(mesh->triangles[i - 1].xmin, mesh->triangles[i].xmin);
    mesh->SortTrianglesByY();
    std::vector<std::pair<double, double>> after;
    for (int i = 0; i < mesh->ntriangles; ++i)
    {
        after.emplace_back(mesh->triangles[i].corner[0].x, mesh->triangles[i].corner[0].y);
        if (i)
        {
            ASSERT_LE(mesh->triangles[i - 1].ymin, mesh->triangles[i].ymin);
        }
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
    for (size_t k = 0; k < probes.size(); ++k)
    {
        const Voronoi_Triangle* t = mesh->FindTriangle(probes[k].x, probes[k].y);
        // Only null or not null is compared. Sorting moves triangles within the array, so a
        // pointer saved earlier may now refer to a different one.
        ASSERT_EQ(t != nullptr, found[k] != nullptr);
        if (t)  // The interpolated shift is the same, whichever triangle a boundary point finds.
        {
            EXPECT_NEAR(t->ShiftAt(probes[k].x, probes[k].y).x, probes[k].x / 100, 1e-9);
        }
    }
}

// ---- Cells

TEST(CVoronoi, TwoSitesShareTheirClippedBisector)
{
    // Both sites lie on one horizontal line, yet the clipping box still gets a height, from -5.5
    // to 5.5. The bisector x = 5 is cut to that range, and each of the two cells holds the same
    // segment.
    const auto mesh = Mesh(Sites({{0, 0}, {10, 0}}));
    EXPECT_EQ(mesh->pxmin, -0.5);
    EXPECT_EQ(mesh->pxmax, 10.5);
    EXPECT_EQ(mesh->pymin, -5.5);
    EXPECT_EQ(mesh->pymax, 5.5);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(mesh->polygons[i].nsegments, 1);
        const Voronoi_Segment& s = mesh->polygons[i].segments[0];
        EXPECT_DOUBLE_EQ(s.x1, 5.0);
        EXPECT_DOUBLE_EQ(s.y1, -5.5);
        EXPECT_DOUBLE_EQ(s.x2, 5.0);
        EXPECT_DOUBLE_EQ(s.y2, 5.5);
    }
    // Sites on one line: each cell holds each of its bisectors once.
    const auto line = Mesh(Sites({{0, 0}, {0, 10}, {0, 20}}));
    // The bisectors are y = 5 and y = 15. The middle site borders on both, the outer ones on one
    // each, and the two outer sites share no edge.
    EXPECT_EQ(line->polygons[0].nsegments, 1);
    EXPECT_EQ(line->polygons[1].nsegments, 2);
    EXPECT_EQ(line->polygons[2].nsegments, 1);
}

// Every cell edge is made of points no nearer to another site than to the cell's own.
TEST(CVoronoi, CellSegmentsBoundTheirSitesCells)
{
    const std::vector<Vector2> points = RandomPoints(150, 21);
    const auto mesh = Mesh(Sites(points));
    ASSERT_EQ(mesh->npolygons, 150);
    int segments = 0;
    for (int i = 0; i < mesh->npolygons; ++i)
    {
        const Voronoi_Polygon& cell = mesh->polygons[i];
        // Cells are stored under the site number and not in the order in which the mesh handles
        // the sites.
        EXPECT_EQ(cell.coord, points[i]);
        EXPECT_GE(cell.nsegments, 2);
        for (int k = 0; k < cell.nsegments; ++k)
        {
            const Voronoi_Segment& s = cell.segments[k];
            // Within a segment the lower y comes first, and the segments of a cell are ordered by
            // that y. Code that walks a cell from low to high y can rely on both.
            EXPECT_LE(s.y1, s.y2);
            if (k)
            {
                EXPECT_LE(cell.segments[k - 1].y1, s.y1);
            }
            for (const Vector2& end : {Vector2(s.x1, s.y1), Vector2(s.x2, s.y2)})
            {
                EXPECT_GE(end.x, mesh->pxmin - 1e-9);
                EXPECT_LE(end.x, mesh->pxmax + 1e-9);
                EXPECT_GE(end.y, mesh->pymin - 1e-9);
                EXPECT_LE(end.y, mesh->pymax + 1e-9);
                // Where cells meet, the distances to several sites are equal, so a small slack is
                // needed for rounding. The cell's own site is among the points and passes
                // trivially.
                const double own = std::hypot(end.x - points[i].x, end.y - points[i].y);
                for (const Vector2& p : points)
                    ASSERT_LE(own, std::hypot(end.x - p.x, end.y - p.y) + 1e-6) << "cell " << i;
            }
        }
        segments += cell.nsegments;
    }
    // An edge between two cells is counted once in each. The total must exceed the 300 that the
    // minimum of two per cell already gives.
    EXPECT_GT(segments, 2 * 150);
}

TEST(CVoronoi, ClosedCellOutlineAndDebugLog)
{
    // A log target that counts messages containing the segment marker instead of showing them.
    struct Collect : wxLog
    {
        void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override
        {
            segmentLines += msg.Contains("polygon_segment");
        }
        int segmentLines = 0;
    };
    auto* log = new Collect;
    wxLog* previous = wxLog::SetActiveTarget(log);
    std::vector<Voronoi_Site> sites = Sites({{0, -10}, {-10, 0}, {0, 0}, {10, 0}, {0, 10}});
    // Built directly and not through Mesh, because the last argument has to name site 2, the one
    // in the middle, for the log lines and the outline checked below.
    CVoronoi mesh(sites.data(), static_cast<int>(sites.size()), 2);
    // The earlier target is put back before the collector is deleted, so that wxWidgets does not
    // keep a pointer to a destroyed object. The count is copied out for the same reason.
    wxLog::SetActiveTarget(previous);
    const int segmentLines = log->segmentLines;
    delete log;

    const Voronoi_Polygon& centre = mesh.polygons[2];
    EXPECT_EQ(centre.nsegments, 4);
#if wxDEBUG_LEVEL
    // One line is expected for each edge of the chosen cell, and only in builds where wxWidgets
    // has debugging switched on.
    EXPECT_EQ(segmentLines, 4);
#else
    (void)segmentLines;
#endif
    ASSERT_EQ(centre.npoints, 4);
    // A set makes the comparison independent of the corner at which the outline starts. The four
    // neighbours are 10 away, so the bisectors lie at -5 and 5 and their crossings are exact.
    std::set<std::pair<double, double>> corners;
    for (int k = 0; k < 4; ++k)
        corners.insert({centre.points[k].x, centre.points[k].y});
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{-5, -5}, {-5, 5}, {5, -5}, {5, 5}}));
    const Vector2 &a = centre.points[0], &b = centre.points[1], &c = centre.points[2];
    // Checks the direction of the outline, which the set above cannot see. With Y up, the corners
    // (-5,-5), (-5,5), (5,5) give 100, so a clockwise order passes and a counter-clockwise one
    // gives -100.
    EXPECT_GE((c.y - b.y) * (a.x - b.x) - (c.x - b.x) * (a.y - b.y), 0.0);
}

// A negative number keeps a site out of the cells but in the mesh; a number past the cell table
// is treated alike rather than written past its end.
TEST(CVoronoi, SitesWithoutCells)
{
    const std::vector<Vector2> points = RandomPoints(40, 5);
    std::vector<Voronoi_Site> sites = Sites(points);
    sites[7].index = -1;
    // The mesh has 40 cells, numbered 0 to 39, so 43 is past the end of the table.
    sites[8].index = 40 + 3;
    const auto mesh = Mesh(sites);
    // Both sites still take part in the triangulation, so the count equals that of the same points
    // with ordinary numbers. Site 6, which kept its number, still gets its edges.
    EXPECT_EQ(mesh->ntriangles, Mesh(Sites(points))->ntriangles);
    EXPECT_EQ(mesh->polygons[7].nsegments, 0);
    EXPECT_EQ(mesh->polygons[7].npoints, 0);
    EXPECT_EQ(mesh->polygons[8].nsegments, 0);
    EXPECT_GT(mesh->polygons[6].nsegments, 0);
}
