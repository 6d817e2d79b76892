/*
 * Checks the circle, spot and flag decorations: how their bounds relate to centre or spot, where
 * they can be hit, how drags change them, and what they paint into a mask or onto a bitmap. Mask
 * tests compare painted bytes with an independently computed disc and then try to recognise the
 * shape again from its bounding box. Mouse tests attach the shape to a test window, whose scale
 * and cursor affect the outcome, before hovering or dragging. Drawing tests make that window the
 * active one and probe single pixels.
 */
#include "support/octest.h"
#include "test_window.h"

#include "decorations/ocCircleDecoration.h"
#include "decorations/ocSpotDecoration.h"
#include "services/CoreGlobals.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <memory>
#include <vector>

using dectest::WindowFixture;

namespace
{
// A one-byte-per-pixel mask holding a disc of the given radius about (cx, cy), by pixel centres.
std::vector<unsigned char> Disc(int width, int height, double cx, double cy, double radius)
{
    // A pixel belongs to the disc when its centre lies strictly inside. About (15, 13) with radius
    // 10, column 24 in row 12 has 9.5² + 0.5² = 90.5 < 100 and is set, while column 25 gives 110.5
    // and is not.
    std::vector<unsigned char> mask(static_cast<size_t>(width) * height, 0);
    for (int r = 0; r < height; r++)
        for (int c = 0; c < width; c++)
            if ((c + 0.5 - cx) * (c + 0.5 - cx) + (r + 0.5 - cy) * (r + 0.5 - cy) < radius * radius)
                mask[static_cast<size_t>(width) * r + c] = 1;
    return mask;
}
} // namespace

TEST(CircleDecoration, HitTestOnOutlineAndCross)
{
    WindowFixture f;
    ocCircleDecoration circle(0, 0, 100, 100);
    circle.SetWindow(f.window);
    EXPECT_TRUE(circle.GetMovable());
    EXPECT_EQ(circle.HitTest(ocPoint(100, 50)), ocWindow::crsSizeWE);
    EXPECT_EQ(circle.HitTest(ocPoint(50, 0)), ocWindow::crsSizeNS);
    // Y grows downwards, so (85, 85) is at the lower right. It lies about 49.5 from the centre
    // (50, 50), close enough to the radius of 50 to count as outline.
    EXPECT_EQ(circle.HitTest(ocPoint(85, 85)), ocWindow::crsSizeNWSE);
    EXPECT_EQ(circle.HitTest(ocPoint(15, 85)), ocWindow::crsSizeNESW);
    EXPECT_EQ(circle.HitTest(ocPoint(85, 15)), ocWindow::crsSizeNESW);
    EXPECT_EQ(circle.HitTest(ocPoint(50, 30)), ocWindow::crsHandOpen);
    // About 28 from the centre, this point is inside the circle but off both the outline and the
    // arms of the cross.
    EXPECT_EQ(circle.HitTest(ocPoint(30, 30)), nullptr);
    EXPECT_EQ(circle.HitTest(ocPoint(110, 50)), nullptr);
    circle.SetMovable(false);
    EXPECT_EQ(circle.HitTest(ocPoint(50, 30)), nullptr);
}

TEST(CircleDecoration, DragResizesAboutTheCentreOrMoves)
{
    {
        WindowFixture f;
        ocCircleDecoration circle(0, 0, 100, 100);
        circle.SetWindow(f.window);
        f.window->SetCursor(ocWindow::crsSizeNS, L"test");
        // The pointer ends 70 below the centre (50, 50), which becomes the new radius on all
        // sides: -20 to 120.
        f.Drag(circle, ocPoint(50, 100), {ocPoint(50, 120)});
        EXPECT_EQ(circle.GetRect(), ocRect(-20, 120, -20, 120));
        EXPECT_EQ(f.window->reports.size(), 1u);
    }
    {
        WindowFixture f;
        ocCircleDecoration circle(0, 0, 100, 100);
        circle.SetWindow(f.window);
        f.Hover(circle, ocPoint(50, 30));
        // The drag starts on the cross and so moves the circle by the pointer's whole way, (10,
        // 15), keeping its size. Unlike resizing, a move is not reported.
        f.Drag(circle, ocPoint(50, 30), {ocPoint(55, 30), ocPoint(60, 45)});
        EXPECT_EQ(circle.GetRect(), ocRect(10, 110, 15, 115));
        EXPECT_TRUE(f.window->reports.empty());
    }
    {
        // A new circle from the zero-size prototype grows around the pressed point.
        WindowFixture f;
        ocCircleDecoration circle(40, 40, 40, 40);
        circle.SetWindow(f.window);
        f.window->SetCursor(ocWindow::crsMovableCircle, L"test");
        // The distance from (40, 40) to (43, 44) is 5, so the box runs from 35 to 45.
        f.Drag(circle, ocPoint(40, 40), {ocPoint(43, 44)});
        EXPECT_EQ(circle.GetRect(), ocRect(35, 45, 35, 45));
    }
}

TEST(CircleDecoration, MaskDiscAndRecognition)
{
    ocCircleDecoration circle(0, 0, 20, 20);
    std::vector<unsigned char> painted(40 * 30, 0);
    // The offset (5, 3) puts the circle's centre (10, 10) at (15, 13) in the raster.
    circle.ToRaster(painted.data(), 40, 30, 1, Vector2(1, 1), Vector2(5, 3), 1);
    EXPECT_EQ(painted, Disc(40, 30, 15, 13, 10));

    std::unique_ptr<ocCircleDecoration> found(
        ocCircleDecoration::FromRaster(painted.data(), 40, 30, 5, 3, 25, 23, 1));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetRect(), ocRect(5, 25, 3, 23));
    // A box 21 wide and 20 high cannot hold a circle, and a square box filled to its corners, as
    // below, is not one either.
    EXPECT_EQ(ocCircleDecoration::FromRaster(painted.data(), 40, 30, 5, 3, 26, 23, 1), nullptr);
    std::vector<unsigned char> full(40 * 30, 1);
    EXPECT_EQ(ocCircleDecoration::FromRaster(full.data(), 40, 30, 5, 3, 25, 23, 1), nullptr);

    // Partly outside the raster: only what lies inside is painted.
    std::vector<unsigned char> edge(10 * 10, 0);
    // The centre lands at (5, 5). The farthest pixel centre is only about 6.4 away, so all 100
    // pixels are painted and nothing may be written past them.
    circle.ToRaster(edge.data(), 10, 10, 1, Vector2(1, 1), Vector2(-5, -5), 1);
    EXPECT_EQ(edge, Disc(10, 10, 5, 5, 10));
}

TEST(SpotDecoration, BoundsFollowTheSpot)
{
    ocSpotDecoration spot(ocPoint(100, 50));
    // The spot is the middle of a box reaching 10 pixels to each side, so setting either the
    // position or the spot moves the other by 10.
    EXPECT_EQ(spot.GetRect(), ocRect(90, 110, 40, 60));
    EXPECT_TRUE(spot.IsSpot());
    spot.SetPosition(0, 0);
    EXPECT_EQ(spot.GetSpot(), ocPoint(10, 10));
    spot.SetSpot(ocPoint(30, 40));
    EXPECT_EQ(spot.GetPosition(), ocPoint(20, 30));
    std::unique_ptr<ocDecoration> copy(spot.Clone());
    EXPECT_EQ(copy->GetSpot(), ocPoint(30, 40));

    ocFlagDecoration flag(ocPoint(100, 50));
    // A flag stands on its spot: the box reaches 3 to the left, 13 to the right and 20 up, and
    // ends at the spot's Y. Position and spot therefore differ by (3, 20).
    EXPECT_EQ(flag.GetRect(), ocRect(97, 113, 30, 50));
    flag.SetSpot(10, 10);
    EXPECT_EQ(flag.GetPosition(), ocPoint(7, -10));
    flag.SetPosition(ocPoint(0, 0));
    EXPECT_EQ(flag.GetSpot(), ocPoint(3, 20));
    std::unique_ptr<ocDecoration> flagCopy(flag.Clone());
    // Clone must keep the concrete class; a plain spot would have other bounds.
    EXPECT_EQ(flagCopy->GetClassInfo(), wxCLASSINFO(ocFlagDecoration));
    EXPECT_EQ(flagCopy->GetRect(), flag.GetRect());
}

TEST(SpotDecoration, HitRadiusIsTenWindowPixelsAtLeastTwoImagePixels)
{
    WindowFixture f;
    ocSpotDecoration spot(ocPoint(100, 100));
    spot.SetWindow(f.window);
    const struct
    {
        double scale;
        int inside, outside;  // x offsets of the test point from the spot
    } cases[] = {{1, 9, 10}, {0.25, 39, 40}, {10, 1, 2}};
    for (const auto& c : cases)
    {
        f.window->SetScale(c.scale);
        EXPECT_EQ(spot.HitTest(ocPoint(100 + c.inside, 99)), ocWindow::crsHandOpen) << c.scale;
        EXPECT_EQ(spot.HitTest(ocPoint(100 + c.outside, 99)), nullptr) << c.scale;
    }
    f.window->SetScale(1);
    spot.SetEnabled(false);
    EXPECT_EQ(spot.HitTest(ocPoint(100, 100)), nullptr);
}

TEST(SpotDecoration, DragMovesSpotAndBoundsUnlessFixed)
{
    WindowFixture f;
    ocSpotDecoration spot(ocPoint(100, 100));
    spot.SetWindow(f.window);
    // The press is one pixel off the spot, and the spot keeps that distance: it moves by (10, -10)
    // to (110, 90) and does not jump to the pointer at (111, 91).
    f.Drag(spot, ocPoint(101, 101), {ocPoint(105, 103), ocPoint(111, 91)});
    EXPECT_EQ(spot.GetSpot(), ocPoint(110, 90));
    EXPECT_EQ(spot.GetPosition(), ocPoint(100, 80));
    EXPECT_EQ(f.window->reports.size(), 1u);

    spot.SetMovable(false);
    // A fixed spot still answers the hit test, unlike a fixed circle or flag; only the drag is
    // ignored, and it reports nothing.
    EXPECT_EQ(spot.HitTest(ocPoint(110, 90)), ocWindow::crsHandOpen);
    f.Drag(spot, ocPoint(110, 90), {ocPoint(150, 150)});
    EXPECT_EQ(spot.GetSpot(), ocPoint(110, 90));
    EXPECT_EQ(f.window->reports.size(), 1u);
}

TEST(SpotDecoration, MaskDiscIsTenRasterPixelsAtAnyScale)
{
    ocSpotDecoration spot(ocPoint(20, 20));
    std::vector<unsigned char> mask(30 * 30 * 3, 0);
    // Only the centre is scaled, 20 * 0.5 + 5 = 15; the radius stays at ten raster pixels. With
    // three bytes per pixel the value goes into the first byte.
    spot.ToRaster(mask.data(), 30, 30, 3, Vector2(0.5, 0.5), Vector2(5, 5), 7);
    std::vector<unsigned char> firstBytes(30 * 30);
    for (size_t i = 0; i < firstBytes.size(); i++)
    {
        // The mask holds the value 7 where painted, so it is reduced to 0 and 1 to be comparable
        // with Disc.
        firstBytes[i] = mask[3 * i] ? 1 : 0;
        EXPECT_EQ(mask[3 * i + 1], 0);
    }
    EXPECT_EQ(firstBytes, Disc(30, 30, 15, 15, 10));

    std::unique_ptr<ocSpotDecoration> found(ocSpotDecoration::FromRaster(firstBytes.data(), 30, 30, 5, 5, 25, 25, 1));
    ASSERT_TRUE(found);
    // The spot found is the middle of the box in raster coordinates; the scale and offset used for
    // painting are not undone.
    EXPECT_EQ(found->GetSpot(), ocPoint(15, 15));
    EXPECT_EQ(ocSpotDecoration::FromRaster(firstBytes.data(), 30, 30, 4, 5, 25, 25, 1), nullptr);
    // This box has the right size but is shifted by one pixel, so its content does not match the
    // disc.
    EXPECT_EQ(ocSpotDecoration::FromRaster(firstBytes.data(), 30, 30, 4, 4, 24, 24, 1), nullptr);
}

TEST(FlagDecoration, HitAreaKeepsItsWindowSizeAndNeedsMovable)
{
    WindowFixture f;
    ocFlagDecoration flag(ocPoint(100, 100));
    flag.SetWindow(f.window);
    EXPECT_EQ(flag.HitTest(ocPoint(111, 81)), ocWindow::crsHandOpen);
    // At scale 1 the area ends 12 + 5 = 17 pixels right of the spot, and the end itself is
    // outside.
    EXPECT_EQ(flag.HitTest(ocPoint(117, 90)), nullptr);
    EXPECT_EQ(flag.HitTest(ocPoint(100, 104)), ocWindow::crsHandOpen);  // margin 5 at scale 1
    EXPECT_EQ(flag.HitTest(ocPoint(100, 105)), nullptr);
    f.window->SetScale(4);  // 12 / 4 + 2 = 5 image pixels right of the spot
    EXPECT_EQ(flag.HitTest(ocPoint(104, 99)), ocWindow::crsHandOpen);
    EXPECT_EQ(flag.HitTest(ocPoint(105, 99)), nullptr);
    // Unlike the spot, a flag that cannot be moved gives no hit at all.
    flag.SetMovable(false);
    EXPECT_EQ(flag.HitTest(ocPoint(101, 99)), nullptr);
}

TEST(FlagDecoration, DrawsPoleClothAndFeetAboveTheSpot)
{
    WindowFixture f;
    ocFlagDecoration flag(ocPoint(10, 30));
    flag.SetWindow(f.window);
    ocActivatedWindow::SetActive(f.window);
    wxBitmap bitmap(40, 40, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The horizontal offset of 2 shifts the spot from X 10 to window X 12, while its Y stays 30.
    flag.DrawAtWithScale(&dc, wxRegion(0, 0, 40, 40), 2, 0, 1.0);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto active = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colorActive;
    };
    // Spot at window (12, 30): pole x = 12 from y 10 to 30; cloth (12, 10)-(24, 18), filled.
    EXPECT_TRUE(active(12, 25));
    EXPECT_TRUE(active(12, 29));
    EXPECT_TRUE(active(18, 14));
    EXPECT_TRUE(active(23, 14));
    // These two points lie just past the cloth, one beyond its right edge at 24 and one below its
    // lower edge at 18.
    EXPECT_FALSE(active(25, 14));
    EXPECT_FALSE(active(18, 19));
    EXPECT_FALSE(active(12, 32));
}

TEST(SpotDecoration, DrawsRingAndDotAtScaleOneOrMore)
{
    WindowFixture f;
    ocSpotDecoration spot(ocPoint(10, 10));
    spot.SetWindow(f.window);
    ocActivatedWindow::SetActive(f.window);
    wxBitmap bitmap(50, 50, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The scale moves the centre from (10, 10) to (20, 20), but dot and ring keep their radii of 5
    // and 10 in window pixels.
    spot.DrawAtWithScale(&dc, wxRegion(0, 0, 50, 50), 0, 0, 2.0);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto colour = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    // Centre (20, 20): filled dot of radius 5, ring of radius 10, white between.
    EXPECT_TRUE(colour(20, 20) == colorActive);
    // Seven pixels below the centre is outside the dot and inside the ring; (20, 5), 15 above it,
    // is beyond the ring.
    EXPECT_TRUE(colour(20, 27) == *wxWHITE);
    EXPECT_FALSE(colour(20, 10) == *wxWHITE);  // the ring (its edge may be smoothed)
    EXPECT_TRUE(colour(20, 5) == *wxWHITE);
}
