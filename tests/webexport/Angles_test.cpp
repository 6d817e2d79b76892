// Viewing angles of points and hotspots of exported panoramas, with the geometry an export run
// derives from the panorama behind the image.
#include "decorations/ocHotspot.h"
#include "decorations/ocRectDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "web_fixture.h"
#include "webexport/ocExport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
struct Angles : ::testing::Test
{
    // The geometry of a run of a w x h panorama of the projection, unit scale, no offset.
    ocExport& Run(Projection projection, int w, int h, double hfov, double above, double below)
    {
        ocImage* image = pictures.Synthetic(w, h);
        image->m_Projection = projection;
        image->m_HFov = hfov;
        image->m_VFovAbove = above;
        image->m_VFovBelow = below;
        const std::string path = octest::MakeTempDir("angles") + "/a.jpg";
        EXPECT_TRUE(exporter.Export(nullptr, image, webtest::W(path), nullptr, Vector2(1, 1), Vector2(0, 0),
                                    wxString(), nullptr, nullptr, nullptr, false, 0, 0));
        return exporter;
    }

    webtest::Pictures pictures;
    ocExport exporter;
};

struct Point
{
    double x, y, pan, tilt;
};

void ExpectAngles(ocExport& e, std::initializer_list<Point> points)
{
    for (const Point& p : points)
    {
        SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
        EXPECT_NEAR(e.Pan(p.x, p.y), p.pan, 1e-6);
        EXPECT_NEAR(e.Tilt(p.x, p.y), p.tilt, 1e-6);
    }
}

std::unique_ptr<ocDecoration> Untilted(ocDecoration* decoration, bool untilted = true)
{
    ocHotspot* hotspot = new ocHotspot;
    hotspot->SetIsUntilted(untilted);
    decoration->SetHotspot(hotspot);
    return std::unique_ptr<ocDecoration>(decoration);
}
}  // namespace

TEST_F(Angles, SphericalCylindricalAndFlat)
{
    // 360 x 180 degrees on 720 x 360 pixels: half a degree a pixel.
    ExpectAngles(Run(ProjectionSpherical, 720, 360, 360, 90, 90),
                 {{360, 180, 0, 0}, {720, 180, 180, 0}, {0, 0, -180, 90}, {540, 270, 90, -45}});

    // Cylindrical: the tilt is the arc tangent of the distance from the horizon over the focal
    // length in pixels, so equal steps give shrinking angles.
    ocExport& c = Run(ProjectionCylindrical, 360, 200, 90, 30, 30);
    const double focal = 1 / c.m_RadiansPerPixel;
    const double t1 = c.Tilt(180, c.m_HorizonY - 50);
    const double t2 = c.Tilt(180, c.m_HorizonY - 100);
    EXPECT_NEAR(t1, std::atan(50 / focal) * 180 / M_PI, 1e-9);
    EXPECT_LT(t2 - t1, t1);
    EXPECT_NEAR(c.Pan(360, 0), 45, 1e-9);

    ocExport& flat = Run(ProjectionFlat, 100, 50, 60, 20, 20);
    ExpectAngles(flat, {{0, 0, 0, 0}, {99, 49, 0, 0}});
    double pan, tilt, hfov, vfov;
    std::unique_ptr<ocDecoration> rect = Untilted(new ocRectDecoration(ocPoint(10, 10), ocSize(20, 20)), false);
    flat.GetPanTiltFov(rect.get(), &pan, &tilt, &hfov, &vfov);
    EXPECT_EQ(std::vector<double>({pan, tilt, hfov, vfov}), std::vector<double>({0, 0, 0, 0}));
}

TEST_F(Angles, CubeLayouts)
{
    // Six faces of 100 pixels in a row: front, right, back, left, up, down.
    ExpectAngles(Run(ProjectionCubicQTVR, 600, 100, 90, 45, 45),
                 {{50, 50, 0, 0}, {150, 50, 90, 0}, {250, 50, 180, 0}, {350, 50, -90, 0}, {100, 50, 45, 0}});
    EXPECT_NEAR(exporter.Tilt(450, 50), 90, 1e-9);
    EXPECT_NEAR(exporter.Tilt(550, 50), -90, 1e-9);
    EXPECT_NEAR(exporter.Tilt(50, 0), 45, 1e-9);

    // Native: four columns, the faces above and below cut in quarters over the side faces.
    ocExport& native = Run(ProjectionCubicNative, 400, 200, 90, 45, 45);
    ExpectAngles(native, {{50, 100, 0, 0}, {150, 100, 90, 0}});
    EXPECT_NEAR(native.Tilt(50, 0), 90, 1e-9);
    EXPECT_NEAR(native.Tilt(150, 200), -90, 1e-9);
    // Half a face above the centre of a side face, seen from the cube's centre.
    EXPECT_NEAR(native.Tilt(50, 75), std::atan(0.5) * 180 / M_PI, 1e-9);

    // Cruciform: a cross on a 4 x 3 grid, up and down over column 1.
    ocExport& cross = Run(ProjectionCubicCruciform, 400, 300, 90, 45, 45);
    EXPECT_NEAR(cross.Tilt(150, 50), 90, 1e-9);
    EXPECT_NEAR(cross.Tilt(150, 250), -90, 1e-9);
    ExpectAngles(cross, {{150, 150, 90, 0}, {50, 150, 0, 0}});
    EXPECT_NEAR(cross.Pan(350, 150), -90, 1e-9);
}

TEST_F(Angles, HotspotsAreClampedOrLevelled)
{
    // 360 x 80 degrees on 720 x 160 pixels: the horizon at row 80.
    ocExport& e = Run(ProjectionSpherical, 720, 160, 360, 40, 40);
    double pan, tilt, hfov, vfov;

    // A spot beyond the image keeps within the sphere; an untilted one sits on the horizon.
    std::unique_ptr<ocDecoration> spot = Untilted(new ocSpotDecoration(ocPoint(800, 270)), false);
    e.GetPanTiltFov(spot.get(), &pan, &tilt, &hfov, &vfov);
    EXPECT_EQ(pan, 180);
    EXPECT_EQ(tilt, -90);
    EXPECT_EQ(hfov + vfov, 0);
    spot = Untilted(new ocSpotDecoration(ocPoint(360, 10)));
    e.GetPanTiltFov(spot.get(), &pan, &tilt, &hfov, &vfov);
    EXPECT_EQ(tilt, 0);

    // A rectangle symmetric about the horizon: tilt 0, its height in degrees.
    std::unique_ptr<ocDecoration> rect = Untilted(new ocRectDecoration(ocPoint(340, 60), ocSize(40, 40)), false);
    e.GetPanTiltFov(rect.get(), &pan, &tilt, &hfov, &vfov);
    EXPECT_NEAR(pan, 0, 1e-9);
    EXPECT_NEAR(tilt, 0, 1e-9);
    EXPECT_NEAR(hfov, 20, 1e-9);
    EXPECT_NEAR(vfov, 20, 1e-9);

    // Untilted from 30 degrees above to 10 below: levelled to 30 below when the image reaches
    // that far, to its lower edge when it does not.
    rect = Untilted(new ocRectDecoration(ocPoint(340, 20), ocSize(40, 80)));
    e.GetPanTiltFov(rect.get(), &pan, &tilt, &hfov, &vfov);
    EXPECT_NEAR(tilt, 0, 1e-9);
    EXPECT_NEAR(vfov, 60, 1e-9);
    ocExport& shallow = Run(ProjectionSpherical, 720, 120, 360, 40, 20);
    rect = Untilted(new ocRectDecoration(ocPoint(340, 20), ocSize(40, 80)));
    shallow.GetPanTiltFov(rect.get(), &pan, &tilt, &hfov, &vfov);
    EXPECT_NEAR(tilt, 5, 1e-9);
    EXPECT_NEAR(vfov, 50, 1e-9);
}
