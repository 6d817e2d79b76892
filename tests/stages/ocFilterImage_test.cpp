// Enhance filtering: kernels with known results (identity, box, sharpening, edge detectors), the
// border rule, normalisation, clipping of rectangles, and the generated sharpening kernel.
#include "stage_support.h"

#include "stages/ocFilterImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The parameter picks the document's sample mode, so each TEST_P runs once for either mode.
struct Filter : ::testing::TestWithParam<bool>
{
    void SetUp() override { MakeDocument(doc, GetParam()); }

    // Builds the source, sets up the stage and creates it. The stage works from the source by
    // pointer, which is why the fixture owns it. A second call replaces the source, so an earlier
    // stage must not be computed or sampled after that.
    std::unique_ptr<ocFilterImage> Filtered(int w, int h, PixelFunction f, FilterStyle style, const double (&kernel)[5][5],
                                            bool normalize = true)
    {
        source = std::make_unique<FunctionImage>(&doc, w, h, std::move(f));
        auto stage = MakeStage<ocFilterImage>(doc, source.get());
        double copy[5][5];
        // SetKernel gets a writable copy, which leaves the shared constant tables out of its
        // reach.
        std::copy(&kernel[0][0], &kernel[0][0] + 25, &copy[0][0]);
        stage->SetKernel(copy);
        stage->SetStyle(style);
        stage->SetNormalize(normalize);
        EXPECT_TRUE(stage->Create());
        return stage;
    }

    // The source's sample on the stage's scale.
    int Src(int x, int y, int k) { return Sample(source.get(), x, y, k); }

    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> source;
};

const double Identity[5][5] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
const double Box[5][5] = {{1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
// The weights sum to 0, so there is nothing to divide by. They all lie in the middle 3 by 3, so
// the small kernel style sees the whole of it.
const double Laplacian[5][5] = {{0, 0, 0, 0, 0}, {0, 0, -1, 0, 0}, {0, -1, 4, -1, 0}, {0, 0, -1, 0, 0}, {0, 0, 0, 0, 0}};
} // namespace

TEST_P(Filter, IdentityKernelCopiesTheSource)
{
    // Only the middle weight counts, so all three styles must agree, and cutting the kernel at a
    // border loses nothing but zeros.
    for (FilterStyle style : {FilterKernel3x3, FilterKernel5x5, FilterSharpen})
    {
        auto stage = Filtered(9, 7, Pattern, style, Identity);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(Sample(stage.get(), x, y, 2), Src(x, y, 2)) << style << " " << x << "," << y;
    }
}

TEST_P(Filter, DefaultKernelKeepsAUniformImageAlsoAtTheBorders)
{
    source = std::make_unique<FunctionImage>(&doc, 8, 6, [](int, int, int) { return 33000; });
    // No kernel is set here, so the stage's default is used. At a border the weights outside the
    // image fall away and the rest are divided by their own sum; without that the edges would
    // change brightness.
    auto stage = MakeStage<ocFilterImage>(doc, source.get());
    ASSERT_TRUE(stage->Create());
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Sample(stage.get(), x, y, 0), Src(0, 0, 0));
}

TEST_P(Filter, FiveByFiveBoxAveragesThePixelsInsideTheImage)
{
    auto stage = Filtered(11, 9, Pattern, FilterKernel5x5, Box);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x)
        {
            // The expected value is a plain mean over the window cut to the image: 25 pixels
            // inside, but only 9 at a corner, where both x and y run over three positions.
            double sum = 0;
            int count = 0;
            for (int j = std::max(0, y - 2); j <= std::min(8, y + 2); ++j)
                for (int i = std::max(0, x - 2); i <= std::min(10, x + 2); ++i, ++count)
                    sum += Src(i, j, 1);
            // Rounded to the nearest level; an exact half may fall either way in double arithmetic.
            ASSERT_NEAR(Sample(stage.get(), x, y, 1), sum / count, 0.5 + 1e-9) << x << "," << y;
        }
}

TEST_P(Filter, EdgeDetectorIsNeverNormalised)
{
    // A ramp has no curvature: the interior gives 0. A bright spot gives 4 times its rise, clamped.
    auto ramp = Filtered(8, 8, [](int x, int, int) { return 2048 * x; }, FilterKernel3x3, Laplacian);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x)
            ASSERT_EQ(Sample(ramp.get(), x, y, 0), 0) << x << "," << y;
    // A border pixel whose cut kernel sums to 1 (a corner: 4 - 1 - 1) is divided by it; the
    // left edge column (4 - 1 - 1 - 1 = 1) too.
    EXPECT_EQ(Sample(ramp.get(), 0, 3, 0), std::max(0, 4 * Src(0, 3, 0) - Src(1, 3, 0) - Src(0, 2, 0) - Src(0, 4, 0)));

    auto spot = Filtered(7, 7, [](int x, int y, int) { return x == 3 && y == 3 ? 12000 : 2000; }, FilterKernel3x3, Laplacian);
    // The rise is 10000, so the result is 40000 on the source function's scale. One pixel higher
    // the sum is 4 * 2000 - 3 * 2000 - 12000 = -10000.
    EXPECT_EQ(Sample(spot.get(), 3, 3, 0), 4 * Src(3, 3, 0) - 4 * Src(0, 0, 0));
    EXPECT_EQ(Sample(spot.get(), 3, 2, 0), 0); // negative result clamps at 0
}

TEST_P(Filter, WithoutNormalisingTheInteriorKeepsTheGainAndTheBorderDoesNot)
{
    double doubled[5][5] = {};
    // The single weight gives a gain of 1.5: inside, 20000 becomes 30000. At the border the result
    // is divided by the weight sum even with normalising off, and 1.5 / 1.5 gives the source back.
    doubled[2][2] = 1.5;
    auto stage = Filtered(6, 6, [](int, int, int) { return 20000; }, FilterKernel3x3, doubled, false);
    EXPECT_EQ(Sample(stage.get(), 2, 2, 0), std::floor(1.5 * Src(2, 2, 0) + 0.5));
    EXPECT_EQ(Sample(stage.get(), 0, 2, 0), Src(0, 2, 0));
}

TEST_P(Filter, SharpenStrengthZeroCopiesAndRectanglesAreClipped)
{
    source = std::make_unique<FunctionImage>(&doc, 10, 8, Pattern);
    auto stage = MakeStage<ocFilterImage>(doc, source.get());
    // At strength 0 the generated kernel must leave the picture as it is.
    stage->SetSharpen(0.0);
    ASSERT_TRUE(stage->Create());
    stage->LoadRaw(QualityNormal);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(Sample(stage.get(), x, y, 1), Src(x, y, 1));

    // A rectangle reaching outside the image is computed only inside it, at every pixel.
    stage->ReallocRaw();
    // The rectangle runs from (-3, -2) to (3, 3), right and bottom excluded, which leaves columns
    // and rows 0 to 2. The steps of 2 do not thin out the pixels.
    stage->ComputeRawRect(-3, -2, 6, 5, 2, 2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            ASSERT_EQ(Sample(stage.get(), x, y, 0), Src(x, y, 0)) << x << "," << y;
    // Pixels just outside the rectangle still hold the full value that ReallocRaw left, which
    // shows that nothing was written there.
    EXPECT_EQ(Sample(stage.get(), 3, 0, 0), Full(stage.get()));
    EXPECT_EQ(Sample(stage.get(), 0, 3, 0), Full(stage.get()));
}

TEST_P(Filter, SetterKeepsTheStageAndRecomputesTheRequestedRectangleWhole)
{
    auto stage = Filtered(12, 10, Pattern, FilterKernel5x5, Identity);
    stage->LoadRaw(QualityNormal);
    stage->SetStyle(FilterKernel3x3);
    // Changing the style keeps the stage loaded but empties the valid area, so that samples made
    // with the old kernel are not taken for current ones.
    EXPECT_FALSE(stage->Lazy());
    EXPECT_TRUE(stage->m_RawValid.IsEmpty());
    stage->ComputeRaster(0, 0, 12, 10, 4, 4);
    EXPECT_EQ(stage->m_RawValid.stepX, 4);
    // The filter computes every pixel of the rectangle, not only the grid.
    EXPECT_EQ(Sample(stage.get(), 5, 5, 0), Src(5, 5, 0));
}

INSTANTIATE_TEST_SUITE_P(SampleModes, Filter, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

TEST(FilterKernel, DefaultsAndGeneratedSharpening)
{
    ocFilterImage stage;
    EXPECT_EQ(stage.GetStyle(), FilterSharpen);
    EXPECT_TRUE(stage.GetNormalize());
    EXPECT_FALSE(stage.GetSeparable());
    EXPECT_EQ(stage.GetFilterGeneration(), 2.0);
    double sum = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            sum += stage.GetKernel()[i][j];
    EXPECT_NEAR(sum, 1.0, 1e-12);

    // This corner lies outside the middle 3 by 3 and serves as a marker: SetSharpen must leave it
    // alone.
    stage.GetKernel()[0][0] = 7.0;
    stage.SetStyle(FilterKernel5x5);
    stage.SetNormalize(false);
    // Besides writing the weights this turns normalising back on, but it keeps the style chosen
    // before.
    stage.SetSharpen(1.0);
    double (*k)[5] = stage.GetKernel();
    // The middle is 1 plus the strength. A diagonal weight is the direct neighbour's divided by
    // the square root of 2, and one of each makes -0.25; four such pairs take 1 from the 2 and
    // leave a sum of 1. The comparison is exact, so even a reordering of the arithmetic may fail
    // it.
    EXPECT_EQ(k[2][2], 2.0);
    EXPECT_EQ(k[1][2], -0.14644660940672624);
    EXPECT_EQ(k[3][2], -0.14644660940672624);
    EXPECT_EQ(k[1][1], -0.10355339059327377);
    EXPECT_EQ(k[0][0], 7.0);
    EXPECT_EQ(stage.GetStyle(), FilterKernel5x5);
    EXPECT_TRUE(stage.GetNormalize());

    // Clone hands over ownership through the base class, so the cast checks that the copy kept its
    // real type before its kernel and style are read.
    std::unique_ptr<ocImage> clone(stage.Clone());
    auto* copy = dynamic_cast<ocFilterImage*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetKernel()[0][0], 7.0);
    EXPECT_EQ(copy->GetStyle(), FilterKernel5x5);
}
