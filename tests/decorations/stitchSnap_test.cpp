// Snapping a stitching point's end onto its true match: views of a textured plane at known offsets
// in both sample modes, and lens-warped photographs of a textured sphere, with the end released a
// few pixels off the detail.
#include "support/octest.h"
#include "stitch_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using dectest::WindowFixture;
using stitchtest::Pair;

namespace
{
// In these pairs the first image's pixel (160, 65) shows what the second shows at (40, 60).
struct SnapFixture : WindowFixture
{
    explicit SnapFixture(bool wide = true, int dx = 120, int dy = 5, stitchtest::Scene scene = stitchtest::Textured())
        : pair(wide, dx, dy, 200, 150, scene), marker(pair.a.get(), pair.b.get())
    {
        window->current = pair.a.get();
    }

    // Places the second end on the detail and the first end `off` pixels beside its match, as a
    // press completing the point does, and releases there.
    void Complete(ocPoint match, ocPoint detail, ocPoint off, double scale = 1.0)
    {
        window->SetScale(scale);
        marker.SetWindow(window);
        marker.SetThatSpotWarped(Pair::Spot(pair.b.get(), detail.x, detail.y));
        const ocPoint pressed = match + off;
        marker.SetThisSpotWarped(Pair::Spot(pair.a.get(), pressed.x, pressed.y));
        marker.SetSnap(true);
        Drag(marker, pressed, {});
    }

    // How far the first end lies from the pixel position `match`.
    Vector2 Miss(ocPoint match)
    {
        const Vector2 at = marker.GetThisSpotWarped();
        const Vector2 expected = Pair::Spot(pair.a.get(), match.x, match.y);
        return Vector2(at.x - expected.x, at.y - expected.y);
    }

    ~SnapFixture() { marker.SetWindow(nullptr); }

    Pair pair;
    ocStitchDecoration marker;
};

bool WithinAPixel(Vector2 miss)
{
    return std::fabs(miss.x) <= 1.0 && std::fabs(miss.y) <= 1.0;
}
} // namespace

TEST(StitchSnap, CompletedPointSnapsWithinTheReachOfTheZoom)
{
    const ocPoint match(160, 65), detail(40, 60);
    struct Case
    {
        bool wide;
        ocPoint off;
        double scale;
        bool snaps;
    } cases[] = {
        {true, {2, -1}, 1, true},   {false, {-3, 3}, 1, true},  {true, {4, 0}, 1, true},
        {true, {5, 0}, 1, false},   {false, {0, -6}, 0.5, true}, {true, {6, -2}, 0.5, true},
        {true, {1, 1}, 5, false},   {true, {9, 0}, 0.5, false},
    };
    for (const Case& c : cases)
    {
        SnapFixture f(c.wide);
        f.Complete(match, detail, c.off, c.scale);
        const Vector2 miss = f.Miss(match);
        if (c.snaps)
        {
            EXPECT_TRUE(WithinAPixel(miss)) << c.off.x << "," << c.off.y << " at " << c.scale << ": " << miss.x
                                            << "," << miss.y;
            EXPECT_EQ(f.window->reports.size(), 1u);
        }
        else
        {
            EXPECT_EQ(miss.x, c.off.x) << c.off.x << "," << c.off.y << " at " << c.scale;
            EXPECT_EQ(miss.y, c.off.y);
            EXPECT_TRUE(f.window->reports.empty());
        }
    }
}

TEST(StitchSnap, TheSecondEndSnapsOntoTheFirst)
{
    SnapFixture f;
    f.window->current = f.pair.b.get();
    f.marker.SetWindow(f.window);
    f.marker.SetThisSpotWarped(Pair::Spot(f.pair.a.get(), 160, 65));
    f.marker.SetThatSpotWarped(Pair::Spot(f.pair.b.get(), 42, 59));
    f.marker.SetSnap(true);
    f.Drag(f.marker, ocPoint(42, 59), {});
    const Vector2 at = f.marker.GetThatSpotWarped();
    const Vector2 expected = Pair::Spot(f.pair.b.get(), 40, 60);
    EXPECT_TRUE(WithinAPixel(Vector2(at.x - expected.x, at.y - expected.y))) << at.x << "," << at.y;
}

TEST(StitchSnap, DoubleClickSnapsAcrossTheWholeWindowOnce)
{
    const ocPoint match(160, 65), detail(40, 60), off(9, -7);
    SnapFixture f;
    f.Complete(match, detail, off);
    EXPECT_EQ(f.Miss(match).x, off.x);  // beyond four pixels at this zoom

    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    f.marker.OnLButtonDblClk(click, match + off);
    f.Drag(f.marker, match + off, {});
    EXPECT_TRUE(WithinAPixel(f.Miss(match)));

    // The snap served that release only.
    f.Drag(f.marker, match, {ocPoint(match.x + 3, match.y)});
    EXPECT_EQ(f.Miss(match).x, 3.0);
}

TEST(StitchSnap, ReleaseWithAltPlacesTheEndAsItIs)
{
    const ocPoint match(160, 65), detail(40, 60), off(2, -1);
    SnapFixture f;
    f.window->SetScale(1.0);
    f.marker.SetWindow(f.window);
    f.marker.SetThatSpotWarped(Pair::Spot(f.pair.b.get(), detail.x, detail.y));
    f.marker.SetThisSpotWarped(Pair::Spot(f.pair.a.get(), match.x, match.y));
    f.marker.SetSnap(true);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    f.marker.OnLButtonDown(down, match);
    wxMouseEvent move(wxEVT_MOTION);
    f.marker.OnMouseMove(move, match + off);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetAltDown(true);
    f.marker.OnLButtonUp(up, match + off);
    EXPECT_EQ(f.Miss(match).x, off.x);
    EXPECT_EQ(f.Miss(match).y, off.y);
    EXPECT_EQ(f.window->reports.size(), 1u);
}

TEST(StitchSnap, NoSnapWithoutTheOtherEndOrWithoutPicture)
{
    // The other end not placed yet: nothing to match, even after a double-click.
    {
        SnapFixture f;
        f.marker.SetWindow(f.window);
        f.marker.SetThisSpotWarped(Pair::Spot(f.pair.a.get(), 162, 64));
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        f.marker.OnLButtonDblClk(click, ocPoint(162, 64));
        f.Drag(f.marker, ocPoint(162, 64), {});
        EXPECT_EQ(f.Miss(ocPoint(162, 64)).x, 0.0);
        EXPECT_EQ(f.Miss(ocPoint(162, 64)).y, 0.0);
    }
    // The second image's window holds no picture.
    {
        SnapFixture f;
        f.pair.right->SetFunction([](int x, int y, int k) { return (aligntest::Texture(x + 120, y + 5, k)) | 1; });
        f.pair.b->Invalidate();
        f.Complete(ocPoint(160, 65), ocPoint(40, 60), ocPoint(2, -1));
        EXPECT_EQ(f.Miss(ocPoint(160, 65)).x, 2.0);
    }
}

TEST(StitchSnap, LeavesTheExposureOfTheSearchingImageAsItWas)
{
    SnapFixture f;
    f.pair.b->m_ExposureRatio = 1.7;
    f.pair.b->m_ReferenceExposure = 0.8;
    f.pair.b->m_Exposure = 1.36;
    f.Complete(ocPoint(160, 65), ocPoint(40, 60), ocPoint(2, 2));
    EXPECT_TRUE(WithinAPixel(f.Miss(ocPoint(160, 65))));
    EXPECT_EQ(f.pair.b->m_ExposureRatio, 1.7);
    EXPECT_EQ(f.pair.b->m_ReferenceExposure, 0.8);
    EXPECT_EQ(f.pair.b->m_Exposure, 1.36);
}

TEST(StitchSnap, EndsNearTheEdgesSnapInWindowsCentredOnThem)
{
    // Ten pixels from the left edge the windows are twenty pixels wide around the ends.
    {
        SnapFixture f(true, -30, 4);
        f.Complete(ocPoint(8, 65), ocPoint(38, 61), ocPoint(2, -1));
        EXPECT_TRUE(WithinAPixel(f.Miss(ocPoint(8, 65))));
    }
    // Near the right edge the detail lies only in the last columns of the first image: a window
    // that kept its start there would see none of it.
    {
        const stitchtest::Scene edgeOnly = [](int x, int y, int k) {
            return x >= 188 ? aligntest::Texture(x, y, k) : 30000;
        };
        SnapFixture f(true, 30, 4, edgeOnly);
        f.Complete(ocPoint(190, 70), ocPoint(160, 66), ocPoint(3, -2));
        EXPECT_TRUE(WithinAPixel(f.Miss(ocPoint(190, 70)))) << f.Miss(ocPoint(190, 70)).x << ","
                                                             << f.Miss(ocPoint(190, 70)).y;
    }
}

TEST(StitchSnap, LensWarpedPhotographsOfASphereSnapByTheirTurn)
{
    using namespace aligntest;
    for (Projection projection : {ProjectionSpherical, ProjectionCylindrical})
    {
        ocPanoramaDoc doc;
        MakeDocument(doc, true);
        Camera camera{300, 0.03, 0, 0, 0, 400, 300};
        const double turn = 20;
        std::vector<std::unique_ptr<FunctionImage>> photos;
        std::vector<std::unique_ptr<ocAlignableFlatSourceImage>> images;
        for (int k = 0; k < 2; ++k)
        {
            camera.heading = k * turn;
            photos.push_back(std::make_unique<FunctionImage>(&doc, camera.width, camera.height, SphereView(camera)));
            images.push_back(Wrap<ocAlignableFlatSourceImage>(doc, photos.back().get(), k ? images[0].get() : nullptr));
            SetLens(images.back().get(), camera, projection);
            images.back()->LoadRaw(QualityNormal);
        }
        // The second photograph's warped grid lies the turn's arc to the right of the first's.
        const double arc = camera.focalLength * turn * kPi / 180;
        const Vector2 detail(-70, 12);
        const Vector2 match(detail.x + arc, detail.y);

        WindowFixture f;
        f.window->current = images[0].get();
        ocStitchDecoration marker(images[0].get(), images[1].get());
        marker.SetWindow(f.window);
        marker.SetThatSpotWarped(detail);
        marker.SetThisSpotWarped(Vector2(match.x + 2, match.y - 2));
        marker.SetSnap(true);
        const Vector2 placed = marker.GetThisSpotWarped();
        const ocPoint pressed(static_cast<int>(std::floor(images[0]->m_Width / 2.0 + placed.x)),
                              static_cast<int>(std::floor(images[0]->m_Height / 2.0 + placed.y)));
        f.Drag(marker, pressed, {});
        // The two warped grids lie a fraction of a pixel apart; the snap moves by whole pixels.
        const Vector2 at = marker.GetThisSpotWarped();
        EXPECT_NEAR(at.x, match.x, 1.0 + 1e-9) << projection;
        EXPECT_NEAR(at.y, match.y, 1.0 + 1e-9) << projection;
        EXPECT_GT(std::fabs(at.x - match.x - 2), 0.5) << "not snapped";
        marker.SetWindow(nullptr);
    }
}
