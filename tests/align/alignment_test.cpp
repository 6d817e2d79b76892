// Pair alignment end to end: views of a textured plane cut at known offsets, photographs of a
// textured sphere through a lens with barrel distortion, pitch and roll, and three real photos
// of a hill taken left to right.
#include "align_support.h"

#include "image/ocImageFiles.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace aligntest;

namespace
{
// Whole-pixel shift of an image against its own reference, not against the first image of a chain.
// In these tests a positive dx means the image shows a part of the scene further right.
struct Offset
{
    int dx, dy;
};

// Aligns the image to its reference and answers the offset found.
Offset Aligned(ocAlignableImage* image)
{
    image->Align(false);
    return {image->m_DeltaX, image->m_DeltaY};
}
} // namespace

TEST(PairAlignment, FindsTheOffsetOfPlaneViewsInBothSampleModes)
{
    // All views are 400 by 300, so a shift of 64 leaves 336 shared columns and one of 210 only
    // 190. Both signs of dy occur, so a swapped vertical direction would fail.
    const Offset offsets[] = {{130, 0}, {100, 7}, {150, -5}, {210, 14}, {64, -12}};
    for (bool wide : {true, false})
        for (const Offset& o : offsets)
        {
            ocPanoramaDoc doc;
            MakeDocument(doc, wide);
            // The wrappers take raw pointers to these sources and to the document, so both are
            // declared first and are destroyed last.
            FunctionImage left(&doc, 400, 300, PlaneView(0, 0));
            FunctionImage right(&doc, 400, 300, PlaneView(o.dx, o.dy));
            auto reference = Wrap<ocAlignableFullFilterImage>(doc, &left);
            auto image = Wrap<ocAlignableFullFilterImage>(doc, &right, reference.get());
            const Offset found = Aligned(image.get());
            EXPECT_EQ(found.dx, o.dx) << (wide ? "16-bit " : "8-bit ") << o.dx << "," << o.dy;
            EXPECT_EQ(found.dy, o.dy) << (wide ? "16-bit " : "8-bit ") << o.dx << "," << o.dy;
            EXPECT_NEAR(image->m_ExposureRatio, 1.0, 0.01);
            // The overlap centre lies halfway between the two image centres.
            EXPECT_EQ(image->m_ReferenceMidpoint, Vector2(o.dx / 2.0, o.dy / 2.0));
            // For the shift (130, 0) the overlap spans columns 130 to 400 of the left view. Its
            // centre, 265, lies 65 right of that view's centre at 200. In the right view it spans
            // 0 to 270, with its centre at 135, which is 65 to the left.
            EXPECT_EQ(image->m_SourceMidpoint, Vector2(-o.dx / 2.0, -o.dy / 2.0));
        }
}

TEST(PairAlignment, MeasuresTheExposureRatioOfADarkerImage)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage left(&doc, 400, 300, PlaneView(0, 0));
    // A gain of 0.5 halves each sample, so the ratio that brings this image up to its reference is
    // 2. Rounding down to even values is one reason for the tolerance below.
    FunctionImage right(&doc, 400, 300, PlaneView(120, 4, 0.5));
    auto reference = Wrap<ocAlignableFullFilterImage>(doc, &left);
    auto image = Wrap<ocAlignableFullFilterImage>(doc, &right, reference.get());
    const Offset found = Aligned(image.get());
    EXPECT_EQ(found.dx, 120);
    EXPECT_EQ(found.dy, 4);
    EXPECT_NEAR(image->m_ExposureRatio, 2.0, 0.01);
    EXPECT_EQ(image->m_ReferenceExposure, 1.0);
    EXPECT_NEAR(image->m_Exposure, 2.0, 0.01);

    // Without automatic exposure every factor is 1.
    image->m_AutoExposure = false;
    // Discards the ratio of about 2 that Align left behind, so the 1.0 expected below has to come
    // from this call.
    image->m_ExposureRatio = -1;
    image->ComputeExposureRatio(120, 4);
    EXPECT_EQ(image->m_ExposureRatio, 1.0);
    EXPECT_EQ(image->m_Exposure, 1.0);
    // A ratio already known is kept.
    image->m_ExposureRatio = 1.5;
    // Automatic exposure is still off, so a ratio worked out anew would be 1.0. Getting 1.5 shows
    // that the stored value takes precedence.
    image->ComputeExposureRatio(0, 0);
    EXPECT_EQ(image->m_Exposure, 1.5);
}

TEST(PairAlignment, ImageWithoutReferenceStaysAtTheOrigin)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage photo(&doc, 100, 80, PlaneView(0, 0));
    auto image = Wrap<ocAlignableFullFilterImage>(doc, &photo);
    // A start value other than zero shows that Align resets the offset itself.
    image->m_DeltaX = 40;
    EXPECT_EQ(Aligned(image.get()).dx, 0);
    EXPECT_EQ(image->pyramid, nullptr);
}

TEST(PairAlignment, PyramidsStayForTheNextPairAndAreFreedOnRequest)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage a(&doc, 400, 300, PlaneView(0, 0));
    FunctionImage b(&doc, 400, 300, PlaneView(140, 3));
    FunctionImage c(&doc, 400, 300, PlaneView(270, -2));
    auto first = Wrap<ocAlignableFullFilterImage>(doc, &a);
    auto second = Wrap<ocAlignableFullFilterImage>(doc, &b, first.get());
    auto third = Wrap<ocAlignableFullFilterImage>(doc, &c, second.get());
    Aligned(second.get());
    ASSERT_NE(second->pyramid, nullptr);
    // Only the address is compared later: if it is unchanged, the second image's pyramid was
    // reused for the next pair and not allocated again.
    const unsigned short* kept = second->pyramid[0].pixels;
    // The next pair is the third image against the second, so the first image's pyramid is no
    // longer needed.
    first->FreeFilteredImages();
    EXPECT_EQ(first->pyramid, nullptr);

    // The offset is relative to the second view: 270 - 140 = 130 across and -2 - 3 = -5 down.
    const Offset found = Aligned(third.get());
    EXPECT_EQ(second->pyramid[0].pixels, kept);
    EXPECT_EQ(found.dx, 130);
    EXPECT_EQ(found.dy, -5);
}

namespace
{
// Three photographs of the textured sphere, the heading turning by `turn` degrees each time.
struct SphereScene
{
    // Members are destroyed in reverse order: wrappers, then photographs, then the document they
    // point to. The unique_ptr elements keep each object's address fixed while the vectors grow.
    ocPanoramaDoc doc;
    std::vector<std::unique_ptr<FunctionImage>> photos;
    std::vector<std::unique_ptr<ocAlignableFlatSourceImage>> images;

    SphereScene(Camera camera, double turn, Projection projection, bool wide)
    {
        MakeDocument(doc, wide);
        for (int k = 0; k < 3; ++k)
        {
            // The camera is a by-value copy, and SphereView captures its own copy in turn, so
            // changing the heading here leaves earlier photographs as they were.
            camera.heading = k * turn;
            photos.push_back(std::make_unique<FunctionImage>(&doc, camera.width, camera.height, SphereView(camera)));
            // The reference is evaluated before push_back adds the new wrapper, so images.back()
            // is still the previous image here. In the SetLens call it is the new one.
            images.push_back(Wrap<ocAlignableFlatSourceImage>(doc, photos.back().get(),
                                                               k ? images.back().get() : nullptr));
            // SetLens passes on focal length, barrel, pitch and roll but not the heading, which
            // the alignment has to recover as an offset.
            SetLens(images.back().get(), camera, projection);
        }
    }
};
} // namespace

TEST(PairAlignment, FlatSourceImagesOfASphereAlignByTheirTurn)
{
    struct Case
    {
        Camera camera;
        double turn;
        Projection projection;
        bool wide;
    } cases[] = {
        {{300, 0.0, 0, 0, 0, 400, 300}, 24, ProjectionCylindrical, true},
        {{300, 0.04, 4, 2, 0, 400, 300}, 24, ProjectionSpherical, true},
        {{280, -0.03, -6, -3, 0, 400, 300}, 22, ProjectionCylindrical, false},
        {{420, 0.06, 9, 1.5, 0, 360, 480}, 20, ProjectionSpherical, true},
    };
    for (const Case& c : cases)
    {
        SphereScene scene(c.camera, c.turn, c.projection, c.wide);
        // The panorama has focalLength pixels to the radian. For 300 and 24 degrees this gives
        // about 125.7, so a whole-pixel result of 125 or 126 passes.
        const double expected = c.camera.focalLength * c.turn * kPi / 180;
        const Offset a = Aligned(scene.images[1].get());
        const Offset b = Aligned(scene.images[2].get());
        EXPECT_NEAR(a.dx, expected, 1.0) << c.camera.focalLength << " pitch " << c.camera.pitch;
        EXPECT_NEAR(b.dx, expected, 1.0) << c.camera.focalLength << " pitch " << c.camera.pitch;
        // The heading turns about the vertical axis, so once pitch and roll are undone no vertical
        // shift should remain.
        EXPECT_LE(std::abs(a.dy), 1);
        EXPECT_LE(std::abs(b.dy), 1);
        EXPECT_NEAR(scene.images[1]->m_ExposureRatio, 1.0, 0.02);
    }
}

TEST(PairAlignment, HillPhotosOverlapByAboutAThird)
{
    for (bool wide : {true, false})
    {
        ocPanoramaDoc doc;
        MakeDocument(doc, wide);
        doc.m_EnableColorManagement = false;
        auto p1 = OpenPhoto(&doc, "1Hill.JPG");
        auto p2 = OpenPhoto(&doc, "2Hill.JPG");
        auto p3 = OpenPhoto(&doc, "3Hill.JPG");
        auto a1 = Wrap<ocAlignableFullFilterImage>(doc, p1.get());
        auto a2 = Wrap<ocAlignableFullFilterImage>(doc, p2.get(), a1.get());
        auto a3 = Wrap<ocAlignableFullFilterImage>(doc, p3.get(), a2.get());
        const Offset d12 = Aligned(a2.get());
        const Offset d23 = Aligned(a3.get());
        // The camera tilted down a little between the shots: the scene moves up about 20 rows.
        for (const Offset& d : {d12, d23})
        {
            EXPECT_GE(d.dx, 125);
            EXPECT_LE(d.dx, 155);
            EXPECT_GE(d.dy, -30);
            EXPECT_LE(d.dy, -12);
        }
        EXPECT_NEAR(a2->m_ExposureRatio, 1.0, 0.15);
        EXPECT_NEAR(a3->m_ExposureRatio, 1.0, 0.15);

        // Photo 3 placed directly on photo 1 lands where the two steps put it, up to the small
        // turn that a shift cannot follow. Its vertical offset is beyond the default search.
        doc.m_MaxOffset = 25;
        // A new wrapper around the same photograph starts without the offset and exposure ratio
        // that a3 already holds.
        auto b3 = Wrap<ocAlignableFullFilterImage>(doc, p3.get(), a1.get());
        const Offset d13 = Aligned(b3.get());
        // Offsets to direct references add up along the chain: steps of 140 and 135, for example,
        // would put photo 3 at 275 from photo 1.
        EXPECT_NEAR(d13.dx, d12.dx + d23.dx, 2);
        EXPECT_NEAR(d13.dy, d12.dy + d23.dy, 4);
    }
}
