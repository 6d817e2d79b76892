// The preview page on the real frame: the low-resolution stitch of the hill photographs, the pair
// rows and seam stepping, the zoom choice, the solver failure path, and the orientation warp on a
// synthetic scene whose horizon is tilted by a known rotation.
#include "wizard_fixture.h"

#include "views/ocFieldBox.h"
#include "views/ocPanoramaWindow.h"
#include "wizard/ocWizMethod.h"
#include "wizard/ocWizPreview.h"

#include "align/Matrix.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocPolylineDecoration.h"
#include "decorations/ocSeam.h"
#include "dialogs/ocTip.h"
#include "document/ocPanoramaImage.h"
#include "services/ocApp.h"
#include "stages/ocResampledImage.h"

#include <wx/combobox.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
const double Pi = 3.14159265358979323846;
const double Deg = Pi / 180;

Vector3 Dir(double longitude, double latitude)
{
    return Vector3(std::cos(latitude) * std::sin(longitude), std::sin(latitude),
                   std::cos(latitude) * std::cos(longitude));
}

double Lon(Vector3 w)
{
    return std::atan2(w.x, w.z);
}

double Lat(Vector3 w)
{
    return std::atan2(w.y, std::sqrt(w.x * w.x + w.z * w.z));
}

double AngleBetween(Vector3 a, Vector3 b)
{
    const double dot = (a.x * b.x + a.y * b.y + a.z * b.z) /
                       std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    return std::acos(std::min(1.0, dot));
}

std::vector<ocAlignableImage*> Wrappers(ocPanoramaImage* panorama)
{
    std::vector<ocAlignableImage*> out;
    for (ocImage* image : *panorama->GetSourceImages())
        out.push_back(dynamic_cast<ocAlignableImage*>(image));
    return out;
}

ocPolylineDecoration* GridOf(ocPanoramaWindow* window)
{
    ocPolylineDecoration* grid = nullptr;
    for (ocDecoration* d : *window->GetDecorationList())
        if (ocPolylineDecoration* p = dynamic_cast<ocPolylineDecoration*>(d))
            grid = p;
    return grid;
}

}  // namespace

class PreviewTest : public WizardTest
{
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        Start();
        page = Frame()->m_WizPreview;
        ASSERT_NE(page, nullptr);
        Frame()->m_WizMethod->m_Method = StitchManual;
        page->m_PitchMin = -60;
        page->m_PitchMax = 60;
        page->m_RollMin = -30;
        page->m_RollMax = 30;
    }

    ListOfImages Photos() const
    {
        ListOfImages list;
        for (ocImage* photo : photos)
            list.Append(photo);
        return list;
    }

    // A working panorama over the photographs whose pairs count as solved, so that activation
    // goes straight to the preview.
    ocPanoramaImage* SolvedWorkingPanorama(bool ring)
    {
        const ListOfImages list = Photos();
        doc->m_WizardPanorama = doc->CreatePanoramaImage(StitchManual, &list, ring);
        for (ocAlignableImage* w : Wrappers(doc->m_WizardPanorama))
            w->m_SimplexApplied.valid = true;
        return doc->m_WizardPanorama;
    }

    // The synthetic scene: a preview panorama 1100 x 400 pixels with focal length 400 over the
    // three photographs placed 250 pixels apart, the frame in single-image mode. Its cameras are
    // level in a world that `world` turns into the panorama's frame: each camera's pitch and roll
    // are those of a level camera whose optical axis lands at the longitude of its warped centre.
    ocPanoramaImage* SyntheticPreview(const Matrix3& world)
    {
        const ListOfImages list = Photos();
        ocPanoramaImage* preview = doc->CreatePanoramaImage(StitchManual, &list, false);
        Frame()->m_WizardPreview = preview;
        preview->SetProjection(ProjectionSpherical);
        preview->SetFocalLength(400, UpdateWrappers, nullptr);
        preview->SetWidthAndHeight(1100, 400);
        preview->SetAlignableSize();
        const std::vector<ocAlignableImage*> w = Wrappers(preview);
        for (size_t k = 1; k < w.size(); ++k)
            preview->SetDelta(w[k - 1], w[k], 250, 0, false);
        Frame()->SetMode(PanoramaModeSingleImage, ChoiceKeep);
        // The warped centre moves a little with the tilt: a few rounds settle it.
        for (int round = 0; round < 6; ++round)
        {
            page->SetupStitchedCoordinateSystem();
            for (ocAlignableImage* camera : w)
            {
                double lc = 0, unused = 0;
                page->FromPixel(page->WarpedCentre(camera), &lc, &unused);
                double lo = -Pi / 2, hi = Pi / 2;
                for (int i = 0; i < 80; ++i)
                {
                    const double mid = (lo + hi) / 2;
                    (Lon(world * Dir(mid, 0)) < lc ? lo : hi) = mid;
                }
                const double heading = (lo + hi) / 2;
                const Vector3 D = world * Dir(heading, 0);
                const Vector3 E = world * (RotationAroundY(heading) * Vector3(1, 0, 0));
                const double pitch = -Lat(D);
                const Vector3 level = RotationAroundX(-pitch) * (RotationAroundY(-lc) * E);
                camera->m_Pitch = pitch / Deg;
                camera->m_Roll = std::atan2(level.y, level.x) / Deg;
            }
        }
        page->SetupStitchedCoordinateSystem();
        return preview;
    }

    void SetAnchor(int k, Vector3 direction)
    {
        page->m_AnchorPos[k] = page->ToPixel(Lon(direction), Lat(direction));
        page->m_AnchorSet[k] = true;
    }

    Vector3 AxisFromAnchors()
    {
        Vector3 directions[ocWizPreview::AnchorCount + 1];
        page->GetAnchorPositions(directions);
        return page->GetAnchorAxis(directions, page->m_AnchorSet);
    }

    bool UpdateEnables(int id)
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(page->FindWindow(id));
        page->GetEventHandler()->ProcessEvent(update);
        return update.GetSetEnabled() && update.GetEnabled();
    }

    ocWizPreview* page = nullptr;
};

TEST(PreviewZoom, FirstPreviewShrinksTheExtentToAbout300PixelsHigh)
{
    struct Case
    {
        int extent, client, index;
    } cases[] = {
        {600, 500, 2},   // r = 2: factor 3 is the smallest offered
        {3000, 500, 9},  // r = 10
        {3150, 500, 10}, // r = 10.5 rounds up to factor 11
        {3000, 200, 13}, // a low window: r = 15, factor 17
        {90000, 500, 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ocWizPreview::FirstZoomIndex(c.extent, c.client), c.index) << c.extent << " in " << c.client;
}

TEST_F(PreviewTest, ActivationStitchesALowResolutionPreviewAndStepsThroughTheSeams)
{
    SolvedWorkingPanorama(false);
    Messages messages;
    Wizard()->SetActivePage(page);
    ASSERT_TRUE(messages.texts.empty()) << messages.texts[0];
    ocPanoramaImage* preview = Frame()->m_WizardPreview;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(page->m_Solved);
    EXPECT_EQ(Frame()->m_Mode, PanoramaModeSingleImage);
    EXPECT_EQ(Frame()->GetCurrentImage(), preview);
    EXPECT_TRUE(page->IsPageComplete());

    // 300-pixel photographs: the smallest factor, 3; each preview source is a third-size copy.
    EXPECT_EQ(page->m_ZoomIndex, 2);
    EXPECT_EQ(page->m_ZoomCombo->GetSelection(), 2);
    const std::vector<ocAlignableImage*> copies = Wrappers(preview);
    ASSERT_EQ(copies.size(), 3u);
    for (size_t k = 0; k < copies.size(); ++k)
    {
        ocResampledImage* small = dynamic_cast<ocResampledImage*>(copies[k]->m_Source);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(small->m_Source, photos[k]);
        EXPECT_EQ(small->m_Width, 133);
        EXPECT_EQ(small->m_Height, 100);
        EXPECT_NE(doc->m_AllImages.Find(small), nullptr);
    }
    EXPECT_NEAR(preview->m_FocalLength, doc->m_WizardPanorama->m_FocalLength / 3, 1e-9);

    ASSERT_EQ(page->m_PairList->GetCount(), 2u);
    EXPECT_EQ(page->m_PairList->GetString(0), "1::2");
    EXPECT_EQ(page->m_PairList->GetString(1), "2::3");
    // Manual stitching gets the warp grid over the preview.
    ocPanoramaWindow* window = Frame()->GetPanoramaWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(GridOf(window), nullptr);

    // Stepping wraps at both ends and shows only the seam of the pair selected.
    auto visibleSeam = [&]() -> ocSeam* {
        ocSeam* shown = nullptr;
        for (ocDecoration* d : *window->GetDecorationList())
            if (ocSeam* seam = dynamic_cast<ocSeam*>(d))
                if (seam->GetVisible())
                {
                    EXPECT_EQ(shown, nullptr) << "two seams shown";
                    shown = seam;
                }
        return shown;
    };
    page->ShowSeam(1);
    page->DoNextSeam();
    EXPECT_EQ(page->m_PairList->GetSelection(), 0);
    ocSeam* seam = visibleSeam();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetLeftImage()->m_Source->m_Source, photos[0]);
    EXPECT_EQ(seam->GetRightImage()->m_Source->m_Source, photos[1]);
    EXPECT_FALSE(GridOf(window)->GetVisible());
    EXPECT_EQ(page->CurrentImagePair(), 0);
    page->DoPrevSeam();
    EXPECT_EQ(page->m_PairList->GetSelection(), 1);
    seam = visibleSeam();
    ASSERT_NE(seam, nullptr);
    EXPECT_EQ(seam->GetLeftImage()->m_Source->m_Source, photos[1]);
    // The frame's next-seam command reaches the page while it is active.
    Frame()->DoNextImageOrSeam();
    EXPECT_EQ(page->m_PairList->GetSelection(), 0);

    // Another zoom resizes the copies and keeps the anchors where they were on the image.
    page->m_AnchorSet[0] = true;
    page->m_AnchorPos[0] = Vector2(60, 40);
    page->m_ZoomCombo->SetSelection(5);
    wxCommandEvent select(wxEVT_COMBOBOX, ocWizPreview::ZoomComboId);
    select.SetEventObject(page->m_ZoomCombo);
    page->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(page->m_ZoomIndex, 5);
    EXPECT_TRUE(page->m_AnchorSet[0]);
    EXPECT_NEAR(page->m_AnchorPos[0].x, 30, 1e-9);
    EXPECT_NEAR(page->m_AnchorPos[0].y, 20, 1e-9);
    EXPECT_EQ(Frame()->m_WizardPreview, preview);
    EXPECT_EQ(copies[0]->m_Source->m_Width, 67);
    EXPECT_EQ(copies[0]->m_Source->m_Height, 50);
    EXPECT_NEAR(preview->m_FocalLength, doc->m_WizardPanorama->m_FocalLength / 6, 1e-9);
    EXPECT_TRUE(messages.texts.empty());

    // Coming back to the page forgets the anchors of the last visit before the grid is drawn.
    page->m_AnchorSet[1] = true;
    page->m_AnchorPos[1] = Vector2(90, 26);
    page->DoSetActive();
    EXPECT_FALSE(page->m_AnchorSet[0]);
    EXPECT_EQ(page->m_UpAxis, Vector3(0, 1, 0));
    EXPECT_EQ(GridOf(window)->m_Points.GetCount(), 17u * 37 + 37 * 17);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PreviewTest, APreviewThatGoesTakesItsDownscaledCopiesWithIt)
{
    SolvedWorkingPanorama(true);
    Messages messages;
    auto copiesInProject = [this] {
        size_t count = 0;
        for (ocImage* image : doc->m_AllImages)
            count += dynamic_cast<ocResampledImage*>(image) != nullptr;
        return count;
    };
    // Cancel on the page, then the end of the wizard, each after a fresh preview of the ring.
    for (const bool cancel : {true, false})
    {
        Wizard()->SetActivePage(page);
        ASSERT_NE(Frame()->m_WizardPreview, nullptr);
        EXPECT_EQ(copiesInProject(), photos.size());
        if (cancel)
        {
            page->OnWizardCancel();
            // The wizard stays for the next visit: its end, posted to the frame, is dropped.
            app->m_frameEvents.Clear();
        }
        else
            Frame()->WizardDone();
        EXPECT_EQ(Frame()->m_WizardPreview, nullptr);
        EXPECT_EQ(copiesInProject(), 0u) << cancel;
    }
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(PreviewTest, WithoutAnySolutionActivationSaysSoAndStaysIncomplete)
{
    const ListOfImages list = Photos();
    doc->m_WizardPanorama = doc->CreatePanoramaImage(StitchManual, &list, false);
    Messages messages;
    Wizard()->SetActivePage(page);
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_TRUE(messages.texts[0].Contains("Stitching point analysis did not find an acceptable solution."));
    EXPECT_TRUE(
        messages.texts[0].Contains("Please return to the previous Wizard step to adjust the stitching points."));
    EXPECT_FALSE(page->m_Solved);
    EXPECT_EQ(Frame()->m_WizardPreview, nullptr);
    EXPECT_EQ(Frame()->m_Mode, PanoramaModeThumbnails);
    EXPECT_FALSE(page->IsPageComplete());
    EXPECT_FALSE(UpdateEnables(ocWizPreview::PairListId));
    EXPECT_FALSE(UpdateEnables(ocWizPreview::ZoomComboId));
    EXPECT_FALSE(UpdateEnables(ocWizPreview::ApplyWarpId));
    // "Apply default warp" solves from scratch and fails the same way.
    Frame()->SetMode(PanoramaModeSingleImage, ChoiceKeep);
    wxCommandEvent standard(wxEVT_BUTTON, ocWizPreview::DefaultWarpId);
    page->GetEventHandler()->ProcessEvent(standard);
    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[1], messages.texts[0]);
    EXPECT_FALSE(page->m_Solved);
    EXPECT_EQ(Frame()->m_Mode, PanoramaModeThumbnails);
}

TEST_F(PreviewTest, RingGetsAClosingPairRowAndTheZoomComboOffersRoundedPercentages)
{
    SolvedWorkingPanorama(true);
    Messages messages;
    page->DoSetActive();
    ASSERT_EQ(page->m_PairList->GetCount(), 3u);
    EXPECT_EQ(page->m_PairList->GetString(2), "3::1");
    // Three downscaled photographs; the preview adds its own repeat of the first.
    ocPanoramaImage* preview = Frame()->m_WizardPreview;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->GetConnectEnds());
    const std::vector<ocAlignableImage*> copies = Wrappers(preview);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[3]->m_Source, copies[0]->m_Source);

    page->UpdateTips();
    ASSERT_EQ(page->m_ZoomCombo->GetCount(), 19u);
    EXPECT_EQ(page->m_ZoomCombo->GetString(0), "100%");
    EXPECT_EQ(page->m_ZoomCombo->GetString(7), "12%");
    EXPECT_EQ(page->m_ZoomCombo->GetString(13), "6%");
    EXPECT_EQ(page->m_ZoomCombo->GetString(18), "1%");
}

TEST_F(PreviewTest, AnchorsOnATiltedHorizonOrOnVerticalsStraightenEveryCamera)
{
    const Matrix3 world = RotationAroundZ(8 * Deg) * RotationAroundX(5 * Deg);
    const Vector3 worldUp = world * Vector3(0, 1, 0);
    SyntheticPreview(world);
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, Vector3>> anchors;
    } cases[] = {
        {"three horizon points",
         {{0, world * Dir(-30 * Deg, 0)}, {1, world * Dir(25 * Deg, 0)}, {2, world * Dir(0, 0)}}},
        {"two verticals",
         {{0, world * Dir(-20 * Deg, -10 * Deg)},
          {3, world * Dir(-20 * Deg, 15 * Deg)},
          {1, world * Dir(20 * Deg, -12 * Deg)},
          {4, world * Dir(20 * Deg, 10 * Deg)}}},
    };
    for (const Case& c : cases)
    {
        page->ClearAnchors();
        page->m_UpAxis = Vector3(0, 1, 0);
        for (const auto& anchor : c.anchors)
            SetAnchor(anchor.first, anchor.second);
        const Vector3 axis = AxisFromAnchors();
        EXPECT_LT(AngleBetween(axis, worldUp), 1e-6) << c.name;
        const Matrix3 R = ocWizPreview::GetRotationForAxis(axis);
        const Vector3 up = R * axis;
        EXPECT_NEAR(up.y, 1, 1e-9) << c.name;
        for (ocAlignableImage* camera : Wrappers(Frame()->m_WizardPreview))
        {
            double pitch = 1, roll = 1;
            page->NewOrientation(camera, R, &pitch, &roll);
            EXPECT_NEAR(pitch / Deg, 0, 1e-4) << c.name;
            EXPECT_NEAR(roll / Deg, 0, 1e-4) << c.name;
        }
    }
    // Without a turn every camera keeps its orientation.
    ocAlignableImage* camera = Wrappers(Frame()->m_WizardPreview)[1];
    double pitch = 0, roll = 0;
    page->NewOrientation(camera, ocWizPreview::GetRotationForAxis(Vector3(0, 1, 0)), &pitch, &roll);
    EXPECT_NEAR(pitch / Deg, camera->m_Pitch, 1e-9);
    EXPECT_NEAR(roll / Deg, camera->m_Roll, 1e-9);
}

TEST_F(PreviewTest, AxisBeyondTheRollLimitIsPulledBackToTheLastTiltThatPasses)
{
    SyntheticPreview(Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    page->m_RollMin = -3;
    page->m_RollMax = 3;
    const Matrix3 tilt = RotationAroundZ(8 * Deg);
    SetAnchor(0, tilt * Dir(-30 * Deg, 0));
    SetAnchor(1, tilt * Dir(25 * Deg, 0));
    SetAnchor(2, tilt * Dir(0, 0));
    const Vector3 requested = tilt * Vector3(0, 1, 0);
    EXPECT_FALSE(page->CheckWarp(requested));
    const Vector3 axis = AxisFromAnchors();
    EXPECT_TRUE(page->CheckWarp(axis));
    // A camera at longitude l sees a tilt t about the view axis as a roll of about t cos l: the
    // camera nearest the middle sets the largest tilt the limit allows, and the search stops
    // within half a degree short of it, on the arc towards the tilt asked for.
    double nearest = 0;
    for (ocAlignableImage* camera : Wrappers(Frame()->m_WizardPreview))
    {
        double l = 0, unused = 0;
        page->FromPixel(page->WarpedCentre(camera), &l, &unused);
        nearest = std::max(nearest, std::cos(l));
    }
    const double allowed = 3 / nearest;
    const double t = AngleBetween(axis, Vector3(0, 1, 0)) / Deg;
    EXPECT_GT(t, allowed - 0.55);
    EXPECT_LT(t, allowed + 0.05);
    EXPECT_NEAR(AngleBetween(axis, requested) / Deg, 8 - t, 1e-6);
}

TEST_F(PreviewTest, ANonFiniteAxisNeverPassesTheLimits)
{
    SyntheticPreview(Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    page->m_PitchMin = page->m_RollMin = -60;
    page->m_PitchMax = page->m_RollMax = 60;
    EXPECT_TRUE(page->CheckWarp(Normalize(Vector3(0.1, 1, 0))));
    for (const Vector3& axis : {Vector3(NaN, 1, 0), Vector3(0, NaN, 0), Vector3(0, 1, INFINITY)})
        EXPECT_FALSE(page->CheckWarp(axis));
    // Anchors that name no direction leave the panorama upright.
    SetAnchor(0, Dir(-30 * Deg, 0));
    SetAnchor(1, Dir(25 * Deg, 0));
    page->m_AnchorPos[2] = Vector2(NaN, NaN);
    page->m_AnchorSet[2] = true;
    EXPECT_EQ(AxisFromAnchors(), Vector3(0, 1, 0));
}

TEST_F(PreviewTest, GridDrawsTheLatitudesAndLongitudesWhereTheyBelong)
{
    ocPanoramaImage* preview = SyntheticPreview(Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    page->ShowWarp();
    ocPanoramaWindow* window = Frame()->GetPanoramaWindow();
    ocPolylineDecoration* grid = GridOf(window);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(window->FirstDecoration()->GetData(), grid);
    EXPECT_TRUE(page->m_UpAxis == Vector3(0, 1, 0));
    // 17 latitude lines of 37 points, then 37 longitude lines of 17.
    ASSERT_EQ(grid->m_Points.GetCount(), 17u * 37 + 37 * 17);
    auto at = [&](size_t i) { return Vector2(grid->m_Points[i].x, grid->m_Points[i].y); };
    // Latitude 0 (line 8), longitude 0 (point 18) is the origin; latitude 20 (line 10),
    // longitude -30 (point 15) lies 400 px per radian away on each axis.
    const Vector2 origin = at(8 * 37 + 18);
    EXPECT_NEAR(origin.x, page->m_Origin.x, 1e-9);
    EXPECT_NEAR(origin.y, page->m_Origin.y, 1e-9);
    EXPECT_NEAR(origin.x, 550, 1e-9);
    const Vector2 p = at(10 * 37 + 15);
    EXPECT_NEAR(p.x - origin.x, -400 * 30 * Deg, 1e-6);
    EXPECT_NEAR(p.y - origin.y, 400 * 20 * Deg, 1e-6);
    // Longitude -180 (line 0 of the longitudes), latitude -80 (its first point).
    const Vector2 q = at(17 * 37);
    EXPECT_NEAR(q.x - origin.x, -400 * Pi, 1e-6);
    EXPECT_NEAR(q.y - origin.y, -400 * 80 * Deg, 1e-6);
    // Without anchors every latitude point is a handle for anchor 0, no longitude point is one.
    for (size_t i = 0; i < grid->m_Points.GetCount(); ++i)
    {
        const Polypoint& point = grid->m_Points[i];
        ASSERT_EQ(point.tag, i < 17u * 37 ? 0 : -1) << i;
        EXPECT_EQ(point.handleSize, 5);
        EXPECT_EQ(point.connected, i % (i < 17u * 37 ? 37 : 17) != 0) << i;
    }
    EXPECT_FALSE(UpdateEnables(ocWizPreview::ApplyWarpId));
    // The grid covers the whole preview.
    const ocRect bounds = grid->GetBounds();
    EXPECT_LE(bounds.left, 0);
    EXPECT_LE(bounds.top, 0);
    EXPECT_GE(bounds.right, preview->m_Width);
    EXPECT_GE(bounds.bottom, preview->m_Height);
}

TEST_F(PreviewTest, DraggingAGridPointSetsAnAnchorThatShiftsTheGridAndStaysInside)
{
    SyntheticPreview(Matrix3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    page->ShowWarp();
    ocPanoramaWindow* window = Frame()->GetPanoramaWindow();
    ocPolylineDecoration* grid = GridOf(window);
    ASSERT_NE(grid, nullptr);
    // Grab the latitude point nearest to longitude 23, latitude 4 after moving it there.
    const Vector2 target = page->ToPixel(23 * Deg, 4 * Deg);
    const int index = 8 * 37 + 20;  // latitude 0, longitude 20
    const Vector2 start(grid->m_Points[index].x, grid->m_Points[index].y);
    grid->m_ActiveIndex = index;
    grid->m_PressPoint = ocPoint(0, 0);
    grid->m_CurrentPoint = ocPoint(0, 0);
    grid->m_PressEvent = true;
    page->DecorationChanged(grid);
    grid->m_PressEvent = false;
    EXPECT_EQ(page->m_DragAnchor, 0);
    EXPECT_TRUE(page->m_AnchorSet[0]);
    EXPECT_NEAR(page->m_AnchorPos[0].x, start.x, 1e-9);
    page->m_GrabPos = target;  // as if the grabbed point had been exactly there
    page->DecorationChanged(grid);
    EXPECT_NEAR(page->m_AnchorPos[0].x, target.x, 1e-9);
    EXPECT_TRUE(page->m_UpAxis == Vector3(0, 1, 0));

    // One anchor: the grid's lines through it are at longitude 23 + 10 n and latitude 4 + 10 n;
    // the grid line at those values is left out for the anchor's own.
    grid = GridOf(window);
    ASSERT_EQ(grid->m_Points.GetCount(), 17u * 37 + 37 * 17 + 1);
    const Polypoint& dot = grid->m_Points.Last();
    EXPECT_EQ(dot.tag, 0);
    EXPECT_EQ(dot.handleSize, 9);
    for (int i = 0; i < 37; ++i)
    {
        // The anchor's latitude line: handles for anchor 1 except at the anchor itself.
        const Polypoint& point = grid->m_Points[i];
        // Longitude 183 is drawn at -177, at the panorama's other end.
        const Vector2 expected = page->ToPixel(std::remainder(-177 + 10 * i, 360) * Deg, 4 * Deg);
        EXPECT_NEAR(point.x, expected.x, 1e-6) << i;
        EXPECT_NEAR(point.y, expected.y, 1e-6) << i;
        EXPECT_EQ(point.tag, i == 20 ? -1 : 1) << i;
    }
    for (size_t i = 37; i < 17u * 37; ++i)
        ASSERT_EQ(grid->m_Points[i].tag, -1) << i;
    // The anchor's longitude line offers handles for anchor 3.
    EXPECT_EQ(grid->m_Points[17 * 37].tag, 3);

    // Dragged far past the left edge the anchor stays one pixel inside; an arrow key then nudges
    // it from there.
    grid->m_CurrentPoint = ocPoint(-5000, 0);
    page->DecorationChanged(grid);
    EXPECT_EQ(page->m_AnchorPos[0].x, 1);
    grid = GridOf(window);
    grid->m_CurrentPoint = ocPoint(-5000 + 1, 0);
    grid->m_PressPoint = ocPoint(-5000, 0);
    grid->m_KeyEvent = true;
    page->m_GrabPos = Vector2(1, page->m_AnchorPos[0].y);
    page->DecorationChanged(grid);
    grid->m_KeyEvent = false;
    EXPECT_EQ(page->m_AnchorPos[0].x, 2);
    EXPECT_EQ(grid->m_CurrentPoint, grid->m_PressPoint);

    // Reset forgets the anchor and draws the plain grid again.
    wxCommandEvent reset(wxEVT_BUTTON, ocWizPreview::ResetWarpId);
    page->GetEventHandler()->ProcessEvent(reset);
    EXPECT_FALSE(page->m_AnchorSet[0]);
    EXPECT_EQ(GridOf(window)->m_Points.GetCount(), 17u * 37 + 37 * 17);
}

TEST_F(PreviewTest, ApplyWarpGivesTheWorkingImagesTheirNewTiltsAndClosesTheRing)
{
    ocPanoramaImage* working = SolvedWorkingPanorama(true);
    const ListOfImages list = Photos();
    ocPanoramaImage* preview = doc->CreatePanoramaImage(StitchManual, &list, true);
    Frame()->m_WizardPreview = preview;
    preview->SetFocalLength(400, UpdateWrappers, nullptr);
    preview->SetAlignableSize();
    const std::vector<ocAlignableImage*> copies = Wrappers(preview);
    ASSERT_EQ(copies.size(), 4u);
    for (size_t k = 1; k < copies.size(); ++k)
        preview->SetDelta(copies[k - 1], copies[k], 250, 0, false);
    page->m_ZoomIndex = 0;
    Frame()->SetMode(PanoramaModeSingleImage, ChoiceKeep);
    // The repeat of the first image came out 4 degrees higher than the first: the closing error.
    const double pitches[] = {2, 3, 4, 6};
    for (size_t k = 0; k < 4; ++k)
        copies[k]->m_Pitch = pitches[k];
    page->SetupStitchedCoordinateSystem();
    page->m_Solved = true;
    page->m_UpAxis = Vector3(0, 1, 0);
    doc->m_ImagesChanged = false;

    Messages messages;
    wxCommandEvent apply(wxEVT_BUTTON, ocWizPreview::ApplyWarpId);
    page->GetEventHandler()->ProcessEvent(apply);
    const std::vector<ocAlignableImage*> sources = Wrappers(working);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(sources[k]->m_Pitch, pitches[k], 1e-6) << k;
    // Neighbouring pairs agree on their shared image, and the first image's values in the first
    // and the last pair agree once the error is spread around the ring.
    for (int j = 0; j + 1 < 3; ++j)
        EXPECT_NEAR(sources[j]->m_SimplexApplied.thatPitch, sources[j + 1]->m_SimplexApplied.thisPitch, 1e-6);
    EXPECT_NEAR(sources[0]->m_SimplexApplied.thisPitch, sources[2]->m_SimplexApplied.thatPitch, 1e-6);
    EXPECT_NEAR(sources[0]->m_SimplexApplied.thisPitch, 2 + 4 * 1.5 / 3, 1e-6);
    EXPECT_NEAR(sources[1]->m_SimplexApplied.thisPitch, 3 + 4 * 0.5 / 3, 1e-6);
    EXPECT_TRUE(doc->m_ImagesChanged);

    // A tilted axis gives each working image the orientation the turn gives its preview copy.
    page->m_UpAxis = Normalize(Vector3(0.1, 1, 0.05));
    const Matrix3 R = ocWizPreview::GetRotationForAxis(page->m_UpAxis);
    std::vector<std::pair<double, double>> turned;
    for (ocAlignableImage* copy : Wrappers(Frame()->m_WizardPreview))
    {
        double pitch = 0, roll = 0;
        page->NewOrientation(copy, R, &pitch, &roll);
        turned.emplace_back(pitch / Deg, roll / Deg);
    }
    ASSERT_EQ(turned.size(), 4u);
    page->GetEventHandler()->ProcessEvent(apply);
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(sources[k]->m_Pitch, turned[k].first, 1e-6) << k;
        EXPECT_NEAR(sources[k]->m_Roll, turned[k].second, 1e-6) << k;
        EXPECT_GT(std::fabs(sources[k]->m_Pitch - pitches[k]) + std::fabs(sources[k]->m_Roll), 1) << k;
    }
}

TEST_F(PreviewTest, WarpButtonsFollowTheMethodAndTheAxis)
{
    SolvedWorkingPanorama(false);
    page->m_Solved = true;
    Frame()->SetMode(PanoramaModeSingleImage, ChoiceKeep);
    for (int method : {StitchAutomatic, StitchSemiAutomatic, StitchManual, StitchManualDocument})
    {
        Frame()->m_WizMethod->m_Method = method;
        EXPECT_EQ(UpdateEnables(ocWizPreview::DefaultWarpId), method == StitchManual) << method;
        // Before a grid is drawn, manual stitching may ask for one.
        EXPECT_EQ(UpdateEnables(ocWizPreview::ResetWarpId), method == StitchManual) << method;
    }
    page->m_UpAxis = Vector3(0, 1, 0);
    EXPECT_FALSE(UpdateEnables(ocWizPreview::ApplyWarpId));
    page->m_UpAxis = Normalize(Vector3(0.1, 1, 0));
    EXPECT_TRUE(UpdateEnables(ocWizPreview::ApplyWarpId));
    page->m_UpAxis = Vector3(NaN, 1, 0);
    EXPECT_TRUE(UpdateEnables(ocWizPreview::ApplyWarpId));
    page->m_Solved = false;
    EXPECT_FALSE(UpdateEnables(ocWizPreview::ApplyWarpId));
}
