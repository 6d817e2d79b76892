// The valid-rectangle grid: which bands a request computes, when old data is reused, and how a
// changed rectangle is withdrawn.
#include "probe.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The arguments pair up by axis as half-open ranges, while ComputeRaw takes x, y, width, height:
// ComputeRaw(4, 2, 6, 4, 1, 1) corresponds to Rect(4, 10, 2, 6, 1, 1).
ValidRect Rect(int x0, int x1, int y0, int y1, int sx, int sy)
{
    ValidRect r;
    r.x0 = x0, r.x1 = x1, r.y0 = y0, r.y1 = y1, r.stepX = sx, r.stepY = sy;
    return r;
}

// Uses non-fatal checks, so one failing run reports every field that differs and not just the
// first.
void ExpectRect(const ValidRect& r, const ValidRect& e)
{
    EXPECT_EQ(r.x0, e.x0);
    EXPECT_EQ(r.x1, e.x1);
    EXPECT_EQ(r.y0, e.y0);
    EXPECT_EQ(r.y1, e.y1);
    EXPECT_EQ(r.stepX, e.stepX);
    EXPECT_EQ(r.stepY, e.stepY);
}

struct GridTest : ::testing::Test
{
    void SetUp() override
    {
        MakeProbeDocument(doc, true);
        image = std::make_unique<ProbeImage>(&doc, 20, 10);
    }
    // Must stay declared before image: members are destroyed in reverse order, so the image goes
    // while the document it points to still exists.
    ocPanoramaDoc doc;
    std::unique_ptr<ProbeImage> image;
};
} // namespace

// Columns 3, 7, 11, 15 and 19 fall inside the 20-pixel width, and one step past the last gives the
// rectangle's end, 19 + 4 = 23. The bands carry a width, so the same range appears there as 23 - 3
// = 20.
TEST_F(GridTest, NegativeStartMovesOntoGridAndEdgeIsRoundedUp)
{
    image->ComputeRaw(-5, 0, 30, 10, 4, 1);
    // x = -5 on a step of 4 starts at 3; the end 20 is rounded up onto the grid 3, 7, ... to 23.
    ExpectRect(image->m_RawValid, Rect(3, 23, 0, 10, 4, 1));
    ASSERT_EQ(image->bands.size(), 4u);
    // With nothing valid beforehand the top band has height 0, and the bottom band does all the
    // work.
    EXPECT_EQ(image->bands[0], (Band{3, 0, 20, 0, 4, 1}));
    EXPECT_EQ(image->bands[3], (Band{3, 0, 20, 10, 4, 1}));
    // Only grid pixels were written: column 4 still holds the background fill.
    EXPECT_EQ(image->ScanLine(0)[3 * 3], ProbeImage::Value(3, 0, 0));
    // ScanLine holds three values per pixel, so column 4 starts at index 12.
    EXPECT_EQ(image->ScanLine(0)[4 * 3], 0xFFFF);
}

// The first request makes [4, 10) x [2, 6) valid. The second, [5, 7) x [3, 5), lies inside it and
// must not reach the band computation at all.
TEST_F(GridTest, SecondRequestInsideComputesNothingAndOutsideComputesTheBands)
{
    image->ComputeRaw(4, 2, 6, 4, 1, 1);
    // The band log accumulates over requests, so it is emptied to leave only what the next request
    // adds.
    image->bands.clear();
    image->ComputeRaw(5, 3, 2, 2, 1, 1);
    EXPECT_TRUE(image->bands.empty());

    image->ComputeRaw(2, 1, 10, 7, 1, 1);
    // The union [2, 12) x [1, 8) less the old [4, 10) x [2, 6): top, left, right, bottom.
    const std::vector<Band> expected = {
        {2, 1, 10, 1, 1, 1}, {2, 2, 2, 4, 1, 1}, {10, 2, 2, 4, 1, 1}, {2, 6, 10, 2, 1, 1}};
    // The order matters as well as the content. The areas add up to 10 + 8 + 8 + 20 = 46, which is
    // the union's 70 pixels less the 24 already valid, so no pixel is computed twice.
    EXPECT_EQ(image->bands, expected);
    ExpectRect(image->m_RawValid, Rect(2, 12, 1, 8, 1, 1));
}

// Growing 10 columns to 15 leaves work only in the right band, yet four bands arrive in fixed
// order. Band code therefore has to accept a zero width or height, and the other tests rely on
// this when they index bands[0] and bands[3].
TEST_F(GridTest, EmptyBandsAreStillPassed)
{
    image->ComputeRaw(0, 0, 10, 10, 1, 1);
    image->bands.clear();
    image->ComputeRaw(0, 0, 15, 10, 1, 1);
    const std::vector<Band> expected = {
        {0, 0, 15, 0, 1, 1}, {0, 0, 0, 10, 1, 1}, {10, 0, 5, 10, 1, 1}, {0, 10, 15, 0, 1, 1}};
    EXPECT_EQ(image->bands, expected);
}

// A grid is reusable when its pixels are a subset of those computed. After a step of 4 from 0, a
// step of 8 needs only columns 0 and 8; a step of 2 also needs 2 and 6, which were skipped.
TEST_F(GridTest, CoarserCompatibleGridReusesFinerOrOtherPhaseRecomputes)
{
    struct Case
    {
        int x, step;
        bool reused;
        Band whole;
    } cases[] = {
        {0, 8, true, {}},
        {0, 2, false, {0, 0, 16, 8, 2, 2}},
        // Phase 1 on a step of 4: columns 1, 5, 9, 13, so the grid ends at 17.
        {1, 4, false, {1, 0, 16, 8, 4, 4}},
    };
    for (const Case& c : cases)
    {
        // Each case must start from the same step-4 rectangle, not from whatever grid the previous
        // case left.
        image->InvalidateRaw();
        image->ComputeRaw(0, 0, 16, 8, 4, 4);
        image->bands.clear();
        // The width shrinks by the start, so each request ends at column 16. For x = 1 that is 15
        // columns, which rounding up to 17 turns into a band 16 wide.
        image->ComputeRaw(c.x, 0, 16 - c.x, 8, c.step, c.step);
        SCOPED_TRACE(testing::Message() << "x " << c.x << " step " << c.step);
        if (c.reused)
            EXPECT_TRUE(image->bands.empty());
        else
        {
            // From scratch the old rectangle is empty at the request's corner: the bottom band is
            // the whole request.
            ASSERT_EQ(image->bands.size(), 4u);
            EXPECT_EQ(image->bands[3], c.whole);
        }
    }
}

// A single-pixel read goes past the four-band scheme: one 1 x 1 band is computed, and the valid
// rectangle stays empty instead of taking in that pixel.
TEST_F(GridTest, ReadingOnePixelComputesItAlone)
{
    unsigned short out[3];
    EXPECT_EQ(image->ReadRectangle(3, 4, 1, 1, out, true), 1);
    EXPECT_EQ(out[1], ProbeImage::Value(3, 4, 1));
    EXPECT_TRUE(image->m_RawValid.IsEmpty());
    EXPECT_EQ(image->bands, (std::vector<Band>{{3, 4, 1, 1, 1, 1}}));
}

// Bit 0 of the channels marks a masked pixel. With the last argument true, the one masked pixel
// among 4 x 3 = 12 is left out of the count and keeps its bit in the output; with false it counts
// and the bit is cleared.
TEST_F(GridTest, ReadRectangleCountsMaskedPixelsOnlyWhenAsked)
{
    // The pixels are computed first, so the read finds them valid and keeps the bits set by hand
    // below.
    image->ComputeRaw(0, 0, 20, 10, 1, 1);
    image->ScanLine(2)[5 * 3 + 0] |= 1;
    image->ScanLine(2)[5 * 3 + 1] |= 1;
    image->ScanLine(2)[5 * 3 + 2] |= 1;
    std::vector<unsigned short> out(4 * 3 * 3);
    EXPECT_EQ(image->ReadRectangle(4, 1, 4, 3, out.data(), true), 11);
    // Image pixel (5, 2) is column 1, row 1 of the rectangle read from (4, 1), and rows in the
    // output are 4 pixels wide.
    EXPECT_EQ(out[(1 * 4 + 1) * 3] & 1, 1);
    EXPECT_EQ(image->ReadRectangle(4, 1, 4, 3, out.data(), false), 12);
    EXPECT_EQ(out[(1 * 4 + 1) * 3] & 1, 0);
}

// What stays valid must be one rectangle, so of the pieces around the change only the largest
// survives. For the top rows that is 20 x 7 below; in the middle case the left and right pieces
// are both 5 x 10.
TEST_F(GridTest, WithdrawingKeepsTheLargestPiece)
{
    struct Case
    {
        int x, y, w, h;
        ValidRect expected;
    } cases[] = {
        {30, 0, 5, 5, Rect(0, 20, 0, 10, 1, 1)},  // outside: unchanged
        {10, 0, 20, 10, Rect(0, 10, 0, 10, 1, 1)}, // right half changed: left kept
        {0, 0, 20, 3, Rect(0, 20, 3, 10, 1, 1)},   // top rows changed: bottom kept
        {0, 0, 5, 10, Rect(5, 20, 0, 10, 1, 1)},   // left columns changed: right kept
        {0, 0, 20, 0, Rect(0, 20, 0, 10, 1, 1)},   // nothing changed
        {5, 0, 10, 10, Rect(0, 5, 0, 10, 1, 1)},   // middle: left and right tie, left wins
    };
    for (const Case& c : cases)
    {
        // Makes the full 20 x 10 raster valid again, since the previous case cut it down.
        image->ComputeRaster();
        image->InvalidateRaster(c.x, c.y, c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
        ExpectRect(image->m_RasterValid, c.expected);
    }
}

// The raster is made from the working buffer, so a change to the buffer has to cut both
// rectangles; otherwise the raster would go on showing old pixels for rows 0-3.
TEST_F(GridTest, WithdrawingFromTheWorkingBufferAlsoWithdrawsFromTheRaster)
{
    image->ComputeRaster();
    image->InvalidateRaw(0, 0, 20, 4);
    ExpectRect(image->m_RawValid, Rect(0, 20, 4, 10, 1, 1));
    ExpectRect(image->m_RasterValid, Rect(0, 20, 4, 10, 1, 1));
    image->bands.clear();
    image->ComputeRaster();
    // Only the four withdrawn rows are asked for again, as the top band above the surviving rows
    // 4-9.
    EXPECT_EQ(image->bands[0], (Band{0, 0, 20, 4, 1, 1}));
}

// The raster follows the same reuse rule as the working buffer: step 4 is served from step 2,
// while step 1 needs new pixels.
TEST_F(GridTest, RasterAtCoarseStepIsReusedAndRecomputedWhenFiner)
{
    image->ComputeRaster(0, 0, 20, 10, 2, 2);
    ExpectRect(image->m_RasterValid, Rect(0, 20, 0, 10, 2, 2));
    image->bands.clear();
    image->ComputeRaster(0, 0, 20, 10, 4, 4);
    EXPECT_TRUE(image->bands.empty());
    image->ComputeRaster(0, 0, 20, 10, 1, 1);
    ExpectRect(image->m_RasterValid, Rect(0, 20, 0, 10, 1, 1));
    // Column 7 and row 3 are both off the step-2 grid, so this pixel can only come from the last
    // request. The raster has 4 bytes per pixel and keeps the high byte of the 16-bit value.
    EXPECT_EQ(image->RasterLine(3)[7 * 4 + 2], ProbeImage::Value(7, 3, 2) >> 8);
}

TEST(GridEightBit, BandsGoStraightIntoTheRaster)
{
    ocPanoramaDoc doc;
    MakeProbeDocument(doc, false);
    ProbeImage image(&doc, 8, 6);
    // Without a working buffer, both computing and reading have to go through the raster.
    EXPECT_EQ(image.m_Raw, nullptr);
    image.ComputeRaster(0, 0, 8, 6, 1, 1);
    ExpectRect(image.m_RasterValid, Rect(0, 8, 0, 6, 1, 1));
    EXPECT_EQ(image.RasterLine(5)[7 * 4 + 1], ProbeImage::Value(7, 5, 1) >> 8);
    std::vector<unsigned short> out(2 * 3);
    EXPECT_EQ(image.ReadRectangle(6, 5, 2, 1, out.data(), true), 2);
    // Reading widens the stored byte back to 16 bits by multiplying by 256, so the low byte is
    // lost. Index 3 is the first channel of the second pixel, column 7.
    EXPECT_EQ(out[3], (ProbeImage::Value(7, 5, 0) >> 8) * 256);
}
