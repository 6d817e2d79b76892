// Stitching points shown over a source photograph, an alignable image and the view of their pair:
// placement, the pull-back onto picture, hit tests, drags, keys, zoom points, bounds, drawing,
// the two ends edited in different windows, and the record.
#include "support/octest.h"
#include "record_io.h"
#include "stitch_support.h"

#include "services/CoreGlobals.h"
#include "services/ocException.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <memory>

using dectest::WindowFixture;
using stitchtest::Pair;
using stitchtest::PairView;

namespace
{
// The second image lies at (120, 5) in the first; both are 200 x 150.
// This end at (60, 85) of the first image and of the view; that end at (45, 83) of the second
// image, (165, 88) in the view.
const Vector2 kThisSpot(-40, 10);
const Vector2 kThatSpot(-55, 8);

struct MarkerFixture : WindowFixture
{
    MarkerFixture() : pair(true, 120, 5), view(pair.a.get()), otherView(pair.b.get()), marker(pair.a.get(), pair.b.get())
    {
        marker.SetThisSpotSource(kThisSpot);
        marker.SetThatSpotSource(kThatSpot);
        marker.SetId('3');
        Show(&view);
    }
    // Shows the image in the window and attaches the marker to it.
    void Show(ocImage* image, double scale = 1.0)
    {
        window->current = image;
        window->SetScale(scale);
        marker.SetWindow(nullptr);
        marker.SetWindow(window);
    }
    Pair pair;
    PairView view;
    PairView otherView;
    ocStitchDecoration marker;
};

void ExpectSpot(Vector2 actual, Vector2 expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

wxImage Drawn(ocDecoration& d)
{
    wxBitmap bitmap(300, 200, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    d.DrawAtWithScale(&dc, wxRegion(0, 0, 300, 200), 0, 0, 1.0);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

wxColour At(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool AllWhite(const wxImage& image)
{
    const unsigned char* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight() * 3; i++)
        if (p[i] != 255)
            return false;
    return true;
}

wxKeyEvent Key(int code, bool shift = false)
{
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = code;
    key.SetShiftDown(shift);
    return key;
}
} // namespace

TEST(StitchPoint, NewPointsAndCopies)
{
    ocStitchDecoration blank;
    EXPECT_FALSE(blank.GetEnabled());
    EXPECT_TRUE(blank.GetMovable());
    EXPECT_EQ(blank.GetId(), ' ');
    EXPECT_EQ(blank.GetThis(), nullptr);
    EXPECT_EQ(blank.GetRelativeError(), -1.0);

    Pair pair(true, 120, 5);
    WindowFixture f;
    PairView view(pair.a.get());
    f.window->current = &view;
    ocStitchDecoration marker(pair.a.get(), pair.b.get());
    EXPECT_TRUE(marker.GetEnabled());
    EXPECT_TRUE(marker.GetMovable());
    EXPECT_FALSE(marker.GetSelected());
    EXPECT_FALSE(marker.GetImmortal());
    EXPECT_EQ(marker.GetPosition(), ocPoint(0, 0));
    EXPECT_EQ(marker.GetSize(), ocSize(0, 0));
    EXPECT_EQ(marker.GetId(), ' ');
    EXPECT_FALSE(marker.IsThisSpotDefined() || marker.IsThatSpotDefined() || marker.IsDefined());
    EXPECT_EQ(marker.GetRelativeError(), -1.0);
    EXPECT_EQ(marker.GetBounds(), ocRect(-10000, -10000, -10000, -10000));
    marker.SetWindow(f.window);
    EXPECT_TRUE(AllWhite(Drawn(marker)));

    marker.SetId('7');
    marker.SetThisSpotSource(kThisSpot);
    marker.SetThatSpotSource(kThatSpot);
    marker.SetRelativeError(0.25);
    std::unique_ptr<ocDecoration> copy(marker.Clone());
    auto* c = dynamic_cast<ocStitchDecoration*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetId(), '7');
    EXPECT_EQ(c->GetThis(), pair.a.get());
    EXPECT_EQ(c->GetThat(), pair.b.get());
    EXPECT_TRUE(c->IsDefined());
    EXPECT_EQ(c->GetRelativeError(), 0.25);
    EXPECT_EQ(c->GetWindow(), nullptr);
    // Without a window the copy's bounds hold both ends, as the view of the pair shows them.
    EXPECT_EQ(c->GetPosition(), ocPoint(30, 64));
    EXPECT_EQ(c->GetSize(), ocSize(165, 29));
    marker.SetWindow(nullptr);
}

TEST(StitchPoint, PlacingASpotIgnoresMovesBelowAHundredthOfAPixel)
{
    MarkerFixture f;
    ocStitchDecoration marker(f.pair.a.get(), f.pair.b.get());
    f.window->current = f.pair.a.get();
    marker.SetWindow(f.window);
    const Vector2 spot(10.0, 10.0);
    EXPECT_TRUE(marker.SetThisSpotSource(spot));
    EXPECT_TRUE(marker.IsThisSpotDefined());
    EXPECT_FALSE(marker.IsThatSpotDefined());
    // Position and size follow the end shown.
    EXPECT_EQ(marker.GetPosition(), ocPoint(80, 64));
    EXPECT_EQ(marker.GetSize(), ocSize(35, 26));
    const size_t repaints = f.window->invalidated.size();
    EXPECT_FALSE(marker.SetThisSpotSource(Vector2(10.005, 9.995)));
    EXPECT_EQ(f.window->invalidated.size(), repaints);
    EXPECT_TRUE(marker.SetThisSpotSource(Vector2(10.02, 10.0)));
    EXPECT_GT(f.window->invalidated.size(), repaints);
    // An end made undefined takes any placement again.
    marker.ResetThisSpotDefined();
    EXPECT_TRUE(marker.SetThisSpotSource(Vector2(10.02, 10.0)));
    marker.SetWindow(nullptr);
}

TEST(StitchPoint, WarpedSpotsArePulledBackOntoPicture)
{
    Pair pair(true, 120, 5);
    ocStitchDecoration marker(pair.a.get(), pair.b.get());
    struct Case
    {
        Vector2 asked, expected;
        double tolerance;
    } cases[] = {
        {{-20, 30}, {-20, 30}, 0},           // on picture: kept as given
        {{99.3, 0}, {99.3, 0}, 0},           // half a pixel further out is still picture
        {{99.7, 0}, {99.55, 0}, 0.06},       // too near the edge: half a pixel inside the last pixel
        {{150, 0}, {99.55, 0}, 0.06},        // beyond the edge, back along the line to the centre
        {{300, 225}, {99.6, 74.7}, 0.1},     // beyond the corner
        {{0, 0}, {0, 0}, 0},                 // the centre itself
    };
    for (const Case& c : cases)
    {
        marker.ResetThisSpotDefined();
        EXPECT_TRUE(marker.SetThisSpotWarped(c.asked));
        ExpectSpot(marker.GetThisSpotSource(), c.expected, c.tolerance + 1e-12);
        EXPECT_LT(marker.GetThisSpotSource().x, 100.0);
    }

    // Pixels without picture (mask bit set) count as beyond the edge.
    pair.left->SetFunction([](int x, int y, int k) { return aligntest::Texture(x, y, k) | (x >= 150 ? 1 : 0); });
    pair.a->Invalidate();
    marker.ResetThisSpotDefined();
    marker.SetThisSpotWarped(Vector2(80, 10));
    ExpectSpot(marker.GetThisSpotSource(), Vector2(49.5, 6.19), 0.1);
}

TEST(StitchPoint, HitTestsFindTheLabelsFirstThenTheCrosses)
{
    MarkerFixture f;
    struct Case
    {
        ocPoint pt;
        bool hit;
        const char* what;
    } viewCases[] = {
        {{60, 85}, true, "this cross"},
        {{69, 94}, true, "this cross, tolerance"},
        {{70, 85}, false, "beyond this cross"},
        {{40, 70}, true, "this label"},
        {{28, 70}, false, "left of this label: no tolerance there"},
        {{165, 88}, true, "that cross"},
        {{190, 66}, true, "that label"},
        {{198, 86}, true, "that label, tolerance"},
        {{100, 20}, false, "nothing"},
    };
    for (const Case& c : viewCases)
        EXPECT_EQ(f.Hover(f.marker, c.pt) == ocWindow::crsMyHand, c.hit) << c.what;

    // Each image shows its own end only.
    f.Show(f.pair.b.get());
    EXPECT_EQ(f.Hover(f.marker, ocPoint(45, 83)), ocWindow::crsMyHand);
    EXPECT_EQ(f.Hover(f.marker, ocPoint(60, 85)), nullptr);
    f.Show(f.pair.left.get());
    EXPECT_EQ(f.Hover(f.marker, ocPoint(60, 85)), ocWindow::crsMyHand);
    EXPECT_EQ(f.Hover(f.marker, ocPoint(45, 83)), nullptr);

    // Zoomed in, the tolerance shrinks to five window pixels.
    f.Show(&f.view, 2.0);
    EXPECT_EQ(f.Hover(f.marker, ocPoint(64, 85)), ocWindow::crsMyHand);
    EXPECT_EQ(f.Hover(f.marker, ocPoint(66, 85)), nullptr);

    f.Show(&f.view);
    f.marker.SetMovable(false);
    EXPECT_EQ(f.Hover(f.marker, ocPoint(60, 85)), nullptr);
    f.marker.SetMovable(true);
    f.marker.SetEnabled(false);
    EXPECT_EQ(f.Hover(f.marker, ocPoint(60, 85)), nullptr);
    f.marker.SetWindow(nullptr);
}

TEST(StitchPoint, OverlappingLabelsGoToTheNearerLabelCentreThatEndOnATie)
{
    MarkerFixture f;
    // This end at (160, 85), that end 35 pixels to its left in the view: their labels overlap.
    f.marker.SetThisSpotWarped(Pair::Spot(f.pair.a.get(), 160, 85));
    f.marker.SetThatSpotWarped(Pair::Spot(f.pair.b.get(), 125 - 120, 85 - 5));
    struct Case
    {
        ocPoint pt;
        bool thisEnd;
    } cases[] = {{{142, 71}, false}, {{144, 71}, true}, {{140, 71}, false}, {{150, 75}, true}};
    for (const Case& c : cases)
    {
        // A drag of one pixel to the right tells which end was grabbed.
        const Vector2 thisBefore = f.marker.GetThisSpotWarped(), thatBefore = f.marker.GetThatSpotWarped();
        f.Drag(f.marker, c.pt, {ocPoint(c.pt.x + 1, c.pt.y)});
        ExpectSpot(f.marker.GetThisSpotWarped(), Vector2(thisBefore.x + (c.thisEnd ? 1 : 0), thisBefore.y));
        ExpectSpot(f.marker.GetThatSpotWarped(), Vector2(thatBefore.x + (c.thisEnd ? 0 : 1), thatBefore.y));
    }
    f.marker.SetWindow(nullptr);
}

namespace
{
// An alignable image whose warped grid is its photograph enlarged twice about the centre.
class DoubledImage : public ocAlignableFullFilterImage
{
public:
    explicit DoubledImage(ocImage* source) : ocAlignableFullFilterImage(source) {}
    Vector2 ToWarped(Vector2 p) override { return Vector2(2 * p.x, 2 * p.y); }
    Vector2 ToSource(Vector2 p) override { return Vector2(p.x / 2, p.y / 2); }
};
} // namespace

TEST(StitchPoint, DragsFollowTheMouseInTheCoordinatesOfTheImageShown)
{
    MarkerFixture f;
    DoubledImage doubled(f.pair.left.get());
    doubled.SetDocument(&f.pair.doc);
    ocStitchDecoration& m = f.marker;
    m.SetThisAndThat(&doubled, f.pair.b.get());
    m.SetThisSpotSource(Vector2(-20, 5));

    // Over the photograph the drag moves the source spot by the mouse's way.
    f.Show(f.pair.left.get());
    f.Drag(m, ocPoint(80, 80), {ocPoint(81, 82), ocPoint(84, 82)});
    ExpectSpot(m.GetThisSpotSource(), Vector2(-16, 7));
    EXPECT_EQ(f.window->reports.size(), 1u);
    EXPECT_FALSE(m.GetChanged());

    // Over the alignable image it moves the warped spot.
    f.Show(&doubled);
    f.Drag(m, ocPoint(68, 89), {ocPoint(72, 87)});
    ExpectSpot(m.GetThisSpotWarped(), Vector2(-28, 12));
    ExpectSpot(m.GetThisSpotSource(), Vector2(-14, 6));
    EXPECT_EQ(f.window->reports.size(), 2u);

    // In the view of the pair that end is dragged where the second image lies.
    f.Show(&f.view);
    f.Drag(m, ocPoint(165, 88), {ocPoint(160, 90)});
    ExpectSpot(m.GetThatSpotWarped(), Vector2(-60, 10));
    EXPECT_EQ(f.window->reports.size(), 3u);

    // A press beside both ends moves nothing and reports nothing.
    f.Drag(m, ocPoint(10, 10), {ocPoint(30, 30)});
    EXPECT_EQ(f.window->reports.size(), 3u);

    // Dragged beyond the edge, the end stays on picture.
    f.Show(f.pair.b.get());
    f.Drag(m, ocPoint(40, 85), {ocPoint(260, 85)});
    EXPECT_LT(m.GetThatSpotWarped().x, 100.0);
    EXPECT_GT(m.GetThatSpotWarped().x, 99.4);
    m.SetWindow(nullptr);
}

TEST(StitchPoint, ArrowKeysMoveTheEndOfTheImageShownAndReportAtOnce)
{
    MarkerFixture f;
    ocImage unrelated;
    struct Case
    {
        ocImage* shown;
        int key;
        bool shift;
        Vector2 thisMove, thatMove;
        const char* what;
    } cases[] = {
        {f.pair.left.get(), WXK_RIGHT, false, {1, 0}, {0, 0}, "first photograph"},
        {f.pair.right.get(), WXK_DOWN, false, {0, 0}, {0, 1}, "second photograph"},
        {f.pair.a.get(), WXK_LEFT, false, {-1, 0}, {0, 0}, "first image"},
        {f.pair.b.get(), WXK_UP, true, {0, 0}, {0, -10}, "second image"},
        {&f.view, WXK_RIGHT, true, {10, 0}, {0, 0}, "view of the pair"},
        {&f.otherView, WXK_RIGHT, false, {0, 0}, {0, 0}, "view of another pair"},
        {&unrelated, WXK_LEFT, false, {0, 0}, {0, 0}, "unrelated image"},
    };
    for (const Case& c : cases)
    {
        f.Show(c.shown);
        const Vector2 thisBefore = f.marker.GetThisSpotSource(), thatBefore = f.marker.GetThatSpotSource();
        const size_t reports = f.window->reports.size();
        wxKeyEvent key = Key(c.key, c.shift);
        EXPECT_EQ(f.marker.OnKeyDown(key, ocPoint(0, 0)), &f.window->GetCursor()) << c.what;
        ExpectSpot(f.marker.GetThisSpotSource(), Vector2(thisBefore.x + c.thisMove.x, thisBefore.y + c.thisMove.y));
        ExpectSpot(f.marker.GetThatSpotSource(), Vector2(thatBefore.x + c.thatMove.x, thatBefore.y + c.thatMove.y));
        EXPECT_EQ(f.window->reports.size(), reports + 1) << c.what;
    }

    // Another key is not used for moving, yet counts as taken; nothing is reported.
    f.Show(f.pair.a.get());
    const size_t reports = f.window->reports.size();
    wxKeyEvent letter = Key('A');
    EXPECT_EQ(f.marker.OnKeyDown(letter, ocPoint(0, 0)), &f.window->GetCursor());
    EXPECT_EQ(f.marker.OnKeyUp(letter, ocPoint(0, 0)), &f.window->GetCursor());
    EXPECT_EQ(f.window->reports.size(), reports);
    // While the button is down the keys are left alone.
    f.window->m_lButtonDown = true;
    wxKeyEvent arrow = Key(WXK_LEFT);
    EXPECT_EQ(f.marker.OnKeyDown(arrow, ocPoint(0, 0)), nullptr);
    EXPECT_EQ(f.window->reports.size(), reports);
    f.window->m_lButtonDown = false;
    f.marker.SetWindow(nullptr);
}

TEST(StitchPoint, ZoomPointIsTheEndShownRoundedHalfToEven)
{
    MarkerFixture f;
    ocImage unrelated;
    f.marker.SetThisSpotSource(Vector2(-39.5, 10.5));  // (60.5, 85.5) in the first image
    struct Case
    {
        ocImage* shown;
        ocPoint expected;
    } cases[] = {
        {f.pair.left.get(), {60, 86}}, {f.pair.a.get(), {60, 86}},           {f.pair.right.get(), {45, 83}},
        {f.pair.b.get(), {45, 83}},    {&f.view, {60, 86}},                  {&f.otherView, {-10000, -10000}},
        {&unrelated, {-10000, -10000}},
    };
    for (const Case& c : cases)
    {
        f.Show(c.shown);
        EXPECT_EQ(f.marker.GetZoomPoint(), c.expected);
    }
    f.marker.SetWindow(nullptr);
    EXPECT_EQ(f.marker.GetZoomPoint(), ocPoint(-10000, -10000));
}

TEST(StitchPoint, BoundsHoldTheEndsShown)
{
    MarkerFixture f;
    const ocRect thisBox(30, 65, 64, 90), thatInImage(40, 75, 62, 88), thatInView(160, 195, 67, 93);
    struct Case
    {
        ocImage* shown;
        bool thisDefined, thatDefined;
        double scale;
        ocRect expected;
    } cases[] = {
        {f.pair.a.get(), true, true, 1, thisBox},
        {f.pair.left.get(), true, true, 1, thisBox},
        {f.pair.b.get(), true, true, 1, thatInImage},
        {&f.view, true, true, 1, ocRect(30, 195, 64, 93)},
        {&f.view, true, false, 1, thisBox},
        {&f.view, false, true, 1, thatInView},
        {f.pair.b.get(), true, false, 1, thisBox},
        {&f.view, true, false, 2, ocRect(45, 63, 74, 88)},
        {&f.view, false, false, 1, ocRect(-10000, -10000, -10000, -10000)},
    };
    for (const Case& c : cases)
    {
        f.marker.SetThisSpotSource(kThisSpot);
        f.marker.SetThatSpotSource(kThatSpot);
        if (!c.thisDefined)
            f.marker.ResetThisSpotDefined();
        if (!c.thatDefined)
            f.marker.ResetThatSpotDefined();
        f.Show(c.shown, c.scale);
        EXPECT_EQ(f.marker.GetBounds(), c.expected);
        // Attaching to a window takes position and size from the bounds.
        EXPECT_EQ(f.marker.GetPosition(), ocPoint(c.expected.left, c.expected.top));
    }
    f.marker.SetWindow(nullptr);
}

TEST(StitchPoint, DrawsCrossesAndLabelsInTheStateColours)
{
    MarkerFixture f;
    ocActivatedWindow::SetActive(f.window);
    wxImage image = Drawn(f.marker);
    EXPECT_EQ(At(image, 60, 82), colorActive);   // this cross
    EXPECT_EQ(At(image, 168, 88), colorActive);  // that cross
    EXPECT_EQ(At(image, 32, 66), colorActive);   // this label, up and to the left
    EXPECT_EQ(At(image, 193, 80), colorActive);  // that label, up and to the right
    EXPECT_EQ(At(image, 85, 75), *wxWHITE);      // no label to the right of this end
    EXPECT_EQ(At(image, 140, 80), *wxWHITE);     // none to the left of that end

    f.marker.SetSelected(true);
    EXPECT_EQ(At(Drawn(f.marker), 32, 66), colorSelected);
    f.marker.SetSelected(false);
    ocActivatedWindow::SetActive(nullptr);
    EXPECT_EQ(At(Drawn(f.marker), 32, 66), colorInactive);
    f.marker.SetEnabled(false);
    EXPECT_EQ(At(Drawn(f.marker), 32, 66), colorDisabled);

    // Shown over the second image, only that end is drawn, at its place there.
    f.marker.SetEnabled(true);
    f.Show(f.pair.b.get());
    image = Drawn(f.marker);
    EXPECT_NE(At(image, 45, 80), *wxWHITE);
    EXPECT_EQ(At(image, 60, 82), *wxWHITE);
    f.marker.SetVisible(false);
    EXPECT_TRUE(AllWhite(Drawn(f.marker)));
    f.marker.SetWindow(nullptr);
}

TEST(StitchPoint, EndsPlacedInOneWindowAreFoundInTheOthers)
{
    Pair pair(true, 120, 5);
    PairView view(pair.a.get());
    WindowFixture first, second, both;
    first.window->current = pair.a.get();
    second.window->current = pair.b.get();
    both.window->current = &view;

    // The first end is placed over the first image, as a press there does.
    ocStitchDecoration marker(pair.a.get(), pair.b.get());
    marker.SetId('1');
    marker.SetWindow(first.window);
    marker.SetThisSpotWarped(Pair::Spot(pair.a.get(), 60, 85));
    EXPECT_EQ(first.Hover(marker, ocPoint(60, 85)), ocWindow::crsMyHand);

    // Its copy over the second image gets the other end, which is then dragged there.
    std::unique_ptr<ocDecoration> inSecond(marker.Clone());
    auto* s = static_cast<ocStitchDecoration*>(inSecond.get());
    s->SetWindow(second.window);
    EXPECT_EQ(second.Hover(*s, ocPoint(60, 85)), nullptr);
    s->SetThatSpotWarped(Pair::Spot(pair.b.get(), 45, 83));
    second.Drag(*s, ocPoint(45, 83), {ocPoint(48, 81)});
    ASSERT_EQ(second.window->reports.size(), 1u);
    EXPECT_EQ(second.window->reports[0], s);
    EXPECT_TRUE(s->IsDefined());

    // A copy in the view of the pair shows both ends, the second at the pair's offset.
    std::unique_ptr<ocDecoration> inView(s->Clone());
    auto* v = static_cast<ocStitchDecoration*>(inView.get());
    v->SetWindow(both.window);
    EXPECT_EQ(v->GetBounds(), ocRect(30, 198, 64, 91));
    EXPECT_EQ(both.Hover(*v, ocPoint(60, 85)), ocWindow::crsMyHand);
    EXPECT_EQ(both.Hover(*v, ocPoint(168, 86)), ocWindow::crsMyHand);
    EXPECT_EQ(both.Hover(*v, ocPoint(48, 81)), nullptr);

    // Taking an end back leaves the other; taking the point out of the window detaches it.
    v->ResetThatSpotDefined();
    EXPECT_FALSE(v->IsDefined());
    EXPECT_EQ(v->GetBounds(), ocRect(30, 65, 64, 90));
    EXPECT_EQ(both.Hover(*v, ocPoint(168, 86)), nullptr);
    v->SetWindow(nullptr);
    ASSERT_EQ(both.window->removed.size(), 1u);
    EXPECT_EQ(both.window->removed[0], v);
    s->SetWindow(nullptr);
    marker.SetWindow(nullptr);
}

namespace
{
// A decoration record as this version writes it, followed by the point's fields.
std::string PointRecord(int version, int id, const std::function<void(ocProjectFile&)>& images)
{
    return dectest::Written(version, [&](ocProjectFile& f) {
        f << ocPoint(1, 2) << ocSize(3, 4) << 1 << 1;
        f.WriteObjectReference(nullptr);
        f << 1 << id;
        images(f);
        f << Vector2(1.5, 2.5) << Vector2(3.5, 4.5) << 1 << 0 << 0.5;
    });
}

void NoImages(ocProjectFile& f)
{
    f.WriteObjectReference(nullptr);
    f.WriteObjectReference(nullptr);
}
} // namespace

TEST(StitchPoint, RecordRoundTripAndVersionGates)
{
    Pair pair(true, 120, 5);
    ocStitchDecoration marker(pair.a.get(), pair.b.get());
    marker.SetId('K');
    marker.SetThisSpotSource(Vector2(-40.25, 10.5));
    marker.SetThatSpotSource(Vector2(-55, 8.125));
    marker.SetRelativeError(0.375);
    for (int version : {ocProjectFile::kCurrentVersion, 505, 58})
    {
        ListOfDecorations list;
        list.Append(&marker);
        // The images' records come first, as the document writes them.
        const std::string bytes = dectest::Written(version, [&](ocProjectFile& f) {
            f.WriteObjectHeader(pair.a.get());
            f.WriteObjectHeader(pair.b.get());
            f << list;
        });
        list.Clear();
        ListOfDecorations back;
        back.DeleteContents(true);
        std::unique_ptr<wxObject> a, b;
        ASSERT_TRUE(dectest::Read(bytes, version, [&](ocProjectFile& f) {
            bool isNew;
            a.reset(f.ReadObjectReference(wxCLASSINFO(ocAlignableImage), isNew));
            b.reset(f.ReadObjectReference(wxCLASSINFO(ocAlignableImage), isNew));
            f >> back;
        })) << version;
        auto* m = dynamic_cast<ocStitchDecoration*>(back[0]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetThis(), a.get());
        EXPECT_EQ(m->GetThat(), b.get());
        EXPECT_EQ(m->GetId(), 'K');
        ExpectSpot(m->GetThisSpotSource(), Vector2(-40.25, 10.5));
        ExpectSpot(m->GetThatSpotSource(), Vector2(-55, 8.125));
        EXPECT_TRUE(m->IsDefined());
        EXPECT_EQ(m->GetRelativeError(), 0.375);
        EXPECT_EQ(m->GetPosition(), marker.GetPosition());
        EXPECT_EQ(m->GetSize(), marker.GetSize());
    }

    // Only the low byte of the id counts; files up to version 52 hold no error.
    const std::string full = PointRecord(53, 0x141, NoImages);
    for (int version : {52, 53})
    {
        ocStitchDecoration read;
        const std::string bytes = version == 52 ? full.substr(0, full.size() - 8) : full;
        ASSERT_TRUE(dectest::Read(bytes, version, [&](ocProjectFile& f) { read.Serialize(f); }));
        EXPECT_EQ(read.GetId(), 'A');
        EXPECT_TRUE(read.IsThisSpotDefined());
        EXPECT_FALSE(read.IsThatSpotDefined());
        ExpectSpot(read.GetThatSpotSource(), Vector2(3.5, 4.5));
        EXPECT_EQ(read.GetRelativeError(), version == 52 ? -1.0 : 0.5);
    }

    // A record cut short abandons the load.
    const std::string current = PointRecord(ocProjectFile::kCurrentVersion, '1', NoImages);
    ocStitchDecoration read;
    EXPECT_THROW(dectest::Read(current.substr(0, current.size() - 4), ocProjectFile::kCurrentVersion,
                               [&](ocProjectFile& f) { read.Serialize(f); }),
                 ocException);
}

namespace
{
void ReadList(ocProjectFile& f)
{
    ListOfDecorations list;
    list.DeleteContents(true);
    f >> list;
}
} // namespace

TEST(StitchPoint, RecordCarriesImagesNotWrittenBefore)
{
    Pair pair(true, 120, 5);
    pair.a->m_NotesTitle = wxS("this");
    pair.b->m_NotesTitle = wxS("that");
    ocStitchDecoration first(pair.a.get(), pair.b.get());
    first.SetThisSpotSource(Vector2(-40.25, 10.5));
    ocStitchDecoration second(pair.b.get(), pair.a.get());
    second.SetId('2');
    ListOfDecorations list;
    list.Append(&first);
    list.Append(&second);
    const std::string bytes = dectest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f << list; });
    list.Clear();

    // The first point carries both images in full, the second names them again.
    const size_t before = dectest::LiveImages();
    ListOfDecorations back;
    back.DeleteContents(true);
    ASSERT_TRUE(dectest::Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> back; }));
    ASSERT_EQ(back.GetCount(), 2u);
    auto* m = static_cast<ocStitchDecoration*>(back[0]);
    auto* n = static_cast<ocStitchDecoration*>(back[1]);
    ocAlignableImage* a = m->GetThis();
    ocAlignableImage* b = m->GetThat();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->m_Source, nullptr);
    std::unique_ptr<ocImage> aSource(a->m_Source), bSource(b->m_Source);
    std::unique_ptr<ocAlignableImage> aOwned(a), bOwned(b);
    EXPECT_TRUE(a->IsKindOf(wxCLASSINFO(ocAlignableFullFilterImage)));
    EXPECT_EQ(a->m_NotesTitle, wxS("this"));
    EXPECT_EQ(b->m_NotesTitle, wxS("that"));
    EXPECT_EQ(a->m_Width, 200);
    EXPECT_EQ(a->m_Type, wxS("warped"));
    EXPECT_EQ(aSource->m_Width, 200);
    EXPECT_EQ(n->GetThis(), b);
    EXPECT_EQ(n->GetThat(), a);
    EXPECT_EQ(n->GetId(), '2');
    ExpectSpot(m->GetThisSpotSource(), Vector2(-40.25, 10.5));
    EXPECT_TRUE(m->IsThisSpotDefined());
    EXPECT_EQ(dectest::LiveImages(), before + 4);

    // Cut anywhere, the images read so far go again.
    dectest::ExpectCutShortRefused(bytes, ocProjectFile::kCurrentVersion, ReadList);
    // So do they when an end names an image that cannot be aligned.
    ocImage plain;
    plain.m_Computed = true;
    const std::string wrongKind = PointRecord(ocProjectFile::kCurrentVersion, '1', [&](ocProjectFile& f) {
        f.WriteObject(pair.a.get());
        f.WriteObject(&plain);
    });
    const size_t beforeWrong = dectest::LiveImages();
    ocStitchDecoration wrong;
    EXPECT_THROW(dectest::Read(wrongKind, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { wrong.Serialize(f); }),
                 ocException);
    EXPECT_EQ(wrong.GetThis(), nullptr);
    EXPECT_EQ(dectest::LiveImages(), beforeWrong);
}
