// The crop rectangle: construction, angles from a panorama, field of view and symmetry, its
// record across file versions, and editing through its handles.
#include "crop_support.h"
#include "stage_support.h"

#include "support/watchdog.h"

#include "document/ocProjectFile.h"
#include "document/ocSettingRanges.h"
#include "services/ocException.h"
#include "stages/ocCropRect.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/mstream.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

using namespace ocCropVector;

namespace
{
// Both coordinates are compared within 1e-9, since most points here come out of divisions, square
// roots or trigonometry and may differ in the last digits.
void ExpectPoint(const Vector2& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// A crop rectangle shown over a spherical panorama 3600 pixels wide covering 360 degrees.
struct OnPanorama : ::testing::Test
{
    // At 3600 pixels for 360 degrees, ten pixels make one degree, so the expected angles can be
    // read straight off pixel distances. The panorama is set both as the window's current image
    // and as its result, and the angles depend on the latter.
    OnPanorama()
    {
        MakeDocument(doc, true);
        pano = std::make_unique<FunctionImage>(&doc, 3600, 1800, [](int, int, int) { return 0; });
        pano->m_Projection = ProjectionSpherical;
        pano->m_HFov = 360;
        f.window->current = pano.get();
        f.window->result = pano.get();
    }
    // Builds a level horizon on row 900 that reaches left and right of x 1800 by the given pixels.
    // The centre is set by hand because the sides may differ: for 300 and 600 the midpoint would
    // be 1950. Centre and window have to be in place before GetPanoramicAttributes, which measures
    // the angles from the centre and takes the panorama from the window.
    std::unique_ptr<ocCropRect> Rect(CropRectStyle style, double left, double right, double above, double below)
    {
        auto r = std::make_unique<ocCropRect>(style, Vector2(1800 - left, 900), Vector2(1800 + right, 900), above, below);
        r->m_Centre = Vector2(1800, 900);
        r->SetWindow(f.window);
        r->GetPanoramicAttributes();
        return r;
    }
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> pano;
    CropWindowFixture f;
};
} // namespace

TEST(CropRect, TwoCornerConstructor)
{
    // The rows 20 to 81 have their middle at 50.5, and the horizon lands on the whole row 50. The
    // odd pixel goes below it: 30 above, 31 below.
    ocCropRect r(CropRectPlain, 10, 20, 110, 81);
    ExpectPoint(r.m_Start, 10, 50);
    ExpectPoint(r.m_Centre, 60, 50);
    ExpectPoint(r.m_End, 110, 50);
    EXPECT_EQ(r.m_Above, 30);
    EXPECT_EQ(r.m_Below, 31);
    ExpectPoint(r.GetCorner(CornerUpperLeft), 10, 20);
    ExpectPoint(r.GetCorner(CornerUpperRight), 110, 20);
    ExpectPoint(r.GetCorner(CornerLowerRight), 110, 81);
    ExpectPoint(r.GetCorner(CornerLowerLeft), 10, 81);
    // The values run left, right, top, bottom: 10 - 5 - 2 = 3, 110 + 5 + 2 = 117, 20 - 1 = 19 and
    // 81 + 1 = 82.
    EXPECT_EQ(r.GetBounds(), ocRect(3, 117, 19, 82)); // horizon ends 5 beyond, margins 2 and 1
}

TEST(CropRect, HorizonConstructor)
{
    // A horizon of no length has no direction of its own, so the level one is used in place of a
    // division by zero.
    ocCropRect point(CropRectPlain, Vector2(5, 5), Vector2(5, 5), 0, 0);
    ExpectPoint(point.m_Direction, 1, 0);
    ExpectPoint(point.m_Normal, 0, 1);
    // A tilted horizon: the normal points down, the bounds hold every corner.
    ocCropRect tilted(CropRectPlain, Vector2(0, 0), Vector2(30, 40), 10, 5);
    // The horizon (30, 40) is 50 long, which gives the direction (0.6, 0.8) and, turned a quarter,
    // the normal (-0.8, 0.6). The upper left corner is the start less 10 normals, (8, -6); the
    // lower right is the end plus 5 normals, (26, 43).
    ExpectPoint(tilted.m_Direction, 0.6, 0.8);
    ExpectPoint(tilted.m_Normal, -0.8, 0.6);
    ExpectPoint(tilted.GetCorner(CornerUpperLeft), 8, -6);
    ExpectPoint(tilted.GetCorner(CornerLowerRight), 26, 43);
    // The other two corners are (-4, 3) and (38, 34). All four together span x -4 to 38 and y -6
    // to 43, hence 42 by 49. Unlike GetBounds, position and size carry no margin for the drawn
    // handles.
    EXPECT_EQ(tilted.GetPosition(), ocPoint(-4, -6));
    EXPECT_EQ(tilted.GetSize(), ocSize(42, 49));
    EXPECT_TRUE(tilted.GetEnabled());
}

TEST_F(OnPanorama, AnglesFromTheFocalLength)
{
    auto r = Rect(CropRectPlain, 300, 600, 100, 50);
    // This is 3600 / (2 * pi), about 573 pixels per radian. 300 pixels divided by it give 0.5236
    // radians, which is 30 degrees. The plain style's output size is simply the rectangle's own,
    // 300 + 600 by 100 + 50.
    EXPECT_DOUBLE_EQ(r->m_FocalLength, 3600 * 360 / (2 * M_PI * 360));
    EXPECT_NEAR(r->m_AngleLeft, 30, 1e-9);
    EXPECT_NEAR(r->m_AngleRight, 60, 1e-9);
    EXPECT_NEAR(r->m_AngleAbove, 10, 1e-9);
    EXPECT_EQ(r->m_OutputWidth, 900);
    EXPECT_EQ(r->m_OutputHeight, 150);
    f.window->result = nullptr; // no crop being edited: nothing derived
    // The values from the earlier call must be cleared, not kept, or a rectangle without a
    // panorama would go on showing old angles.
    r->GetPanoramicAttributes();
    EXPECT_EQ(r->m_FocalLength, 0);
    EXPECT_EQ(r->m_AngleLeft, 0);
    r->SetWindow(nullptr);
}

TEST_F(OnPanorama, PerspectiveViewStopsAtSeventyDegrees)
{
    // 900 pixels would be 90 degrees, where the tangent has no bound, so the left angle is held at
    // 70.
    auto r = Rect(CropRectPerspective, 900, 300, 100, 100);
    EXPECT_NEAR(r->m_AngleLeft, 70, 1e-9);
    const double fl = r->m_FocalLength;
    // Each side is projected with the tangent and rounded outwards: 330.8 becomes 331 on the right
    // and 1574.2 becomes 1575 on the left, 1906 together.
    EXPECT_EQ(r->m_OutputWidth, static_cast<int>(std::ceil(fl * std::tan(30 * M_PI / 180)) - std::floor(-fl * std::tan(70 * M_PI / 180))));
    // The release pulls the start in to 70 degrees from the centre.
    f.Drag(*r, ocPoint(2500, 2000), {ocPoint(2500, 2000)});
    EXPECT_NEAR(Length(r->m_Start - r->m_Centre), 70 * M_PI / 180 * fl, 1e-9);
    r->SetWindow(nullptr);
}

TEST_F(OnPanorama, FieldOfViewPlacesTheCrop)
{
    auto r = Rect(CropRectPlain, 50, 50, 5, 5);
    // 30 degrees are 300 pixels to either side of the centre at 1800, and 10 degrees are 100
    // pixels above and below. The centre stays where it is.
    r->SetFOV(30, 30, 10, 10);
    ExpectPoint(r->m_Start, 1500, 900);
    ExpectPoint(r->m_End, 2100, 900);
    EXPECT_NEAR(r->m_Above, 100, 1e-9);
    EXPECT_NEAR(r->m_Below, 100, 1e-9);
    // On a cylinder heights follow the tangent of the angle, so 10 degrees take about 101 pixels
    // and not 100.
    r->m_Projection = ProjectionCylindrical;
    r->SetFOV(30, 30, 10, 10);
    EXPECT_NEAR(r->m_Above, r->m_FocalLength * std::tan(10 * M_PI / 180), 1e-9);
    // Without a focal length angles cannot be turned into pixels, so SetFOV has to leave the
    // rectangle as the previous call placed it.
    r->m_FocalLength = 0;
    r->SetFOV(50, 50, 50, 50);
    ExpectPoint(r->m_Start, 1500, 900);
    r->SetWindow(nullptr);
}

TEST(CropRect, VerticalSymmetry)
{
    // The height of 40 is shared out as 20 and 20. In the plain style the rectangle stays on rows
    // 40 to 80 and the horizon moves from 50 to 60 to lie in its middle.
    ocCropRect plain(CropRectPlain, Vector2(0, 50), Vector2(100, 50), 10, 30);
    const Vector2 corner = plain.GetCorner(CornerUpperLeft);
    plain.SetSymmetric(false, true);
    EXPECT_EQ(plain.m_Above, 20);
    EXPECT_EQ(plain.m_Below, 20);
    ExpectPoint(plain.m_Start, 0, 60);
    ExpectPoint(plain.GetCorner(CornerUpperLeft), corner.x, corner.y);

    // In the perspective style it is the other way round: the horizon keeps its row 50 and the
    // rectangle moves, its top going from 40 to 30. The focal length is set by hand as there is no
    // window to derive it from.
    ocCropRect perspective(CropRectPerspective, Vector2(0, 50), Vector2(100, 50), 10, 30);
    perspective.m_FocalLength = 500;
    perspective.SetSymmetric(false, true);
    EXPECT_EQ(perspective.m_Above, 20);
    ExpectPoint(perspective.m_Start, 0, 50);
    ExpectPoint(perspective.GetCorner(CornerUpperLeft), 0, 30);
}

namespace
{
// Returns the bytes of one record. The version only marks the file: the tests below show that
// fields younger than it are still written, so they have to cut those out to get a true old
// record. The inner scope ends the file before the stream is read, so whatever it writes on
// closing is included.
std::string Written(ocDecoration& d, int version)
{
    wxMemoryOutputStream out;
    {
        ocProjectFile file(out);
        file.m_Version = version;
        d.Serialize(file);
    }
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Serialize serves both directions; the kind of stream given to the file decides which. The result
// is true only if reading stopped exactly at the last byte, which catches a reader that takes
// fewer fields than the record holds. The input stream refers to the bytes without copying them.
bool ReadBack(const std::string& bytes, int version, ocDecoration& d)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    ocProjectFile file(in);
    file.m_Version = version;
    d.Serialize(file);
    return file.AtEnd();
}
} // namespace

TEST(CropRect, RecordRoundTrip)
{
    ocCropRect r(CropRectPerspective, Vector2(10.5, 20.25), Vector2(300, 60), 12.5, 7.75);
    // The centre is put away from the midpoint, so that one worked out anew on reading would be
    // noticed. Of each pair of flags one is set and one is not, to show up a swap.
    r.m_Centre = Vector2(100, 30);
    r.m_HSymmetric = r.m_FixedWidth = true;
    ocCropRect back;
    ASSERT_TRUE(ReadBack(Written(r, ocProjectFile::kCurrentVersion), ocProjectFile::kCurrentVersion, back));
    EXPECT_EQ(back.GetStyle(), CropRectPerspective);
    EXPECT_EQ(back.m_Start, r.m_Start);
    EXPECT_EQ(back.m_Centre, r.m_Centre);
    EXPECT_EQ(back.m_End, r.m_End);
    EXPECT_EQ(back.GetCorner(CornerLowerLeft), r.GetCorner(CornerLowerLeft));
    EXPECT_EQ(back.m_Above, 12.5);
    EXPECT_TRUE(back.m_HSymmetric);
    EXPECT_FALSE(back.m_VSymmetric);
    EXPECT_TRUE(back.m_FixedWidth);
    EXPECT_FALSE(back.m_FixedHorizon);
}

TEST(CropRect, OlderRecords)
{
    ocCropRect r(CropRectPerspective, Vector2(10, 20), Vector2(300, 60), 12, 7);
    r.m_Centre = Vector2(100, 30);
    r.m_VSymmetric = r.m_FixedHorizon = true;
    // Version 50 was written without the lock flags; version 43 without style, centre and symmetry.
    std::string v50 = Written(r, 50);
    // The two lock flags are the last 8 bytes, 4 each. The horizon lock was set in the source, yet
    // it must read back as unset because the old record does not hold it.
    v50.resize(v50.size() - 8);
    ocCropRect at50;
    ASSERT_TRUE(ReadBack(v50, 50, at50));
    EXPECT_TRUE(at50.m_VSymmetric);
    EXPECT_FALSE(at50.m_FixedHorizon);

    ocCropRect plain(CropRectPlain, Vector2(10, 20), Vector2(300, 60), 12, 7);
    const std::string full = Written(plain, 43);
    // Drop the style (after the decoration record), the centre and the flags.
    const size_t decoration = full.size() - (4 + 16 * 2 + 16 + 32 + 64 + 16 + 8 + 8);
    // The subtracted sizes make 180 bytes, counted from the end because the decoration record's
    // own length is not known here. What is kept is that record, the 32 bytes after the style, and
    // the 112 bytes after the centre; 48 skips those 32 and the centre's 16. A field added to the
    // record changes these offsets.
    std::string v43 = full.substr(0, decoration) + full.substr(decoration + 4, 32) + full.substr(decoration + 4 + 48, 32 + 64 + 16);
    ocCropRect at43;
    ASSERT_TRUE(ReadBack(v43, 43, at43));
    EXPECT_EQ(at43.GetStyle(), CropRectPlain);
    // With no centre in the record, the midpoint of the horizon is taken: (10 + 300) / 2 = 155 and
    // (20 + 60) / 2 = 40.
    ExpectPoint(at43.m_Centre, 155, 40);
    EXPECT_FALSE(at43.m_HSymmetric);
}

// A rectangle read back holds only what an edit could leave: a place that is no number, or a style
// of no kind, is damage; any other number comes within the reach of any crop, and the direction
// and corners, which follow from the rest, are made again from it.
TEST(CropRect, ReadNumbersComeWithinTheReachOfAnyCrop)
{
    const double far = ocSettingRange::kCropReach.high;
    const struct
    {
        const char* name;
        bool place;  // refused when no number; else made again from the rest
        std::function<void(ocCropRect&, double)> set;
    } fields[] = {
        {"start x", true, [](ocCropRect& r, double v) { r.m_Start.x = v; }},
        {"end y", true, [](ocCropRect& r, double v) { r.m_End.y = v; }},
        {"centre x", true, [](ocCropRect& r, double v) { r.m_Centre.x = v; }},
        {"above", true, [](ocCropRect& r, double v) { r.m_Above = v; }},
        {"below", true, [](ocCropRect& r, double v) { r.m_Below = v; }},
        {"direction x", false, [](ocCropRect& r, double v) { r.m_Direction.x = v; }},
        {"normal y", false, [](ocCropRect& r, double v) { r.m_Normal.y = v; }},
        {"corner y", false, [](ocCropRect& r, double v) { r.m_Corners[CornerLowerRight].y = v; }},
    };
    // Finite numbers must be limited and the others refused. 1e300 is the sharpest of the finite
    // ones, as its square overflows a double: the limit has to come before lengths are worked out.
    for (const auto& field : fields)
        for (double value : {-1e9, 1e12, -1e300, 1e300, std::nan(""), HUGE_VAL, -HUGE_VAL})
        {
            SCOPED_TRACE(std::string(field.name) + " at " + std::to_string(value));
            ocCropRect r(CropRectPerspective, Vector2(10, 20), Vector2(300, 60), 12, 7);
            field.set(r, value);
            ocCropRect back;
            bool refused = false;
            try
            {
                ReadBack(Written(r, ocProjectFile::kCurrentVersion), ocProjectFile::kCurrentVersion, back);
            }
            catch (const ocException&)
            {
                refused = true;
            }
            // Derived fields are never grounds for refusal, whatever they hold, because their
            // stored values are not used.
            EXPECT_EQ(refused, field.place && !std::isfinite(value));
            if (refused)
                continue;
            for (const Vector2& p : {back.m_Start, back.m_End, back.m_Centre})
            {
                EXPECT_LE(std::fabs(p.x), far);
                EXPECT_LE(std::fabs(p.y), far);
            }
            EXPECT_LE(std::fabs(back.m_Above), far);
            EXPECT_LE(std::fabs(back.m_Below), far);
            // A corner is an end of the horizon moved along the unit normal by the height above or
            // below, so each coordinate can reach twice the limit. A value that is no number fails
            // these comparisons too.
            for (int k = 0; k < 4; ++k)
                EXPECT_TRUE(std::fabs(back.GetCorner(k).x) <= 2 * far && std::fabs(back.GetCorner(k).y) <= 2 * far) << k;
            EXPECT_NEAR(Length(back.m_Direction), 1.0, 1e-12);
        }
    for (int style : {-1, 2, INT_MAX})
    {
        ocCropRect r(CropRectPlain, 10, 20, 110, 90);
        r.m_Style = style;
        ocCropRect back;
        EXPECT_THROW(ReadBack(Written(r, ocProjectFile::kCurrentVersion), ocProjectFile::kCurrentVersion, back),
                     ocException)
            << style;
    }
}

// A horizon reaching a thousand million pixels past the view is drawn in the time the window
// takes to show its part: the hatching past the view's limit stops where the window ends and
// still fills what it shows.
TEST_F(OnPanorama, DrawingAHorizonFarPastTheViewTakesWhatTheWindowShows)
{
    auto r = Rect(CropRectPerspective, 1800, 300, 100, 100);
    // Written straight into the field, the new start leaves direction and corners behind, so
    // ComputeCorners has to follow. At ten pixels a line, the whole stretch would take about a
    // hundred million lines.
    r->m_Start.x = -1e9;
    r->ComputeCorners();
    wxBitmap bitmap(300, 200);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    {
        // The watchdog lives only in this scope, so only the drawing is timed.
        const octest::Watchdog watchdog(std::chrono::seconds(10), "drawing the crop rectangle");
        // The panorama's x 0 to 300 and y 800 to 1000, all in the hatched stretch.
        r->DrawAtWithScale(&dc, wxRegion(), 0, -800, 1.0);
    }
    // The bitmap has to be released from the device context before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    const wxImage shown = bitmap.ConvertToImage();
    // Across the panorama's row 950, below the horizon.
    auto drawn = [&](int x) { return shown.GetRed(x, 150) + shown.GetGreen(x, 150) + shown.GetBlue(x, 150) < 3 * 255; };
    int lines = 0;
    // Counts steps from white to drawn, so a line several pixels wide counts once. 300 pixels hold
    // about 30 lines; 25 leaves room for the edges.
    for (int x = 1; x < 300; ++x)
        if (drawn(x) && !drawn(x - 1))
            ++lines;
    EXPECT_GE(lines, 25) << "hatching every ten pixels across the window";
}

// ---------------------------------------------------------------------------------------------------
// Editing

struct Editing : ::testing::Test
{
    // The rectangle spans x 100 to 300 and y 100 to 200, with its horizon on row 150 and its
    // centre at x 200.
    Editing() : r(CropRectPlain, 100, 100, 300, 200) { r.SetWindow(f.window); }
    ~Editing() override { r.SetWindow(nullptr); }
    // HitTest leaves the number of the handle it found in m_Edit, 0 for none, and a following drag
    // acts on that number.
    int Hover(int x, int y)
    {
        r.HitTest(ocPoint(x, y));
        return r.m_Edit;
    }
    // The hover chooses the handle, so it must come before the drag. A failed assertion leaves
    // only this helper, not the calling test.
    void DragFrom(int x, int y, int toX, int toY)
    {
        ASSERT_NE(Hover(x, y), 0);
        f.Drag(r, ocPoint(x, y), {ocPoint(toX, toY)});
    }
    CropWindowFixture f;
    ocCropRect r;
};

TEST_F(Editing, HandlesUnderThePointer)
{
    EXPECT_EQ(Hover(99, 99), 1);
    EXPECT_EQ(Hover(299, 199), 3);
    EXPECT_EQ(Hover(200, 99), 7);
    EXPECT_EQ(Hover(299, 170), 8);
    EXPECT_EQ(Hover(99, 120), 10);
    EXPECT_EQ(Hover(99, 150), 5);
    EXPECT_EQ(Hover(299, 150), 6);
    EXPECT_EQ(Hover(199, 120), 11);
    EXPECT_EQ(Hover(150, 150), 12);
    EXPECT_EQ(Hover(150, 130), 0);
    EXPECT_EQ(r.HitTest(ocPoint(150, 150)), ocWindow::crsSizeNS);
    // With the horizon locked its handles drop out and what lies beneath takes over: its right end
    // at (299, 150) now gives the right edge, 8 in place of 6.
    r.m_FixedHorizon = true;
    EXPECT_EQ(Hover(150, 150), 0);
    EXPECT_EQ(Hover(299, 150), 8);
}

TEST_F(Editing, HorizonStartWinsOverANearCorner)
{
    // The top is only 2 pixels above the horizon, so (100, 98) is exactly on the corner and still
    // within reach of the horizon's start. The start wins until the lock removes it.
    ocCropRect thin(CropRectPlain, Vector2(100, 100), Vector2(300, 100), 2, 50);
    thin.SetWindow(f.window);
    thin.HitTest(ocPoint(100, 98));
    EXPECT_EQ(thin.m_Edit, 5);
    thin.m_FixedHorizon = true;
    thin.HitTest(ocPoint(100, 98));
    EXPECT_EQ(thin.m_Edit, 1);
    thin.SetWindow(nullptr);
}

TEST_F(Editing, FixedHorizonCannotBeDragged)
{
    r.m_FixedHorizon = true;
    r.HitTest(ocPoint(150, 150)); // nothing under the pointer now
    // The hover no longer offers handle 12, so it is forced here to show that the drag itself also
    // honours the lock.
    r.m_Edit = 12;
    f.Drag(r, ocPoint(150, 150), {ocPoint(150, 170)});
    ExpectPoint(r.m_Start, 100, 150);
}

TEST_F(Editing, TopEdgePastTheBottomPushesIt)
{
    // The press at 99 is one pixel off the edge at 100, and that distance is kept: a release at
    // 230 puts the edge at 231. The bottom, at 200, is carried along, so the height is zero and
    // never negative.
    DragFrom(200, 99, 200, 230);
    EXPECT_EQ(r.m_Above + r.m_Below, 0);
    EXPECT_NEAR(r.GetCorner(CornerUpperLeft).y, 231, 1e-9); // pressed a pixel above the edge
    EXPECT_EQ(f.window->reports, 1);
}

TEST_F(Editing, LiftingTheTopLeavesTheBottom)
{
    DragFrom(200, 99, 200, 80);
    EXPECT_NEAR(r.GetCorner(CornerUpperLeft).y, 81, 1e-9);
    EXPECT_NEAR(r.GetCorner(CornerLowerLeft).y, 200, 1e-9);
}

TEST_F(Editing, HorizontalSymmetryMirrorsTheOtherSide)
{
    r.m_HSymmetric = true;
    // The left side goes from 100 to 90, and the right one mirrors it about the centre at 200, to
    // 310.
    DragFrom(99, 99, 89, 99);
    EXPECT_NEAR(r.GetCorner(CornerUpperLeft).x, 90, 1e-9);
    EXPECT_NEAR(r.GetCorner(CornerUpperRight).x, 310, 1e-9);
}

TEST_F(Editing, FixedWidthDragsBothSides)
{
    r.m_FixedWidth = true;
    // The right side moves by 20 and takes the left one with it, so the width stays 200.
    DragFrom(299, 170, 319, 170);
    ExpectPoint(r.m_Start, 120, 150);
    ExpectPoint(r.m_End, 320, 150);
}

TEST_F(Editing, SymmetricLeftEndPastTheCentreCollapses)
{
    r.m_HSymmetric = true;
    // The left end would land at 251, beyond the centre at 200. Both ends stop at the centre
    // instead of changing places.
    DragFrom(99, 120, 250, 120);
    EXPECT_EQ(r.m_Start, r.m_End);
    ExpectPoint(r.m_Start, 200, 150);
}

TEST_F(Editing, NewRectangleSpannedFromThePress)
{
    ocCropRect fresh(CropRectPlain, ocPoint(50, 60), ocSize(0, 0));
    // Handle 15 spans a new rectangle between press and pointer. The pointer ends left of the
    // press, yet the corners come out in order: x 20 to 50, y 60 to 100.
    fresh.m_Edit = 15;
    f.Drag(fresh, ocPoint(50, 60), {ocPoint(20, 100)});
    ExpectPoint(fresh.GetCorner(CornerUpperLeft), 20, 60);
    ExpectPoint(fresh.GetCorner(CornerLowerRight), 50, 100);
    fresh.SetWindow(nullptr);
}
