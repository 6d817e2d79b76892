// Colour correction tables and the conversion of working pixels into the display raster and into
// corrected scan lines.
#include "probe.h"

#include "stages/ocColorCorrection.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ColorCorrection, IdentityAndNegativeTables)
{
    ocColorCorrection c;
    c.Compute();
    // Only even inputs are looked up after Compute. For example, 4098 stays 4098 in the 16-bit
    // table and becomes 16 in the 8-bit one.
    for (int i : {0, 2, 256, 4098, 65532})
    {
        EXPECT_EQ(c.m_Table16[1][i], i);
        EXPECT_EQ(c.m_Table8[2][i], i >> 8);
    }
    // The highest even entry is raised to full scale, so white comes out as 65535 and not 65534.
    EXPECT_EQ(c.m_Table16[0][65534], 65535);
    EXPECT_EQ(c.m_Table8[0][65534], 255);
    EXPECT_EQ(c.m_BlackThreshold[0], 0);

    c.m_Negative = true;
    c.Compute();
    for (int i : {0, 2, 4098, 65532})
        EXPECT_EQ(c.m_Table16[0][i], 65535 - i);
    // The raised top entry is mirrored too: 65534 gives 0, where plain subtraction would give 1.
    EXPECT_EQ(c.m_Table16[0][65534], 0);
    EXPECT_EQ(c.m_BlackThreshold[2], 65535);

    // Reset fills every entry, odd ones too, with the identity.
    c.Reset();
    // Unlike Compute, Reset leaves 65534 as it is and does not raise it to 65535.
    EXPECT_FALSE(c.m_Negative);
    EXPECT_EQ(c.m_Table16[0][65534], 65534);
    EXPECT_EQ(c.m_Table16[0][4099], 4099);
}

TEST(ColorCorrection, LevelsFromWheelsAndDegenerateValues)
{
    ocColorCorrection c;
    double black[3], white[3], gamma[3];
    // A balance of 2.0 moves the channels in opposite directions: red's white level becomes 2.0,
    // green's and blue's 0.5.
    c.m_WhiteBalance = 2.0;
    c.ComputeLevels(black, white, gamma);
    EXPECT_DOUBLE_EQ(white[0], 2.0);
    EXPECT_NEAR(white[1], 0.5, 1e-12);
    EXPECT_NEAR(white[2], 0.5, 1e-12);

    ocColorCorrection d;
    // Black is placed 1.0 above white, which is no usable range. The result must still put white
    // exactly 1.0 above black on every channel.
    d.m_BlackLevel = 1.0 + d.m_WhiteLevel;
    d.m_MidrangeLevel = 1.0;
    d.ComputeLevels(black, white, gamma);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(white[k], black[k] + 1.0);
        EXPECT_DOUBLE_EQ(gamma[k], 0.5);
    }
}

TEST(ColorCorrection, EqualityIncludesScaleAndRejectsNotANumber)
{
    ocColorCorrection a, b;
    EXPECT_TRUE(a.Equals(&b));
    b.m_InputScale = 2.0;
    EXPECT_FALSE(a.Equals(&b));
    a.LoadFrom(&b);
    EXPECT_TRUE(a.Equals(&b));
    // Both sides get the same value, yet NaN compares unequal even to itself, so the corrections
    // no longer count as equal.
    a.m_Saturation = b.m_Saturation = std::nan("");
    EXPECT_FALSE(a.Equals(&b));
}

namespace
{
// A 16-bit image of one row of hand-set pixels, converted through the document's correction.
struct Conversion : ::testing::Test
{
    void SetUp() override
    {
        MakeProbeDocument(doc, true);
        image = std::make_unique<ocImage>();
        image->m_Document = &doc;
        image->SetColor(&doc.m_ColorCorrection);
        // The size must be set before Set is used, because Set writes straight into the raw
        // pixels.
        image->SetWidthAndHeight(4, 1);
    }

    // Takes x from 0 to 3 without checking it. It does not mark the raster stale, so a test that
    // has already converted calls InvalidateRaster after it.
    void Set(int x, unsigned short r, unsigned short g, unsigned short b)
    {
        unsigned short* p = image->m_Raw->m_Pixels + x * 3;
        p[0] = r, p[1] = g, p[2] = b;
    }

    // Returns the row as four bytes per pixel, red, green, blue and mask, so pixel x starts at
    // byte 4 * x. Tests ask for the pointer again after each change.
    const unsigned char* Raster()
    {
        image->ComputeRaster();
        return image->RasterLine(0);
    }

    // Declared before the image, which points to it, so that the image is destroyed first.
    ocPanoramaDoc doc;
    std::unique_ptr<ocImage> image;
};
} // namespace

TEST_F(Conversion, NeutralCorrectionGivesHighBytesAndTheMaskOnlyForMaskedImages)
{
    Set(0, 0x1234, 0xABCD, 0x7F01);
    // Red and green are odd here but blue is even, while pixel 0 has an odd blue. The mask bytes
    // expected below, 1 and 0, therefore show that the mask is the low bit of blue.
    Set(1, 0xFFFF, 0x0001, 0x8000);
    const unsigned char* r = Raster();
    EXPECT_EQ(r[0], 0x12);
    EXPECT_EQ(r[1], 0xAB);
    EXPECT_EQ(r[2], 0x7F);
    EXPECT_EQ(r[3], 0) << "an unmasked image has no mask byte";
    EXPECT_EQ(r[4], 0xFF);
    EXPECT_EQ(r[5], 0x00);

    image->m_Masked = true;
    // The flag is set directly on the image, so the raster is marked stale by hand before it is
    // read again.
    image->InvalidateRaster();
    r = Raster();
    EXPECT_EQ(r[3], 1);
    EXPECT_EQ(r[7], 0);
}

TEST_F(Conversion, MonochromeTakesTheLargestChannel)
{
    doc.m_ColorCorrection.m_Monochrome = true;
    Set(0, 0x1000, 0x9000, 0x3000);
    const unsigned char* r = Raster();
    EXPECT_EQ(r[0], 0x90);
    EXPECT_EQ(r[1], 0x90);
    EXPECT_EQ(r[2], 0x90);
}

TEST_F(Conversion, SaturationRuleKeepsHueAndValue)
{
    // Saturation 1: S becomes S^(1/2). Red 0.8, green 0.5, blue 0.2 (as 16-bit fractions):
    // M 0.8, S 0.75, S' 0.8660, lo = 0.8 - 0.6928 = 0.1072, t = (0.5 - 0.2) / 0.6 = 0.5,
    // green = lo + 0.5 (M - lo) = 0.4536.
    doc.m_ColorCorrection.m_Saturation = 1.0;
    Set(0, 52428, 32768, 13108);
    Set(1, 30000, 30000, 30000); // grey stays grey
    const unsigned char* r = Raster();
    const double M = 52428 / 65535.0, m = 13108 / 65535.0, mid = 32768 / 65535.0;
    // The expected values are worked out in floating point from the same 16-bit inputs, then
    // rounded to the nearest step of the output scale.
    const double lo = M - std::sqrt((M - m) / M) * M;
    const double green = lo + (mid - m) / (M - m) * (M - lo);
    EXPECT_EQ(r[0], static_cast<int>(std::floor(M * 255 + 0.5)));
    EXPECT_EQ(r[1], static_cast<int>(std::floor(green * 255 + 0.5)));
    EXPECT_EQ(r[2], static_cast<int>(std::floor(lo * 255 + 0.5)));
    // 0.4536 * 255 is about 115.7, which rounds to 116. The literal keeps the check independent of
    // the formula above.
    EXPECT_EQ(r[1], 116);
    EXPECT_EQ(r[4], static_cast<int>(std::floor(30000 * 255.0 / 65535.0 + 0.5)));

    // Blue is the largest and green below red: t < 0 puts lo into red's partner order.
    Set(2, 13108, 6554, 52428);
    image->InvalidateRaster();
    r = Raster();
    // Pixel 2 starts at byte 8, so this is its blue. Green is the smallest channel and must end
    // below red.
    EXPECT_EQ(r[10], static_cast<int>(std::floor(M * 255 + 0.5)));
    EXPECT_LT(r[9], r[8]);

    // The same rule at 16-bit precision, with three values per pixel and no mask, so line[3] is
    // the red of pixel 1.
    const unsigned short* line = image->CorrectedScanLine(0, 0, 2);
    EXPECT_EQ(line[0], static_cast<int>(std::floor(M * 65535 + 0.5)));
    EXPECT_EQ(line[1], static_cast<int>(std::floor(green * 65535 + 0.5)));
    EXPECT_EQ(line[3], 30000);
}

TEST_F(Conversion, ChangedDocumentCorrectionIsNoticedAtTheNextConversion)
{
    Set(0, 0x4000, 0x4000, 0x4000);
    EXPECT_EQ(Raster()[0], 0x40);
    doc.m_ColorCorrection.m_Negative = true;
    // Changing the flag does not rebuild the tables, so Compute has to follow. InvalidateRaster is
    // left out on purpose: the next conversion must notice the change by itself.
    doc.m_ColorCorrection.Compute();
    // 65535 - 0x4000 is 0xBFFF, whose high byte is 0xBF.
    EXPECT_EQ(Raster()[0], 0xBF);
    EXPECT_TRUE(image->m_Color->Equals(&doc.m_ColorCorrection));
}

TEST_F(Conversion, CorrectedScanLineCarriesNoMaskBit)
{
    Set(1, 0x2001, 0x3001, 0x4001);
    // The line begins at the requested column, so line[0] is the red of pixel 1. Its odd inputs
    // come back even, 0x4001 as 0x4000, which keeps the mask bit out of the colour.
    const unsigned short* line = image->CorrectedScanLine(0, 1, 1);
    EXPECT_EQ(line[0], 0x2000);
    EXPECT_EQ(line[2], 0x4000);
}
