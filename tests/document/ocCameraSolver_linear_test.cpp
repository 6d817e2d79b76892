// The closed-form estimate of a pair's camera: the homography of a turning camera gives its
// focal length and pitch, the right image's rotation gives its pitch and roll, and singular or
// implausible systems are refused rather than returned as numbers.
#include "solver_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solvertest;

namespace
{
using S = ocCameraSolver;

void StartLinear(PairScene& scene, int mode, const ocSimplexVector& start)
{
    S::LoadSimplexSettings(StitchSemiAutomatic, 35, ConfidenceDetect, true);
    scene.solver.m_SimplexMode = mode;
    scene.solver.m_SimplexMarkerEpsilon = S::rSimplexMarkerEpsilonSemiautomatic;
    scene.solver.m_SimplexStart = start;
}

const ocSimplexVector levelStart{true, 50, 0, 0, 0, 0, 0, 0};

TEST(LinearLeastSquares, TurningCameraGivesFocalLengthAndPitch)
{
    CleanLimits clean;
    // A pixel focal length of 1000, the right image turned 20 degrees about the vertical axis.
    struct Case
    {
        int points;
        double pitch;
    };
    for (const Case& c : {Case{4, 0.0}, Case{12, 0.0}, Case{12, 6.0}, Case{12, -4.0}})
    {
        SCOPED_TRACE(testing::Message() << c.points << " points, pitch " << c.pitch);
        PairScene scene(1200, 800);
        const Camera left{1000, 0, c.pitch, 0, 0, 1200, 800}, right{1000, 0, c.pitch, 0, 20, 1200, 800};
        MakePoints(left, right, c.points, 0.0, scene.solver);
        StartLinear(scene, 0, levelStart);
        ASSERT_TRUE(scene.solver.DetectByLinearLeastSquares());
        const ocSimplexVector& r = scene.solver.m_SimplexResult;
        EXPECT_NEAR(r.focalLength, 1000 * scene.doc.m_FilmLongSide / 1200.0, 1e-6);
        EXPECT_NEAR(r.thisPitch, c.pitch, 1e-6);
        EXPECT_EQ(r.thatPitch, r.thisPitch);
        EXPECT_EQ(r.barrel, 0.0);
        EXPECT_LT(r.error, 1e-6);
    }
}

TEST(LinearLeastSquares, RefusesTooFewSingularAndImplausibleSystems)
{
    CleanLimits clean;
    PairScene scene;
    TableSolver& s = scene.solver;
    const ocSimplexVector sentinel{true, 1, 2, 3, 4, 5, 6, 7};

    // Three points: nothing is solved or evaluated.
    MakePoints(Camera{1000, 0, 0, 0, 0, 600, 400}, Camera{1000, 0, 0, 0, 10, 600, 400}, 3, 0, s);
    StartLinear(scene, 0, levelStart);
    s.m_SimplexResult = sentinel;
    s.m_SimplexEvaluations = 0;
    EXPECT_FALSE(s.DetectByLinearLeastSquares());
    EXPECT_EQ(s.m_SimplexEvaluations, 0);
    EXPECT_EQ(s.m_SimplexMarkers, 3);

    // Points on one line make the system singular.
    s.thisSpots.clear();
    s.thatSpots.clear();
    for (int i = 0; i < 6; ++i)
    {
        s.thisSpots.push_back(Vector2(-100 + 40 * i, 20));
        s.thatSpots.push_back(Vector2(-250 + 40 * i, 20));
    }
    for (int mode : {0, 2})
    {
        StartLinear(scene, mode, levelStart);
        EXPECT_FALSE(s.DetectByLinearLeastSquares()) << mode;
        EXPECT_TRUE(s.m_SimplexResult.SameParameters(sentinel));
    }

    // A map whose corner elements share their sign has no real focal length.
    s.thisSpots.clear();
    s.thatSpots.clear();
    const Vector2 uv[] = {{-200, -150}, {180, -120}, {150, 140}, {-170, 160}, {10, 5}, {-60, 90}};
    for (const Vector2& p : uv)
    {
        const double w = 1e-4 * p.x + 1;
        s.thatSpots.push_back(p);
        s.thisSpots.push_back(Vector2((p.x + 40) / w, p.y / w));
    }
    StartLinear(scene, 0, levelStart);
    EXPECT_FALSE(s.DetectByLinearLeastSquares());

    // NaN among the points.
    MakePoints(Camera{500, 0, 0, 0, 0, 600, 400}, Camera{500, 0, 0, 0, 20, 600, 400}, 8, 0, s);
    s.thisSpots[2].x = NAN;
    for (int mode : {0, 2})
    {
        StartLinear(scene, mode, levelStart);
        EXPECT_FALSE(s.DetectByLinearLeastSquares()) << mode;
    }
    // Only modes 0 and 2 have an estimate.
    MakePoints(Camera{500, 0, 0, 0, 0, 600, 400}, Camera{500, 0, 0, 0, 20, 600, 400}, 8, 0, s);
    StartLinear(scene, 3, levelStart);
    EXPECT_FALSE(s.DetectByLinearLeastSquares());
    EXPECT_TRUE(s.m_SimplexResult.SameParameters(sentinel));
}

TEST(LinearLeastSquares, CandidateMustLieWithinTheLimits)
{
    CleanLimits clean;
    PairScene scene(1200, 800);
    TableSolver& s = scene.solver;
    MakePoints(Camera{1000, 0, 0, 0, 0, 1200, 800}, Camera{1000, 0, 0, 0, 20, 1200, 800}, 8, 0, s);
    const double mm = 1000 * scene.doc.m_FilmLongSide / 1200.0;
    struct Case
    {
        double below;
        bool accepted;
    };
    for (const Case& c : {Case{-1e-6, true}, Case{-2e-5, false}, Case{1e-3, true}})
    {
        SCOPED_TRACE(c.below);
        StartLinear(scene, 0, levelStart);
        // The configured minimum sits just above (or below) the focal length found.
        S::vSimplexMin.focalLength = mm - c.below - S::vSimplexMargin.focalLength;
        EXPECT_EQ(s.DetectByLinearLeastSquares(), c.accepted);
    }
}

TEST(LinearLeastSquares, RightImageRotationFromAKnownLeftImage)
{
    CleanLimits clean;
    PairScene scene;
    TableSolver& s = scene.solver;
    const Camera left{500, 0.0, 0, 0, 0, 600, 400};
    const Camera right{500, 0.0, 0, 0, 20, 600, 400};
    MakePoints(left, right, 16, 0.0, s);
    const double mm = scene.Millimetres(500);
    const ocSimplexVector start{true, mm, 0, 0, 0, 0, 0, 0};
    StartLinear(scene, 2, start);
    ASSERT_TRUE(s.DetectByLinearLeastSquares());
    const ocSimplexVector& r = s.m_SimplexResult;
    // The left image and the lens are the start's.
    EXPECT_EQ(r.focalLength, mm);
    EXPECT_EQ(r.barrel, 0.0);
    EXPECT_EQ(r.thisPitch, 0.0);
    EXPECT_EQ(r.thisRoll, 0.0);
    EXPECT_TRUE(std::isfinite(r.thatPitch) && std::isfinite(r.thatRoll));
    EXPECT_TRUE(std::isfinite(r.error));
}

TEST(LinearLeastSquares, RightImageTiltComesOutWithTheLensModelsSigns)
{
    CleanLimits clean;
    // Read beside the turn about the vertical axis, the estimate is a start point: close, on the
    // right side of 0, and far better than the level start.
    for (double pitch : {-6.0, 6.0})
        for (double roll : {-3.0, 3.0})
        {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << " roll " << roll);
            PairScene scene(1200, 800);
            TableSolver& s = scene.solver;
            MakePoints(Camera{1000, 0, 0, 0, 0, 1200, 800}, Camera{1000, 0, pitch, roll, 20, 1200, 800}, 12, 0.0,
                       s);
            const ocSimplexVector start{true, scene.Millimetres(1000), 0, 0, 0, 0, 0, 0};
            StartLinear(scene, 2, start);
            ASSERT_TRUE(s.DetectByLinearLeastSquares());
            const ocSimplexVector r = s.m_SimplexResult;
            ocSimplexVector level = start;
            s.ComputeRMSError(level);
            EXPECT_NEAR(r.thatPitch, pitch, 1.5);
            EXPECT_NEAR(r.thatRoll, roll, 0.5);
            EXPECT_LT(r.error, level.error / 3);
        }
}
} // namespace
