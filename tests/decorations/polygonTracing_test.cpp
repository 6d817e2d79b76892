#include "support/octest.h"
#include "polygon_support.h"

#include "decorations/ocPolygonDecoration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

using dectest::Corners;

namespace
{
// A width x height byte mask holding `value` where `inside` says so, else `other`.
struct Mask
{
    Mask(int w, int h, const std::function<bool(int, int)>& inside, unsigned char value = 200,
         unsigned char other = 0)
        : width(w), height(h), bytes(static_cast<size_t>(w) * h, other)
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (inside(x, y))
                    bytes[static_cast<size_t>(y) * w + x] = value;
    }

    std::unique_ptr<ocPolygonDecoration> Trace(unsigned char value = 200)
    {
        return std::unique_ptr<ocPolygonDecoration>(
            ocPolygonDecoration::FromRaster(bytes.data(), width, height, 0, 0, width, height, value));
    }

    int width, height;
    std::vector<unsigned char> bytes;
};

// The pixels where the polygon's filling differs from the region of value 200.
std::vector<std::pair<int, int>> Differences(const Mask& m, ocPolygonDecoration& p)
{
    std::vector<unsigned char> filled(m.bytes.size(), 0);
    p.ToRaster(filled.data(), m.width, m.height, 1, Vector2(1, 1), Vector2(0, 0), 1);
    std::vector<std::pair<int, int>> diff;
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++)
        {
            const size_t i = static_cast<size_t>(y) * m.width + x;
            if ((m.bytes[i] == 200) != (filled[i] == 1))
                diff.emplace_back(x, y);
        }
    return diff;
}

// Every traced corner is a pixel corner or the midpoint of a unit step, inside the corner grid.
void ExpectOnTheHalfGrid(const Mask& m, const ocPolygonDecoration& p)
{
    for (const Vector2& c : Corners(p))
    {
        EXPECT_EQ(2 * c.x, std::floor(2 * c.x)) << c.x;
        EXPECT_EQ(2 * c.y, std::floor(2 * c.y)) << c.y;
        EXPECT_TRUE(c.x >= 0 && c.x <= m.width && c.y >= 0 && c.y <= m.height) << c.x << "," << c.y;
    }
}

bool InDisc(int x, int y, double cx, double cy, double r)
{
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r;
}
} // namespace

TEST(PolygonTracing, EmptyRegionGivesNull)
{
    Mask m(8, 8, [](int, int) { return false; });
    EXPECT_EQ(m.Trace(), nullptr);
    Mask other(8, 8, [](int x, int) { return x < 4; }, 7);
    EXPECT_EQ(other.Trace(200), nullptr);
}

TEST(PolygonTracing, BlockGivesItsFourCorners)
{
    Mask m(5, 5, [](int x, int y) { return x >= 1 && x <= 2 && y >= 1 && y <= 2; });
    auto p = m.Trace();
    ASSERT_TRUE(p);
    std::set<std::pair<double, double>> corners;
    for (const Vector2& v : Corners(*p))
        corners.emplace(v.x, v.y);
    const std::set<std::pair<double, double>> expected{{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    EXPECT_EQ(corners, expected);
    const std::vector<Vector2> c = Corners(*p);
    EXPECT_EQ(c.size(), 4u);
    EXPECT_EQ(p->GetPosition(), ocPoint(1, 1));
    EXPECT_EQ(p->GetSize(), ocSize(2, 2));
    EXPECT_TRUE(p->GetEnabled());
}

TEST(PolygonTracing, LonePixelKeepsThreeCorners)
{
    Mask m(4, 4, [](int x, int y) { return x == 2 && y == 1; });
    auto p = m.Trace();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetCorners().GetCount(), 3u);
    ExpectOnTheHalfGrid(m, *p);
}

TEST(PolygonTracing, TheBoxArgumentsAreNotUsed)
{
    Mask m(20, 12, [](int x, int y) { return InDisc(x, y, 8, 6, 5); });
    auto whole = m.Trace();
    std::unique_ptr<ocPolygonDecoration> boxed(
        ocPolygonDecoration::FromRaster(m.bytes.data(), m.width, m.height, 5, 5, 6, 6, 200));
    ASSERT_TRUE(whole && boxed);
    EXPECT_EQ(Corners(*whole), Corners(*boxed));
}

// Region pixels with a 4-neighbour outside the region (or the mask).
size_t BoundaryPixels(const Mask& m)
{
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < m.width && y < m.height && m.bytes[static_cast<size_t>(y) * m.width + x] == 200;
    };
    size_t n = 0;
    for (int y = 0; y < m.height; y++)
        for (int x = 0; x < m.width; x++)
            n += in(x, y) && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
    return n;
}

// Each shape is traced, its corners checked and its outline filled back at pixel centres. Outlines
// of straight runs come back exactly, holes included. Staircases become slanted edges through
// their midpoints and corners whose neighbours span no row are dropped, so curved outlines may
// lose or gain pixels, but only a few and only at the ends of rows.
TEST(PolygonTracing, OutlinesFillBackToTheRegion)
{
    const struct Case
    {
        std::string name;
        int width, height;
        std::function<bool(int, int)> inside;
        bool exact;
    } cases[] = {
        {"rectangle", 30, 20, [](int x, int y) { return x >= 3 && x < 25 && y >= 4 && y < 17; }, true},
        {"rectangle at the border", 10, 8, [](int x, int y) { return x < 6 && y >= 2; }, true},
        {"two blobs", 40, 20,
         [](int x, int y) { return (x >= 2 && x < 10 && y >= 2 && y < 8) || (x >= 20 && x < 35 && y >= 9 && y < 18); },
         true},
        {"square ring", 30, 30,
         [](int x, int y) {
             const bool outer = x >= 2 && x < 28 && y >= 2 && y < 28;
             const bool hole = x >= 10 && x < 20 && y >= 10 && y < 20;
             return outer && !hole;
         },
         true},
        {"vertical line", 5, 20, [](int x, int y) { return x == 2 && y >= 3 && y < 17; }, true},
        {"disc", 40, 40, [](int x, int y) { return InDisc(x, y, 20, 20, 15); }, false},
        {"disc ring", 50, 50, [](int x, int y) { return InDisc(x, y, 25, 25, 20) && !InDisc(x, y, 25, 25, 10); },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mask m(c.width, c.height, c.inside);
        auto p = m.Trace();
        ASSERT_TRUE(p);
        ExpectOnTheHalfGrid(m, *p);
        const auto diff = Differences(m, *p);
        if (c.exact)
        {
            EXPECT_TRUE(diff.empty()) << diff.size();
            continue;
        }
        EXPECT_LE(diff.size() * 3, BoundaryPixels(m));
        for (const auto& d : diff)
        {
            bool nearEdge = false;
            for (int dx = -3; dx <= 3; dx++)
                nearEdge |= d.first + dx >= 0 && d.first + dx < c.width &&
                            c.inside(d.first + dx, d.second) != c.inside(d.first, d.second);
            EXPECT_TRUE(nearEdge) << d.first << "," << d.second;
        }
    }
    // The hole of the ring stays empty.
    Mask ring(50, 50, [](int x, int y) { return InDisc(x, y, 25, 25, 20) && !InDisc(x, y, 25, 25, 10); });
    auto p = ring.Trace();
    std::vector<unsigned char> filled(ring.bytes.size(), 0);
    p->ToRaster(filled.data(), 50, 50, 1, Vector2(1, 1), Vector2(0, 0), 1);
    for (int y = 18; y < 32; y++)
        for (int x = 18; x < 32; x++)
            EXPECT_EQ(filled[y * 50 + x], 0) << x << "," << y;
}

// A one-pixel-high run spans no examined row, so the corner at its far lower end goes, as for a
// lone pixel; a diagonal line is one boundary that passes straight through the touching corners.
TEST(PolygonTracing, OnePixelLines)
{
    Mask horizontal(20, 5, [](int x, int y) { return y == 2 && x >= 3 && x < 17; });
    auto h = horizontal.Trace();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetCorners().GetCount(), 3u);
    EXPECT_EQ(h->GetRect(), ocRect(3, 17, 2, 3));

    Mask diagonal(12, 12, [](int x, int y) { return x == y && x >= 1 && x < 10; });
    auto d = diagonal.Trace();
    ASSERT_TRUE(d);
    ExpectOnTheHalfGrid(diagonal, *d);
    EXPECT_EQ(d->GetRect(), ocRect(1, 10, 1, 10));
    std::vector<unsigned char> filled(diagonal.bytes.size(), 0);
    d->ToRaster(filled.data(), 12, 12, 1, Vector2(1, 1), Vector2(0, 0), 1);
    for (int i = 3; i < 9; i++)
        EXPECT_EQ(filled[i * 12 + i], 1) << i;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++)
        {
            if (x != y)
            {
                EXPECT_EQ(filled[y * 12 + x], 0) << x << "," << y;
            }
        }
}

TEST(PolygonTracing, StraightOutlinesKeepOnlyTheirTurns)
{
    Mask rect(30, 20, [](int x, int y) { return x >= 3 && x < 25 && y >= 4 && y < 17; });
    auto p = rect.Trace();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetCorners().GetCount(), 4u);
    EXPECT_EQ(p->GetRect(), ocRect(3, 25, 4, 17));

    // Two blobs: four corners each, joined by the bridge edge walked there and back.
    Mask blobs(40, 20, [](int x, int y) {
        return (x >= 2 && x < 10 && y >= 2 && y < 8) || (x >= 20 && x < 35 && y >= 9 && y < 18);
    });
    auto q = blobs.Trace();
    ASSERT_TRUE(q);
    EXPECT_GE(q->GetCorners().GetCount(), 8u);
    EXPECT_LE(q->GetCorners().GetCount(), 10u);
    EXPECT_EQ(q->GetRect(), ocRect(2, 35, 2, 18));
}
