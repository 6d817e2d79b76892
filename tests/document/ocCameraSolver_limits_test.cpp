// The camera solver's limits and settings: the configured limits narrowed by the confidence in
// the focal length, their widening for the simplex, the start focal length, the settings keys,
// the solver vector's arithmetic and the generator's sequence.
#include "solver_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace solvertest;

namespace
{
using S = ocCameraSolver;

// A row's confidence and estimate are the inputs; the other fields are what the solver must
// answer. A row whose two limits are equal is pinned, and its widened limits repeat them.
struct FocalCase
{
    Confidence confidence;
    double estimate;
    double min, max;                 // configured limits, narrowed
    double widenedMin, widenedMax;   // what the simplex may roam
    double start;
};

// A guess allows half the estimate either way, so 24 gives 12 to 36; being pretty sure allows a
// tenth, so 100 gives 90 to 110. The start is the middle of the narrowed range, except that 50
// replaces a larger middle when 50 itself is allowed: 50 to 150 starts at 50, but 90 to 110 starts
// at 100.
const FocalCase focalCases[] = {
    {ConfidenceDetect, 24, 5, 1000, 4, 1001, 50},     // middle 502.5 exceeds 50, which lies within
    {ConfidenceGuess, 24, 12, 36, 11, 37, 24},
    {ConfidenceGuess, 100, 50, 150, 49, 151, 50},
    {ConfidencePrettySure, 100, 90, 110, 89, 111, 100},
    {ConfidenceCertain, 24, 24, 24, 24, 24, 24},
    {ConfidenceMeasured, 80, 80, 80, 80, 80, 80},
};

TEST(SolverLimits, FocalLengthNarrowedByConfidenceAndWidenedForTheSimplex)
{
    CleanLimits clean;
    for (const FocalCase& c : focalCases)
    {
        // The trace names the row, since the checks below print only two numbers when they fail.
        SCOPED_TRACE(testing::Message() << "confidence " << c.confidence << " estimate " << c.estimate);
        const ocSimplexVector lo = S::GetSimplexMin(c.estimate, c.confidence, true);
        const ocSimplexVector hi = S::GetSimplexMax(c.estimate, c.confidence, true);
        EXPECT_TRUE(lo.valid && hi.valid);
        EXPECT_DOUBLE_EQ(lo.focalLength, c.min);
        EXPECT_DOUBLE_EQ(hi.focalLength, c.max);

        // The load stores its limits in static members, so every row overwrites the last one's and
        // the checks must follow it. GetSimplexMin and GetSimplexMax return the limits before
        // widening.
        S::LoadSimplexSettings(StitchSemiAutomatic, c.estimate, c.confidence, true);
        EXPECT_DOUBLE_EQ(S::vSimplexMin.focalLength, c.widenedMin);
        EXPECT_DOUBLE_EQ(S::vSimplexMax.focalLength, c.widenedMax);
        // The margin records how far each limit was moved outward. It has to be 0 for a pinned
        // focal length, or the simplex could leave the one permitted value.
        EXPECT_DOUBLE_EQ(S::vSimplexMargin.focalLength, c.widenedMin == c.min ? 0.0 : 1.0);
        EXPECT_DOUBLE_EQ(S::StartFocalLength(c.estimate, c.confidence), c.start);
    }
}

TEST(SolverLimits, DefaultAnglesBarrelAndSettings)
{
    CleanLimits clean;
    S::LoadSimplexSettings(StitchManual, 35, ConfidenceGuess, true);
    // Entries follow the vector's index order: focal length, barrel, both pitches, both rolls. For
    // a guess of 35 the focal length is narrowed to 17.5 and 52.5, then widened by 1 to 16.5 and
    // 53.5.
    const double widenedMin[] = {16.5, -0.21, -61, -61, -31, -31};
    const double widenedMax[] = {53.5, 0.21, 61, 61, 31, 31};
    const double penalty[] = {100, 1000, 10, 10, 10, 10};
    const double epsilon[] = {0.01, 0.0001, 0.01, 0.01, 0.01, 0.01};
    for (int i = 0; i < ocSimplexVector::Parameters; ++i)
    {
        // The limits are results of arithmetic on values such as 0.21 that binary cannot hold
        // exactly, hence the small tolerance.
        EXPECT_NEAR(S::vSimplexMin[i], widenedMin[i], 1e-12) << i;
        EXPECT_NEAR(S::vSimplexMax[i], widenedMax[i], 1e-12) << i;
        EXPECT_DOUBLE_EQ(S::vSimplexPenalty[i], penalty[i]) << i;
        EXPECT_DOUBLE_EQ(S::vSimplexEpsilon[i], epsilon[i]) << i;
    }
    // The second manual pass uses a tighter marker epsilon than the first, 0.02 after 0.05.
    EXPECT_DOUBLE_EQ(S::rSimplexMarkerEpsilonSemiautomatic, 0.02);
    EXPECT_DOUBLE_EQ(S::rSimplexMarkerEpsilonManualPass1, 0.05);
    EXPECT_DOUBLE_EQ(S::rSimplexMarkerEpsilonManualPass2, 0.02);
    EXPECT_EQ(S::nSimplexAnnealingPasses, 500);
    EXPECT_EQ(S::nSimplexAnnealingStepsPerPass, 10);
    EXPECT_DOUBLE_EQ(S::rSimplexAnnealingInitialTemperature, 0.1);
    EXPECT_DOUBLE_EQ(S::rSimplexAnnealingEspilonTemperature, 0.5);
    EXPECT_TRUE(S::fSimplexDetectPairsInManualMode);
    EXPECT_TRUE(S::fSimplexDetectRightInManualMode);
    // Reading the settings never writes them.
    EXPECT_FALSE(wxConfigBase::Get()->HasGroup("Wizard/limits"));
}

TEST(SolverLimits, NoBarrelAndDocumentMethodPinParameters)
{
    CleanLimits clean;
    S::LoadSimplexSettings(StitchSemiAutomatic, 35, ConfidenceGuess, false);
    // Without barrel correction both limits are 0 before any widening, and the margin checked
    // below is 0 as well, so the simplex cannot bring barrel back.
    EXPECT_EQ(S::GetSimplexMin(35, ConfidenceGuess, false).barrel, 0.0);
    EXPECT_EQ(S::GetSimplexMax(35, ConfidenceGuess, false).barrel, 0.0);
    EXPECT_EQ(S::vSimplexMin.barrel, 0.0);
    EXPECT_EQ(S::vSimplexMax.barrel, 0.0);
    EXPECT_EQ(S::vSimplexMargin.barrel, 0.0);

    // The document method overrules its other arguments: the guess of 35 and the permitted barrel
    // are ignored, and the focal length is fixed at 1000. Only the two rolls keep a range.
    S::LoadSimplexSettings(StitchManualDocument, 35, ConfidenceGuess, true);
    EXPECT_EQ(S::vSimplexMin.focalLength, 1000.0);
    EXPECT_EQ(S::vSimplexMax.focalLength, 1000.0);
    for (int i : {ocSimplexVector::Barrel, ocSimplexVector::ThisPitch, ocSimplexVector::ThatPitch})
    {
        EXPECT_EQ(S::vSimplexMin[i], 0.0);
        EXPECT_EQ(S::vSimplexMax[i], 0.0);
        EXPECT_EQ(S::vSimplexMargin[i], 0.0);
    }
    EXPECT_EQ(S::vSimplexMin.thisRoll, -31.0);
    EXPECT_EQ(S::vSimplexMax.thatRoll, 31.0);
}

TEST(SolverLimits, ConfiguredValuesAreRead)
{
    CleanLimits clean;
    // One pitch group serves both images, and one roll group likewise, so the checks below read
    // this image's value in some places and that image's in others.
    app->WriteProfileFloat("Wizard/limits/pitch", "minimum", -5);
    app->WriteProfileFloat("Wizard/limits/pitch", "maximum", 5);
    app->WriteProfileFloat("Wizard/limits/roll", "penalty", 3);
    app->WriteProfileFloat("Wizard/limits/barrel correction", "epsilon", 0.5);
    app->WriteProfileFloat("Wizard/limits/focal length", "minimum", 20);
    app->WriteProfileFloat("Wizard/limits/markers", "manual pass 2", 0.25);
    app->WriteProfileInt("Wizard/limits/annealing", "passes", 7);
    app->WriteProfileInt("Wizard/limits/annealing", "steps per pass", 4);
    app->WriteProfileFloat("Wizard/limits/annealing", "initial temperature", 2);
    app->WriteProfileFloat("Wizard/limits/annealing", "epsilon temperature", 0.25);
    app->WriteProfileBool("Wizard/limits/annealing", "detect right in manual mode", false);

    // Detection does not narrow the focal length, so the configured minimum of 20 shows through
    // unchanged here and becomes 19 after the load widens it.
    EXPECT_EQ(S::GetSimplexMin(35, ConfidenceDetect, true).focalLength, 20.0);
    S::LoadSimplexSettings(StitchManual, 35, ConfidenceDetect, true);
    EXPECT_EQ(S::vSimplexMin.thisPitch, -6.0);
    EXPECT_EQ(S::vSimplexMax.thatPitch, 6.0);
    EXPECT_EQ(S::vSimplexMin.focalLength, 19.0);
    EXPECT_EQ(S::vSimplexPenalty.thatRoll, 3.0);
    EXPECT_EQ(S::vSimplexEpsilon.barrel, 0.5);
    EXPECT_DOUBLE_EQ(S::rSimplexMarkerEpsilonManualPass2, 0.25);
    EXPECT_EQ(S::nSimplexAnnealingPasses, 7);
    EXPECT_EQ(S::nSimplexAnnealingStepsPerPass, 4);
    EXPECT_EQ(S::rSimplexAnnealingInitialTemperature, 2.0);
    EXPECT_EQ(S::rSimplexAnnealingEspilonTemperature, 0.25);
    // Only the switch for the right image was written, so this one must keep its default of true.
    EXPECT_TRUE(S::fSimplexDetectPairsInManualMode);
    EXPECT_FALSE(S::fSimplexDetectRightInManualMode);
    // A change takes effect at the next load.
    app->WriteProfileFloat("Wizard/limits/pitch", "minimum", -2);
    S::LoadSimplexSettings(StitchManual, 35, ConfidenceDetect, true);
    EXPECT_EQ(S::vSimplexMin.thisPitch, -3.0);
}

TEST(SolverVector, ArithmeticCoversErrorAndAndsTheFlags)
{
    // The initialiser order is the valid flag, the six parameters, then the error. Only one
    // operand is valid, which shows that a sum needs both to be.
    const ocSimplexVector a{true, 1, 2, 3, 4, 5, 6, 7};
    const ocSimplexVector b{false, 10, 20, 30, 40, 50, 60, 70};
    const ocSimplexVector sum = a + b;
    EXPECT_FALSE(sum.valid);
    EXPECT_TRUE((a + a).valid);
    const double expected[] = {11, 22, 33, 44, 55, 66};
    for (int i = 0; i < ocSimplexVector::Parameters; ++i)
        EXPECT_EQ(sum[i], expected[i]);
    // The index operator's loop stops at the six parameters, so the error is checked by name: 7 +
    // 70.
    EXPECT_EQ(sum.error, 77.0);
    const ocSimplexVector scaled = (b - a) * 0.5;
    EXPECT_EQ(scaled.focalLength, 4.5);
    EXPECT_EQ(scaled.error, 31.5);
    EXPECT_EQ((b / 10).thatRoll, 6.0);
    // Neither the flag nor the error takes part in this comparison: false and 99 against true and
    // 7 still match, while 6.5 against 6 in a single parameter does not.
    EXPECT_TRUE(a.SameParameters(ocSimplexVector{false, 1, 2, 3, 4, 5, 6, 99}));
    EXPECT_FALSE(a.SameParameters(ocSimplexVector{true, 1, 2, 3, 4, 5, 6.5, 7}));
    const ocSimplexVector cleared;
    EXPECT_FALSE(cleared.valid);
}

TEST(SolverRandom, SequenceAfterReseedIsFixed)
{
    // The minimal standard generator with a 32-entry shuffle, seeded with -10, drawn in single
    // precision: values worked out separately.
    const double expected[] = {0.668422401, 0.834156513, 0.345721096, 0.159993574, 0.360818833, 0.533558369};
    for (int round = 0; round < 2; ++round)
    {
        // Assigning the negative seed must restart the whole generator, shuffle table included. If
        // entries of the first round survived, the second round would draw other values.
        S::randum = -10;
        for (double e : expected)
        {
            const double draw = S::SimplexRandom();
            // The tolerance is smaller than the gap between neighbouring single-precision numbers
            // at any of these values, so the draw has to be the very same float.
            EXPECT_NEAR(draw, e, 5e-9);
            EXPECT_GT(draw, 0.0);
            EXPECT_LT(draw, 1.0);
        }
    }
    // Many draws stay inside (0, 1).
    S::randum = -10;
    for (int i = 0; i < 100000; ++i)
    {
        const double draw = S::SimplexRandom();
        // ASSERT ends the test at the first bad draw instead of reporting thousands of them.
        ASSERT_TRUE(draw > 0.0 && draw < 1.0) << i;
    }
}
} // namespace
