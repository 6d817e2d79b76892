// The crop stage: region from its decorations, result sizes, style conversion, the view of a
// perspective crop, the default rectangle, and the resampled pixels in both sample modes.
#include "crop_support.h"
#include "stage_support.h"

#include "stages/ocCorner.h"
#include "stages/ocCropImage.h"
#include "stages/ocCropRect.h"
#include "stages/ocResampledImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ocCropVector;

namespace
{
// Checks the crop stage from decorations to pixels. Most tests put corners or a crop rectangle
// into the stage's decoration list and call Create(), which derives the region and the result
// size; samples then show which source pixel each result pixel took. Coordinates() encodes column
// and row in the sample values, so a wrong shift or scale is visible directly. The Crop tests run
// in both sample widths, whereas the PanoramaCrop tests use 16 bits and cover views, default
// rectangles and the mouse and key handling of the crop mode.
int Coordinates(int x, int y, int k)
{
    return k == 0 ? x << 8 : k == 1 ? y << 8 : 0x4000;
}

struct Crop : ::testing::TestWithParam<bool>
{
    void SetUp() override
    {
        MakeDocument(doc, GetParam());
        source = std::make_unique<FunctionImage>(&doc, 240, 200, Coordinates);
    }
    // The stage refers to the fixture's source without owning it. The type "trimmed" matters to
    // the thumbnail tests, where a stage of type "cropped" gets a different kind of thumbnail.
    std::unique_ptr<ocCropImage> Stage()
    {
        auto stage = std::make_unique<ocCropImage>(source.get());
        stage->SetDocument(&doc);
        stage->SetColor(&doc.m_ColorCorrection);
        stage->m_Type = wxS("trimmed");
        return stage;
    }
    // Corners of the axis-aligned region (x0, y0)-(x1, y1).
    static void AddCorners(ocCropImage& stage, int x0, int y0, int x1, int y1)
    {
        stage.m_CropStyle = CropStyleCorners;
        stage.GetDecorations()->Append(new ocCorner(ocPoint(x0, y0), CornerUpperLeft));
        stage.GetDecorations()->Append(new ocCorner(ocPoint(x1, y0), CornerUpperRight));
        stage.GetDecorations()->Append(new ocCorner(ocPoint(x1, y1), CornerLowerRight));
        stage.GetDecorations()->Append(new ocCorner(ocPoint(x0, y1), CornerLowerLeft));
    }
    int Scaled(int v) const { return GetParam() ? v : v >> 8; }
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> source;
};
} // namespace

TEST_P(Crop, ResultSizeFromTheRegion)
{
    // The region is 300 by 200. A zero dimension is worked out from the aspect ratio, so a width
    // of 600 gives height 400 and a height of 100 gives width 150. Two given dimensions are taken
    // as they are, even if they distort the image. Margins of 10 come off both sides, leaving 280
    // by 180.
    const struct
    {
        ocSize cropped;
        int margin;
        ocSize expected;
    } cases[] = {{ocSize(0, 0), 0, ocSize(300, 200)}, {ocSize(600, 0), 0, ocSize(600, 400)},
                 {ocSize(0, 0), 10, ocSize(280, 180)}, {ocSize(0, 100), 0, ocSize(150, 100)}, {ocSize(50, 70), 0, ocSize(50, 70)}};
    for (const auto& c : cases)
    {
        auto stage = Stage();
        AddCorners(*stage, 10, 20, 310, 220);
        stage->SetCroppedSize(c.cropped);
        stage->SetMargin(c.margin, c.margin, c.margin, c.margin);
        ASSERT_TRUE(stage->Create());
        EXPECT_EQ(ocSize(stage->m_Width, stage->m_Height), c.expected);
        EXPECT_EQ(stage->m_CroppedSize, c.expected);
        // Create() settles the size without computing pixels, so the stage is still lazy
        // afterwards.
        EXPECT_TRUE(stage->Lazy());
    }
}

TEST_P(Crop, ThreeCornersAreNoRegion)
{
    auto stage = Stage();
    AddCorners(*stage, 10, 20, 310, 220);
    ocDecoration* last = stage->GetDecorations()->GetLast()->GetData();
    // Removing the entry from the list does not free the decoration here, so it is deleted
    // separately. The order matters, because the list must not keep a pointer to a deleted object.
    stage->GetDecorations()->DeleteObject(last);
    delete last;
    EXPECT_FALSE(stage->Create());
    EXPECT_FALSE(stage->m_CornersValid);
}

TEST_P(Crop, LaterCornerOfAStyleWins)
{
    auto stage = Stage();
    AddCorners(*stage, 10, 20, 110, 120);
    // This is a fifth decoration with a style already present. The list is read in order, so the
    // later position replaces (110, 120).
    stage->GetDecorations()->Append(new ocCorner(ocPoint(130, 140), CornerLowerRight));
    stage->GetCropInfo(stage->GetDecorations());
    EXPECT_EQ(stage->m_Corners[CornerLowerRight], Vector2(130, 140));
}

TEST_P(Crop, StyleConversions)
{
    // Three corners of an axis-aligned rectangle become a plain crop rectangle over all four.
    auto stage = Stage();
    AddCorners(*stage, 10, 20, 110, 80);
    ocDecoration* ll = stage->GetDecorations()->GetLast()->GetData();
    stage->GetDecorations()->DeleteObject(ll);
    delete ll;
    // The missing lower-left corner is completed from the other three: x = 10 from the upper left
    // and y = 80 from the lower right.
    stage->SetStyle(nullptr, CropStyleRect, 0, 0);
    ocCropRect* rect = stage->GetCropRect(nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetStyle(), CropRectPlain);
    EXPECT_EQ(rect->GetCorner(CornerLowerLeft), Vector2(10, 80));
    EXPECT_EQ(rect->GetCorner(CornerUpperRight), Vector2(110, 20));
    EXPECT_EQ(stage->m_CropStyle, CropStyleRect);

    // A rectangle with margins of 10 becomes corners 10 pixels outside it: the region stays.
    stage->SetMargin(10, 10, 10, 10);
    stage->SetStyle(nullptr, CropStyleCorners, 0, 0);
    ASSERT_EQ(stage->GetDecorations()->GetCount(), 4u);
    // The decorations and the region differ by the margin. The corner is drawn at (10 - 10, 20 -
    // 10) = (0, 10), while m_Corners, with the margin taken off, still holds (10, 20).
    EXPECT_EQ(dynamic_cast<ocCorner*>(stage->GetDecorations()->GetFirst()->GetData())->GetPosition(), ocPoint(0, 10));
    EXPECT_EQ(stage->m_Corners[CornerUpperLeft], Vector2(10, 20));
    EXPECT_EQ(stage->m_Corners[CornerLowerRight], Vector2(110, 80));

    // A fixed frame at the upper-left corner with the given size.
    stage->SetStyle(nullptr, CropStyleFixedSize, 64, 48);
    ocFixedSizeRect* frame = dynamic_cast<ocFixedSizeRect*>(stage->GetDecorations()->GetFirst()->GetData());
    ASSERT_NE(frame, nullptr);
    // The frame starts at the region's corner, not at the corner decoration's (0, 10), so the
    // margin is not applied twice.
    EXPECT_EQ(frame->GetPosition(), ocPoint(10, 20));
    EXPECT_EQ(frame->GetSize(), ocSize(64, 48));
}

TEST_P(Crop, CropPositionTruncates)
{
    auto stage = Stage();
    // The upper edge lies 4.8 above the line at y = 10, at 5.2. Truncation gives (12, 5), where
    // rounding would give 13 for the column.
    stage->GetDecorations()->Append(new ocCropRect(CropRectPlain, Vector2(12.7, 10), Vector2(50.9, 10), 4.8, 6));
    EXPECT_EQ(stage->GetCropPosition(), ocPoint(12, 5));
}

TEST_P(Crop, AxisAlignedCropShiftsThePixels)
{
    auto stage = Stage();
    AddCorners(*stage, 10, 20, 50, 60);
    ASSERT_TRUE(stage->Create());
    // A shift by whole pixels needs no interpolation, so the samples must match exactly.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(Sample(stage.get(), x, y, k), Scaled(Coordinates(x + 10, y + 20, k))) << x << "," << y;
    EXPECT_TRUE(stage->m_RawValid.IsWhole(40, 40));
}

TEST_P(Crop, FourCornersMapOntoTheResultCorners)
{
    auto stage = Stage();
    stage->m_CropStyle = CropStyleCorners;
    const ocPoint corners[4] = {ocPoint(30, 12), ocPoint(200, 40), ocPoint(220, 190), ocPoint(5, 150)};
    // The loop index doubles as the corner style, so the array has to follow the order of the
    // style constants: upper left, upper right, lower right, lower left.
    for (int k = 0; k < 4; ++k)
        stage->GetDecorations()->Append(new ocCorner(corners[k], k));
    ASSERT_TRUE(stage->Create());
    stage->GetCropInfo(stage->GetDecorations());
    const double W = stage->m_Width, H = stage->m_Height;
    // SourcePoint() runs backwards, from the result to the source. The corners of the result frame
    // must therefore come out at the four decorations, whatever the shape of the quadrilateral.
    const Vector2 frame[4] = {Vector2(0, 0), Vector2(W, 0), Vector2(W, H), Vector2(0, H)};
    for (int k = 0; k < 4; ++k)
    {
        const Vector2 p = stage->SourcePoint(frame[k].x, frame[k].y, false);
        EXPECT_NEAR(p.x, corners[k].x, 1e-9) << k;
        EXPECT_NEAR(p.y, corners[k].y, 1e-9) << k;
    }
    // The pixel nearest the upper-left corner shows the source near that corner.
    EXPECT_NEAR(Sample(stage.get(), 0, 0, 0), Scaled(Coordinates(30, 12, 0)), Scaled(2 << 8));
    EXPECT_NEAR(Sample(stage.get(), 0, 0, 1), Scaled(Coordinates(30, 12, 1)), Scaled(2 << 8));
}

TEST_P(Crop, PointsOutsideTheSourceTakeTheBackground)
{
    auto stage = Stage();
    AddCorners(*stage, -10, 0, 30, 40);
    ASSERT_TRUE(stage->Create());
    const int background = GetParam() ? 65535 : 255;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Sample(stage.get(), 7, 20, k), background); // source column -2.5
    EXPECT_EQ(Sample(stage.get(), 15, 20, 0), Scaled(Coordinates(5, 20, 0)));
    if (!GetParam())
    {
        // The raster is 40 pixels wide, so this is byte 3231. The background pixel has zero in its
        // fourth byte.
        EXPECT_EQ(stage->m_Raster[(20 * 40 + 7) * 4 + 3], 0);
    }
}

TEST_P(Crop, WholeSourceIsTakenOverWithoutResampling)
{
    auto stage = Stage();
    AddCorners(*stage, 0, 0, 240, 200);
    ASSERT_TRUE(stage->Create());
    stage->LoadRaw(QualityNormal);
    if (GetParam())
    {
        // The pointers are equal, so the stage uses the source's buffer itself instead of a copy.
        // Code that changes or releases either image's samples has to allow for this sharing.
        EXPECT_EQ(stage->m_Raw, source->m_Raw);
    }
    EXPECT_EQ(Sample(stage.get(), 239, 199, 0), Scaled(Coordinates(239, 199, 0)));
}

// An 8-bit project with the colour tool keeps its photographs' 16-bit samples; a trim is 8-bit.
TEST(CropOfAWidePhoto, IdentityTrimShowsThePhotoAsAShiftedTrimDoes)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, false);
    // With this flag off, the photograph keeps 16-bit samples although the document is 8-bit,
    // which is why m_Raw is expected after loading.
    doc.m_Imported8Bit = false;
    FunctionImage photo(&doc, 240, 200, Coordinates);
    photo.m_Type = wxS("imported");
    photo.LoadRaw(QualityNormal);
    ASSERT_NE(photo.m_Raw, nullptr);
    photo.ComputeRaster();
    const unsigned char* shown = photo.m_Raster + (50 * 240 + 100) * 4;

    // Shift 0 crops the whole photo and could take its samples over directly, while shift 10 has
    // to produce a smaller image. Both must show the same colours for the same source pixel.
    for (int shift : {0, 10})
    {
        SCOPED_TRACE(shift);
        ocCropImage stage(&photo);
        stage.SetDocument(&doc);
        stage.SetColor(&doc.m_ColorCorrection);
        stage.m_Type = wxS("trimmed");
        Crop::AddCorners(stage, shift, 0, 240, 200);
        ASSERT_TRUE(stage.Create());
        stage.ComputeRaster();
        ASSERT_NE(stage.m_Raster, nullptr);
        // Source column 100 is column 100 - shift of the trim, and the row length is the trim's
        // own width, 240 or 230.
        const unsigned char* trimmed = stage.m_Raster + (50 * stage.m_Width + 100 - shift) * 4;
        unsigned short read[6];
        stage.ReadRectangle(100 - shift, 50, 2, 1, read, false);
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(trimmed[k], shown[k]) << k;
            // ReadRectangle() returns the 8-bit value moved to the high byte: 100 becomes 25600.
            // The low byte is zero even though the photo has finer samples.
            EXPECT_EQ(read[k], shown[k] << 8) << k;
        }
    }
    EXPECT_EQ(shown[0], 100);
}

TEST_P(Crop, TrimmedThumbnailIsCroppedAgainFromTheSource)
{
    auto stage = Stage();
    AddCorners(*stage, 40, 20, 200, 100);
    ASSERT_TRUE(stage->Create());
    // The region is 160 by 80, so fitting it into a box of 80 by 80 gives 80 by 40, half scale.
    ocImage* thumbnail = stage->Thumbnail(80, 80, 0);
    ocCropImage* crop = dynamic_cast<ocCropImage*>(thumbnail);
    ASSERT_NE(crop, nullptr) << "a crop of the source, not a shrunk copy of the result";
    // Sampling the source directly avoids resampling twice, and the result need not be computed at
    // full size just to show a thumbnail.
    EXPECT_EQ(crop->m_Source, source.get());
    EXPECT_EQ(crop->m_Type, "trimmed thumbnail");
    EXPECT_EQ(crop->m_Width, 80);
    EXPECT_EQ(crop->m_Height, 40);
    // Its pixels show the cropped region at half scale.
    ASSERT_TRUE(crop->Create());
    EXPECT_NEAR(Sample(crop, 0, 0, 0), Scaled(Coordinates(40, 20, 0)), Scaled(Coordinates(2, 0, 0)));
    EXPECT_NEAR(Sample(crop, 79, 39, 1), Scaled(Coordinates(0, 98, 1)), Scaled(Coordinates(0, 2, 1)));
    // Reused for the same box; made anew once the stage is invalidated.
    EXPECT_EQ(stage->Thumbnail(80, 80, 0), thumbnail);
    // After invalidation the old pointer may no longer be valid, so the test looks at the new
    // thumbnail through m_Thumbnail and checks that it has been given its decorations again.
    stage->InvalidateDependents(false);
    EXPECT_NE(stage->Thumbnail(80, 80, 0), nullptr);
    EXPECT_FALSE(stage->m_Thumbnail->GetDecorations()->IsEmpty());

    // A crop that is not a trimmed photograph gets the ordinary resampled thumbnail.
    auto cropped = Stage();
    cropped->m_Type = wxS("cropped");
    AddCorners(*cropped, 40, 20, 200, 100);
    ASSERT_TRUE(cropped->Create());
    EXPECT_TRUE(dynamic_cast<ocResampledImage*>(cropped->Thumbnail(80, 80, 0)));
}

TEST_P(Crop, TrimmedThumbnailOfALazyPhotoKeepsTheResidentPair)
{
    source->m_Type = wxS("imported");
    FunctionImage first(&doc, 8, 8, Coordinates), second(&doc, 8, 8, Coordinates);
    // Reading a line from each photograph makes it resident, and the latest comes to the front, so
    // the pair is second, then first.
    for (FunctionImage* photo : {&first, &second})
    {
        photo->m_Type = wxS("imported");
        photo->ScanLine(0);
    }
    auto stage = Stage();
    AddCorners(*stage, 40, 20, 200, 100);
    ASSERT_TRUE(stage->Create());
    ocImage* thumbnail = stage->Thumbnail(80, 80, 0);
    ASSERT_TRUE(thumbnail->Create());
    // The source gives up its pixels here, so loading the thumbnail has to read a photograph that
    // is not resident. The pair must stay the same in content and order, or showing thumbnails
    // would push out the images being worked on.
    source->MakeLazy();
    const std::vector<ocImage*> before(doc.m_ResidentImages, doc.m_ResidentImages + 2);
    ASSERT_EQ(before, (std::vector<ocImage*>{&second, &first}));

    thumbnail->LoadRaw(QualityNormal);
    EXPECT_FALSE(thumbnail->Lazy());
    EXPECT_EQ(std::vector<ocImage*>(doc.m_ResidentImages, doc.m_ResidentImages + 2), before);
}

TEST_P(Crop, HighQualitySampleBounds)
{
    auto stage = Stage();
    AddCorners(*stage, 10, 20, 50, 60);
    ASSERT_TRUE(stage->Create());
    unsigned char in[4], out[4];
    // The result is 40 by 40 and its far edge still counts as inside: 40.0 is a valid coordinate,
    // 40.001 is not. The 8-bit overload marks an outside point with 1 in the fourth byte.
    stage->GetHighQPixelAt(40.0, 10.0, in);
    EXPECT_EQ(in[3], 0);
    stage->GetHighQPixelAt(40.001, 10.0, out);
    EXPECT_EQ(out[3], 1);
    unsigned short wide[3];
    stage->GetHighQPixelAt(10.0, 40.001, wide);
    // Three 16-bit channels leave no room for a fourth value, so the lowest bit of the first
    // channel carries the outside mark.
    EXPECT_EQ(wide[0] & 1, 1);
}

INSTANTIATE_TEST_SUITE_P(SampleModes, Crop, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Wide" : "Narrow"; });

// ---------------------------------------------------------------------------------------------------
// Panoramas, perspective views and default rectangles

namespace
{
// The document is always 16-bit here, as these tests are about geometry. The images are made on
// demand, and each test keeps its own alive while a stage refers to it.
struct PanoramaCrop : ::testing::Test
{
    PanoramaCrop() { MakeDocument(doc, true); }
    std::unique_ptr<FunctionImage> Image(int w, int h, Projection p, double hfov, double above, double below)
    {
        auto image = std::make_unique<FunctionImage>(&doc, w, h, Coordinates);
        image->m_Projection = p;
        image->m_HFov = hfov;
        image->m_VFovAbove = above;
        image->m_VFovBelow = below;
        return image;
    }
    ocPanoramaDoc doc;
};
} // namespace

TEST_F(PanoramaCrop, PerspectiveViewStopsAtSeventyDegrees)
{
    auto pano = Image(3600, 1800, ProjectionSpherical, 360, 90, 90);
    ocCropImage stage(pano.get());
    stage.SetDocument(&doc);
    const double f = 3600 / (2 * M_PI);
    // The start lies 100 degrees left of the view centre, 1000 pixels at f = 572.96, and the end
    // lies 200 pixels or 20 degrees to the right.
    auto* rect = new ocCropRect(CropRectPerspective, Vector2(1800 - 100 * M_PI / 180 * f, 900), Vector2(2000, 900), 100, 150);
    rect->m_Centre = Vector2(1800, 900);
    // The centre is assigned directly to the field, so the corners must be computed again before
    // the stage reads the rectangle.
    rect->ComputeCorners();
    stage.GetDecorations()->Append(rect);
    stage.GetCropInfo(stage.GetDecorations());
    EXPECT_TRUE(stage.CanCorrectPerspective());
    EXPECT_DOUBLE_EQ(stage.m_SourceFocalLength, f);
    // A tangent plane cannot show 100 degrees to one side, so the left edge stops at 70: -572.96 *
    // 2.7475 = -1574.19, rounded outwards to -1575. The right edge is 208.54, rounded outwards to
    // 209, which makes the view 1784 pixels wide.
    EXPECT_EQ(stage.m_ViewRect.left, static_cast<int>(std::floor(-f * std::tan(70 * M_PI / 180))));
    EXPECT_EQ(stage.m_ViewRect.right, static_cast<int>(std::ceil(f * std::tan(200 / f))));
    EXPECT_EQ(stage.m_ViewRect.top, static_cast<int>(std::floor(f * std::tan(-100 / f))));
    ASSERT_TRUE(stage.Create());
    EXPECT_EQ(stage.m_Width, stage.m_ViewRect.right - stage.m_ViewRect.left);
    // The view's centre column and the horizon look at the view centre.
    const Vector2 centre = stage.SourcePoint(-stage.m_ViewRect.left, -stage.m_ViewRect.top, true);
    EXPECT_NEAR(centre.x, 1800, 1e-9);
    EXPECT_NEAR(centre.y, 900, 1e-9);
    // 45 degrees to the right on the view plane is 45 degrees of longitude on the panorama.
    const Vector2 side = stage.SourcePoint(-stage.m_ViewRect.left + f, -stage.m_ViewRect.top, false);
    EXPECT_NEAR(side.x, 1800 + f * M_PI / 4, 1e-9);
}

TEST_F(PanoramaCrop, DefaultRectangles)
{
    auto plain = Image(100, 100, ProjectionFlat, 0, 0, 0);
    ocCropImage onPlain(plain.get());
    // The caller owns the rectangle that DefaultCropRect() returns; reset() frees the previous one
    // each time.
    std::unique_ptr<ocCropRect> r(onPlain.DefaultCropRect());
    EXPECT_EQ(r->GetCorner(CornerUpperLeft), Vector2(25, 25));
    EXPECT_EQ(r->GetCorner(CornerLowerRight), Vector2(75, 75));
    EXPECT_FALSE(r->m_FixedHorizon);

    // A margin of 25 is used on the 100-pixel image, but an image 99 pixels wide is taken whole,
    // including its ample height.
    auto narrow = Image(99, 400, ProjectionFlat, 0, 0, 0);
    ocCropImage onNarrow(narrow.get());
    r.reset(onNarrow.DefaultCropRect());
    EXPECT_EQ(r->GetCorner(CornerUpperLeft), Vector2(0, 0));
    EXPECT_EQ(r->GetCorner(CornerLowerRight), Vector2(99, 400));

    auto sphere = Image(4000, 1000, ProjectionSpherical, 360, 45, 45);
    ocCropImage onSphere(sphere.get());
    r.reset(onSphere.DefaultCropRect());
    // A panorama's rectangle is described by a line along the horizon and the distances from it:
    // 500 - 25 = 475 above and below.
    EXPECT_EQ(r->m_Start, Vector2(25, 500));
    EXPECT_EQ(r->m_End, Vector2(3975, 500));
    EXPECT_EQ(r->m_Above, 475);
    EXPECT_EQ(r->m_Below, 475);
    EXPECT_TRUE(r->m_FixedHorizon);
    EXPECT_FALSE(r->m_FixedWidth);

    // 90 pixels at f = 30 is more than 140 degrees: each side moves in by 8.
    auto small = Image(90, 60, ProjectionSpherical, 90 * 360 / (2 * M_PI * 30), 30, 30);
    ocCropImage onSmall(small.get());
    onSmall.SetDefaultCropRectStyle(CropRectPerspective);
    r.reset(onSmall.DefaultCropRect());
    EXPECT_EQ(r->GetStyle(), CropRectPerspective);
    EXPECT_EQ(r->GetCorner(CornerUpperLeft), Vector2(8, 0));
    EXPECT_EQ(r->GetCorner(CornerLowerRight), Vector2(82, 60));
}

TEST_F(PanoramaCrop, DefaultCropFollowsUntilEdited)
{
    auto image = Image(300, 200, ProjectionFlat, 0, 0, 0);
    ocCropImage stage(image.get());
    stage.SetDocument(&doc);
    // No decoration is added by the test. Create() uses the default rectangle, 25 pixels in from
    // each side, which gives 250 by 150.
    stage.SetDefaultCrop(true, CropRectPlain);
    ASSERT_TRUE(stage.Create());
    EXPECT_EQ(stage.m_Width, 250);
    EXPECT_EQ(stage.m_Height, 150);
    ocCropRect edited(CropRectPlain, 0, 0, 10, 10);
    // A change made to the rectangle ends the default, so that later updates do not replace what
    // the user has set.
    stage.OnDecorationChanged(nullptr, &edited);
    EXPECT_FALSE(stage.m_DefaultCrop);
}

// ---------------------------------------------------------------------------------------------------
// The crop mode

TEST_F(PanoramaCrop, PlacingCornersAndLeaving)
{
    CropWindowFixture f;
    auto image = Image(300, 200, ProjectionFlat, 0, 0, 0);
    ocCropImage stage(image.get());
    stage.m_CropStyle = CropStyleCorners;
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    EXPECT_EQ(stage.OnMouseMove(f.window, press, ocPoint(0, 0)), ocWindow::crsCornerUpperLeft);
    // Each press supplies the next missing corner in style order. The returned decoration has to
    // be added to the window's list, because the next call looks there to see which corners exist.
    for (int k = 0; k < 3; ++k)
    {
        ocDecoration* d = stage.OnLButtonDown(f.window, press, ocPoint(10 * k, 5));
        ASSERT_EQ(dynamic_cast<ocCorner*>(d)->GetStyle(), k);
        f.window->AddHeadDecoration(d);
    }
    wxKeyEvent space(wxEVT_KEY_DOWN);
    space.m_keyCode = WXK_SPACE;
    // Only the lower-left corner is still missing, and the space key moves the choice on from it,
    // round to the upper left.
    EXPECT_EQ(stage.OnKeyDown(f.window, space, ocPoint(0, 0)), ocWindow::crsCornerUpperLeft);
    // A press with that corner present moves it.
    ocDecoration* again = stage.OnLButtonDown(f.window, press, ocPoint(2, 3));
    // The upper-left corner exists already, so the press moves it to the pointer and returns it.
    // It must not be added again, and the count stays at three.
    EXPECT_EQ(again->GetPosition(), ocPoint(2, 3));
    EXPECT_EQ(f.window->list.GetCount(), 3u);
    // Three corners: the non-interactive message box answers OK.
    EXPECT_EQ(stage.Deactivate(f.window), wxID_OK);
    // With no change reported by the window, leaving the mode also answers OK although the region
    // is still incomplete.
    f.window->changed = false;
    EXPECT_EQ(stage.Deactivate(f.window), wxID_OK);
}
