// The resolution pyramid: level 0 resampled in fixed point, masked 3-7-7-3 decimation, Sobel
// gradients with their neighbour masks, and the search worker's overlap limits and ties.
#include "align_support.h"

#include "services/Cor_Memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace aligntest;

namespace
{
std::vector<unsigned short> Filled(int w, int h, unsigned short value)
{
    return std::vector<unsigned short>(static_cast<size_t>(w) * h * 3, value);
}

unsigned short& At(std::vector<unsigned short>& level, int w, int x, int y, int k)
{
    return level[(static_cast<size_t>(y) * w + x) * 3 + k];
}

// A zeroed pyramid of 20 records whose level 0 holds a copy of `pixels`, as the local pyramids of
// fine tuning are made.
struct LocalPyramid
{
    ResolutionPyramid levels[20];

    explicit LocalPyramid(const std::vector<unsigned short>& pixels)
    {
        std::memset(levels, 0, sizeof levels);
        levels[0].pixels = static_cast<unsigned short*>(Cor_Malloc(pixels.size() * 2));
        std::memcpy(levels[0].pixels, pixels.data(), pixels.size() * 2);
    }
    ~LocalPyramid()
    {
        for (ResolutionPyramid* l = levels; l->pixels; ++l)
            Cor_Free(l->pixels);
    }
};
} // namespace

TEST(Pyramid, ResampleCopiesEdgesAndInterpolatesInFixedPoint)
{
    for (bool wide : {true, false})
    {
        ocPanoramaDoc doc;
        MakeDocument(doc, wide);
        // Columns 0..3 hold 0, 10000, 20000, 30000 (even, so the raster keeps their high byte).
        FunctionImage photo(&doc, 4, 2, [](int x, int, int) { return x * 10000; });
        auto image = Wrap<ocAlignableFullFilterImage>(doc, &photo);
        image->LoadRaw(QualityNormal);
        std::vector<unsigned short> out(8 * 2 * 3);
        ResolutionPyramid level{out.data(), 0, false};
        image->Resample(&level, 8, 2);
        EXPECT_EQ(level.valid, 16);
        const int scale = wide ? 1 : 128;
        const int p[4] = {0, wide ? 10000 : 39, wide ? 20000 : 78, wide ? 30000 : 117};
        // Target column 0 lies before the first source column: a copy of it.
        EXPECT_EQ(out[0], p[0] * scale);
        // Target column 1 lies at source 0.25: a quarter of the way from column 0 to column 1.
        const int quarter = wide ? ((p[0] * 128 + 64 + (p[1] - p[0]) * 32) >> 7) & ~1 : ((p[0] * 128 + 64 + (p[1] - p[0]) * 32) & ~127);
        EXPECT_EQ(out[3], quarter);
        // Columns past the last source column repeat it unchanged.
        EXPECT_EQ(out[7 * 3], p[3] * scale);
        EXPECT_EQ(out[(8 + 7) * 3 + 2], p[3] * scale);
    }
}

TEST(Pyramid, DecimationMasksOutputsWithTooLittleWeight)
{
    ocAlignableFullFilterImage image;
    const int w = 8, h = 8;
    std::vector<unsigned short> source = Filled(w, h, 1000);
    std::vector<unsigned short> target = Filled(w / 2, h / 2, 0);

    image.Decimate2to1(source.data(), w, h, target.data(), true, true);
    for (unsigned short v : target)
        ASSERT_EQ(v, 1000);

    // Mask the 4 x 4 block under output (0, 0) entirely: that output is masked. Output (1, 1)
    // keeps 3 x 3 of its 4 x 4 taps unmasked (weight 49 + 49 + 21 ... above 200) and stays valid.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            for (int k = 0; k < 3; ++k)
                At(source, w, x, y, k) = 1001;
    image.Decimate2to1(source.data(), w, h, target.data(), true, true);
    EXPECT_EQ(At(target, 4, 0, 0, 0), 1);
    EXPECT_EQ(At(target, 4, 1, 1, 1), 1000);
    // Output (1, 0) reads columns 1..4 of rows 0..2 (vertical weight 17), of which the masked
    // columns 1 and 2 carry 10 of the 20 horizontal weight: 170 < 200 remains.
    EXPECT_EQ(At(target, 4, 1, 0, 2), 1);

    // One axis halved: the threshold is 10 of 20.
    std::vector<unsigned short> half = Filled(w / 2, h, 0);
    image.Decimate2to1(source.data(), w, h, half.data(), true, false);
    EXPECT_EQ(At(half, 4, 0, 0, 0), 1);    // taps 0..2 all masked
    EXPECT_EQ(At(half, 4, 1, 0, 0), 1000); // taps 1..4: 3 + 7 masked, exactly 10 left
    EXPECT_EQ(At(half, 4, 0, 5, 0), 1000); // below the masked block
}

TEST(Pyramid, GradientMasksTheNeighboursOfAMaskedPixel)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 6, 6, PlaneView(0, 0));
    ocAlignableFlatSourceImage masked(&photo);
    std::vector<unsigned short> level = Filled(6, 6, 2000);
    At(level, 6, 2, 2, 0) = 2001;
    ResolutionPyramid record{level.data(), 0, false};
    masked.Gradient(&record, 6, 6);
    EXPECT_TRUE(record.gradient);
    // A flat level has no gradient: 32768 everywhere that is not masked.
    EXPECT_EQ(At(level, 6, 5, 5, 0), 32768);
    EXPECT_EQ(At(level, 6, 5, 5, 1), 32768);
    // Every neighbour of the masked sample is masked in that channel only; the sample itself is
    // not, since none of its own neighbours is.
    EXPECT_EQ(At(level, 6, 1, 1, 0) & 1, 1);
    EXPECT_EQ(At(level, 6, 3, 2, 0) & 1, 1);
    EXPECT_EQ(At(level, 6, 1, 1, 1) & 1, 0);
    EXPECT_EQ(At(level, 6, 2, 2, 0) & 1, 0);
    EXPECT_EQ(record.valid, (36 * 3 - 8) / 3);

    // Without the mask flag nothing is masked and every pixel counts.
    ocAlignableFullFilterImage plain(&photo);
    std::vector<unsigned short> again = Filled(6, 6, 2000);
    At(again, 6, 2, 2, 0) = 2001;
    ResolutionPyramid record2{again.data(), 0, false};
    plain.Gradient(&record2, 6, 6);
    EXPECT_EQ(At(again, 6, 1, 1, 0) & 1, 0);
    EXPECT_EQ(record2.valid, 36);
}

TEST(Pyramid, WorkerHonoursTheOverlapLimits)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    ocAlignableFullFilterImage image;
    image.SetDocument(&doc);
    const int w = 64, h = 32;
    std::vector<unsigned short> a(static_cast<size_t>(w) * h * 3), b(a.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
            {
                At(a, w, x, y, k) = static_cast<unsigned short>(Texture(x * 3, y * 3, k));
                At(b, w, x, y, k) = static_cast<unsigned short>(Texture((x + 40) * 3, (y + 2) * 3, k));
            }
    struct Case
    {
        int minOverlap, maxOverlap, dx;
    } cases[] = {
        {10, 90, 40}, // the true overlap of 24 columns (37 percent) is allowed
        {50, 90, 0},  // it is too small: only overlaps of 32 columns and more qualify
    };
    for (const Case& c : cases)
    {
        LocalPyramid ref(a), own(b);
        int dx = -99, dy = -99;
        image.Align(ref.levels, own.levels, w, h, &dx, &dy, true, false, 64, 63, c.minOverlap, c.maxOverlap, 10, true);
        if (c.dx)
        {
            EXPECT_EQ(dx, c.dx);
            EXPECT_EQ(dy, 2);
        }
        else
            EXPECT_LE(dx, 32);
        EXPECT_TRUE(ref.levels[0].gradient);
        EXPECT_TRUE(own.levels[0].gradient);
    }
}
