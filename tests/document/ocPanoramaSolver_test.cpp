// The stitching-point solver over a whole panorama: points that cameras of known focal length,
// pitch and roll see of one scene solve that camera for every image, place every pair at the
// offset the camera gives, and get relative errors; cached pairs are reused and method 0 does
// nothing.
#include "panorama_support.h"
#include "solver_support.h"
#include "align/view_support.h"

#include "decorations/ocStitchDecoration.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace panotest;
using namespace solvertest;

namespace
{
const PixelFunction kBlank = [](int, int, int) { return 30000; };

// A panorama of `count` flat-source wrappers over 600 x 400 photographs taken `step` degrees
// apart, with stitching points on every pair that the given camera sees.
struct PointRow : Scene
{
    ocPanoramaImage* panorama;
    std::vector<ocAlignableImage*> w;
    Camera camera;

    PointRow(const Camera& c, double step, int count, int points, double noise = 0.0) : camera(c)
    {
        for (int i = 0; i < count; ++i)
            AddPhoto(c.width, c.height, kBlank);
        panorama = MakePanorama<ocAlignableFlatSourceImage>();
        w = WrappersOf(panorama);
        for (ocAlignableImage* wrapper : w)
        {
            wrapper->SetProjection(ProjectionSpherical);
            wrapper->m_FocalLength = 800;
        }
        panorama->m_FocalLength = 800;
        for (int i = 0; i + 1 < count; ++i)
        {
            Camera l = c, r = c;
            // The scene is the same all round: every pair may look at it from heading 0.
            l.heading = 0;
            r.heading = step;
            TableSolver table;
            MakePoints(l, r, points, noise, table, 11 + i);
            AddPoints(i, table);
        }
    }

    void AddPoints(int pair, const TableSolver& table)
    {
        for (size_t k = 0; k < table.thisSpots.size(); ++k)
        {
            auto* point = new ocStitchDecoration(w[pair], w[pair + 1]);
            point->SetThisSpotSource(table.thisSpots[k]);
            point->SetThatSpotSource(table.thatSpots[k]);
            w[pair]->AddTailDecoration(point);
        }
    }

    double Millimetres(double pixels) const { return pixels * doc.m_FilmLongSide / camera.width; }
};

double PixelFocalLengthOf(PointRow& row, double millimetres)
{
    return ocCameraSolver::AppliedPixelFocalLength(row.w.back(), millimetres);
}
} // namespace

TEST(DetectFromMarkers, SemiAutomaticSolvesOneCameraForEveryImage)
{
    CleanLimits clean;
    const Camera c{700, 0.0, 5.0, -2.0, 0, 600, 400};
    PointRow row(c, 20, 4, 12);
    const double mm = row.Millimetres(700);
    ASSERT_TRUE(row.panorama->DetectFromMarkers(StitchSemiAutomatic, mm * 0.9, ConfidenceGuess, false, nullptr));

    // The focal length goes to the document in millimetres, rounded to 0.01 mm.
    EXPECT_NEAR(row.doc.m_FocalLength, mm, mm * 0.01);
    EXPECT_DOUBLE_EQ(row.doc.m_FocalLength * 100, std::nearbyint(row.doc.m_FocalLength * 100));
    EXPECT_NEAR(row.panorama->m_FocalLength, 700, 7);
    for (ocAlignableImage* wrapper : row.w)
    {
        EXPECT_NEAR(wrapper->m_Pitch, 5.0, 0.2);
        EXPECT_NEAR(wrapper->m_Roll, -2.0, 0.2);
        EXPECT_EQ(wrapper->m_FocalLength, row.panorama->m_FocalLength);
        EXPECT_TRUE(wrapper->m_SimplexApplied.valid);
    }
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(row.w[i]->m_SimplexPair.valid);
        EXPECT_TRUE(row.w[i]->m_SimplexSolved);
        // Each pair lies one heading step apart on the sphere, at the same height.
        EXPECT_NEAR(row.w[i + 1]->m_DeltaX, 700 * 20 * kPi / 180, 3);
        EXPECT_NEAR(row.w[i + 1]->m_DeltaY, 0, 3);
        for (ocDecoration* d : *row.w[i]->GetDecorations())
        {
            const double e = static_cast<ocStitchDecoration*>(d)->GetRelativeError();
            EXPECT_GE(e, 0.0);
            EXPECT_LT(e, 0.5);
        }
    }
    EXPECT_TRUE(row.doc.IsModified());
}

TEST(DetectFromMarkers, ManualSweepsFromTheMiddleImage)
{
    CleanLimits clean;
    const Camera c{650, 0.0, -4.0, 1.5, 0, 600, 400};
    PointRow row(c, 18, 5, 12);
    const double mm = row.Millimetres(650);
    ASSERT_TRUE(row.panorama->DetectFromMarkers(StitchManual, mm, ConfidenceCertain, false, nullptr));
    EXPECT_NEAR(row.panorama->m_FocalLength, 650, 1);
    for (ocAlignableImage* wrapper : row.w)
    {
        EXPECT_NEAR(wrapper->m_Pitch, -4.0, 0.3);
        EXPECT_NEAR(wrapper->m_Roll, 1.5, 0.3);
    }
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(row.w[i]->m_DeltaX, 650 * 18 * kPi / 180, 3);
}

TEST(DetectFromMarkers, ManualDocumentSolvesOnlyRollsWithTwoPointsAPair)
{
    CleanLimits clean;
    const Camera c{1000, 0.0, 0.0, 3.0, 0, 600, 400};
    PointRow row(c, 10, 3, 2);
    for (ocAlignableImage* wrapper : row.w)
        wrapper->SetProjection(ProjectionFlat);
    row.panorama->SetProjection(ProjectionFlat);
    ASSERT_TRUE(row.panorama->DetectFromMarkers(StitchManualDocument, 35, ConfidenceCertain, false, nullptr));
    EXPECT_NEAR(row.panorama->m_FocalLength, PixelFocalLengthOf(row, 1000.0), 1e-6);
    for (ocAlignableImage* wrapper : row.w)
    {
        EXPECT_EQ(wrapper->m_Pitch, 0.0);
        EXPECT_EQ(wrapper->m_BarrelAmount, 0.0);
    }
}

TEST(DetectFromMarkers, CachedPairsAreReusedAndMethodZeroDoesNothing)
{
    CleanLimits clean;
    const Camera c{700, 0.0, 0.0, 0.0, 0, 600, 400};
    PointRow row(c, 20, 3, 10);
    const int before = row.w[1]->m_DeltaX;
    EXPECT_FALSE(row.panorama->DetectFromMarkers(StitchAutomatic, 40, ConfidenceGuess, false, nullptr));
    EXPECT_EQ(row.w[1]->m_DeltaX, before);
    EXPECT_FALSE(row.w[0]->m_SimplexPair.valid);

    const double mm = row.Millimetres(700);
    ASSERT_TRUE(row.panorama->DetectFromMarkers(StitchSemiAutomatic, mm, ConfidenceGuess, false, nullptr));
    // A stored pair result is used as it is, even when it is not what the points say.
    ocSimplexVector stored = row.w[0]->m_SimplexPair;
    stored.thisRoll = stored.thatRoll = 4.0;
    row.w[0]->m_SimplexPair = stored;
    row.w[1]->m_SimplexPair.thisRoll = row.w[1]->m_SimplexPair.thatRoll = 4.0;
    ASSERT_TRUE(row.panorama->DetectFromMarkers(StitchSemiAutomatic, mm, ConfidenceGuess, false, nullptr));
    EXPECT_NEAR(row.w[2]->m_Roll, 4.0, 1e-9);
    // Cleared caches solve again.
    for (ocAlignableImage* wrapper : row.w)
        wrapper->m_SimplexPair.valid = false;
    ASSERT_TRUE(row.panorama->DetectFromMarkers(StitchSemiAutomatic, mm, ConfidenceGuess, false, nullptr));
    EXPECT_NEAR(row.w[2]->m_Roll, 0.0, 0.2);
}

TEST(DetectFromMarkers, TooFewPointsFailButStillPlaceThePairs)
{
    CleanLimits clean;
    const Camera c{700, 0.0, 0.0, 0.0, 0, 600, 400};
    PointRow row(c, 20, 3, 1);
    EXPECT_FALSE(row.panorama->DetectFromMarkers(StitchSemiAutomatic, 40, ConfidenceGuess, false, nullptr));
    EXPECT_FALSE(row.w[0]->m_SimplexPair.valid);
    // One point: the offset is its warped displacement, its relative error 0.
    auto* point = static_cast<ocStitchDecoration*>(row.w[0]->GetDecorations()->GetFirst()->GetData());
    const Vector2 a = row.w[0]->ToWarped(point->GetThisSpotSource());
    const Vector2 b = row.w[1]->ToWarped(point->GetThatSpotSource());
    EXPECT_EQ(row.w[1]->m_DeltaX, static_cast<int>(std::nearbyint(a.x - b.x)));
    EXPECT_EQ(row.w[1]->m_DeltaY, static_cast<int>(std::nearbyint(a.y - b.y)));
    EXPECT_EQ(point->GetRelativeError(), 0.0);
}

TEST(DetectFromMarkers, PairInTheAlignmentViewIsReadFromTheWindowAndMovedThroughTheView)
{
    CleanLimits clean;
    viewtest::ViewScene s(3, 100, 80, 70);
    // The window edits clones of the shown pair's points; the image's own list is still empty.
    for (const Vector2& spot : {Vector2(-10, -5), Vector2(12, 20), Vector2(25, -18)})
    {
        auto* point = new ocStitchDecoration(s.w[0], s.w[1]);
        point->SetThisSpotSource(spot);
        point->SetThatSpotSource(Vector2(spot.x - 60, spot.y - 2));
        s.window->AddHeadDecoration(point);
    }
    EXPECT_FALSE(s.panorama->DetectFromMarkers(StitchSemiAutomatic, 35, ConfidenceGuess, false, s.window));
    EXPECT_EQ(s.w[1]->m_DeltaX, 60);
    EXPECT_EQ(s.w[1]->m_DeltaY, 2);
    EXPECT_TRUE(s.w[0]->GetDecorations()->IsEmpty());
    for (ocDecoration* d : s.window->list)
        EXPECT_EQ(static_cast<ocStitchDecoration*>(d)->GetRelativeError(), 0.0);
    // The pair stays in memory while its view is shown; the solver leaves no view behind.
    EXPECT_EQ(s.panorama->m_SimplexAlignImage, nullptr);
    EXPECT_EQ(s.view->m_Width, s.w[0]->AlignableWidth() + s.w[1]->AlignableWidth());
}
