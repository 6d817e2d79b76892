// The flat-source lens model: the mapping between source and warped coordinates in both
// directions, the warped size and spans, and the warped pixels themselves against the scene they
// show, with falloff, masks, both sample modes and a lens that is no lens.
#include "align_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace aligntest;

namespace
{
// A lens to test with. The focal length f is in pixels and pitch is in degrees; f = 0 stands for
// no lens.
struct Lens
{
    double f, barrel, pitch, roll;
    Projection projection;
};

// Between them the rows cover both projections, barrel of either sign, and pitch and roll both
// apart and together.
const Lens lenses[] = {
    {300, 0, 0, 0, ProjectionSpherical},   {300, 0, 0, 0, ProjectionCylindrical},
    {250, 0.05, 0, 0, ProjectionSpherical}, {420, -0.04, 7, 0, ProjectionCylindrical},
    {300, 0.03, -5, 3, ProjectionSpherical}, {180, 0.08, 12, -8, ProjectionCylindrical},
    {600, 0, 0, 4, ProjectionSpherical},
};

// A flat-source image over a photograph of the sphere, 400 x 300 unless told otherwise.
struct Scene
{
    // The order of the members matters: they are destroyed from last to first, so the image goes
    // before the photograph it wraps, and both go before the document.
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> photo;
    std::unique_ptr<ocAlignableFlatSourceImage> image;

    // The same lens goes to the camera that renders the photograph and to the image that warps it,
    // so a correct warp undoes what the camera did. A null f renders the sphere through that
    // camera; a given f replaces that view.
    Scene(const Lens& lens, bool wide, PixelFunction f = nullptr, int w = 400, int h = 300)
    {
        MakeDocument(doc, wide);
        const Camera camera{lens.f, lens.barrel, lens.pitch, lens.roll, 0, w, h};
        photo = std::make_unique<FunctionImage>(&doc, w, h, f ? f : SphereView(camera));
        image = Wrap<ocAlignableFlatSourceImage>(doc, photo.get());
        SetLens(image.get(), camera, lens.projection);
    }

    // Sample k of warped pixel (i, j) on the 16-bit scale, and whether it holds picture.
    int At(int i, int j, int k, bool* picture = nullptr)
    {
        // The pixels are brought up to date on every call, so a test may change the image's
        // settings between two reads.
        image->ComputeRaw(0, 0, image->m_Width, image->m_Height, 1, 1);
        const size_t p = static_cast<size_t>(j) * image->m_Width + i;
        if (image->m_Raw)
        {
            // In 16-bit pixels the lowest bit of a sample marks "no picture"; the 8-bit raster
            // below has a fourth byte for that, zero where there is picture.
            if (picture)
                *picture = !(image->m_Raw->m_Pixels[p * 3] & 1);
            return image->m_Raw->m_Pixels[p * 3 + k];
        }
        if (picture)
            *picture = image->m_Raster[p * 4 + 3] == 0;
        // Shifting a byte up puts both depths on one scale: 200 becomes 51200.
        return image->m_Raster[p * 4 + k] << 8;
    }
};
} // namespace

// For p = (120, -80) and f = 300, across is 323.11 and x becomes 300 * atan(0.4) = 114.15. The
// spherical y is about -72.8 and the cylindrical one about -74.3, so the two projections cannot be
// mistaken for each other.
TEST(LensModel, WithoutTurnsOrBarrelTheProjectionIsTheTextbookOne)
{
    for (Projection projection : {ProjectionSpherical, ProjectionCylindrical})
    {
        Scene scene({300, 0, 0, 0, projection}, true);
        const double f = 300;
        for (const Vector2& p : {Vector2(120, -80), Vector2(-190, 140), Vector2(0, 50)})
        {
            const Vector2 w = scene.image->ToWarped(p);
            const double across = std::sqrt(f * f + p.x * p.x);
            EXPECT_NEAR(w.x, f * std::atan(p.x / f), 1e-9);
            EXPECT_NEAR(w.y, projection == ProjectionSpherical ? f * std::atan(p.y / across) : f * p.y / across, 1e-9);
        }
    }
}

TEST(LensModel, SourceAndWarpedCoordinatesAreInverse)
{
    for (const Lens& lens : lenses)
    {
        Scene scene(lens, true);
        // The centre of the photograph is the centre of the warped picture.
        const Vector2 centre = scene.image->ToWarped(Vector2(0, 0));
        EXPECT_NEAR(centre.x, 0, 1e-9);
        EXPECT_NEAR(centre.y, 0, 1e-9);
        // The grid stays just inside the photograph's half size of 200 x 150, so the corners,
        // where barrel and projection bend the most, are covered too.
        for (double x = -195; x <= 195; x += 65)
            for (double y = -145; y <= 145; y += 58)
            {
                const Vector2 back = scene.image->ToSource(scene.image->ToWarped(Vector2(x, y)));
                EXPECT_NEAR(back.x, x, 1e-6) << lens.f << " " << lens.pitch << " at " << x << "," << y;
                EXPECT_NEAR(back.y, y, 1e-6) << lens.f << " " << lens.pitch << " at " << x << "," << y;
            }
    }
}

TEST(LensModel, BarrelBeyondItsTurningPointStopsThere)
{
    // b = -0.5 over a radius of 100 turns at q / (-2k) = 1.5 / 0.01 = 150; a long focal length
    // keeps the projection out of the way.
    Scene scene({1e7, -0.5, 0, 0, ProjectionCylindrical}, true, PlaneView(0, 0), 200, 200);
    const Vector2 w = scene.image->ToWarped(Vector2(200, 0));
    // The quadratic r * (1.5 - 0.005 * r) peaks at 112.5 for r = 150, so a source radius of 200
    // has no solution and the answer is held at the turning point. At this focal length the
    // projection alters 150 by only about 1e-8, well within the tolerance.
    EXPECT_NEAR(w.x, 150, 1e-6);
    EXPECT_NEAR(w.y, 0, 1e-6);
}

// The width is the angle the photograph spans times the focal length: 2 * 3000 * atan(1500 / 3000)
// = 2781.9, rounded to 2782. The height stays that of the photograph.
TEST(LensModel, WarpedWidthFollowsTheFocalLength)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 3000, 2000, PlaneView(0, 0));
    ocAlignableFlatSourceImage image(&photo);
    image.m_FocalLength = 3000;
    EXPECT_EQ(image.AlignableWidth(), 2782);
    EXPECT_EQ(image.AlignableHeight(), 2000);
    // Without a focal length there is no angle to work from, so the photograph's own width is
    // returned until one is set.
    image.m_FocalLength = 0;
    EXPECT_EQ(image.AlignableWidth(), 3000);
    image.SetAlignableWidth(1234);
    EXPECT_EQ(image.AlignableWidth(), 1234);
}

TEST(LensWarp, ALensThatIsNoLensLeavesThePixelsUnchanged)
{
    for (bool wide : {true, false})
    {
        Scene scene({0, 0, 0, 0, ProjectionCylindrical}, wide, PlaneView(11, 7), 90, 70);
        // The spans are asked for before any pixel is read. The right end is exclusive, so a full
        // row of 90 pixels gives 0 and 90.
        EXPECT_EQ(scene.image->GetLeftX(10), 0);
        EXPECT_EQ(scene.image->GetRightX(10), 90);
        for (int j = 0; j < 70; j += 3)
            for (int i = 0; i < 90; i += 5)
                for (int k = 0; k < 3; ++k)
                {
                    bool picture = false;
                    // An 8-bit image has lost the low byte, so the expected value loses it too:
                    // 0x1234 becomes 0x1200.
                    const int want = wide ? Texture(i + 11, j + 7, k) : (Texture(i + 11, j + 7, k) >> 8) << 8;
                    ASSERT_EQ(scene.At(i, j, k, &picture), want) << i << "," << j;
                    ASSERT_TRUE(picture);
                }
    }
}

// Rebuilds the scene point of each sampled pixel from its warped position alone. Barrel and roll
// are missing from the formulas on purpose: the warp must have removed them, and any remainder
// shows up as error.
TEST(LensWarp, WarpedPixelsShowTheScene)
{
    for (bool wide : {true, false})
        for (const Lens& lens : lenses)
        {
            Scene scene(lens, wide);
            ocAlignableFlatSourceImage& image = *scene.image;
            // Loading gives m_Width and m_Height their warped size, which the loops below depend
            // on.
            image.LoadRaw(QualityNormal);
            EXPECT_EQ(image.m_Width, image.AlignableWidth());
            // Centred warped coordinates of a pixel centre are panorama pixels of the sphere
            // measured from the photograph's centre, which looks at (5000, 5000 - f * pitch).
            const double f = lens.f;
            // The error is averaged because the pixels are resampled, so single ones may differ
            // from the exact texture.
            double error = 0;
            int counted = 0;
            for (int j = 20; j < image.m_Height - 20; j += 7)
                for (int i = 20; i < image.m_Width - 20; i += 7)
                {
                    bool picture = false;
                    const int got = scene.At(i, j, 1, &picture);
                    if (!picture)
                        continue;
                    // The half moves from the pixel's corner to its centre: in a width of 353,
                    // column 176 gives u = 0.
                    const double u = i + 0.5 - image.m_Width / 2.0, v = j + 0.5 - image.m_Height / 2.0;
                    double latitude = v / f - lens.pitch * kPi / 180;
                    // On a cylinder height grows with the tangent of the latitude, so pitch shifts
                    // the rows by f * tan(pitch). With f = 420 and pitch 7 the shift is 51.6 rows,
                    // and v = 0 gives a latitude of -7 degrees.
                    if (lens.projection != ProjectionSpherical)
                        latitude = std::atan((v - f * std::tan(lens.pitch * kPi / 180)) / f);
                    // In both projections u is already longitude times f, so only the latitude
                    // needs converting back to panorama pixels.
                    const int want = Texture(u + 5000, latitude * f + 5000, 1);
                    error += std::abs(got - want);
                    ++counted;
                }
            // Guards the division below and keeps an image that is nearly all masked from passing
            // on a handful of pixels.
            ASSERT_GT(counted, 500);
            // The limits are on the 16-bit scale. The 8-bit one is wider because dropping the low
            // byte alone can cost up to 255.
            EXPECT_LT(error / counted, wide ? 120 : 300) << lens.f << " pitch " << lens.pitch;
        }
}

TEST(LensWarp, SixteenBitSamplesKeepTheMaskBitApart)
{
    // A bright photograph, steeply pitched so that part of the warped image holds no picture.
    Scene scene({200, 0.05, 25, 6, ProjectionSpherical}, true, [](int, int, int) { return 65535; });
    ocAlignableFlatSourceImage& image = *scene.image;
    image.LoadRaw(QualityNormal);
    int masked = 0, warped = 0;
    for (int j = 0; j < image.m_Height; ++j)
    {
        const int left = image.GetLeftX(j), right = image.GetRightX(j);
        // These starting values survive a row without picture, and the comparison below then
        // demands the same empty span from the image: left at the width, right at 0.
        int first = image.m_Width, end = 0;
        for (int i = 0; i < image.m_Width; ++i)
        {
            const unsigned short* p = image.m_Raw->m_Pixels + (static_cast<size_t>(j) * image.m_Width + i) * 3;
            // The mask bit must agree in all three samples, so that a reader may test whichever
            // one it has at hand.
            if (p[0] & 1)
            {
                ASSERT_TRUE((p[1] & 1) && (p[2] & 1));
                ++masked;
                continue;
            }
            ASSERT_FALSE((p[1] & 1) || (p[2] & 1));
            // The photograph's 65535 has its lowest bit set and would read as masked if stored as
            // it is; 65534 is the brightest value a picture sample can hold.
            ASSERT_LE(p[0], 65534);
            first = std::min(first, i);
            end = i + 1;
            ++warped;
        }
        // The span is exactly the picture of the row.
        ASSERT_EQ(left, first) << j;
        ASSERT_EQ(right, end) << j;
    }
    // Makes sure that both branches above really ran on this lens.
    EXPECT_GT(masked, 1000);
    EXPECT_GT(warped, 1000);
    // Rows outside the image answer with an empty span, left beyond right, so a loop from left to
    // right does nothing there.
    EXPECT_EQ(image.GetLeftX(-1), image.m_Width);
    EXPECT_EQ(image.GetLeftX(image.m_Height), image.m_Width);
    EXPECT_EQ(image.GetRightX(-1), 0);
    EXPECT_EQ(image.GetRightX(image.m_Height), 0);
}

TEST(LensWarp, FalloffIsUndoneAboveTheBlackLevel)
{
    for (bool wide : {true, false})
    {
        // A photograph of an even grey; the focal length is so long that warping moves nothing.
        const int grey = 20000;
        Scene scene({1e6, 0, 0, 0, ProjectionCylindrical}, wide, [=](int, int, int) { return grey; });
        ocAlignableFlatSourceImage& image = *scene.image;
        image.m_FalloffAmount = 0.5;
        image.m_FalloffSize = 0.5;
        // The black level is in units of the sample depth. It is left out of the gain, so only the
        // part of the value above it is divided by k.
        const int black = wide ? 1000 : 0;
        image.m_BlackLevel[0] = image.m_BlackLevel[1] = image.m_BlackLevel[2] = black;
        const int source = wide ? grey : (grey >> 8);
        const int full = wide ? 65535 : 255;
        for (const int i : {0, 40, 120, 199})
        {
            // Walks the diagonal from the corner to the centre, ending at (199, 149).
            const int j = i * 3 / 4;
            const double rho = std::hypot(i + 0.5 - 200, j + 0.5 - 150);
            // 250 is half the diagonal of 400 x 300. At pixel (0, 0) rho is 249.3 and k is 0.503,
            // so the 16-bit grey of 20000 becomes 1000 + 19000 / 0.503, about 38789, and the 8-bit
            // 78 becomes about 155.
            const double k = 1 - 0.5 * std::pow(rho / 250.0, 2.0);
            const double want = std::min<double>(black + (source - black) / k, full);
            const int got = scene.At(i, j, 0) >> (wide ? 0 : 8);
            EXPECT_NEAR(got, want, wide ? 4 : 1) << i << "," << j;
        }
        // The centre is unchanged.
        EXPECT_NEAR(scene.At(200, 150, 2) >> (wide ? 0 : 8), source, wide ? 2 : 0);
    }
}

TEST(LensWarp, SinglePointsAgreeWithTheWarp)
{
    Scene scene({300, 0.04, 6, -2, ProjectionSpherical}, true);
    ocAlignableFlatSourceImage& image = *scene.image;
    image.m_FalloffAmount = 0.3;
    image.m_FalloffSize = 0.7;
    image.LoadRaw(QualityNormal);
    for (int j = 30; j < image.m_Height - 30; j += 41)
        for (int i = 30; i < image.m_Width - 30; i += 37)
        {
            bool picture = false;
            const int warped = scene.At(i, j, 0, &picture);
            unsigned short point[3];
            // A single point is given in continuous coordinates, where pixel (i, j) has its centre
            // at (i + 0.5, j + 0.5). Asking at (i, j) would compare against a place half a pixel
            // away.
            image.GetHighQPixelAt(i + 0.5, j + 0.5, point);
            EXPECT_EQ(picture, !(point[0] & 1));
            if (picture)
            {
                EXPECT_NEAR(point[0], warped, 8) << i << "," << j;
            }
        }
    unsigned short outside[3];
    image.GetHighQPixelAt(-1, 10, outside);
    // Outside the image the point is white with the mask bit set, so it reads as no picture.
    EXPECT_EQ(outside[0], 65535);
}

TEST(LensWarp, ALensChangeDiscardsThePixelsAndSpans)
{
    Scene scene({300, 0, 0, 0, ProjectionCylindrical}, true);
    ocAlignableFlatSourceImage& image = *scene.image;
    const int before = image.GetRightX(150);
    // Asking for a span was enough to warp the image: 600 * atan(200 / 300) = 352.8, rounded to
    // 353.
    EXPECT_EQ(image.m_Width, 353);
    EXPECT_FALSE(image.WarpStateStale());

    // The falloff size is no part of the span test: the spans answer without a new warp.
    image.m_FalloffSize = 0.25;
    EXPECT_EQ(image.GetRightX(150), before);
    EXPECT_TRUE(image.m_RawValid.IsWhole(image.m_Width, image.m_Height));

    image.m_FocalLength = 250;
    image.LoadRaw(QualityNormal);
    // Loading after a change of focal length only throws away the old spans and pixels. The
    // request for a span below brings them back at the new width of 337.
    EXPECT_EQ(image.spanRows, 0);
    EXPECT_TRUE(image.m_RawValid.IsEmpty());
    EXPECT_EQ(image.GetRightX(150), image.AlignableWidth());
    EXPECT_EQ(image.m_Width, static_cast<int>(500 * std::atan(200.0 / 250) + 0.5));
    EXPECT_FALSE(image.WarpStateStale());
}
