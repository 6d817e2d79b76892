// Crops of a stitched panorama: the field of view the crop takes from the panorama, and the default
// rectangle fitted to where the photographs lie.
#include "stage_support.h"

#include "align/ocAlignableImage.h"
#include "document/ocPanoramaImage.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"

#include "align/align_support.h"
#include "support/octest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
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

namespace
{
// The hill photographs, imported from their 8-bit JPEGs into an 8-bit document.
ListOfImages ImportHill(ocPanoramaDoc& doc)
{
    ListOfImages photos;
    for (const char* name : {"hill/1Hill.JPG", "hill/2Hill.JPG", "hill/3Hill.JPG"})
    {
        ocImage* photo = new ocImage;
        photo->m_Document = &doc;
        photo->m_Type = wxS("imported");
        EXPECT_TRUE(photo->OpenFile(wxString::FromUTF8(octest::DataPath(name)), false)) << name;
        doc.AddImageToList(photo, &doc.m_ImportedImages);
        photos.Append(photo);
    }
    return photos;
}

// Photographs of a textured sphere from a rolled camera whose pitch wanders, `step` degrees apart,
// in an 8-bit document.
ListOfImages ImportRolledRow(ocPanoramaDoc& doc, double focal, double step, const std::vector<double>& pitches)
{
    ListOfImages photos;
    for (size_t i = 0; i < pitches.size(); ++i)
    {
        const aligntest::Camera camera{focal, 0.0, pitches[i], 4.0, step * i, 360, 270};
        FunctionImage* photo = new FunctionImage(&doc, camera.width, camera.height, aligntest::SphereView(camera));
        photo->m_Type = wxS("imported");
        doc.AddImageToList(photo, &doc.m_ImportedImages);
        photos.Append(photo);
    }
    doc.m_FocalLength = focal * doc.m_FilmLongSide / 360;
    doc.m_FocalLengthConfidence = ConfidenceCertain;
    doc.m_Projection = ProjectionSpherical;
    return photos;
}

// The crop the wizard makes of a stitched panorama: the default rectangle, rendered.
std::unique_ptr<ocCropImage> WizardCrop(ocPanoramaDoc& doc, ocPanoramaImage* panorama)
{
    auto crop = std::make_unique<ocCropImage>(panorama);
    crop->SetDocument(&doc);
    crop->SetCroppedSize(ocSize(0, 0));
    crop->SetStyle(nullptr, CropStyleRect, 0, 0);
    crop->SetColor(&doc.m_ColorCorrection);
    crop->SetDefaultCrop(true, doc.m_CropStyle);
    EXPECT_TRUE(crop->Create());
    crop->LoadRaw(QualityNormal);
    return crop;
}

// The pixels of the cropped result whose source point shows background in the rendered 8-bit
// panorama, that is no photograph; the corner pixels are named first.
std::vector<std::string> BackgroundPixels(const ocCropImage& crop, ocImage* panorama)
{
    auto background = [panorama](Vector2 p) {
        const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
        if (x < 0 || y < 0 || x >= panorama->m_Width || y >= panorama->m_Height)
            return true;
        const unsigned char* row = panorama->RasterLine(y);
        return !row || (row[x * 4 + 3] & 1) != 0;
    };
    const int W = crop.m_Width, H = crop.m_Height;
    std::vector<std::string> found;
    for (const wxPoint corner : {wxPoint(0, 0), wxPoint(W - 1, 0), wxPoint(W - 1, H - 1), wxPoint(0, H - 1)})
        if (background(crop.SourcePoint(corner.x + 0.5, corner.y + 0.5, false)))
            found.push_back("corner " + std::to_string(corner.x) + "," + std::to_string(corner.y));
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i)
            if (background(crop.SourcePoint(i + 0.5, j + 0.5, false)))
                found.push_back(std::to_string(i) + "," + std::to_string(j));
    return found;
}

void ExpectOnlyPhotographPixels(ocPanoramaDoc& doc, ListOfImages& photos, double smallestShare, bool fullCircle = false)
{
    ocPanoramaImage* panorama = doc.Stitch(&photos, fullCircle);
    ASSERT_TRUE(panorama);
    ASSERT_EQ(panorama->GetConnectEnds(), fullCircle);
    ASSERT_EQ(panorama->m_StitchingMethod, StitchAutomatic);
    const std::unique_ptr<ocCropImage> crop = WizardCrop(doc, panorama);
    ASSERT_GT(crop->m_Width, 0);
    panorama->LoadRaw(QualityNormal);
    const std::vector<std::string> background = BackgroundPixels(*crop, panorama);
    EXPECT_TRUE(background.empty()) << background.size() << " background pixels, first " << background.front();
    // Not a sliver: most of the panorama is kept.
    EXPECT_GT(double(crop->m_Width) * crop->m_Height, smallestShare * panorama->m_Width * panorama->m_Height);
}
} // namespace

TEST(CropOfPanorama, DefaultCropOfTheHillStitchKeepsOnlyPhotographPixels)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, false);
    ListOfImages photos = ImportHill(doc);
    ExpectOnlyPhotographPixels(doc, photos, 0.7);
}

TEST(CropOfPanorama, DefaultCropOfARolledSyntheticStitchKeepsOnlyPhotographPixels)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, false);
    ListOfImages photos = ImportRolledRow(doc, 500, 24, {0, 3, -2, 2});
    ExpectOnlyPhotographPixels(doc, photos, 0.6);
}

TEST(CropOfPanorama, DefaultCropOfARolledFullCircleKeepsOnlyPhotographPixels)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, false);
    ListOfImages photos = ImportRolledRow(doc, 300, 40, {0, 4, -3, 5, 0, -4, 2, 5, -2});
    ExpectOnlyPhotographPixels(doc, photos, 0.5, true);
}
