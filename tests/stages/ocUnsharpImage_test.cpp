// Unsharp masking: the kernel, flat images, the overshoot at an edge by the amount less the
// threshold, saturation, and recomputation of sampled rectangles after a setting changes.
#include "stage_support.h"

#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Multiples of 256, so the shift to 8 bits loses nothing and both sample modes see the same edge.
const int Dark = 12800, Bright = 51200; // 50 and 200 in 8-bit levels

int Edge(int x, int, int)
{
    return x < 10 ? Dark : Bright;
}

struct Unsharp : ::testing::TestWithParam<bool>
{
    void SetUp() override { MakeDocument(doc, GetParam()); }

    // Each call replaces the fixture's only source image. A stage made by an earlier call
    // therefore needs a new source before it computes again.
    std::unique_ptr<ocUnsharpImage> Sharpened(int w, int h, PixelFunction f, int amount, double radius, int threshold)
    {
        source = std::make_unique<FunctionImage>(&doc, w, h, std::move(f));
        auto stage = MakeStage<ocUnsharpImage>(doc, source.get());
        stage->SetAmount(amount);
        stage->SetRadius(radius);
        stage->SetThreshold(threshold);
        EXPECT_TRUE(stage->Create());
        return stage;
    }

    int Scaled(int v) const { return GetParam() ? v : v >> 8; }
    // Thresholds are given in 8-bit levels; the factor 257 stretches them over the wide range, so
    // that 255 becomes 65535.
    int Levels(int threshold) const { return GetParam() ? threshold * 257 : threshold; }

    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> source;
};

// The horizontal blur at column x of the edge at radius 1 (taps 885, 3964, 6536, 3964, 885).
int BlurredEdge(int x, int dark, int bright)
{
    const int g[5] = {885, 3964, 6536, 3964, 885};
    long long sum = 0;
    for (int k = -2; k <= 2; ++k)
        sum += static_cast<long long>(g[k + 2]) * (x + k < 10 ? dark : bright);
    // 16234 is the sum of the five taps, and adding half of it rounds to the nearest value. In 8
    // bits at x = 10, (4849 x 50 + 11385 x 200) / 16234 gives 155. The edge is the same in every
    // row, so the vertical blur changes nothing and can be left out here.
    return static_cast<int>((sum + 16234 / 2) / 16234);
}
} // namespace

TEST(UnsharpKernel, TapsAndClampedRadii)
{
    EXPECT_EQ(ocUnsharpImage::Kernel(1.0), (std::vector<int>{885, 3964, 6536, 3964, 885}));
    // The side taps vanish at the smallest radius, so the blur returns the pixel itself once
    // divided by the tap sum.
    EXPECT_EQ(ocUnsharpImage::Kernel(0.05), (std::vector<int>{0, 65363, 0}));
    EXPECT_EQ(ocUnsharpImage::Kernel(0.05), ocUnsharpImage::Kernel(0.1));
    EXPECT_EQ(ocUnsharpImage::Kernel(80.0), ocUnsharpImage::Kernel(50.0));
    // 100 taps on each side of the centre for radius 50, the same two per unit that give five taps
    // at radius 1.
    EXPECT_EQ(ocUnsharpImage::Kernel(80.0).size(), 201u);
    // NaN fails every ordered comparison, so the clamp has to send it to the lowest radius
    // explicitly or by the order of its tests.
    EXPECT_EQ(ocUnsharpImage::Kernel(std::nan("")), ocUnsharpImage::Kernel(0.1));
}

TEST_P(Unsharp, FlatImageIsUnchangedForAnySetting)
{
    for (int amount : {1, 100, 500})
        for (int threshold : {0, 5})
        {
            auto stage = Sharpened(13, 9, [](int, int, int k) { return 30000 + 10000 * k; }, amount, 1.0, threshold);
            // Border pixels are included: the blur must equal the flat value there too, or a high
            // amount would magnify the difference.
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 13; ++x)
                    ASSERT_EQ(Sample(stage.get(), x, y, 2), Scaled(50000)) << amount << " " << x << "," << y;
        }
}

TEST_P(Unsharp, EdgeOvershootsByTheAmountLessTheThreshold)
{
    for (int amount : {100, 250})
        for (int threshold : {0, 3})
        {
            auto stage = Sharpened(20, 7, Edge, amount, 1.0, threshold);
            const int dark = Scaled(Dark), bright = Scaled(Bright);
            // With two taps on each side, these four columns are the only ones whose blur mixes
            // dark and bright.
            for (int x : {8, 9, 10, 11})
            {
                const int orig = x < 10 ? dark : bright;
                // amount / 100 x (orig - blur), rounded by adding half, less the threshold.
                const long long diff = orig - BlurredEdge(x, dark, bright);
                // The division truncates toward zero, so the two sides differ slightly. In 8 bits
                // at amount 100, a diff of 45 at x = 10 gives 45, while -45 at x = 9 gives -44.
                const long long d = (amount * diff * 100 + 50 * 100) / (100 * 100);
                const long long T = Levels(threshold);
                // The threshold is also subtracted from what passes it, so the correction grows
                // from 0 without a jump: 45 at threshold 3 adds 42 and makes 200 into 242.
                const long long corrected = d > T ? orig + d - T : d < -T ? orig + d + T : orig;
                const long long expected = std::clamp<long long>(corrected, 0, Full(stage.get()));
                EXPECT_EQ(Sample(stage.get(), x, 3, 0), expected) << "amount " << amount << " x " << x;
            }
            // Far from the edge nothing changes.
            EXPECT_EQ(Sample(stage.get(), 2, 3, 0), dark);
            EXPECT_EQ(Sample(stage.get(), 17, 3, 0), bright);
            EXPECT_GT(Sample(stage.get(), 10, 3, 0), bright);
            EXPECT_LT(Sample(stage.get(), 9, 3, 0), dark);
        }
}

TEST_P(Unsharp, LargeThresholdLeavesTheEdgeAlone)
{
    // At amount 100 the correction cannot exceed the full sample range, which is what a threshold
    // of 255 levels amounts to.
    auto stage = Sharpened(20, 5, Edge, 100, 1.0, 255);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Sample(stage.get(), x, 2, 1), Scaled(Edge(x, 0, 0)));
}

TEST_P(Unsharp, StrongEdgeSaturatesWithoutWrapping)
{
    // In wide samples the bright side would reach about 63000 + 5 x 18220 = 154100 and the dark
    // side would fall below zero, so both must be clamped before they are stored.
    auto stage = Sharpened(20, 5, [](int x, int, int) { return x < 10 ? 2000 : 63000; }, 500, 1.0, 0);
    EXPECT_EQ(Sample(stage.get(), 10, 2, 0), Full(stage.get()));
    EXPECT_EQ(Sample(stage.get(), 9, 2, 0), 0);
}

TEST_P(Unsharp, SmallestRadiusLeavesNarrowImagesUnchanged)
{
    // The low byte is zero, so the 8-bit source holds the pattern exactly.
    auto stage = Sharpened(11, 6, [](int x, int y, int k) { return ((x * 9001 + y * 7 + k) % 256) << 8; }, 100, 0.05, 0);
    if (GetParam())
        return; // only 8-bit samples are exactly the blur at radius 0.1
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(Sample(stage.get(), x, y, 0), (x * 9001 + y * 7) % 256);
}

TEST_P(Unsharp, ChangedSettingRecomputesOnlyTheSampledRectangle)
{
    auto f = [](int x, int y, int k) { return ((x * 977 + y * 1553 + k * 71) % 200) * 300; };
    auto stage = Sharpened(40, 30, f, 100, 2.0, 1);
    stage->LoadRaw(QualityNormal);
    auto reference = Sharpened(40, 30, f, 300, 2.0, 1);
    reference->LoadRaw(QualityNormal);
    source = std::make_unique<FunctionImage>(&doc, 40, 30, f);
    stage->SetSourceImage(source.get()); // fresh buffers, nothing valid
    stage->SetAmount(300);
    // Not being lazy does not mean that pixels are ready; m_RawValid tells which ones are.
    EXPECT_FALSE(stage->Lazy());
    EXPECT_TRUE(stage->m_RawValid.IsEmpty());

    // A window zoomed out by 2, then by 4 on an odd phase: only the grid pixels are computed,
    // each exactly as the whole computation makes it.
    stage->ComputeRaw(0, 0, 40, 30, 2, 2);
    EXPECT_EQ(stage->m_RawValid.stepX, 2);
    stage->ComputeRaw(3, 3, 33, 25, 4, 4);
    const ValidRect grid = stage->m_RawValid;
    ASSERT_EQ(grid.stepY, 4);
    // Walks the rectangle the stage reports and reads its buffer directly, so the check sees just
    // what the two passes left there.
    for (int y = grid.y0; y < grid.y1; y += grid.stepY)
        for (int x = grid.x0; x < grid.x1; x += grid.stepX)
            ASSERT_EQ(stage->m_Raw ? stage->m_Raw->m_Pixels[(y * 40 + x) * 3] : stage->m_Raster[(y * 40 + x) * 4],
                      Sample(reference.get(), x, y, 0))
                << x << "," << y;
    // Pixel (5, 5) lies on neither the even grid of the first pass nor the second grid, so it must
    // still hold the fill value of the fresh buffer.
    EXPECT_EQ(stage->m_Raw ? stage->m_Raw->m_Pixels[(5 * 40 + 5) * 3] : stage->m_Raster[(5 * 40 + 5) * 4],
              GetParam() ? 0xFFFF : 0xFF)
        << "off the grid";

    // A request at step 1 must also fill the gaps between grid pixels, so the sparse result may
    // not count as covering the window.
    stage->ComputeRaw(0, 0, 40, 30, 1, 1);
    EXPECT_TRUE(stage->m_RawValid.IsWhole(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Sample(stage.get(), x, y, 1), Sample(reference.get(), x, y, 1)) << x << "," << y;
}

TEST_P(Unsharp, StageFollowsItsSource)
{
    auto stage = Sharpened(12, 8, [](int, int, int) { return 20000; }, 100, 1.0, 0);
    EXPECT_TRUE(stage->Lazy());
    EXPECT_EQ(source->bands, 0);
    EXPECT_EQ(Sample(stage.get(), 5, 5, 0), Scaled(20000));
    EXPECT_GT(source->bands, 0);
    source->SetFunction([](int, int, int) { return 40000; });
    EXPECT_TRUE(stage->Lazy());
    EXPECT_EQ(Sample(stage.get(), 5, 5, 0), Scaled(40000));
}

INSTANTIATE_TEST_SUITE_P(SampleModes, Unsharp, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

TEST(UnsharpStage, ProgressTextAndClone)
{
    ocUnsharpImage stage;
    stage.m_ImageNumber = 3;
    stage.m_ImageCount = 5;
    EXPECT_EQ(stage.ProgressText(L"Sharpening image %1!d! of %2!d!", L"Sharpening"), wxS("Sharpening image 3 of 5"));
    stage.m_ImageCount = 0;
    EXPECT_EQ(stage.ProgressText(L"Sharpening image %1!d! of %2!d!", L"Sharpening"), wxS("Sharpening"));
    EXPECT_EQ(stage.m_Type, wxS("sharpened"));
    EXPECT_FALSE(stage.m_Rotatable);
    EXPECT_FALSE(stage.m_OwnsProjection);

    stage.SetAmount(250);
    stage.SetRadius(3.5);
    stage.SetThreshold(9);
    std::unique_ptr<ocImage> clone(stage.Clone());
    auto* copy = dynamic_cast<ocUnsharpImage*>(clone.get());
    // Stops the test if the clone has another type, before copy is dereferenced.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_Amount, 250);
    EXPECT_EQ(copy->m_Radius, 3.5);
    EXPECT_EQ(copy->m_Threshold, 9);
}
