// The crop maps and the arctangent table; the corner and fixed-size decorations: arms, bounds, hit
// tests, dragging and the snap onto image edges.
#include "crop_support.h"
#include "stage_support.h"

#include "stages/ocCorner.h"
#include "stages/ocCropGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ocCropVector;

// Tests the crop mathematics first and then the decorations built for it. The map tests check that
// a matrix made from four point pairs reproduces those points, and that the arctangent table
// agrees with std::atan. The decoration tests attach a corner or fixed-size frame to the window of
// CropWindowFixture, since hit tests, dragging and snapping work through it. CornerSnap adds a
// synthetic image as the window's current image, which gives the corners real edges to find.
TEST(CropMap, ProjectionTakesTheFourPointsOntoTheirImages)
{
    const Vector2 from[4] = {Vector2(0, 0), Vector2(640, 0), Vector2(640, 480), Vector2(0, 480)};
    const Vector2 to[4] = {Vector2(103.5, 51.25), Vector2(598, 12), Vector2(702.75, 530), Vector2(40, 455.5)};
    const Matrix m = ocCropMap::Projection(from, to);
    EXPECT_EQ(m(2, 2), 1.0);
    for (int i = 0; i < 4; ++i)
    {
        const Vector2 p = ocCropMap::Project(m, from[i]);
        EXPECT_NEAR(p.x, to[i].x, 1e-9) << i;
        EXPECT_NEAR(p.y, to[i].y, 1e-9) << i;
    }
    // Straight lines stay straight: the midpoint of an edge lies on the image edge.
    const Vector2 mid = ocCropMap::Project(m, Vector2(320, 0));
    // This cross product is twice the area of the triangle formed by the two corners and the
    // projected midpoint, so zero means that the three are in line. The midpoint may still move
    // along the edge.
    const double cross = (to[1].x - to[0].x) * (mid.y - to[0].y) - (to[1].y - to[0].y) * (mid.x - to[0].x);
    EXPECT_NEAR(cross, 0, 1e-6);
}

TEST(CropMap, ProjectKeepsAPointAtInfinityAndTransformIsAffine)
{
    Matrix m(3, 3);
    m(0, 0) = m(1, 1) = 1;
    EXPECT_EQ(ocCropMap::Project(m, Vector2(3, 4)), Vector2(3, 4)); // third component 0

    const Vector2 from[4] = {Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 10)};
    Vector2 to[4];
    // The map is (2x - y + 5, x + 3y - 1), so (7, -2) must give (21, 0). An affine map has no
    // perspective row, hence the two rows expected below.
    for (int i = 0; i < 4; ++i)
        to[i] = Vector2(2 * from[i].x - from[i].y + 5, from[i].x + 3 * from[i].y - 1);
    const Matrix a = ocCropMap::Transformation(from, to);
    ASSERT_EQ(a.Rows(), 2);
    const Vector2 p = ocCropMap::Transform(a, Vector2(7, -2));
    EXPECT_NEAR(p.x, 21, 1e-9);
    EXPECT_NEAR(p.y, 0, 1e-9);
}

TEST(CropMap, ArctangentTable)
{
    const double* t = ocCropMap::ArctangentTable();
    EXPECT_EQ(t, ocCropMap::ArctangentTable());
    // Zero is at entry 12288 and one at 16384, so there are 4096 steps per unit, and entry 24576
    // stands for 3.
    EXPECT_EQ(t[12288], 0.0);
    EXPECT_EQ(t[16384], std::atan(1.0));
    double r;
    ASSERT_TRUE(ocCropMap::TableArctangent(t, 0.0, r));
    EXPECT_EQ(r, 0.0);
    ASSERT_TRUE(ocCropMap::TableArctangent(t, 1.0, r));
    EXPECT_EQ(r, std::atan(1.0));
    ASSERT_TRUE(ocCropMap::TableArctangent(t, 3.0, r)); // the last entry, never past it
    EXPECT_EQ(r, t[24576]);
    // 0.3 falls at 13516.8, between two entries. Taking the nearest one would be wrong by about
    // 4e-5, so the tolerance requires interpolation.
    ASSERT_TRUE(ocCropMap::TableArctangent(t, 0.3, r));
    EXPECT_NEAR(r, std::atan(0.3), 1e-8);
    // Outside -3 to 3 the table lookup reports failure, while Arctangent() still gives the right
    // value for 10.
    EXPECT_FALSE(ocCropMap::TableArctangent(t, 3.001, r));
    EXPECT_FALSE(ocCropMap::TableArctangent(t, -3.5, r));
    EXPECT_DOUBLE_EQ(ocCropMap::Arctangent(t, 10.0), std::atan(10.0));
}

TEST(Corner, ArmsAndBounds)
{
    // The arms of a lower-right corner run up and left, into the region. The bounds add one pixel
    // around them: 100 - 40 - 1 = 59 and 100 + 1 = 101.
    ocCorner c(ocPoint(100, 100), CornerLowerRight);
    EXPECT_EQ(c.GetOffsets(), ocPoint(-40, -40));
    EXPECT_EQ(c.GetBounds(), ocRect(59, 101, 59, 101));
    EXPECT_EQ(ocCorner(ocPoint(0, 0), CornerUpperRight).GetOffsets(), ocPoint(-40, 40));
    ocCorner none(ocPoint(5, 5), 7);
    EXPECT_EQ(none.GetOffsets(), ocPoint(0, 0));
    EXPECT_EQ(none.GetBounds(), ocRect(4, 6, 4, 6));
    // Nothing to take hold of, even on its point in a window, where a hit gives a cursor.
    CropWindowFixture f;
    none.SetWindow(f.window);
    ASSERT_NE(ocWindow::crsHandOpen, nullptr);
    EXPECT_EQ(none.HitTest(ocPoint(5, 5)), nullptr);
}

TEST(Corner, HitTestOnTheArms)
{
    CropWindowFixture f;
    ocCorner c(ocPoint(100, 100), CornerLowerRight);
    c.SetWindow(f.window);
    // The hits are on the vertical arm and 3 pixels below the horizontal one. The misses are the
    // empty angle between the arms and a point 6 pixels to the side.
    EXPECT_EQ(c.HitTest(ocPoint(100, 80)), ocWindow::crsHandOpen);
    EXPECT_EQ(c.HitTest(ocPoint(80, 103)), ocWindow::crsHandOpen);
    EXPECT_EQ(c.HitTest(ocPoint(80, 80)), nullptr);
    EXPECT_EQ(c.HitTest(ocPoint(106, 80)), nullptr);
    // At scale 10 the tolerance is one image pixel, not half of one.
    f.window->m_Scale = 10;
    EXPECT_EQ(c.HitTest(ocPoint(100, 80)), ocWindow::crsHandOpen);
    EXPECT_EQ(c.HitTest(ocPoint(100, 80)), ocWindow::crsHandOpen);
    EXPECT_EQ(c.HitTest(ocPoint(98, 80)), nullptr); // centre 98.5 lies 1.5 from the arm
    c.SetMovable(false);
    f.window->m_Scale = 1;
    EXPECT_EQ(c.HitTest(ocPoint(100, 80)), nullptr);
    c.SetWindow(nullptr);
}

TEST(FixedSizeRect, HitBandAndFreeInside)
{
    CropWindowFixture f;
    ocFixedSizeRect r(ocPoint(10, 10), ocSize(100, 50));
    r.SetWindow(f.window);
    // The frame spans (10, 10) to (110, 60). The band reaches inwards too, as 8 pixels below the
    // top edge still hits. Outside it is half open: 5 pixels left of the frame hits, 5 pixels
    // right does not.
    EXPECT_EQ(r.HitTest(ocPoint(60, 18)), ocWindow::crsHandOpen);
    EXPECT_EQ(r.HitTest(ocPoint(5, 30)), ocWindow::crsHandOpen);
    EXPECT_EQ(r.HitTest(ocPoint(60, 30)), nullptr);
    EXPECT_EQ(r.HitTest(ocPoint(115, 30)), nullptr);
    // Dragging moves it and never resizes it.
    f.Drag(r, ocPoint(60, 12), {ocPoint(70, 20), ocPoint(75, 32)});
    // The pointer travels from (60, 12) to (75, 32), so the position moves by (15, 20). The window
    // gets one report for the whole drag, not one per move.
    EXPECT_EQ(r.GetPosition(), ocPoint(25, 30));
    EXPECT_EQ(r.GetSize(), ocSize(100, 50));
    EXPECT_EQ(f.window->reports, 1);
    r.SetWindow(nullptr);
}

namespace
{
// A bright rectangle from (40, 30) to (90, 70) on a dark ground.
int BrightRectangle(int x, int y, int)
{
    return x >= 40 && x < 90 && y >= 30 && y < 70 ? 50000 : 8000;
}
} // namespace

// Members are destroyed in reverse order, so the window goes before the image that it points to,
// and the image before its document.
struct CornerSnap : ::testing::TestWithParam<bool>
{
    void SetUp() override
    {
        MakeDocument(doc, GetParam());
        image = std::make_unique<FunctionImage>(&doc, 160, 120, BrightRectangle);
        f.window->current = image.get();
    }
    // The corner lives on the stack, so it is detached from the window before it goes out of
    // scope.
    ocPoint Dropped(ocPoint at, CornerStyle style, int arm = 40)
    {
        ocCorner c(at, style);
        c.SetSize(arm, arm);
        c.SetWindow(f.window);
        c.Snap();
        const ocPoint p = c.GetPosition();
        c.SetWindow(nullptr);
        return p;
    }
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> image;
    CropWindowFixture f;
};

TEST_P(CornerSnap, LandsOnTheCornerOfABrightRectangle)
{
    EXPECT_EQ(Dropped(ocPoint(43, 33), CornerUpperLeft), ocPoint(40, 30));
    EXPECT_EQ(Dropped(ocPoint(37, 28), CornerUpperLeft), ocPoint(40, 30));
    // A snapped position is the boundary between pixels: the last bright column is 89, and the
    // right edge is 90.
    EXPECT_EQ(Dropped(ocPoint(88, 72), CornerLowerRight), ocPoint(90, 70));
    EXPECT_EQ(Dropped(ocPoint(92, 33), CornerUpperRight), ocPoint(90, 30));
}

TEST_P(CornerSnap, StaysWhereItCannotSnap)
{
    // The horizontal arm of a corner in the middle of the bright area sees nothing.
    EXPECT_EQ(Dropped(ocPoint(60, 45), CornerUpperLeft, 10), ocPoint(60, 45));
    EXPECT_EQ(Dropped(ocPoint(1, 60), CornerUpperLeft), ocPoint(1, 60)); // within 2 pixels of the border
    ocCorner lonely(ocPoint(43, 33), CornerUpperLeft);
    lonely.Snap(); // no window, no image
    EXPECT_EQ(lonely.GetPosition(), ocPoint(43, 33));
}

TEST_P(CornerSnap, ReleaseSnapsAndReportsOnce)
{
    ocCorner c(ocPoint(20, 20), CornerUpperLeft);
    // The drag leaves the corner at (42, 32), and the release then snaps it to (40, 30). Both
    // changes together count as one report.
    f.Drag(c, ocPoint(20, 20), {ocPoint(30, 30), ocPoint(42, 32)});
    EXPECT_EQ(c.GetPosition(), ocPoint(40, 30));
    EXPECT_EQ(f.window->reports, 1);
    c.SetWindow(nullptr);
}

INSTANTIATE_TEST_SUITE_P(SampleModes, CornerSnap, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });
