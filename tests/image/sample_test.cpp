// Bicubic sampling against values worked out by hand from Keys' kernel (a = -0.75):
// W(0) = 1, W(1) = W(2) = 0, W(0.5) = 0.59375, W(1.5) = -0.09375, W(0.3) = 0.83125,
// W(0.7) = 0.32625, W(1.3) = -0.11025, W(1.7) = -0.04725.
#include "probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// A stored image whose every channel holds f(column, row).
std::unique_ptr<ocImage> Make16(ocPanoramaDoc& doc, int w, int h, const std::function<int(int, int)>& f)
{
    auto image = std::make_unique<ocImage>();
    image->m_Document = &doc;
    image->SetWidthAndHeight(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                image->m_Raw->m_Pixels[(y * w + x) * 3 + k] = static_cast<unsigned short>(f(x, y));
    image->m_RawValid = ValidRect{0, w, 0, h, 1, 1};
    image->m_Quality = QualityHigh;
    return image;
}

unsigned short At16(ocImage& image, double x, double y)
{
    unsigned short out[3] = {1, 1, 1};
    image.GetHighQPixelAt(x, y, out);
    EXPECT_EQ(out[0], out[2]);
    return out[0];
}

struct Sampling : ::testing::Test
{
    void SetUp() override { MakeProbeDocument(doc, true); }
    ocPanoramaDoc doc;
};
} // namespace

TEST_F(Sampling, InteriorCentresBetweenPixelsAndRinging)
{
    // Columns 0 to 9 hold 1000 x column; an edge from 0 to 60000 between columns 4 and 5.
    auto ramp = Make16(doc, 10, 10, [](int x, int) { return 1000 * x + 1; });
    auto edge = Make16(doc, 10, 10, [](int x, int) { return x < 5 ? 0 : 60000; });
    struct Case
    {
        ocImage* image;
        double x;
        unsigned short expected;
    } cases[] = {
        {ramp.get(), 4.5, 4000},  // a centre: that pixel, mask bit cleared
        {ramp.get(), 5.0, 4500},  // halfway: a linear ramp is reproduced
        {edge.get(), 5.0, 30000}, // 0.59375 x 60000 - 0.09375 x 60000
        // 0.3 past the first bright centre: 60000 x (0.83125 + 0.32625 - 0.04725) = 66615: clamped.
        {edge.get(), 5.8, 65534},
        // 0.3 before the last dark centre only the bright column 5 counts, at W(1.3) < 0: 0.
        {edge.get(), 4.2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(At16(*c.image, c.x, 5.5), c.expected) << "x " << c.x;
}

TEST_F(Sampling, BorderNormalisesByTheWeightsInside)
{
    auto image = Make16(doc, 10, 10, [](int x, int) { return x == 0 ? 10000 : 20000; });
    // At (0.2, 0.5): taps at columns -2..1 weigh W(1.7), W(0.7), W(0.3), W(1.3); only columns 0
    // and 1 are inside: (0.83125 x 10000 - 0.11025 x 20000) / 0.721 = 8470.87, rounded 8471,
    // mask bit cleared.
    EXPECT_EQ(At16(*image, 0.2, 0.5), 8470);
    EXPECT_EQ(At16(*image, 0.5, 0.5), 10000);
    EXPECT_EQ(At16(*image, 9.5, 9.5), 20000);
}

TEST_F(Sampling, BackgroundOutsideAndFarOutsideLoadsNothing)
{
    auto image = Make16(doc, 10, 10, [](int, int) { return 5000; });
    EXPECT_EQ(At16(*image, -1.5, 5.0), 0xFFFF) << "the only inside tap weighs W(2) = 0";
    EXPECT_EQ(At16(*image, 11.6, 5.0), 0xFFFF);

    doc.m_Background16 = 0;
    doc.m_Background8 = 0;
    ProbeImage lazy(&doc, 10, 10);
    lazy.MakeLazy();
    unsigned short out[3];
    lazy.GetHighQPixelAt(12.2, 5.0, out);
    EXPECT_EQ(out[0], 1) << "background with the mask bit set";
    EXPECT_TRUE(lazy.Lazy());
    EXPECT_FALSE(lazy.IsMarked());

    unsigned char bytes[4];
    lazy.GetHighQPixelAt(5.0, -2.5, bytes);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_TRUE(lazy.Lazy());
}

TEST_F(Sampling, SamplingLoadsAtHighQualityAndMarksTheImage)
{
    ProbeImage image(&doc, 12, 12);
    image.MakeLazy();
    ocImage::UnmarkAll();
    unsigned short out[3];
    image.GetHighQPixelAt(6.5, 6.5, out);
    EXPECT_EQ(out[1], ProbeImage::Value(6, 6, 1));
    EXPECT_TRUE(image.IsMarked());
    EXPECT_TRUE(image.m_RawValid.IsWhole(12, 12));
}

TEST(SamplingEightBit, RasterSamplesAndWidenedSamples)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    ProbeImage image(&doc, 10, 10);
    unsigned char bytes[4] = {9, 9, 9, 9};
    image.GetHighQPixelAt(3.5, 4.5, bytes);
    EXPECT_EQ(bytes[0], ProbeImage::Value(3, 4, 0) >> 8);
    EXPECT_EQ(bytes[2], ProbeImage::Value(3, 4, 2) >> 8);
    EXPECT_EQ(bytes[3], 0);

    // The image keeps no 16-bit buffer: the 16-bit form samples the raster, widened.
    ASSERT_EQ(image.m_Raw, nullptr);
    unsigned short out[3];
    image.GetHighQPixelAt(3.5, 4.5, out);
    EXPECT_EQ(out[0], (ProbeImage::Value(3, 4, 0) >> 8) << 8);
    image.GetHighQPixelAt(0.2, 0.5, out);
    EXPECT_LE(out[0], 0xFF00);

    image.GetHighQPixelAt(-1.5, 4.0, bytes);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[3], 1);
}

TEST(SamplingEightBit, SumsAboveTheRangeClampTo255)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    struct Edge : ProbeImage
    {
        using ProbeImage::ProbeImage;
        void ComputeRawRect(int x, int y, int w, int h, int sx, int sy) override
        {
            for (int j = y; j < y + h; j += sy)
                for (int i = x; i < x + w; i += sx)
                {
                    unsigned char* p = m_Raster + (static_cast<size_t>(j) * m_Width + i) * 4;
                    p[0] = p[1] = p[2] = i < 5 ? 0 : 250;
                    p[3] = 0;
                }
        }
    } image(&doc, 10, 10);
    unsigned char bytes[4];
    image.GetHighQPixelAt(5.8, 5.5, bytes);
    EXPECT_EQ(bytes[0], 255);
    image.GetHighQPixelAt(4.2, 5.5, bytes);
    EXPECT_EQ(bytes[0], 0);
}
