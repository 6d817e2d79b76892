// Lens refinement: photographs of a textured sphere taken through a lens of known focal length,
// barrel distortion and light falloff are aligned with wrong lens values and refined back; the
// real hill photos refine to a focal length that matches them better than the guess.
#include "align_support.h"

#include "services/ocApp.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace aligntest;

namespace
{
// A neighbouring pair of photographs of the sphere, the second turned right by `turn` degrees,
// aligned through the lens `aligned` and then given the lens values `guess`.
struct SpherePair
{
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> left, right;
    std::unique_ptr<ocAlignableFlatSourceImage> reference, image;

    SpherePair(Camera camera, double turn, const Camera& aligned, const Camera& guess, bool wide)
    {
        MakeDocument(doc, wide);
        doc.m_FilmWidth = 36;
        doc.m_FocalLengthFactor = 1;
        left = std::make_unique<FunctionImage>(&doc, camera.width, camera.height, SphereView(camera));
        camera.heading = turn;
        right = std::make_unique<FunctionImage>(&doc, camera.width, camera.height, SphereView(camera));
        reference = Wrap<ocAlignableFlatSourceImage>(doc, left.get());
        image = Wrap<ocAlignableFlatSourceImage>(doc, right.get(), reference.get());
        SetLenses(aligned);
        image->Align(false);
        SetLenses(guess);
    }

    void SetLenses(const Camera& lens)
    {
        for (ocAlignableFlatSourceImage* a : {reference.get(), image.get()})
        {
            SetLens(a, lens, ProjectionCylindrical);
            a->m_FalloffAmount = lens.falloffAmount;
            a->m_FalloffSize = lens.falloffSize;
        }
    }

    // Millimetres of a focal length in pixels: film width 36 mm across the long side.
    double Millimetres(double pixels) const { return 36 * pixels / std::max(left->m_Width, left->m_Height); }
    double Pixels(double millimetres) const { return millimetres * std::max(left->m_Width, left->m_Height) / 36; }
};

struct Refined
{
    bool ok;
    double focal = -1, barrel = -1, amount = -1, size = -1;
};

Refined RefineLens(ocAlignableImage* image, Confidence confidence, bool barrel, bool falloff)
{
    Refined r{false};
    r.ok = image->Refine(confidence, &r.focal, barrel, &r.barrel, falloff, &r.amount, &r.size);
    return r;
}
} // namespace

TEST(LensRefinement, RecoversFocalLengthAndBarrelFromAWrongGuess)
{
    struct Case
    {
        Camera camera;
        double guess; // focal length the search starts from, pixels
        Confidence confidence;
        bool wide;
    } cases[] = {
        {{300, 0.05, 0, 0, 0, 400, 300}, 360, ConfidenceGuess, true},
        {{300, 0.05, 0, 0, 0, 400, 300}, 250, ConfidenceGuess, false},
        {{320, -0.04, 0, 0, 0, 400, 300}, 370, ConfidenceGuess, true},
        {{300, 0.03, 0, 0, 0, 400, 300}, 280, ConfidencePrettySure, true},
        {{300, 0.05, 0, 0, 0, 400, 300}, 330, ConfidenceDetect, true},
    };
    for (const Case& c : cases)
    {
        Camera guess = c.camera;
        guess.focalLength = c.guess;
        guess.barrel = 0;
        SpherePair pair(c.camera, 26, c.camera, guess, c.wide);
        const Refined r = RefineLens(pair.image.get(), c.confidence, true, false);
        ASSERT_TRUE(r.ok);
        const double expected = pair.Millimetres(c.camera.focalLength);
        EXPECT_NEAR(r.focal, expected, 0.3) << c.guess << (c.wide ? " 16-bit" : " 8-bit");
        EXPECT_NEAR(r.barrel, c.camera.barrel, 0.006) << c.guess << (c.wide ? " 16-bit" : " 8-bit");
        // Falloff was not searched: the image's own values come back, limited to their range.
        EXPECT_EQ(r.amount, 0.0);
        EXPECT_EQ(r.size, 0.5);
        // Refinement leaves the image's lens values to the caller.
        EXPECT_EQ(pair.image->m_FocalLength, c.guess);
        EXPECT_EQ(pair.image->m_BarrelAmount, 0.0);
    }
}

TEST(LensRefinement, RefiningAndRealigningApproachesTheLens)
{
    // Aligned through the wrong lens, the overlap centre is a little off, and one refinement
    // cannot reach the camera's values; the stitch refines again after realigning.
    const Camera camera{300, 0.05, 0, 0, 0, 400, 300};
    Camera guess = camera;
    guess.focalLength = 360;
    guess.barrel = 0;
    SpherePair pair(camera, 26, guess, guess, true);
    const double truth = pair.Millimetres(300);
    double focal = pair.Millimetres(360), error = pair.image->RMSErrorFor(360, 0, 0, 0, 1, 1);
    for (int round = 0; round < 3; ++round)
    {
        const Refined r = RefineLens(pair.image.get(), ConfidenceGuess, true, false);
        ASSERT_TRUE(r.ok);
        EXPECT_LT(std::fabs(r.focal - truth), std::fabs(focal - truth) + 0.05) << round;
        const double after = pair.image->RMSErrorFor(pair.Pixels(r.focal), r.barrel, 0, 0, 1, 1);
        EXPECT_LT(after, error) << round;
        focal = r.focal;
        guess.focalLength = pair.Pixels(r.focal);
        guess.barrel = r.barrel;
        pair.SetLenses(guess);
        pair.image->Align(false);
        error = pair.image->RMSErrorFor(guess.focalLength, guess.barrel, 0, 0, 1, 1);
    }
    EXPECT_NEAR(focal, truth, 1.5);
}

TEST(LensRefinement, TheTrueLensMatchesBetterThanAWrongOne)
{
    const Camera camera{300, 0.05, 0, 0, 0, 400, 300};
    SpherePair pair(camera, 26, camera, camera, true);
    ocAlignableFlatSourceImage* image = pair.image.get();
    const double right = image->RMSErrorFor(300, 0.05, 0, 0, 1, 1);
    EXPECT_LT(right, image->RMSErrorFor(330, 0.05, 0, 0, 1, 1));
    EXPECT_LT(right, image->RMSErrorFor(270, 0.05, 0, 0, 1, 1));
    EXPECT_LT(right, image->RMSErrorFor(300, 0.0, 0, 0, 1, 1));
    EXPECT_LT(right, image->RMSErrorFor(300, 0.1, 0, 0, 1, 1));
    // Coarser grids measure about the same.
    EXPECT_NEAR(image->RMSErrorFor(300, 0.05, 0, 0, 3, 3), right, 0.5 * right + 0.002);

    EXPECT_EQ(image->RMSErrorFor(0, 0.05, 0, 0, 1, 1), 1e10);
    EXPECT_EQ(image->RMSErrorFor(-5, 0.05, 0, 0, 1, 1), 1e10);
    EXPECT_EQ(pair.reference->RMSErrorFor(300, 0.05, 0, 0, 1, 1), 0.0);
}

TEST(LensRefinement, RecoversLightFalloff)
{
    for (bool wide : {true, false})
    {
        Camera camera{300, 0.0, 0, 0, 0, 400, 300};
        camera.falloffAmount = 0.35;
        camera.falloffSize = 0.5;
        Camera guess = camera;
        guess.falloffAmount = 0;
        SpherePair pair(camera, 26, camera, guess, wide);
        const Refined r = RefineLens(pair.image.get(), ConfidenceCertain, false, true);
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.amount, 0.35, 0.1) << wide;
        EXPECT_NEAR(r.size, 0.5, 0.25) << wide;
        EXPECT_NEAR(r.focal, pair.Millimetres(300), 0.05);
        EXPECT_EQ(r.barrel, 0.0);
    }
}

TEST(LensRefinement, FalloffPairsAreCollectedNearTheOverlapEdgesAndFreed)
{
    Camera camera{300, 0.0, 0, 0, 0, 400, 300};
    SpherePair pair(camera, 26, camera, camera, true);
    ocAlignableFlatSourceImage* image = pair.image.get();
    int count = -1;
    Vector2 *referencePoints, *imagePoints;
    double *referenceRadii, *imageRadii, eR = 0, eT = 0;
    image->RMSErrorForFalloffSetup(&count, &referencePoints, &imagePoints, &referenceRadii, &imageRadii, &eR, &eT,
                                   300, 0, 2, 2);
    ASSERT_GT(count, 100);
    // The pairs lie in the right 5 % of the reference or the left 5 % of this image.
    for (int n = 0; n < count; ++n)
    {
        EXPECT_TRUE(referencePoints[n].x >= 0.95 * 400 || imagePoints[n].x <= 0.05 * 400) << n;
        const double dx = referencePoints[n].x - 200, dy = referencePoints[n].y - 150;
        EXPECT_NEAR(referenceRadii[n], std::sqrt(dx * dx + dy * dy), 1e-6);
    }
    // One scene, one exposure: the normalisers agree.
    EXPECT_NEAR(eR / eT, 1.0, 0.05);
    const double none = image->RMSErrorForFalloff(count, referencePoints, imagePoints, referenceRadii, imageRadii, eR,
                                                  eT, 0, 0.5);
    EXPECT_LT(none, image->RMSErrorForFalloff(count, referencePoints, imagePoints, referenceRadii, imageRadii, eR,
                                              eT, 0.5, 0.5));
    image->RMSErrorForFalloffCleanup(&count, &referencePoints, &imagePoints, &referenceRadii, &imageRadii);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(referencePoints, nullptr);
    EXPECT_EQ(imagePoints, nullptr);
    EXPECT_EQ(referenceRadii, nullptr);
    EXPECT_EQ(imageRadii, nullptr);

    // Without a reference nothing is collected.
    pair.reference->RMSErrorForFalloffSetup(&count, &referencePoints, &imagePoints, &referenceRadii, &imageRadii, &eR,
                                            &eT, 300, 0, 2, 2);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(referencePoints, nullptr);
}

TEST(LensRefinement, CertainFocalLengthWithoutSearchesComesBackRounded)
{
    Camera camera{300, 0.0, 0, 0, 0, 400, 300};
    SpherePair pair(camera, 26, camera, camera, true);
    ocAlignableFlatSourceImage* image = pair.image.get();
    image->m_FocalLength = pair.Pixels(27.0449);
    image->m_BarrelAmount = 0.01234;
    image->m_FalloffAmount = 1.5;
    image->m_FalloffSize = 0.0001;
    for (Confidence confidence : {ConfidenceCertain, ConfidenceMeasured})
    {
        const Refined r = RefineLens(image, confidence, false, false);
        ASSERT_TRUE(r.ok);
        EXPECT_DOUBLE_EQ(r.focal, 27.0);
        EXPECT_DOUBLE_EQ(r.barrel, 0.012);
        EXPECT_DOUBLE_EQ(r.amount, 0.99);
        EXPECT_DOUBLE_EQ(r.size, 0.001);
    }
    // A measured focal length is never moved by the barrel search either.
    image->m_FocalLength = 300;
    const Refined r = RefineLens(image, ConfidenceMeasured, true, false);
    ASSERT_TRUE(r.ok);
    EXPECT_DOUBLE_EQ(r.focal, 27.0);
    // Null outputs are skipped.
    EXPECT_TRUE(image->Refine(ConfidenceCertain, nullptr, false, nullptr, false, nullptr, nullptr));
}

TEST(LensRefinement, RefusesWithoutReferenceOrWhenCancelled)
{
    Camera camera{300, 0.0, 0, 0, 0, 400, 300};
    SpherePair pair(camera, 26, camera, camera, true);
    const Refined alone = RefineLens(pair.reference.get(), ConfidenceGuess, true, true);
    EXPECT_FALSE(alone.ok);
    EXPECT_EQ(alone.focal, -1);
    EXPECT_EQ(alone.barrel, -1);

    // The user cancelled the enclosing operation: nothing is written.
    app->ShowProgress(0.0, L"Stitching", ProgressCancel);
    app->CancelProgress();
    ASSERT_EQ(app->Progress(), ProgressCancel);
    const Refined cancelled = RefineLens(pair.image.get(), ConfidenceGuess, true, true);
    EXPECT_EQ(pair.image->RMSErrorFor(300, 0, 0, 0, 1, 1), 1e10);
    app->ResetProgress();
    app->HideProgress();
    EXPECT_FALSE(cancelled.ok);
    EXPECT_EQ(cancelled.focal, -1);
    EXPECT_EQ(cancelled.size, -1);
}

TEST(LensRefinement, HillPhotosRefineToABetterMatch)
{
    for (bool wide : {true, false})
    {
        ocPanoramaDoc doc;
        MakeDocument(doc, wide);
        doc.m_EnableColorManagement = false;
        doc.m_FilmWidth = 36;
        doc.m_FocalLengthFactor = 1;
        auto p1 = OpenPhoto(&doc, "1Hill.JPG");
        auto p2 = OpenPhoto(&doc, "2Hill.JPG");
        auto a1 = Wrap<ocAlignableFlatSourceImage>(doc, p1.get());
        auto a2 = Wrap<ocAlignableFlatSourceImage>(doc, p2.get(), a1.get());
        // A 50 mm guess on a 36 mm film width across the 400 pixels.
        const double guess = 50 * 400 / 36.0;
        for (ocAlignableFlatSourceImage* a : {a1.get(), a2.get()})
            SetLens(a, Camera{guess, 0, 0, 0, 0, 400, 300}, ProjectionCylindrical);
        a2->Align(false);
        const double before = a2->RMSErrorFor(guess, 0, 0, 0, 1, 1);

        const Refined r = RefineLens(a2.get(), ConfidenceGuess, true, false);
        ASSERT_TRUE(r.ok);
        EXPECT_GE(r.focal, 25.0);
        EXPECT_LE(r.focal, 75.0);
        EXPECT_LE(std::fabs(r.barrel), 0.2);
        const double after = a2->RMSErrorFor(r.focal * 400 / 36.0, r.barrel, 0, 0, 1, 1);
        EXPECT_LT(after, before) << wide << ": " << r.focal << " mm, barrel " << r.barrel;
    }
}
