// Resizing: output sizes, the Lanczos passes on signals with known results in both sample modes,
// the bilinear subsampling grid, laziness and cancelling.
#include "stage_support.h"

#include "image/ocImageServices.h"
#include "services/ocApp.h"
#include "stages/ocResampledImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <tuple>

namespace
{
// Runs each TEST_P body in both sample modes, wide for true and 8-bit for false. A test calls
// Source first and Resized second, because the stage is built on the raw pointer that source owns.
// It then reads pixels through Sample or Deviation, which makes a lazy stage compute itself.
// Expected values pass through Scaled, so one formula serves both modes.
struct Resample : ::testing::TestWithParam<bool>
{
    void SetUp() override { MakeDocument(doc, GetParam()); }

    // Destroys the previous image, so no stage built on it may be used afterwards; the loops below
    // end their stage with each iteration, before the next call.
    FunctionImage* Source(int w, int h, PixelFunction f)
    {
        source = std::make_unique<FunctionImage>(&doc, w, h, std::move(f));
        return source.get();
    }

    std::unique_ptr<ocResampledImage> Resized(int w, int h, bool filtered = true, AspectStyle style = AspectBoth)
    {
        // The closing zeros put the stage in no batch, which gives it the plain progress text.
        auto stage = std::make_unique<ocResampledImage>(source.get(), w, h, filtered, style, wxS("resized"), 0, 0);
        stage->SetDocument(&doc);
        stage->SetColor(&doc.m_ColorCorrection);
        return stage;
    }

    // The largest difference from `expected` over the pixels inside the margin.
    static int Deviation(ocImage* image, int margin, const std::function<double(int, int, int)>& expected)
    {
        // Each difference is rounded before it counts: under half a step reads as 0, exactly half
        // as 1. A margin that leaves no pixels also gives 0, so the image must be larger than
        // twice the margin.
        int worst = 0;
        for (int y = margin; y < image->m_Height - margin; ++y)
            for (int x = margin; x < image->m_Width - margin; ++x)
                for (int k = 0; k < 3; ++k)
                    worst = std::max(worst, static_cast<int>(std::lround(std::fabs(Sample(image, x, y, k) - expected(x, y, k)))));
        return worst;
    }

    // Source samples on the stage's own scale.
    int Scaled(int v) const { return GetParam() ? v : v >> 8; }

    // Declared before source so that it is destroyed after it; the image is built with a pointer
    // to this document.
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> source;
};
} // namespace

TEST_P(Resample, SameSizeReproducesTheSource)
{
    Source(23, 17, Pattern);
    auto stage = Resized(23, 17);
    EXPECT_EQ(Deviation(stage.get(), 0, [&](int x, int y, int k) { return Scaled(Pattern(x, y, k)); }), 0);
    EXPECT_FALSE(stage->Lazy());
    EXPECT_TRUE(stage->m_RawValid.IsWhole(23, 17));
}

TEST_P(Resample, ConstantStaysConstantAtEverySizeIncludingBorders)
{
    struct Case
    {
        int srcW, srcH, w, h;
    } cases[] = {{40, 30, 80, 11}, {40, 30, 10, 50}, {3, 3, 12, 12}, {37, 23, 1, 1}, {64, 64, 32, 32}};
    for (const Case& c : cases)
    {
        // The channels hold 20000, 29000 and 38000, or 78, 113 and 148 in 8 bits. With no margin
        // and no deviation allowed, the weights must add up to one even where the filter reaches
        // past the border.
        Source(c.srcW, c.srcH, [](int, int, int k) { return 20000 + 9000 * k; });
        auto stage = Resized(c.w, c.h);
        ASSERT_EQ(stage->m_Width, c.w);
        EXPECT_EQ(Deviation(stage.get(), 0, [&](int, int, int k) { return Scaled(20000 + 9000 * k); }), 0)
            << c.srcW << "x" << c.srcH << " to " << c.w << "x" << c.h;
    }
}

TEST_P(Resample, LinearRampStaysLinearInTheInterior)
{
    // Horizontal ramp of 300 units per pixel; the output samples it at the centres of its pixels.
    const double slope = 300.0;
    for (int w : {50, 250})
    {
        Source(100, 8, [&](int x, int, int) { return static_cast<int>(1000 + slope * x); });
        auto stage = Resized(w, 8);
        // Source pixels per output pixel. At width 50 this is 2, so output column 3 is centred on
        // 3.5 x 2 - 0.5 = 6.5 and expects 2950; at width 250 it is 0.4, giving position 0.9 and
        // 1270.
        const double s = 100.0 / w;
        const int worst = Deviation(stage.get(), 3, [&](int x, int, int) {
            const double v = 1000 + slope * ((x + 0.5) * s - 0.5);
            return GetParam() ? v : v / 256.0;
        });
        // Lanczos-2 reproduces a line up to a ripple of a few percent of a source step; the 8-bit
        // form adds its rounding.
        EXPECT_LE(worst, GetParam() ? 0.04 * slope : 2) << "width " << w;
    }
}

TEST_P(Resample, HalvingACheckerboardGivesItsAverage)
{
    // Even, so that its half, 32767, is a whole number. In 8 bits the expected average is 255 / 2
    // = 127.5, and as Deviation rounds a half up, the limit of 1 admits just 127 and 128.
    const int full = 65534;
    Source(64, 48, [&](int x, int y, int) { return (x + y) % 2 ? full : 0; });
    auto stage = Resized(32, 24);
    EXPECT_LE(Deviation(stage.get(), 2, [&](int, int, int) { return Scaled(full) / 2.0; }), 1);
}

TEST_P(Resample, EnlargingANarrowSourceReadsOnlyItsOwnColumns)
{
    Source(3, 2, [](int x, int, int) { return x == 1 ? 60000 : 2000; });
    auto stage = Resized(12, 2);
    // Symmetric source, symmetric result: the border weights are renormalised the same way.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Sample(stage.get(), x, 0, 0), Sample(stage.get(), 11 - x, 0, 0)) << x;
    // Symmetry alone would also accept a flat result. Column 5 is centred on 5.5 x 0.25 - 0.5 =
    // 0.875, close to the bright middle column, while column 0 lies at -0.375, beside a dark one.
    EXPECT_GT(Sample(stage.get(), 5, 0, 0), Sample(stage.get(), 0, 0, 0));
}

TEST_P(Resample, SingleOutputPixelIsAWeightedAverage)
{
    Source(9, 9, [](int x, int y, int) { return 1000 * (x + y) + 2000; });
    auto stage = Resized(1, 1);
    // Symmetric about the centre pixel: the average is the centre value.
    EXPECT_NEAR(Sample(stage.get(), 0, 0, 0), Scaled(10000), 1);
}

TEST_P(Resample, UndecidableSizeComputesNothing)
{
    Source(40, 10, Pattern);
    // AspectHeight derives the width from the height, so a height of 0 decides neither side.
    auto stage = Resized(0, 0, true, AspectHeight);
    stage->LoadRaw(QualityNormal);
    EXPECT_TRUE(stage->Lazy());
    EXPECT_EQ(stage->m_Raw, nullptr);
    EXPECT_EQ(stage->m_Raster, nullptr);
}

// A size the dialog takes but no image may have (five thousand million pixels) leaves the stage
// empty with a message that says so, once however often the stage is asked for its pixels.
TEST_P(Resample, SizeBeyondAnyImageIsRefusedWithAMessageOnce)
{
    Source(40, 20, Pattern);
    // The second case gives only a width: 40 x 20 enlarged to 1000000 wide is 500000 high, and the
    // message must name that derived height, not the 0 passed in.
    for (const auto& [w, h, style] : {std::tuple{100000, 50000, AspectBoth}, std::tuple{1000000, 0, AspectWidth}})
    {
        auto stage = Resized(w, h, true, style);
        const unsigned long before = ocImageServices::MessagesShown();
        testing::internal::CaptureStderr();
        stage->LoadRaw(QualityNormal);
        stage->LoadRaw(QualityNormal);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ocImageServices::MessagesShown(), before + 1) << w << " x " << h;
        EXPECT_NE(told.find("cannot be resized to " + std::to_string(w) + " x " + std::to_string(style == AspectBoth ? h : 500000)),
                  std::string::npos)
            << told;
        EXPECT_TRUE(stage->Lazy());
        EXPECT_EQ(stage->m_Raw, nullptr);
        EXPECT_EQ(stage->m_Raster, nullptr);
    }
}

TEST_P(Resample, CancelledComputationStaysLazy)
{
    Source(40, 30, Pattern);
    auto stage = Resized(20, 15);
    // The cancel has to be pending before LoadRaw starts. Hiding and resetting the progress
    // afterwards is what lets the second LoadRaw run to its end.
    app->ShowProgress(0.0, L"outer", ProgressCancel, wxString(), wxString());
    app->CancelProgress();
    stage->LoadRaw(QualityNormal);
    EXPECT_TRUE(stage->Lazy());
    app->HideProgress();
    app->ResetProgress();
    stage->LoadRaw(QualityNormal);
    EXPECT_FALSE(stage->Lazy());
}

TEST_P(Resample, PixelsAreMadeOnFirstUseAndFollowTheSource)
{
    Source(30, 20, [](int, int, int) { return 10000; });
    auto stage = Resized(15, 10);
    const int before = source->bands;
    EXPECT_TRUE(stage->Lazy());
    EXPECT_EQ(source->bands, before);
    EXPECT_EQ(Sample(stage.get(), 7, 5, 0), Scaled(10000));

    // Nothing is called on the stage itself: a change in the source alone must make it lazy again,
    // or the old 10000 would be served.
    source->SetFunction([](int, int, int) { return 40000; });
    EXPECT_TRUE(stage->Lazy());
    EXPECT_EQ(Sample(stage.get(), 7, 5, 0), Scaled(40000));
}

TEST_P(Resample, SubsampledReductionSamplesHalfwayBetweenColumns)
{
    Source(1000, 2, [](int x, int, int) { return 60 * x; });
    auto stage = Resized(10, 2, false);
    for (int x = 0; x < 10; ++x)
    {
        // Position (x + 0.5) x 100 - 0.5 = 49.5 + 100 x: the mean of columns 49 + 100 x and 50 + 100 x.
        const int a = Scaled(60 * (49 + 100 * x)), b = Scaled(60 * (50 + 100 * x));
        // Interpolation in 128ths, with 64 as the halfway weight and another 64 to round. In 8
        // bits column 1 has a = 34 and b = 35, so (4352 + 64 + 64) >> 7 = 35.
        EXPECT_EQ(Sample(stage.get(), x, 0, 0), ((a << 7) + (b - a) * 64 + 64) >> 7) << x;
    }
}

TEST_P(Resample, SubsampledEnlargementDuplicatesPixels)
{
    Source(10, 10, Pattern);
    if (!GetParam())
    {
        // The raster's mask bytes come along in 8-bit documents.
        source->LoadRaw(QualityNormal);
        source->ComputeRaster();
        // Marks source pixel (4, 3), which needs the raster to exist already. Doubled, it covers
        // output columns 8 and 9 in rows 6 and 7, so (9, 7) below carries the mark and (10, 7) is
        // the first pixel past it.
        source->m_Raster[(3 * 10 + 4) * 4 + 3] = 1;
    }
    auto stage = Resized(20, 20, false);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Sample(stage.get(), x, y, 1), Scaled(Pattern(x / 2, y / 2, 1))) << x << "," << y;
    if (!GetParam())
    {
        EXPECT_EQ(stage->m_Raster[(7 * 20 + 9) * 4 + 3], 1);
        EXPECT_EQ(stage->m_Raster[(7 * 20 + 10) * 4 + 3], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleModes, Resample, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

TEST(ResampleSize, AspectStylesAndFitBoxes)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage wide(&doc, 4000, 1000, Pattern), small(&doc, 50, 30, Pattern);
    // A fit box takes the place of w and h and keeps the proportions by the tighter side: 4000 x
    // 1000 in 100 x 700 scales by 0.025 to 100 x 25, and 50 x 30 is enlarged by 2 to 100 x 60. A
    // derived side never drops to 0, as 3 / 4 gives 1.
    struct Case
    {
        FunctionImage* source;
        int w, h;
        AspectStyle style;
        int fitW, fitH;
        bool decided;
        int expectW, expectH;
    } cases[] = {
        {&wide, 640, 0, AspectWidth, 0, 0, true, 640, 160},
        {&wide, 0, 250, AspectHeight, 0, 0, true, 1000, 250},
        {&wide, 0, 0, AspectHeight, 0, 0, false, 0, 0},
        {&wide, 10, 0, AspectBoth, 0, 0, false, 0, 0},
        {&wide, 1, 1, AspectBoth, 100, 700, true, 100, 25},
        {&small, 1, 1, AspectBoth, 100, 700, true, 100, 60},
        {&small, 1, 1, AspectBoth, 50, 30, true, 50, 30},
        {&wide, 3, 0, AspectWidth, 0, 0, true, 3, 1},
    };
    for (const Case& c : cases)
    {
        ocResampledImage stage(c.source, c.w, c.h, false, c.style, wxS("t"), 0, 0);
        stage.m_FitWidth = c.fitW;
        stage.m_FitHeight = c.fitH;
        int w = -1, h = -1;
        ASSERT_EQ(stage.OutputSize(w, h), c.decided) << c.w << "x" << c.h << " style " << c.style;
        if (c.decided)
        {
            EXPECT_EQ(w, c.expectW);
            EXPECT_EQ(h, c.expectH);
        }
    }
}

TEST(ResampleProgress, BatchTextOnlyForAValidPlaceInTheBatch)
{
    // The text depends on the number and count alone, so no source is needed.
    ocResampledImage stage(nullptr, 1, 1, true, AspectBoth, wxS("resized"), 3, 5);
    EXPECT_EQ(stage.ProgressText(L"Resizing image %1!d! of %2!d!", L"Resizing"), wxS("Resizing image 3 of 5"));
    stage.m_ImageNumber = 6;
    EXPECT_EQ(stage.ProgressText(L"Resizing image %1!d! of %2!d!", L"Resizing"), wxS("Resizing"));
    stage.m_ImageCount = 0;
    EXPECT_EQ(stage.ProgressText(L"Resizing image %1!d! of %2!d!", L"Resizing"), wxS("Resizing"));
}
