// Projection geometry: round trips of every projection, known directions (centre, horizon, poles,
// face centres), the side/top boundary of a cube face, the empty cells of the cross, wrapping of
// longitudes onto cube faces, and the view count of flat images.
#include "stages/ocProjectionMap.h"

#include <gtest/gtest.h>

#include <cmath>

using ocProjectionMap::Geometry;
using ocProjectionMap::Window;

namespace
{
// Direction then point again, for every pixel centre of the image.
void ExpectRoundTrip(const Geometry& g)
{
    for (double y = 0.5; y < g.H; y += 7)
        for (double x = 0.5; x < g.W; x += 7)
        {
            double theta, phi, sx, sy;
            Window w;
            ASSERT_TRUE(g.ToDirection(x, y, theta, phi));
            g.ToPoint(theta, phi, sx, sy, w);
            ASSERT_NEAR(sx, x, 1e-9) << x << "," << y;
            ASSERT_NEAR(sy, y, 1e-9) << x << "," << y;
        }
}

void ExpectDirection(const Geometry& g, double x, double y, double theta, double phi)
{
    double t, p;
    ASSERT_TRUE(g.ToDirection(x, y, t, p));
    EXPECT_NEAR(t, theta, 1e-12) << x << "," << y;
    EXPECT_NEAR(p, phi, 1e-12) << x << "," << y;
}

// A pole has every longitude.
void ExpectPole(const Geometry& g, double x, double y, double phi)
{
    double t, p;
    ASSERT_TRUE(g.ToDirection(x, y, t, p));
    EXPECT_NEAR(p, phi, 1e-12) << x << "," << y;
}
} // namespace

TEST(ProjectionMap, SphericalAndCylindricalRoundTrip)
{
    ExpectRoundTrip(Geometry(ProjectionSpherical, 3600, 1800, 360, 900));
    ExpectRoundTrip(Geometry(ProjectionSpherical, 1000, 300, 120, 120));
    ExpectRoundTrip(Geometry(ProjectionCylindrical, 3600, 1200, 360, 500));
    ExpectRoundTrip(Geometry(ProjectionCylindrical, 800, 700, 90, 350));
}

TEST(ProjectionMap, SphericalCentreHorizonAndPoles)
{
    const Geometry g(ProjectionSpherical, 3600, 1800, 360, 900);
    ExpectDirection(g, 1800, 900, 0, 0);
    ExpectDirection(g, 0, 0, -M_PI, -M_PI / 2);
    ExpectDirection(g, 3600, 1800, M_PI, M_PI / 2);
    ExpectDirection(g, 2700, 900, M_PI / 2, 0);
    EXPECT_DOUBLE_EQ(g.p, 3600 / (2 * M_PI));
}

TEST(ProjectionMap, CylindricalLatitudeThroughTangent)
{
    const Geometry g(ProjectionCylindrical, 3600, 1200, 360, 500);
    ExpectDirection(g, 1800, 500, 0, 0);
    ExpectDirection(g, 1800, 500 - g.p, 0, -M_PI / 4);
    ExpectDirection(g, 900, 500 + g.p * std::sqrt(3.0), -M_PI / 2, M_PI / 3);
}

// A flat image is a row of perspective views; the inverse is worked out here from the view
// geometry itself: the view whose centre longitude is nearest, then the plane at its focal length.
TEST(ProjectionMap, FlatViewsRoundTrip)
{
    for (double hfov : {90.0, 180.0, 300.0, 360.0})
    {
        const Geometry g(ProjectionFlat, 1200, 500, hfov, 250);
        const double alpha = hfov / g.views * M_PI / 180, start = -hfov * M_PI / 360;
        for (double y = 0.5; y < g.H; y += 13)
            for (double x = 0.5; x < g.W; x += 13)
            {
                double theta, phi;
                ASSERT_TRUE(g.ToDirection(x, y, theta, phi));
                double rel = theta - start;
                if (rel < 0)
                    rel += 2 * M_PI;
                const int k = std::min(g.views - 1, static_cast<int>(rel / alpha));
                const double u = g.fo * std::tan(rel - (k + 0.5) * alpha);
                const double v = std::tan(phi) * std::sqrt(u * u + g.fo * g.fo);
                ASSERT_NEAR(k * g.Fo + g.Fo / 2 + u, x, 1e-9) << hfov;
                ASSERT_NEAR(v + g.H / 2, y, 1e-9) << hfov;
            }
    }
}

TEST(ProjectionMap, FlatViewCountAndSeams)
{
    EXPECT_EQ(ocProjectionMap::FlatViews(120), 1);
    EXPECT_EQ(ocProjectionMap::FlatViews(180), 2);
    EXPECT_EQ(ocProjectionMap::FlatViews(240), 2);
    EXPECT_EQ(ocProjectionMap::FlatViews(300), 3);
    EXPECT_EQ(ocProjectionMap::FlatViews(315), 3);
    EXPECT_EQ(ocProjectionMap::FlatViews(360), 4);

    // 180 degrees: two views of 90 degrees, 500 pixels wide with a focal length of 250.
    const Geometry g(ProjectionFlat, 1000, 400, 180, 200);
    EXPECT_EQ(g.views, 2);
    EXPECT_DOUBLE_EQ(g.fo, 250);
    ExpectDirection(g, 250, 200, -M_PI / 4, 0);
    ExpectDirection(g, 500, 200, 0, 0);
    ExpectDirection(g, 0, 200, -M_PI / 2, 0);
    ExpectDirection(g, 750, 450, M_PI / 4, M_PI / 4);
    ExpectDirection(g, 1000, 450, M_PI / 2, std::atan(250 / std::sqrt(2 * 250.0 * 250.0)));
}

// Every face pixel maps back onto itself; the half top and bottom faces of the native layout hold
// each corner region twice, and a direction there may come back in the neighbouring column's copy,
// which shows the same direction.
TEST(ProjectionMap, CubeLayoutsRoundTripOntoTheirOwnPixelCentres)
{
    const struct
    {
        Projection p;
        int w, h;
    } layouts[] = {{ProjectionCubicQTVR, 6 * 16, 16}, {ProjectionCubicNative, 4 * 16, 2 * 16}, {ProjectionCubicCruciform, 4 * 16, 3 * 16}};
    for (const auto& l : layouts)
    {
        const Geometry g(l.p, l.w, l.h, 360, l.h / 2.0);
        int faces = 0;
        for (int y = 0; y < l.h; ++y)
            for (int x = 0; x < l.w; ++x)
            {
                double theta, phi, sx, sy, t2, p2;
                Window w;
                if (!g.ToDirection(x + 0.5, y + 0.5, theta, phi))
                    continue;
                ++faces;
                g.ToPoint(theta, phi, sx, sy, w);
                ASSERT_TRUE(w.c0 <= sx && sx < w.c1 && w.r0 <= sy && sy < w.r1) << l.p << ": " << x << "," << y;
                if (l.p != ProjectionCubicNative)
                {
                    ASSERT_NEAR(sx, x + 0.5, 1e-9) << l.p << ": " << x << "," << y;
                    ASSERT_NEAR(sy, y + 0.5, 1e-9) << l.p << ": " << x << "," << y;
                }
                ASSERT_TRUE(g.ToDirection(sx, sy, t2, p2));
                ASSERT_NEAR(std::remainder(t2 - theta, 2 * M_PI), 0, 1e-9) << l.p << ": " << x << "," << y;
                ASSERT_NEAR(p2, phi, 1e-9) << l.p << ": " << x << "," << y;
            }
        EXPECT_EQ(faces, l.p == ProjectionCubicCruciform ? 6 * 16 * 16 : l.w * l.h) << l.p;
    }
}

TEST(ProjectionMap, CubeFaceCentres)
{
    const double F = 100;
    const Geometry row(ProjectionCubicQTVR, 6 * F, F, 360, F / 2);
    ExpectDirection(row, F / 2, F / 2, 0, 0);
    ExpectDirection(row, 1.5 * F, F / 2, M_PI / 2, 0);
    ExpectDirection(row, 3.5 * F, F / 2, -M_PI / 2, 0); // 270 degrees wraps to -90
    ExpectPole(row, 4.5 * F, F / 2, -M_PI / 2);
    ExpectPole(row, 5.5 * F, F / 2, M_PI / 2);
    // The top face's edge with the front face is at its bottom.
    ExpectDirection(row, 4.5 * F, F, 0, -M_PI / 4);

    const Geometry native(ProjectionCubicNative, 4 * F, 2 * F, 360, F);
    ExpectDirection(native, 1.5 * F, F, M_PI / 2, 0);
    ExpectPole(native, 2.5 * F, 0, -M_PI / 2); // the pole on the top edge
    ExpectPole(native, 0.5 * F, 2 * F, M_PI / 2);
    ExpectDirection(native, 1.5 * F, F / 2, M_PI / 2, -M_PI / 4);

    const Geometry cross(ProjectionCubicCruciform, 4 * F, 3 * F, 360, 1.5 * F);
    ExpectDirection(cross, 1.5 * F, 1.5 * F, 0, 0);
    ExpectDirection(cross, 0.5 * F, 1.5 * F, -M_PI / 2, 0);
    ExpectPole(cross, 1.5 * F, 0.5 * F, -M_PI / 2);
    ExpectPole(cross, 1.5 * F, 2.5 * F, M_PI / 2);
}

TEST(ProjectionMap, CrossEmptyCellsAndBelowAreBlank)
{
    const double F = 40;
    const Geometry cross(ProjectionCubicCruciform, 4 * F, 3 * F, 360, 1.5 * F);
    double theta, phi;
    for (int col = 0; col < 4; ++col)
        for (int row : {0, 2})
            for (double dx : {0.5, F / 2, F - 0.5})
            {
                if (col != 1)
                {
                    EXPECT_FALSE(cross.ToDirection(col * F + dx, row * F + F / 2, theta, phi)) << col << "," << row;
                }
            }
    EXPECT_FALSE(cross.ToDirection(1.5 * F, 3 * F + 0.5, theta, phi));
    EXPECT_FALSE(cross.ToDirection(1.5 * F, 4 * F, theta, phi));
}

TEST(ProjectionMap, FortyFiveDegreesUpAtASideCentreIsStillTheSideFace)
{
    const double F = 100;
    for (Projection p : {ProjectionCubicQTVR, ProjectionCubicNative, ProjectionCubicCruciform})
    {
        const double h = p == ProjectionCubicQTVR ? F : p == ProjectionCubicNative ? 2 * F : 3 * F;
        const Geometry g(p, p == ProjectionCubicQTVR ? 6 * F : 4 * F, h, 360, 0);
        double sx, sy;
        Window side, top;
        g.ToPoint(0, -M_PI / 4, sx, sy, side);
        EXPECT_NEAR(sy, side.r0 + (side.r1 - side.r0) / 2.0 - F / 2, 1e-9) << p;
        g.ToPoint(0, -M_PI / 4 - 1e-9, sx, sy, top);
        EXPECT_FALSE(top.r0 == side.r0 && top.c0 == side.c0 && top.r1 == side.r1) << p;
    }
}

TEST(ProjectionMap, MinusHalfTurnFallsOnTheBackFace)
{
    const double F = 100;
    double sx, sy;
    Window w;
    Geometry(ProjectionCubicQTVR, 6 * F, F, 360, 0).ToPoint(-M_PI, 0, sx, sy, w);
    EXPECT_EQ(w.c0, 2 * F);
    EXPECT_NEAR(sx, 2.5 * F, 1e-9); // straight back: the back face's centre
    Geometry(ProjectionCubicNative, 4 * F, 2 * F, 360, 0).ToPoint(-M_PI, 0, sx, sy, w);
    EXPECT_EQ(w.c0, 2 * F);
    Geometry(ProjectionCubicCruciform, 4 * F, 3 * F, 360, 0).ToPoint(-M_PI, 0, sx, sy, w);
    EXPECT_EQ(w.c0, 3 * F);
    EXPECT_EQ(w.r0, F);
}

// Equal face sizes: every face pixel of one layout lands on the centre of the matching pixel of
// another.
TEST(ProjectionMap, CubeLayoutsOfOneFaceSizeMeetOnPixelCentres)
{
    const double F = 16;
    const Geometry row(ProjectionCubicQTVR, 6 * F, F, 360, 0), cross(ProjectionCubicCruciform, 4 * F, 3 * F, 360, 0),
        native(ProjectionCubicNative, 4 * F, 2 * F, 360, 0);
    for (const Geometry* out : {&row, &cross, &native})
        for (const Geometry* in : {&row, &cross, &native})
            for (int y = 0; y < out->H; ++y)
                for (int x = 0; x < out->W; ++x)
                {
                    double theta, phi, sx, sy;
                    Window w;
                    if (!out->ToDirection(x + 0.5, y + 0.5, theta, phi))
                        continue;
                    in->ToPoint(theta, phi, sx, sy, w);
                    ASSERT_NEAR(sx - std::floor(sx), 0.5, 1e-9);
                    ASSERT_NEAR(sy - std::floor(sy), 0.5, 1e-9);
                    ASSERT_TRUE(w.c0 <= sx && sx < w.c1 && w.r0 <= sy && sy < w.r1);
                }
}
