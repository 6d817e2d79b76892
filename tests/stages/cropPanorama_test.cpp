// Crops of a stitched panorama: the field of view the crop takes from the panorama, and the default
// rectangle fitted to where the photographs lie.
#include "stage_support.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaImage.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A panorama over unwarped wrappers of 100 x 80 photographs at the given offsets from the one
// before; the panorama owns the wrappers.
struct Stitched
{
    Stitched(const std::vector<ocPoint>& offsets, int width, int height)
    {
        MakeDocument(doc, true);
        panorama = std::make_unique<ocPanoramaImage>();
        panorama->m_Document = &doc;
        panorama->SetWidthAndHeight(width, height);
        for (const ocPoint& offset : offsets)
        {
            photos.push_back(std::make_unique<FunctionImage>(&doc, 100, 80, [](int, int, int) { return 0x8000; }));
            ocAlignableImage* wrapper = new ocAlignableImage(photos.back().get());
            wrapper->m_Width = 100;
            wrapper->m_Height = 80;
            wrapper->m_DeltaX = offset.x;
            wrapper->m_DeltaY = offset.y;
            panorama->m_Sources.Append(wrapper);
        }
        panorama->m_Document = nullptr;  // the panorama deletes its wrappers itself
    }
    ocPanoramaDoc doc;
    std::vector<std::unique_ptr<FunctionImage>> photos;
    std::unique_ptr<ocPanoramaImage> panorama;
};
} // namespace

TEST(CropOfPanorama, FieldOfViewFollowsThePanorama)
{
    Stitched s({{0, 0}, {120, 0}, {120, 0}, {120, 0}}, 460, 80);
    s.panorama->m_Projection = ProjectionCylindrical;
    s.panorama->m_FilmPlane = FilmPlaneFlat;
    s.panorama->m_FocalLength = 100;
    ocCropImage crop(s.panorama.get());
    crop.SetWidthAndHeight(180, 60);
    crop.m_Above = crop.m_Below = 30;
    crop.ComputeFOV();
    EXPECT_EQ(crop.m_Projection, ProjectionCylindrical);
    EXPECT_NEAR(crop.m_HFov, 180 * 360 / (2 * 3.141592653589793 * 100), 1e-9);
    EXPECT_GT(crop.m_VFovAbove, 0);

    // A full circle: one turn is the distance from the first image to the last.
    s.panorama->SetConnectEnds(true);
    crop.ComputeFOV();
    EXPECT_NEAR(crop.m_HFov, 180.0 * 360 / 360, 1e-9);
    crop.SetWidthAndHeight(359, 60);
    crop.ComputeFOV();
    EXPECT_EQ(crop.m_HFov, 360.0) << "within two pixels of a turn is the whole turn";

    // A swinging film plane scales the panorama's own field of view.
    s.panorama->SetConnectEnds(false);
    s.panorama->m_FilmPlane = FilmPlaneSwing;
    s.panorama->m_HFov = 92;
    crop.SetWidthAndHeight(230, 60);
    crop.ComputeFOV();
    EXPECT_NEAR(crop.m_HFov, 230 * 92.0 / 460, 1e-9);
}

TEST(CropOfPanorama, ManualDocumentBandKeepsInsideEveryPhotograph)
{
    Stitched s({{0, 0}, {60, 4}, {60, -2}}, 220, 84);
    s.panorama->m_StitchingMethod = StitchManualDocument;
    ocCropImage crop(s.panorama.get());
    std::unique_ptr<ocCropRect> rect(crop.DefaultCropRect());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->m_Start, Vector2(0, 42));
    EXPECT_EQ(rect->m_End, Vector2(220, 42));
    // The second photograph starts 4 rows down and the first ends at row 80.
    EXPECT_EQ(rect->m_Above, 38);
    EXPECT_EQ(rect->m_Below, 38);
    EXPECT_TRUE(rect->m_FixedHorizon);
    EXPECT_FALSE(rect->m_FixedWidth);
}

TEST(CropOfPanorama, AutomaticBandCornersLieOnPhotographs)
{
    Stitched s({{0, 0}, {70, 6}, {70, 6}}, 240, 92);
    s.panorama->m_StitchingMethod = StitchAutomatic;
    ocCropImage crop(s.panorama.get());
    std::unique_ptr<ocCropRect> rect(crop.DefaultCropRect());
    ASSERT_TRUE(rect);
    rect->ComputeCorners();
    ocPoint at(0, 0);
    std::vector<ocRect> placed;
    for (const ocPoint& offset : {ocPoint(0, 0), ocPoint(70, 6), ocPoint(70, 6)})
    {
        at = at + offset;
        placed.push_back(ocRect(at.x, at.x + 100, at.y, at.y + 80));
    }
    for (const Vector2& corner : rect->m_Corners)
    {
        bool covered = false;
        for (const ocRect& r : placed)
            covered = covered || (corner.x >= r.left - 0.5 && corner.x <= r.right + 0.5 && corner.y >= r.top - 0.5 &&
                                  corner.y <= r.bottom + 0.5);
        EXPECT_TRUE(covered) << corner.x << "," << corner.y;
    }
    EXPECT_GT(rect->m_Above + rect->m_Below, 40) << "a band, not a sliver";

    // Ends that coincide fall back to the inset rectangle of the panorama.
    Stitched one({{0, 0}}, 200, 120);
    one.panorama->m_StitchingMethod = StitchSemiAutomatic;
    ocCropImage single(one.panorama.get());
    std::unique_ptr<ocCropRect> fallback(single.DefaultCropRect());
    EXPECT_EQ(fallback->m_Start.x, 25);
    EXPECT_TRUE(fallback->m_FixedHorizon);
}
