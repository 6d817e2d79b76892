// Painting a panorama from a pair of alignable images: which image each panorama pixel comes from,
// the fixed-point weights across the seam's band in both depths, exposure about the black level,
// pixels without picture, interruption, and the same blend answered for one point.
#include "align_support.h"
#include "seam_support.h"
#include "support/pool_threads.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

using namespace aligntest;

namespace
{
const int kSentinel = 0xFFFE;

// A reference A of 100 x 30 at panorama (0, 5) and B of the same size at offset (60, 2), so at
// panorama (60, 7); the seam's band covers panorama columns 70 .. 73 of every row. The panorama,
// 160 x 40, starts filled with a sentinel, so that unpainted pixels show.
struct RenderPair
{
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> refSource, ownSource, canvas;
    std::unique_ptr<ocAlignableImage> ref, own;
    ocSeam seam;
    unsigned char tones[256];

    RenderPair(bool wide, PixelFunction refPixels, PixelFunction ownPixels, int bandLeft = 70, int bandRight = 74,
         int rows = 30)
    {
        MakeDocument(doc, wide);
        doc.m_Background16 = 0x1010;
        doc.m_Background8 = 0x10;
        refSource = std::make_unique<FunctionImage>(&doc, 100, rows, refPixels);
        ownSource = std::make_unique<FunctionImage>(&doc, 100, rows, ownPixels);
        canvas = std::make_unique<FunctionImage>(&doc, 160, rows + 10, [](int, int, int) { return kSentinel; });
        canvas->LoadRaw(QualityNormal);
        ref = Wrap<ocAlignableImage>(doc, refSource.get());
        own = Wrap<ocAlignableImage>(doc, ownSource.get(), ref.get());
        own->m_DeltaX = 60;
        own->m_DeltaY = 2;
        // A tone table that is easy to tell from no table: it reverses the levels.
        for (int i = 0; i < 256; ++i)
            tones[i] = static_cast<unsigned char>(255 - i);
        ref->m_ExposureTable = own->m_ExposureTable = tones;
        SetBand(seam, ref.get(), own.get(), rows + 10, bandLeft, bandRight);
    }

    // The panorama as the panorama image paints it: A, then the transition and B.
    void Render()
    {
        ref->RenderIntoAt(canvas.get(), 0, 5, nullptr, &seam);
        own->RenderBlendIntoAt(canvas.get(), 60, 7, nullptr, &seam, nullptr);
        own->RenderIntoAt(canvas.get(), 60, 7, &seam, nullptr);
    }

    std::array<int, 3> At(int x, int y)
    {
        return {Sample(canvas.get(), x, y, 0), Sample(canvas.get(), x, y, 1), Sample(canvas.get(), x, y, 2)};
    }
    int Flags(int x, int y) { return canvas->m_Raster[(static_cast<size_t>(y) * 160 + x) * 4 + 3]; }
};

// A sample of every channel from a pixel function, at the scale of the canvas (bytes in 8 bits).
std::array<int, 3> Expected(const PixelFunction& f, int x, int y, bool wide)
{
    std::array<int, 3> v;
    for (int k = 0; k < 3; ++k)
        v[k] = wide ? f(x, y, k) : f(x, y, k) >> 8;
    return v;
}

std::array<int, 3> Same(int v)
{
    return {v, v, v};
}

// Values that differ by column, row and channel, so that a pixel taken from the wrong place shows.
const PixelFunction kRefPixels = [](int x, int y, int k) { return 30000 + 10 * x + 200 * y + 2000 * k; };
const PixelFunction kOwnPixels = [](int x, int y, int k) { return 8000 + 10 * x + 200 * y + 2000 * k; };
} // namespace

TEST(Rendering, EveryPanoramaPixelComesFromTheRightImage)
{
    for (bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        RenderPair s(wide, kRefPixels, kOwnPixels);
        if (!wide)
            s.ref->m_ExposureTable = s.own->m_ExposureTable = nullptr; // no table: levels unchanged
        s.Render();
        const int bg = wide ? 0x1010 : 0x10;
        // Panorama row 20 is A's row 15 and B's row 13.
        EXPECT_EQ(s.At(30, 20), Expected(kRefPixels, 30, 15, wide));  // A's own part
        EXPECT_EQ(s.At(59, 20), Expected(kRefPixels, 59, 15, wide));
        EXPECT_EQ(s.At(65, 20), Expected(kRefPixels, 65, 15, wide));  // transition, left of the band
        EXPECT_EQ(s.At(74, 20), Expected(kOwnPixels, 14, 13, wide));  // transition, right of the band
        EXPECT_EQ(s.At(99, 20), Expected(kOwnPixels, 39, 13, wide));
        EXPECT_EQ(s.At(120, 20), Expected(kOwnPixels, 60, 13, wide)); // B's own part
        EXPECT_EQ(s.At(159, 20), Expected(kOwnPixels, 99, 13, wide));
        // Rows only one image covers: A above B, B below A; rows neither covers are background.
        EXPECT_EQ(s.At(80, 5), Expected(kRefPixels, 80, 0, wide));
        EXPECT_EQ(s.At(80, 36), Expected(kOwnPixels, 20, 29, wide));
        EXPECT_EQ(s.At(80, 2), Same(bg));
        EXPECT_EQ(s.At(30, 37), Same(bg));
        EXPECT_EQ(s.At(130, 3), Same(bg));
        // Every pixel of the panorama was painted, and in 8 bits with a clear fourth byte.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 160; ++x)
            {
                ASSERT_NE(s.At(x, y)[0], wide ? kSentinel : kSentinel >> 8) << x << "," << y;
                if (!wide)
                {
                    ASSERT_EQ(s.Flags(x, y), 0) << x << "," << y;
                }
            }
    }
}

TEST(Rendering, FixedPointWeightsAcrossTheBand)
{
    // 16 bits: the reference 40000, B 20000, factors 1. B's columns 10 .. 13 are the band: the
    // reference weighs 14336, 10240, 6144, 2048 and B 2048, 6144, 10240, 14336 (of 16384).
    RenderPair wide(true, Constant(40000), Constant(20000));
    wide.Render();
    const int expected16[] = {40000, 37500, 32500, 27500, 22500, 20000};
    for (int k = 9; k <= 14; ++k)
        EXPECT_EQ(wide.At(60 + k, 20), Same(expected16[k - 9])) << "column " << k;

    // 8 bits: bytes 200 and 100 through the reversing tone table.
    RenderPair narrow(false, Constant(200 << 8), Constant(100 << 8));
    narrow.Render();
    const int expected8[] = {255 - 200, 255 - 188, 255 - 163, 255 - 138, 255 - 113, 255 - 100};
    for (int k = 9; k <= 14; ++k)
        EXPECT_EQ(narrow.At(60 + k, 20), Same(expected8[k - 9])) << "column " << k;
}

TEST(Rendering, ExposureFactorsScaleAboutTheBlackLevel)
{
    // B at half exposure (F = 64) with black levels 200, 300, 400: its own sample 1000 becomes
    // ((1000 - b) x 64 >> 7) + b.
    RenderPair wide(true, Constant(40000), Constant(1000));
    wide.own->m_Exposure = 0.5;
    wide.own->m_BlackLevel[0] = 200;
    wide.own->m_BlackLevel[1] = 300;
    wide.own->m_BlackLevel[2] = 400;
    wide.Render();
    EXPECT_EQ(wide.At(120, 20), (std::array<int, 3>{600, 650, 700}));
    // In the band B's weights halve: at column 10 the reference 14336 and B 1024.
    // ((40000 - 200) x 14336 + (1000 - 200) x 1024 + 8192) >> 14, plus 200, its no-picture bit
    // clear.
    EXPECT_EQ(wide.At(70, 20)[0], (((39800LL * 14336 + 800 * 1024 + 8192) >> 14) + 200) & ~1);
    // The reference at 0.75 (Fr = 96) where it alone covers the row.
    wide.own->m_ReferenceExposure = 0.75;
    wide.own->RenderBlendIntoAt(wide.canvas.get(), 60, 7, nullptr, &wide.seam, nullptr);
    EXPECT_EQ(wide.At(80, 5)[1], (((40000 - 300) * 96 >> 7) + 300) & ~1);

    // 8 bits: B's byte 100 at F = 64 looks up entry 50.
    RenderPair narrow(false, Constant(200 << 8), Constant(100 << 8));
    narrow.own->m_Exposure = 0.5;
    narrow.Render();
    EXPECT_EQ(narrow.At(120, 20), Same(255 - 50));
}

TEST(Rendering, ZeroWidthBandCutsHard)
{
    RenderPair s(true, Constant(40000), Constant(20000), 72, 72);
    s.Render();
    EXPECT_EQ(s.At(71, 20), Same(40000));
    EXPECT_EQ(s.At(72, 20), Same(20000));
}

TEST(Rendering, PixelsWithoutPicture)
{
    // B holds no picture in its columns 30 .. 49 (bit 0 of the first sample, or of the raster's
    // fourth byte, set) and its masked flag is on, as for a lens-warped image. In the transition
    // such a pixel gives way to A, or is background where A covers no row; in B's own part it is
    // copied unchanged.
    const PixelFunction holes = [](int x, int, int k) { return k == 0 && x >= 30 && x < 50 ? 20001 : 20000; };
    for (bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        RenderPair s(wide, Constant(40000), holes);
        s.own->m_Masked = true;
        s.own->m_Exposure = 0.5;
        if (!wide)
        {
            s.own->LoadRaw(QualityNormal);
            for (int y = 0; y < 30; ++y)
                for (int x = 30; x < 50; ++x)
                    s.own->m_Raster[(y * 100 + x) * 4 + 3] = 1;
        }
        s.Render();
        const int bg = wide ? 0x1010 : 0x10;
        EXPECT_EQ(s.At(95, 20), Same(wide ? 40000 : 255 - 156));
        EXPECT_EQ(s.At(95, 36), Same(bg));
        EXPECT_EQ(s.At(100, 20), wide ? (std::array<int, 3>{20001, 20000, 20000}) : Same(78));
        EXPECT_EQ(s.At(110, 20), Same(wide ? 10000 : 255 - 39));
        if (!wide)
        {
            EXPECT_EQ(s.Flags(100, 20), 0);
        }
    }
}

TEST(Rendering, TransitionNeedsAReference)
{
    RenderPair s(true, Constant(40000), Constant(20000));
    s.ref->RenderBlendIntoAt(s.canvas.get(), 0, 5, nullptr, &s.seam, nullptr);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(s.At(x, y), Same(kSentinel));
}

TEST(Rendering, StoppedPassLeavesTheBandsNotBegun)
{
    // The stopping seam speaks to the application from inside a band: the calling thread's.
    octest::PoolThreads alone(1);
    const int band = ocWorkerPool::BandRows(100);
    RenderPair s(true, Constant(40000), Constant(20000), 70, 74, 3 * band);
    StoppingSeam seam;
    SetBand(seam, s.ref.get(), s.own.get(), 3 * band + 10, 70, 74);
    RunStoppedAt(seam, 16, [&] { s.own->RenderBlendIntoAt(s.canvas.get(), 60, 7, nullptr, &seam, nullptr); });
    // The band under way when the user stopped is finished; the next one never starts.
    EXPECT_EQ(s.At(80, 16), Same(20000));
    EXPECT_EQ(s.At(80, band - 1), Same(20000));
    EXPECT_EQ(s.At(80, band), Same(kSentinel));
    EXPECT_EQ(s.At(80, 3 * band), Same(kSentinel));
}

TEST(Rendering, PointBlend)
{
    for (bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        RenderPair s(wide, Constant(40000), Constant(20000));
        s.own->m_ReferenceExposure = 1.0;
        s.own->m_Exposure = 0.5;
        unsigned short deep[3];
        unsigned char narrow[4];
        auto at = [&](double px, double py, ocSeam* seam) -> std::array<int, 4> {
            if (wide)
            {
                s.own->GetHighQPixelFor(px, py, deep, 60, 7, nullptr, seam, nullptr);
                return {deep[0], deep[1], deep[2], 0};
            }
            s.own->GetHighQPixelFor(px, py, narrow, 60, 7, nullptr, seam, nullptr);
            return {narrow[0], narrow[1], narrow[2], narrow[3]};
        };
        auto level = [&](int v16) { return wide ? v16 : 255 - (v16 >> 8); };
        const std::array<int, 4> reference = {level(40000), level(40000), level(40000), 0};
        const std::array<int, 4> own = {level(10000), level(10000), level(10000), 0};
        EXPECT_EQ(at(65.5, 20.5, &s.seam), reference);
        EXPECT_EQ(at(90.5, 20.5, &s.seam), own);
        // Without a seam this image answers everywhere.
        EXPECT_EQ(at(65.5, 20.5, nullptr), own);
        // In the band: t = (px - 72) / 4 + 0.5, the reference weighted (1 - t) x 1, B t x 0.5.
        const double t = (71.0 - 72) / 4 + 0.5;
        const int mixed16 = static_cast<int>(40000 * (1 - t) + 20000 * 0.5 * t) & ~1;
        const int mixed8 = 255 - static_cast<int>(156 * (1 - t) + 78 * 0.5 * t);
        EXPECT_EQ(at(71.0, 20.5, &s.seam)[0], wide ? mixed16 : mixed8);
        // Outside both images: the background, marked.
        const std::array<int, 4> nothing = wide ? std::array<int, 4>{0x1011, 0x1011, 0x1011, 0}
                                                : std::array<int, 4>{0x10, 0x10, 0x10, 1};
        EXPECT_EQ(at(150.5, 1.5, nullptr), nothing);
    }
}

TEST(Rendering, LensWarpedImagePaintsItsWarpedPixels)
{
    // A pitched and rolled photograph on a cylinder: its warped image has corners without picture.
    // Painted while still lazy, it warps first; it paints each row's picture span with its own
    // warped pixels and leaves the rest of the row alone.
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    const Camera camera{300, 0.0, 10, 5, 0, 400, 300};
    FunctionImage photo(&doc, 400, 300, SphereView(camera));
    auto image = Wrap<ocAlignableFlatSourceImage>(doc, &photo);
    SetLens(image.get(), camera, ProjectionCylindrical);
    const int w = image->AlignableWidth(), h = image->AlignableHeight();
    FunctionImage canvas(&doc, w, h, [](int, int, int) { return kSentinel; });
    canvas.LoadRaw(QualityNormal);
    ASSERT_TRUE(image->Lazy());
    image->RenderIntoAt(&canvas, 0, 0, nullptr, nullptr);
    ASSERT_FALSE(image->Lazy());
    ASSERT_EQ(image->m_Width, w);
    long long painted = 0, untouched = 0;
    for (int y = 0; y < h; ++y)
    {
        const int left = image->GetLeftX(y), right = image->GetRightX(y);
        for (int x = 0; x < w; ++x)
        {
            const bool inSpan = x >= left && x < right;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Sample(&canvas, x, y, k), inSpan ? Sample(image.get(), x, y, k) : kSentinel)
                    << x << "," << y << "," << k;
            (inSpan ? painted : untouched) += 1;
        }
    }
    EXPECT_GT(painted, w * h / 2);
    EXPECT_GT(untouched, 100);
}
