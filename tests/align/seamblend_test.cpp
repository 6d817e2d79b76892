// The transition of a fine-tuned pair: the morph along the mesh takes out a known residual shift
// across the whole span, the band weights and exposure factors in fixed point, pixels without
// picture, rows no image covers, interruption, and the same blend answered for one point.
#include "align_support.h"
#include "seam_support.h"

#include "align/Voronoi.h"
#include "support/pool_threads.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

using namespace aligntest;

namespace
{
// A scene that is linear in x and y, so that a sample at any point inside an image is known in
// closed form: cubic convolution with a = -0.75 places it within 0.05 pixel on each axis. Pixel i
// holds the scene at i, its centre i + 0.5.
int Ramp(double x, double y, int k)
{
    return static_cast<int>(20000 + 60 * x + 30 * y + 1000 * k);
}

// The reference A, 300 x 100, at the panorama's origin; B, 200 x 100, at offset (120, 0) but
// showing the scene a further (3, -2) on: B's pixel (u, v) shows the scene at (u + 123, v - 2).
// The seam's band covers panorama columns 160 .. 169, so B's transition spans B's columns
// 30 .. 99 (A's middle to B's middle). The panorama, 320 x 110, starts at a sentinel.
struct FineTunedPair
{
    static constexpr int kSentinel = 0xFFFE;

    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> left, right, canvas;
    std::unique_ptr<ocAlignableFullFilterImage> a, b;
    ocSeam seam;

    FineTunedPair(bool wide, PixelFunction refPixels, PixelFunction ownPixels, int bandLeft = 160, int bandRight = 170,
                  int rows = 100)
    {
        MakeDocument(doc, wide);
        doc.m_Background16 = 0x1010;
        doc.m_Background8 = 0x10;
        left = std::make_unique<FunctionImage>(&doc, 300, rows, refPixels);
        right = std::make_unique<FunctionImage>(&doc, 200, rows, ownPixels);
        canvas = std::make_unique<FunctionImage>(&doc, 320, rows + 10, [](int, int, int) { return kSentinel; });
        canvas->LoadRaw(QualityNormal);
        a = Wrap<ocAlignableFullFilterImage>(doc, left.get());
        b = Wrap<ocAlignableFullFilterImage>(doc, right.get(), a.get());
        b->m_DeltaX = 120;
        SetBand(seam, a.get(), b.get(), rows + 10, bandLeft, bandRight);
    }

    // A mesh over the whole pair whose displacement is (sx, sy) everywhere: its sites carry the
    // fine-tune vector, the negated shift.
    void Mesh(double sx, double sy)
    {
        Voronoi_Site sites[5] = {{-500, -500, 0, 0, -sx, -sy},
                                 {900, -500, 1, 0, -sx, -sy},
                                 {-500, 700, 2, 0, -sx, -sy},
                                 {900, 700, 3, 0, -sx, -sy},
                                 {180, 50, 4, 0, -sx, -sy}};
        b->mesh = new CVoronoi(sites, 5, -1);
        b->mesh->SortTrianglesByY();
    }

    void Blend(ocSeam* band = nullptr)
    {
        b->RenderBlendIntoAt(canvas.get(), 120, 0, nullptr, band ? band : &seam, nullptr);
    }

    int At(int x, int y, int k) { return Sample(canvas.get(), x, y, k); }
};

const PixelFunction kScene = [](int x, int y, int k) { return Ramp(x, y, k); };
const PixelFunction kShifted = [](int x, int y, int k) { return Ramp(x + 123, y - 2, k); };
} // namespace

TEST(SeamBlending, MorphTakesOutTheResidualShift)
{
    FineTunedPair s(true, kScene, kShifted);
    s.Mesh(3, -2);
    s.Blend();
    // Column c of the span (i = c - 30 of n = 70) shows the scene where the reference is moved by
    // tR of the shift: both images agree there, so blending them shows no double image.
    int worst = 0;
    for (int r = 4; r < 95; ++r)
        for (int c = 30; c < 100; ++c)
        {
            const int i = c - 30;
            const double tR = i == 0 ? 0.0 : (i + 0.5) / 70;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(s.At(120 + c, r, k) - Ramp(c + 120 + 3 * tR, r - 2 * tR, k)));
        }
    // 0.05 pixel on each axis at slopes 60 and 30, and the rounding of the samples.
    EXPECT_LE(worst, 6);
    // The span's ends: the reference unmoved at its middle, B all but unmoved at its own.
    EXPECT_EQ(s.At(150, 50, 0), Ramp(150, 50, 0));
    EXPECT_NEAR(s.At(219, 50, 0), Ramp(219 + 3, 50 - 2, 0), 3);
    // Columns outside the span are the other passes' and stay untouched.
    EXPECT_EQ(s.At(149, 50, 0), FineTunedPair::kSentinel);
    EXPECT_EQ(s.At(220, 50, 0), FineTunedPair::kSentinel);

    // Without the mesh the same pair blends two different scene points across the band.
    FineTunedPair plain(true, kScene, kShifted);
    plain.Blend();
    EXPECT_GE(std::abs(plain.At(165, 50, 0) - Ramp(165, 50, 0)), 60);
}

TEST(SeamBlending, BandWeightsAndExposureInFixedPoint)
{
    // 16 bits, black level 256, factors 1: in the band's first column the reference weighs 14336
    // and B 2048, summed with no rounding term: (39744 x 14336 + 19748 x 2048) >> 14 = 37244.
    FineTunedPair wide(true, Constant(40000), Constant(20004), 160, 164);
    wide.b->m_BlackLevel[0] = wide.b->m_BlackLevel[1] = wide.b->m_BlackLevel[2] = 256;
    wide.Mesh(0, 0);
    wide.Blend();
    EXPECT_EQ(wide.At(159, 50, 0), 40000);
    EXPECT_EQ(wide.At(160, 50, 0), 37244 + 256);
    EXPECT_EQ(wide.At(170, 50, 0), 20004);

    // 8 bits with fR = 1 and fI = 0.5: B's byte 200 right of the band looks up entry 100; in the
    // band's columns the reference weighs 14336, 10240, 6144, 2048 and B half of 2048, 6144 ...
    FineTunedPair narrow(false, Constant(100 << 8), Constant(200 << 8), 160, 164);
    unsigned char tones[256];
    for (int i = 0; i < 256; ++i)
        tones[i] = static_cast<unsigned char>(255 - i);
    narrow.b->m_ExposureTable = tones;
    narrow.b->m_Exposure = 0.5;
    narrow.Mesh(0, 0);
    narrow.Blend();
    EXPECT_EQ(narrow.At(164, 50, 1), 255 - 100);
    EXPECT_EQ(narrow.At(159, 50, 1), 255 - 100);
    EXPECT_EQ(narrow.At(160, 50, 1), 255 - ((100 * 14336 + 200 * 1024 + 8192) >> 14));
    EXPECT_EQ(narrow.At(163, 50, 1), 255 - ((100 * 2048 + 200 * 7168 + 8192) >> 14));
    EXPECT_EQ(narrow.canvas->m_Raster[(50 * 320 + 163) * 4 + 3], 0);
}

TEST(SeamBlending, NoPictureAndRowsOutsideBothImages)
{
    // B has no picture in its columns 60 .. 69 (masked flag on): where a cubic tap of B's sample
    // falls there (columns 58 .. 70), the reference alone shows, scaled by its factor. Rows below
    // both images are background across the span.
    const PixelFunction holes = [](int x, int, int k) { return k == 0 && x >= 60 && x < 70 ? 24001 : 24000; };
    FineTunedPair s(true, Constant(40000), holes);
    s.b->m_Masked = true;
    s.b->m_ReferenceExposure = 0.5;
    s.Mesh(0, 0);
    s.Blend();
    EXPECT_EQ(s.At(120 + 57, 50, 1), 24000);
    EXPECT_EQ(s.At(120 + 58, 50, 1), 20000); // 40000 at half exposure
    EXPECT_EQ(s.At(120 + 70, 50, 1), 20000);
    EXPECT_EQ(s.At(120 + 71, 50, 1), 24000);
    for (int x = 150; x < 220; ++x)
        ASSERT_EQ(s.At(x, 105, 2), 0x1010) << x;
}

TEST(SeamBlending, InterruptedBlendKeepsTheBandsDone)
{
    // The stopping seam speaks to the application from inside a band: the calling thread's.
    octest::PoolThreads alone(1);
    const int band = ocWorkerPool::BandRows(200);
    FineTunedPair s(true, Constant(40000), Constant(20000), 160, 170, 3 * band);
    s.Mesh(1, 1);
    StoppingSeam seam;
    SetBand(seam, s.a.get(), s.b.get(), 3 * band + 10, 160, 170);
    RunStoppedAt(seam, 40, [&] { s.Blend(&seam); });
    // The band under way when the user stopped is finished; the next one never starts.
    EXPECT_EQ(s.At(200, 40, 0), 20000);
    EXPECT_EQ(s.At(200, band - 1, 0), 20000);
    EXPECT_EQ(s.At(200, band, 0), FineTunedPair::kSentinel);
    EXPECT_EQ(s.At(200, 3 * band, 0), FineTunedPair::kSentinel);
}

TEST(SeamBlending, PointBlendFollowsTheMorph)
{
    for (bool wide : {true, false})
    {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        FineTunedPair s(wide, kScene, kShifted);
        s.Mesh(3, -2);
        unsigned char tones[256];
        for (int i = 0; i < 256; ++i)
            tones[i] = static_cast<unsigned char>(i);
        s.b->m_ExposureTable = tones;
        unsigned short deep[3];
        unsigned char narrow[4];
        auto channel0 = [&](double px, double py) {
            if (wide)
            {
                s.b->GetHighQPixelFor(px, py, deep, 120, 0, nullptr, &s.seam, nullptr);
                return static_cast<int>(deep[0]);
            }
            s.b->GetHighQPixelFor(px, py, narrow, 120, 0, nullptr, &s.seam, nullptr);
            EXPECT_EQ(narrow[3], 0);
            return static_cast<int>(narrow[0]) << 8;
        };
        const int tolerance = wide ? 4 : 256 + 60;
        // Left of the span: the reference unmoved; right of it: B unmoved.
        EXPECT_NEAR(channel0(100.5, 40.5), Ramp(100, 40, 0), tolerance);
        EXPECT_NEAR(channel0(260.5, 40.5), Ramp(140 + 123, 40 - 2, 0), tolerance);
        // In the span, at t = 0.5 (the span's middle, B's column 65): the scene moved by half the
        // shift in both images, whatever the cross-fade.
        EXPECT_NEAR(channel0(185.0, 40.5), Ramp(184.5 + 1.5, 40 - 1, 0), tolerance);
        // A second point in the same triangle is found where the first was.
        const int found = s.b->lastTriangle;
        channel0(186.0, 41.5);
        EXPECT_EQ(s.b->lastTriangle, found);
    }
}

namespace
{
// A full-filter image whose point sampler finds no picture left of a column.
class Holed : public ocAlignableFullFilterImage
{
public:
    explicit Holed(ocImage* source) : ocAlignableFullFilterImage(source) {}
    void GetHighQPixelAt(double x, double y, unsigned char* out) override
    {
        ocAlignableFullFilterImage::GetHighQPixelAt(x, y, out);
        if (x < emptyBefore)
            out[3] = 1;
    }
    double emptyBefore = 0;
};
} // namespace

TEST(SeamBlending, PointBlendWithoutPicture)
{
    FineTunedPair s(false, Constant(100 << 8), Constant(200 << 8));
    auto a = Wrap<Holed>(s.doc, s.left.get());
    auto b = Wrap<Holed>(s.doc, s.right.get(), a.get());
    b->m_DeltaX = 120;
    Voronoi_Site sites[4] = {{-500, -500, 0, 0, 0, 0}, {900, -500, 1, 0, 0, 0}, {-500, 700, 2, 0, 0, 0},
                             {900, 700, 3, 0, 0, 0}};
    b->mesh = new CVoronoi(sites, 4, -1);
    unsigned char out[4];
    // The reference has no picture left of its column 200, B none left of its column 70.
    a->emptyBefore = 200;
    b->emptyBefore = 70;
    // Left of the span: the background, unmarked.
    b->GetHighQPixelFor(100.5, 40.5, out, 120, 0, nullptr, &s.seam, nullptr);
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[3], 0);
    // In the span where neither has picture: B's own sample, marked.
    b->GetHighQPixelFor(165.5, 40.5, out, 120, 0, nullptr, &s.seam, nullptr);
    EXPECT_EQ(out[0], 200);
    EXPECT_EQ(out[3], 1);
    // Where only B has picture: B alone at its factor.
    b->m_Exposure = 0.5;
    b->GetHighQPixelFor(195.5, 40.5, out, 120, 0, nullptr, &s.seam, nullptr);
    EXPECT_EQ(out[0], 100);
    EXPECT_EQ(out[3], 0);
}
