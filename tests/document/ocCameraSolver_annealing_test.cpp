// Pair solves by simplex annealing on points photographed by cameras of known focal length,
// barrel, pitch, roll and heading: the camera is recovered, parameters a mode does not solve stay
// exactly where they started, the limits and the acceptance threshold reject what they should,
// and the same points always give the same result.
#include "solver_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace solvertest;

namespace
{
using S = ocCameraSolver;

struct Shared
{
    double focal, barrel, pitch, roll, heading; // pixels, amount, degrees
};

// Pairs sharing one pitch and roll, as the semi-automatic method solves them.
const Shared sharedCases[] = {
    {500, 0.0, 0.0, 0.0, 25},
    {500, 0.04, 6.0, -3.0, 25},
    {700, -0.03, -8.0, 2.0, 20},
    {420, 0.06, 3.0, 4.0, 30},
};

Camera At(const Shared& c, double heading)
{
    return Camera{c.focal, c.barrel, c.pitch, c.roll, heading, 600, 400};
}

// Loads the settings of a semi-automatic solve with the estimate given and starts from it.
void StartSolve(PairScene& scene, int mode, double estimate, Confidence confidence, bool barrel,
                StitchingMethod method = StitchSemiAutomatic)
{
    S::LoadSimplexSettings(method, estimate, confidence, barrel);
    TableSolver& s = scene.solver;
    s.m_SimplexMode = mode;
    s.m_SimplexMarkerEpsilon = method == StitchSemiAutomatic ? S::rSimplexMarkerEpsilonSemiautomatic
                                                             : S::rSimplexMarkerEpsilonManualPass1;
    s.m_SimplexStart = ocSimplexVector{true, S::StartFocalLength(estimate, confidence), 0, 0, 0, 0, 0, 0};
}

TEST(SimplexAnnealing, RecoversASharedCamera)
{
    CleanLimits clean;
    // Exact points pin the camera down closely; with noise, the focal length and the barrel trade
    // against each other, so they are looser there.
    struct Tolerance
    {
        double noise, focal, barrel, angle;
    };
    for (const Tolerance& t : {Tolerance{0.0, 0.001, 0.002, 0.02}, Tolerance{0.15, 0.03, 0.01, 0.3}})
    {
        for (const Shared& c : sharedCases)
        {
            SCOPED_TRACE(testing::Message() << "noise " << t.noise << " f " << c.focal << " barrel " << c.barrel
                                            << " pitch " << c.pitch << " roll " << c.roll);
            PairScene scene;
            MakePoints(At(c, 0), At(c, c.heading), 20, t.noise, scene.solver);
            ASSERT_EQ(scene.solver.thisSpots.size(), 20u);
            const double mm = scene.Millimetres(c.focal);
            StartSolve(scene, 0, mm * 0.8, ConfidenceGuess, true);

            ASSERT_TRUE(scene.solver.DetectBySimplexAnnealing());
            const ocSimplexVector& r = scene.solver.m_SimplexResult;
            EXPECT_TRUE(r.valid);
            EXPECT_NEAR(r.focalLength, mm, mm * t.focal);
            EXPECT_NEAR(r.barrel, c.barrel, t.barrel);
            EXPECT_NEAR(r.thisPitch, c.pitch, t.angle);
            EXPECT_NEAR(r.thisRoll, c.roll, t.angle);
            EXPECT_EQ(r.thatPitch, r.thisPitch);
            EXPECT_EQ(r.thatRoll, r.thisRoll);
            EXPECT_LE(r.error, S::rSimplexMarkerEpsilonSemiautomatic);
            EXPECT_GT(scene.solver.m_SimplexEvaluations, 0);
        }
    }
}

TEST(SimplexAnnealing, ErrorOfTheTrueCameraIsSmallAndPenaltiesApply)
{
    CleanLimits clean;
    PairScene scene;
    const Shared c{500, 0.04, 6.0, -3.0, 25};
    MakePoints(At(c, 0), At(c, c.heading), 12, 0.0, scene.solver);
    StartSolve(scene, 0, 30, ConfidenceGuess, true);
    TableSolver& s = scene.solver;
    s.DetectBySimplexAnnealing(); // loads the points

    ocSimplexVector truth{true, scene.Millimetres(c.focal), c.barrel, c.pitch, 0, c.roll, 0, 0};
    s.ComputeRMSError(truth);
    EXPECT_LT(truth.error, 1e-6);
    // Mode 0 gives the right image the left image's pitch and roll.
    EXPECT_EQ(truth.thatPitch, c.pitch);
    EXPECT_EQ(truth.thatRoll, c.roll);

    ocSimplexVector off = truth;
    off.thisPitch = c.pitch + 2;
    s.ComputeRMSError(off);
    EXPECT_GT(off.error, 100 * truth.error + 1e-3);

    // Two degrees below the left pitch's lower limit, with penalty 10: 2^20 times the error.
    const int before = s.m_SimplexEvaluations;
    const double plain = off.error;
    S::vSimplexMin.thisPitch = off.thisPitch + 2;
    s.ComputeRMSError(off);
    EXPECT_NEAR(off.error / plain, std::pow(2.0, 20), 1e-3);
    EXPECT_EQ(s.m_SimplexEvaluations, before + 1);
}

TEST(SimplexAnnealing, NeedsFivePointsOrTwoInTheDocumentModes)
{
    CleanLimits clean;
    const Shared c{500, 0.0, 2.0, 1.0, 25};
    PairScene scene;
    TableSolver& s = scene.solver;
    MakePoints(At(c, 0), At(c, c.heading), 4, 0.0, s);
    StartSolve(scene, 0, 30, ConfidenceGuess, true);
    s.m_SimplexResult = ocSimplexVector{true, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(s.DetectBySimplexAnnealing());
    EXPECT_EQ(s.m_SimplexEvaluations, 0);
    EXPECT_EQ(s.m_SimplexResult.focalLength, 1.0); // untouched
    EXPECT_EQ(s.MarkersRequiredForSimplexAnnealing(), 5);

    MakePoints(At(c, 0), At(c, c.heading), 5, 0.0, s);
    s.DetectBySimplexAnnealing();
    EXPECT_GT(s.m_SimplexEvaluations, 0);

    for (int mode : {5, 6})
    {
        s.m_SimplexMode = mode;
        EXPECT_EQ(s.MarkersRequiredForSimplexAnnealing(), 2);
    }
}

TEST(SimplexAnnealing, SamePointsGiveBitIdenticalResults)
{
    CleanLimits clean;
    const Shared c{500, 0.04, 6.0, -3.0, 25};
    ocSimplexVector results[2];
    int evaluations[2];
    for (int run = 0; run < 2; ++run)
    {
        PairScene scene;
        MakePoints(At(c, 0), At(c, c.heading), 15, 0.3, scene.solver);
        StartSolve(scene, 0, 25, ConfidenceGuess, true);
        // Whatever the generator did before, the solve reseeds it.
        for (int i = 0; i < run * 17; ++i)
            S::SimplexRandom();
        ASSERT_TRUE(scene.solver.DetectBySimplexAnnealing());
        results[run] = scene.solver.m_SimplexResult;
        evaluations[run] = scene.solver.m_SimplexEvaluations;
    }
    for (int i = 0; i < ocSimplexVector::Parameters; ++i)
        EXPECT_EQ(results[0][i], results[1][i]) << i;
    EXPECT_EQ(results[0].error, results[1].error);
    EXPECT_EQ(evaluations[0], evaluations[1]);
}

TEST(SimplexAnnealing, FixedParametersStayFixed)
{
    CleanLimits clean;
    // Certain focal length and no barrel: the focal step is 0 and the barrel is pinned at 0.
    {
        const Shared c{500, 0.0, 4.0, 2.0, 25};
        PairScene scene;
        MakePoints(At(c, 0), At(c, c.heading), 15, 0.1, scene.solver);
        const double mm = scene.Millimetres(c.focal);
        StartSolve(scene, 0, mm, ConfidenceCertain, false);
        ASSERT_TRUE(scene.solver.DetectBySimplexAnnealing());
        EXPECT_EQ(scene.solver.m_SimplexResult.focalLength, mm);
        EXPECT_EQ(scene.solver.m_SimplexResult.barrel, 0.0);
        EXPECT_NEAR(scene.solver.m_SimplexResult.thisPitch, c.pitch, 0.2);
    }
    // Mode 2: the left image keeps the start's pitch and roll, the right image's are found.
    // Mode 3 solves the left image against a known right one, mode 4 the other way round.
    struct ModeCase
    {
        int mode;
        Camera left, right;
    };
    const ModeCase cases[] = {
        {2, Camera{500, 0.02, 3, 1, 0, 600, 400}, Camera{500, 0.02, -4, 3, 25, 600, 400}},
        {3, Camera{500, 0.02, 6, -2, 0, 600, 400}, Camera{500, 0.02, 2, 1, 25, 600, 400}},
        {4, Camera{500, 0.02, 2, 1, 0, 600, 400}, Camera{500, 0.02, -5, 4, 25, 600, 400}},
    };
    for (const ModeCase& m : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << m.mode);
        PairScene scene;
        MakePoints(m.left, m.right, 20, 0.1, scene.solver);
        const double mm = scene.Millimetres(500);
        StartSolve(scene, m.mode, mm, ConfidenceGuess, true, StitchManual);
        // The known image's values are the start; the image to solve starts level.
        ocSimplexVector& start = scene.solver.m_SimplexStart;
        start.focalLength = mm;
        start.barrel = 0.02;
        if (m.mode == 3)
        {
            start.thatPitch = m.right.pitch;
            start.thatRoll = m.right.roll;
        }
        else
        {
            start.thisPitch = m.left.pitch;
            start.thisRoll = m.left.roll;
        }
        ASSERT_TRUE(scene.solver.DetectBySimplexAnnealing());
        const ocSimplexVector& r = scene.solver.m_SimplexResult;
        const Camera& solved = m.mode == 3 ? m.left : m.right;
        EXPECT_NEAR(m.mode == 3 ? r.thisPitch : r.thatPitch, solved.pitch, 0.3);
        EXPECT_NEAR(m.mode == 3 ? r.thisRoll : r.thatRoll, solved.roll, 0.3);
        if (m.mode == 3)
        {
            EXPECT_EQ(r.thatPitch, start.thatPitch);
            EXPECT_EQ(r.thatRoll, start.thatRoll);
        }
        else
        {
            EXPECT_EQ(r.thisPitch, start.thisPitch);
            EXPECT_EQ(r.thisRoll, start.thisRoll);
        }
        if (m.mode != 2)
        {
            EXPECT_EQ(r.focalLength, start.focalLength);
            EXPECT_EQ(r.barrel, start.barrel);
        }
        else
            EXPECT_NEAR(r.focalLength, mm, mm * 0.01);
    }
}

// Sections of a flat document scanned with different rolls and vertical positions.
TEST(SimplexAnnealing, DocumentModesSolveOneRollWithAFreeVerticalOffset)
{
    CleanLimits clean;
    const double rollL = 1.5, rollR = -2.5;
    PairScene scene(600, 400, ProjectionFlat);
    TableSolver& s = scene.solver;
    // Page points seen from two scanner positions, the second 420 pixels right and 35 down.
    const Vector2 page[] = {{150, -120}, {260, 90}, {200, 10}, {300, -40}};
    auto view = [](Vector2 p, double cx, double cy, double roll) {
        const double r = -roll * kPi / 180, x = p.x - cx, y = p.y - cy;
        return Vector2(x * std::cos(r) - y * std::sin(r), x * std::sin(r) + y * std::cos(r));
    };
    for (int mode : {5, 6})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        s.thisSpots.clear();
        s.thatSpots.clear();
        for (int i = 0; i < 2; ++i)
        {
            s.thisSpots.push_back(view(page[i], 0, 0, rollL));
            s.thatSpots.push_back(view(page[i], 420, 35, rollR));
        }
        StartSolve(scene, mode, 35, ConfidenceGuess, true, StitchManualDocument);
        s.m_SimplexStart.focalLength = 1000;
        (mode == 5 ? s.m_SimplexStart.thatRoll : s.m_SimplexStart.thisRoll) = mode == 5 ? rollR : rollL;
        ASSERT_TRUE(s.DetectBySimplexAnnealing());
        const ocSimplexVector& r = s.m_SimplexResult;
        EXPECT_NEAR(mode == 5 ? r.thisRoll : r.thatRoll, mode == 5 ? rollL : rollR, 0.05);
        EXPECT_EQ(r.focalLength, 1000.0);
        EXPECT_EQ(r.thisPitch, 0.0);
        EXPECT_EQ(r.thatPitch, 0.0);
    }
}

TEST(SimplexAnnealing, LimitsAndThresholdReject)
{
    CleanLimits clean;
    const Shared c{500, 0.0, 9.0, 1.0, 25};
    PairScene scene;
    TableSolver& s = scene.solver;
    MakePoints(At(c, 0), At(c, c.heading), 20, 0.1, s);
    const double mm = scene.Millimetres(c.focal);
    StartSolve(scene, 0, mm, ConfidenceGuess, true);
    ASSERT_TRUE(s.DetectBySimplexAnnealing());

    // A pitch of 9 degrees lies outside configured limits of 5: the fit is rejected, and the
    // previous result stays.
    app->WriteProfileFloat("Wizard/limits/pitch", "minimum", -5);
    app->WriteProfileFloat("Wizard/limits/pitch", "maximum", 5);
    StartSolve(scene, 0, mm, ConfidenceGuess, true);
    const ocSimplexVector before = s.m_SimplexResult;
    EXPECT_FALSE(s.DetectBySimplexAnnealing());
    EXPECT_TRUE(s.m_SimplexResult.SameParameters(before));

    // Points that no camera explains stay above the acceptance threshold.
    CleanLimits again;
    MakePoints(At(c, 0), At(c, c.heading), 20, 12.0, s);
    StartSolve(scene, 0, mm, ConfidenceGuess, true);
    EXPECT_FALSE(s.DetectBySimplexAnnealing());

    // No passes at all: never a result.
    MakePoints(At(c, 0), At(c, c.heading), 20, 0.1, s);
    app->WriteProfileInt("Wizard/limits/annealing", "passes", 0);
    StartSolve(scene, 0, mm, ConfidenceGuess, true);
    EXPECT_FALSE(s.DetectBySimplexAnnealing());
}

TEST(SimplexAnnealing, DegeneratePointsNeverSucceed)
{
    CleanLimits clean;
    PairScene scene;
    TableSolver& s = scene.solver;
    const std::vector<Vector2> same(6, Vector2(10, 20));
    const std::vector<Vector2> withNaN = {{10, 20}, {40, -30}, {NAN, 5}, {-60, 70}, {90, 10}, {5, 5}};
    for (const auto& spots : {same, withNaN})
    {
        s.thisSpots = spots;
        s.thatSpots = spots;
        StartSolve(scene, 0, 30, ConfidenceGuess, true);
        s.m_SimplexResult = ocSimplexVector{};
        EXPECT_FALSE(s.DetectBySimplexAnnealing());
        EXPECT_FALSE(s.m_SimplexResult.valid);
    }
}
} // namespace
