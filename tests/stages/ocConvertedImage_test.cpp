// Projection conversion: output sizes and fields of view by target, grid lines of a synthetic
// panorama landing where the mapping puts them, face copies between cube layouts, blank pixels,
// copying of chains without a panorama, and the high-quality sample path.
#include "stage_support.h"

#include "stages/ocConvertedImage.h"
#include "stages/ocProjectionMap.h"
#include "stages/ocUnsharpImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds synthetic panoramas from pixel functions, converts them with ocConvertedImage and
// compares the outcome with positions worked out independently from the projection formulas.
// Panorama() makes a source with a given projection and fields of view, and Converted() configures
// a stage on it and loads its pixels, so most tests begin with one call to each. The stages hold
// plain pointers to their sources, so a source has to outlive the stages built on it. The
// Conversion tests run once with 16-bit and once with 8-bit samples, while the size and
// high-quality tests set up their own documents.
std::unique_ptr<FunctionImage> Panorama(ocPanoramaDoc& doc, int w, int h, Projection p, double hfov, double above,
                                        double below, PixelFunction f)
{
    auto image = std::make_unique<FunctionImage>(&doc, w, h, std::move(f));
    image->m_Projection = p;
    image->m_HFov = hfov;
    image->m_VFovAbove = above;
    image->m_VFovBelow = below;
    return image;
}

// Everything the conversion depends on is set before Invalidate(), and LoadRaw() comes last, so
// the returned stage already has its size, fields of view and pixels. The caller keeps ownership
// of the source.
std::unique_ptr<ocConvertedImage> Converted(ocPanoramaDoc& doc, ocImage* source, Projection target)
{
    auto stage = std::make_unique<ocConvertedImage>(source);
    stage->SetDocument(&doc);
    stage->SetColor(&doc.m_ColorCorrection);
    stage->SetProjection(target);
    stage->Invalidate();
    stage->LoadRaw(QualityNormal);
    return stage;
}

// Every pixel its own value: the column in channel 0, the row in channel 1, in high bytes so that
// 8-bit rasters keep them.
int Position(int x, int y, int k)
{
    return k == 0 ? x << 8 : k == 1 ? y << 8 : 0x8000;
}

// A bright panorama with dark grid lines one pixel wide every 30 pixels.
int Grid(int x, int y, int)
{
    return x % 30 == 0 || y % 30 == 0 ? 0x1000 : 0xF000;
}

// The raster holds four bytes per pixel, row after row, and the fourth is the one beside the three
// colour channels. The cast keeps the offset from being computed in int.
int FourthByte(ocImage* image, int x, int y)
{
    return image->m_Raster[(static_cast<size_t>(y) * image->m_Width + x) * 4 + 3];
}

// The parameter selects the sample width: true for 16 bits, false for 8. Expected values are
// written in 16 bits, and Scaled() brings them to the width in use, so 0x8000 becomes 128 in the
// narrow run. Blank() is white at full scale in either width.
struct Conversion : ::testing::TestWithParam<bool>
{
    void SetUp() override { MakeDocument(doc, GetParam()); }
    int Scaled(int v) const { return GetParam() ? v : v >> 8; }
    int Blank() const { return GetParam() ? 65535 : 255; }

    // The darkest row of column x within `reach` rows of y.
    static int DarkestRow(ocImage* image, int x, double y, int reach)
    {
        // The start value lies above any sample, so the first row inside the image is always
        // taken. The strict comparison keeps the uppermost of equally dark rows, and -1 comes back
        // when the whole search range lies outside the image.
        int best = -1, value = 1 << 30;
        for (int r = static_cast<int>(y) - reach; r <= static_cast<int>(y) + reach; ++r)
            if (r >= 0 && r < image->m_Height && Sample(image, x, r, 0) < value)
            {
                value = Sample(image, x, r, 0);
                best = r;
            }
        return best;
    }
    static int DarkestColumn(ocImage* image, double x, int y, int reach)
    {
        int best = -1, value = 1 << 30;
        for (int c = static_cast<int>(x) - reach; c <= static_cast<int>(x) + reach; ++c)
            if (c >= 0 && c < image->m_Width && Sample(image, c, y, 0) < value)
            {
                value = Sample(image, c, y, 0);
                best = c;
            }
        return best;
    }

    ocPanoramaDoc doc;
};
} // namespace

TEST_P(Conversion, SphericalToItsOwnGeometryKeepsEveryPixel)
{
    auto pano = Panorama(doc, 360, 180, ProjectionSpherical, 360, 90, 90, Position);
    auto stage = Converted(doc, pano.get(), ProjectionSpherical);
    ASSERT_EQ(stage->m_Width, 360);
    ASSERT_EQ(stage->m_Height, 180);
    EXPECT_EQ(stage->m_HFov, 360);
    EXPECT_EQ(stage->m_VFovAbove, 90);
    EXPECT_EQ(stage->m_VFovBelow, 90);
    // Size and fields match the source, so output pixel centres fall on source pixel centres.
    // Equality without tolerance therefore also shows that the resampling adds no blur.
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Sample(stage.get(), x, y, k), Sample(pano.get(), x, y, k)) << x << "," << y;
    EXPECT_FALSE(stage->Lazy());
    EXPECT_TRUE(stage->m_RawValid.IsWhole(360, 180));
}

TEST_P(Conversion, GridLinesLandWhereTheMappingPutsThem)
{
    auto pano = Panorama(doc, 720, 360, ProjectionSpherical, 360, 90, 90, Grid);
    const double p = 720 / (2 * M_PI); // pixels per radian of source and outputs

    // Cylindrical: the columns stay, a latitude phi lands on row horizon + p tan(phi).
    auto cyl = Converted(doc, pano.get(), ProjectionCylindrical);
    ASSERT_EQ(cyl->m_Width, 720);
    ASSERT_EQ(cyl->m_Height, static_cast<int>(std::nearbyint(2 * std::tan(70 * M_PI / 180) * p)));
    const double horizon = cyl->GetHorizonFromFOV(360, 70, 70, ProjectionCylindrical);
    for (int line = 60; line <= 300; line += 30)
    {
        const double phi = (line + 0.5 - 180) / p;
        const double y = horizon + p * std::tan(phi) - 0.5;
        // Leaves out lines so close to the top or bottom that the search range would be mostly cut
        // off.
        if (y < 3 || y > cyl->m_Height - 4)
            continue;
        // Column 15 lies midway between the vertical lines at 0 and 30, so a dark sample there can
        // come only from a horizontal line.
        EXPECT_NEAR(DarkestRow(cyl.get(), 15, y, 6), y, 0.75) << line;
    }
    for (int line = 30; line < 720; line += 90)
        EXPECT_EQ(DarkestColumn(cyl.get(), line, 100, 6), line);

    // Cube in one row, front face: a longitude theta lands on column F/2 + f tan(theta); a latitude
    // phi, on a column u from the face's centre, on row F/2 + tan(phi) sqrt(u^2 + f^2).
    auto cube = Converted(doc, pano.get(), ProjectionCubicQTVR);
    // One radian of the source is 114.59 pixels, rounded to g = 115. A face spans 90 degrees, so
    // its half width equals its focal length: faces are 230 pixels wide, and six of them give 1380
    // by 230.
    const int g = static_cast<int>(std::nearbyint(p));
    ASSERT_EQ(cube->m_Width, 12 * g);
    ASSERT_EQ(cube->m_Height, 2 * g);
    // Column g + 10 has its centre at g + 10.5, hence u = 10.5 from the face's centre. Staying off
    // the centre row and column keeps the samples clear of the grid lines that cross near there.
    const double F = 2 * g, f = g, u = 10.5;
    for (int line = 300; line <= 420; line += 30)
    {
        const double theta = (line + 0.5 - 360) / p;
        const double x = F / 2 + f * std::tan(theta) - 0.5;
        EXPECT_NEAR(DarkestColumn(cube.get(), x, g + 10, 6), x, 0.75) << line;
    }
    for (int line = 150; line <= 210; line += 30)
    {
        const double phi = (line + 0.5 - 180) / p;
        const double y = F / 2 + std::tan(phi) * std::sqrt(u * u + f * f) - 0.5;
        EXPECT_NEAR(DarkestRow(cube.get(), g + 10, y, 6), y, 0.75) << line;
    }
}

TEST_P(Conversion, CubeLayoutsOfOneFaceSizeCopyFaces)
{
    auto row = Panorama(doc, 6 * 16, 16, ProjectionCubicQTVR, 360, 90, 90, Position);
    auto cross = Converted(doc, row.get(), ProjectionCubicCruciform);
    ASSERT_EQ(cross->m_Width, 64);
    ASSERT_EQ(cross->m_Height, 48);
    // The same geometry class is used in both directions: out turns a pixel of the cross into a
    // direction, and in turns that direction into a point of the row. The last argument is half
    // the height in each case, 24 of 48 and 8 of 16.
    const ocProjectionMap::Geometry out(ProjectionCubicCruciform, 64, 48, 360, 24), in(ProjectionCubicQTVR, 96, 16, 360, 8);
    int blanks = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
        {
            double theta, phi, sx, sy;
            ocProjectionMap::Window w;
            if (!out.ToDirection(x + 0.5, y + 0.5, theta, phi))
            {
                ++blanks;
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(Sample(cross.get(), x, y, k), Blank()) << x << "," << y;
                continue;
            }
            // Faces of equal size put each output centre on a source centre, so truncating sx and
            // sy gives the exact source pixel.
            in.ToPoint(theta, phi, sx, sy, w);
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Sample(cross.get(), x, y, k), Scaled(Position(static_cast<int>(sx), static_cast<int>(sy), k)))
                    << x << "," << y;
        }
    // The cross has 4 by 3 cells of 16 by 16 pixels and six of them hold faces, which leaves six
    // blank cells, 1536 pixels.
    EXPECT_EQ(blanks, 6 * 16 * 16);
}

// A cube of faces narrower than a pixel has no pixel inside any face window.
TEST_P(Conversion, PixelsWithoutTapsInTheirFaceAreBlank)
{
    auto cube = Panorama(doc, 5, 1, ProjectionCubicQTVR, 360, 90, 90, Position);
    for (bool hotspots : {false, true})
    {
        ocConvertedImage stage(cube.get());
        stage.SetDocument(&doc);
        stage.SetColor(&doc.m_ColorCorrection);
        stage.SetHasHotspots(hotspots);
        stage.SetProjection(ProjectionSpherical);
        stage.Invalidate();
        stage.LoadRaw(QualityNormal);
        ASSERT_EQ(stage.m_Width, 3);
        ASSERT_EQ(stage.m_Height, 1);
        for (int x = 0; x < 3; ++x)
        {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(Sample(&stage, x, 0, k), Blank());
            // The fourth byte is checked in the 8-bit run alone. A blank pixel carries 1 there
            // normally, but 0 when the stage has hotspots.
            if (!GetParam())
            {
                EXPECT_EQ(FourthByte(&stage, x, 0), hotspots ? 0 : 1);
            }
        }
    }
}

// With no panoramic projection in the chain there is nothing to map from. The pixels pass
// unchanged, and the fields of view are derived from the target's full height and the image's
// aspect ratio.
TEST_P(Conversion, ChainWithoutPanoramaIsCopiedAndRelabelled)
{
    auto flat = Panorama(doc, 40, 20, ProjectionFlat, 0, 0, 0, Position);
    auto stage = Converted(doc, flat.get(), ProjectionSpherical);
    ASSERT_EQ(stage->m_Width, 40);
    ASSERT_EQ(stage->m_Height, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Sample(stage.get(), x, y, k), Sample(flat.get(), x, y, k));
    EXPECT_DOUBLE_EQ(stage->m_HFov, 360); // 180 degrees of height at twice the width
    EXPECT_EQ(stage->m_VFovAbove, 90);

    auto cyl = Converted(doc, flat.get(), ProjectionCylindrical);
    EXPECT_EQ(cyl->m_VFovAbove, 70);
    EXPECT_EQ(cyl->m_VFovBelow, 70);
    // The height spans 2 tan(70 degrees) = 5.495 radii and the width is twice that, 10.99 radians
    // or about 629.7 degrees. The field is not limited to one turn.
    EXPECT_NEAR(cyl->m_HFov, 2 * std::tan(70 * M_PI / 180) * 2 * 180 / M_PI, 1e-9);
}

TEST_P(Conversion, PassThroughStagesLeadToThePanorama)
{
    auto pano = Panorama(doc, 360, 180, ProjectionSpherical, 360, 90, 90, Position);
    // The sharpening stage has no panoramic projection of its own, so the walk has to pass through
    // it to reach the panorama.
    auto sharpened = MakeStage<ocUnsharpImage>(doc, pano.get());
    ocConvertedImage stage(sharpened.get());
    EXPECT_EQ(stage.PanoramicSource(), pano.get());
    stage.SetProjection(ProjectionCylindrical);
    ocConvertedImage again(&stage);
    EXPECT_EQ(again.PanoramicSource(), &stage); // the first panoramic projection ends the walk
}

INSTANTIATE_TEST_SUITE_P(SampleModes, Conversion, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

TEST(ConversionSize, OutputSizeAndFieldsByTarget)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    // At 3600 pixels per turn a radian is 572.96 pixels, so g = 573 gives 12g by 2g for the row
    // and 8g by 6g for the cross. The spherical height follows the fields, not the source's two
    // rows: 0.1 degree at ten pixels per degree is one row.
    auto wide = Panorama(doc, 3600, 2, ProjectionSpherical, 360, 0.05, 0.05, Position);
    auto sph = Converted(doc, wide.get(), ProjectionSpherical);
    EXPECT_EQ(sph->m_Width, 3600);
    EXPECT_EQ(sph->m_Height, 1);
    auto row = Converted(doc, wide.get(), ProjectionCubicQTVR);
    EXPECT_EQ(row->m_Width, 6876);
    EXPECT_EQ(row->m_Height, 1146);
    auto cross = Converted(doc, wide.get(), ProjectionCubicCruciform);
    EXPECT_EQ(cross->m_Width, 4584);
    EXPECT_EQ(cross->m_Height, 3438);
    EXPECT_EQ(cross->m_HFov, 360);

    // The cylinder stops at 70 degrees although the source reaches 80, since the tangent grows
    // without bound towards the poles.
    auto tall = Panorama(doc, 360, 160, ProjectionSpherical, 360, 80, 80, Position);
    auto cyl = Converted(doc, tall.get(), ProjectionCylindrical);
    EXPECT_EQ(cyl->m_VFovAbove, 70);
    EXPECT_EQ(cyl->m_VFovBelow, 70);
    EXPECT_EQ(cyl->m_Height, static_cast<int>(std::nearbyint(2 * std::tan(70 * M_PI / 180) * 360 / (2 * M_PI))));

    auto thousand = Panorama(doc, 1000, 100, ProjectionSpherical, 360, 20, 20, Position);
    auto plain = Converted(doc, thousand.get(), ProjectionCylindrical);
    EXPECT_EQ(plain->m_Width, 1000);
    // The width is rounded up: 1000 lies between 960 and 1056, ten and eleven times 96. The height
    // must not follow, so it is compared with the plain conversion.
    ocConvertedImage multiple(thousand.get());
    multiple.SetDocument(&doc);
    multiple.SetNeedsMultipleOf96(true);
    multiple.SetProjection(ProjectionCylindrical);
    multiple.Invalidate();
    multiple.LoadRaw(QualityNormal);
    EXPECT_EQ(multiple.m_Width, 1056);
    EXPECT_EQ(multiple.m_Height, plain->m_Height);

    // A flat view cannot hold 300 degrees, so the output is three views of 100 degrees side by
    // side. Each width is rounded before multiplying: 2 * 572.96 * tan(50 degrees) = 1365.65
    // becomes 1366, and the total 4098.
    auto turn300 = Panorama(doc, 3000, 100, ProjectionSpherical, 300, 10, 10, Position);
    auto flat = Converted(doc, turn300.get(), ProjectionFlat);
    const double f = 3000 * 360 / (2 * M_PI * 300);
    EXPECT_EQ(flat->m_Width, 3 * static_cast<int>(std::nearbyint(2 * f * std::tan(50 * M_PI / 180))));
    EXPECT_EQ(flat->m_Height, static_cast<int>(std::nearbyint(2 * std::tan(10 * M_PI / 180) * f)));
}

namespace
{
// Counts the high-quality samples asked of it.
class CountingImage : public FunctionImage
{
public:
    using FunctionImage::FunctionImage;
    void GetHighQPixelAt(double x, double y, unsigned short* out) override
    {
        ++asked;
        FunctionImage::GetHighQPixelAt(x, y, out);
    }
    void GetHighQPixelAt(double x, double y, unsigned char* out) override
    {
        ++asked;
        FunctionImage::GetHighQPixelAt(x, y, out);
    }
    int asked = 0;
};
} // namespace

TEST(ConversionHighQuality, EmptyCellIsBlankWithoutAskingTheSource)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, false);
    CountingImage pano(&doc, 360, 180, Position);
    pano.m_Projection = ProjectionSpherical;
    pano.m_HFov = 360;
    pano.m_VFovAbove = pano.m_VFovBelow = 90;
    auto cross = Converted(doc, &pano, ProjectionCubicCruciform);
    const int g = static_cast<int>(std::nearbyint(360 / (2 * M_PI)));
    ASSERT_EQ(cross->m_Width, 8 * g);

    // The nines show that the blank pixel is really written. The counter is cleared here because
    // making the cross may itself have sampled the panorama.
    unsigned char out8[4] = {9, 9, 9, 9};
    pano.asked = 0;
    cross->GetHighQPixelAt(10.0, 10.0, out8);
    EXPECT_EQ(pano.asked, 0);
    EXPECT_EQ(out8[0], 255);
    EXPECT_EQ(out8[3], 1);
    // The 16-bit overload answers with full 16-bit white even though this document is 8-bit.
    unsigned short out16[3];
    cross->GetHighQPixelAt(10.0, 10.0, out16);
    EXPECT_EQ(out16[0], 65535);

    // The front face's centre looks at the panorama's centre.
    cross->GetHighQPixelAt(3.0 * g, 3.0 * g, out16);
    EXPECT_EQ(pano.asked, 1);
    unsigned short direct[3];
    pano.GetHighQPixelAt(180.0, 90.0, direct);
    EXPECT_NEAR(out16[0], direct[0], 2);
    EXPECT_NEAR(out16[1], direct[1], 2);
}
