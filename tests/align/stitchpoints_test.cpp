// Stitching points seen from the alignable image: the points a press in a pane of the pair's view
// makes or completes, the offset they set (and the overlap centres that keep it through lens
// changes), its limits, and the pair alignment that starts from them.
#include "align_support.h"
#include "window_support.h"

#include "decorations/ocPairView.h"
#include "decorations/ocStitchDecoration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace aligntest;

namespace
{
class PairView : public ocImage, public ocPairView
{
public:
    PairView(ocAlignableImage* first, ocAlignableImage* second) : m_First(first), m_Second(second) {}
    ocAlignableImage* GetFirstImage() override { return m_First; }
    ocAlignableImage* GetSecondImage() override { return m_Second; }

private:
    ocAlignableImage* m_First;
    ocAlignableImage* m_Second;
};

// Two 200 x 150 views of the plane, the second 120 columns and 3 rows further on.
struct Pair
{
    ocPanoramaDoc doc;
    std::unique_ptr<FunctionImage> left, right;
    std::unique_ptr<ocAlignableFullFilterImage> a, b;

    explicit Pair(int dx = 120, int dy = 3)
    {
        MakeDocument(doc, true);
        left = std::make_unique<FunctionImage>(&doc, 200, 150, PlaneView(0, 0));
        right = std::make_unique<FunctionImage>(&doc, 200, 150, PlaneView(dx, dy));
        a = Wrap<ocAlignableFullFilterImage>(doc, left.get());
        b = Wrap<ocAlignableFullFilterImage>(doc, right.get(), a.get());
    }

    // A point on A (this end) and B (that end), both ends in source coordinates.
    ocStitchDecoration* Point(char id, Vector2 onA, Vector2 onB)
    {
        ocStitchDecoration* p = new ocStitchDecoration(a.get(), b.get());
        p->SetId(static_cast<unsigned char>(id));
        p->SetThisSpotSource(onA);
        p->SetThatSpotSource(onB);
        return p;
    }
};

ocDecoration* Press(ocAlignableImage* image, ocWindow* window, ocPoint at)
{
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    return image->OnLButtonDown(window, down, at);
}

std::string Ids(ListOfDecorations& list)
{
    std::string ids;
    for (ocDecoration* d : list)
        if (auto* s = dynamic_cast<ocStitchDecoration*>(d))
            ids += static_cast<char>(s->GetId());
    return ids;
}
} // namespace

TEST(StitchingPoints, PressCompletesOrCreatesTheLowestId)
{
    Pair p;
    PaneFixture panes;
    PairView view(p.a.get(), p.b.get());
    ListWindow* pane = panes.pane;

    // '1' is complete; '3' misses its end on B.
    pane->decorations.Append(p.Point('1', Vector2(10, 10), Vector2(-110, 7)));
    ocStitchDecoration* three = p.Point('3', Vector2(20, 20), Vector2());
    three->ResetThatSpotDefined();
    pane->decorations.Append(three);

    // Outside the pair's view no point is made: the press completes '3'.
    ocStitchDecoration* done = dynamic_cast<ocStitchDecoration*>(Press(p.b.get(), pane, ocPoint(50, 40)));
    ASSERT_EQ(done, three);
    EXPECT_TRUE(three->IsThatSpotDefined());
    EXPECT_EQ(three->GetThatSpotWarped(), Vector2(50 - 100, 40 - 75));

    // In the view the free id '2' comes first: a new point of the view's pair, the pressed end set.
    three->ResetThatSpotDefined();
    panes.owner->current = &view;
    std::unique_ptr<ocDecoration> made(Press(p.b.get(), pane, ocPoint(30, 60)));
    auto* two = dynamic_cast<ocStitchDecoration*>(made.get());
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->GetId(), '2');
    EXPECT_EQ(two->GetThis(), p.a.get());
    EXPECT_EQ(two->GetThat(), p.b.get());
    EXPECT_FALSE(two->IsThisSpotDefined());
    EXPECT_TRUE(two->IsThatSpotDefined());
    EXPECT_EQ(two->GetThatSpotWarped(), Vector2(30 - 100, 60 - 75));
    EXPECT_TRUE(two->GetChanged());

    // A press on A makes the new point's this end.
    std::unique_ptr<ocDecoration> onA(Press(p.a.get(), pane, ocPoint(150, 70)));
    auto* alsoTwo = dynamic_cast<ocStitchDecoration*>(onA.get());
    ASSERT_NE(alsoTwo, nullptr);
    EXPECT_TRUE(alsoTwo->IsThisSpotDefined());
    EXPECT_FALSE(alsoTwo->IsThatSpotDefined());
    EXPECT_EQ(Ids(pane->decorations), "13");
}

TEST(StitchingPoints, IdZeroIsNeverUsedAndThirtyFiveIsTheLimit)
{
    Pair p;
    PaneFixture panes;
    PairView view(p.a.get(), p.b.get());
    panes.owner->current = &view;
    ListWindow* pane = panes.pane;

    // A point with id '0' missing B's end is left alone; the press takes '1'.
    ocStitchDecoration* zero = p.Point('0', Vector2(1, 1), Vector2());
    zero->ResetThatSpotDefined();
    pane->decorations.Append(zero);
    std::unique_ptr<ocDecoration> first(Press(p.b.get(), pane, ocPoint(5, 5)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<ocStitchDecoration*>(first.get())->GetId(), '1');
    EXPECT_FALSE(zero->IsThatSpotDefined());

    const std::string all = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char id : all)
        pane->decorations.Append(p.Point(id, Vector2(1, 1), Vector2(2, 2)));
    EXPECT_EQ(Press(p.b.get(), pane, ocPoint(5, 5)), nullptr);
    EXPECT_EQ(Press(p.a.get(), pane, ocPoint(5, 5)), nullptr);
}

TEST(StitchingPoints, OffsetFromPoints)
{
    Pair p;
    // a - c of (101.4, -3.6) and (102.6, -2.4): the mean (102, -3), halves to even.
    p.a->AddTailDecoration(p.Point('1', Vector2(111.4, 6.4), Vector2(10, 10)));
    p.a->AddTailDecoration(p.Point('2', Vector2(92.6, -12.4), Vector2(-10, -10)));
    // A point with one end only does not count.
    ocStitchDecoration* half = p.Point('3', Vector2(500, 500), Vector2());
    half->ResetThatSpotDefined();
    p.a->AddTailDecoration(half);
    ASSERT_TRUE(p.b->UpdateDelta(false));
    EXPECT_EQ(p.b->m_DeltaX, 102);
    EXPECT_EQ(p.b->m_DeltaY, -3);
    // The overlap centre is halfway between the image centres, seen from each image.
    EXPECT_EQ(p.b->m_ReferenceMidpoint, Vector2(51, -1.5));
    EXPECT_EQ(p.b->m_SourceMidpoint, Vector2(-51, 1.5));

    // Unchanged: false, and the centres stay as they are.
    p.b->m_ReferenceMidpoint = Vector2(7, 7);
    EXPECT_FALSE(p.b->UpdateDelta(false));
    EXPECT_EQ(p.b->m_ReferenceMidpoint, Vector2(7, 7));

    // Halves go to the even neighbour: 100.5 -> 100, 2.5 -> 2.
    p.a->m_Decorations.DeleteContents(true);
    p.a->m_Decorations.Clear();
    p.a->AddTailDecoration(p.Point('1', Vector2(100.5, 2.5), Vector2()));
    ASSERT_TRUE(p.b->UpdateDelta(false));
    EXPECT_EQ(p.b->m_DeltaX, 100);
    EXPECT_EQ(p.b->m_DeltaY, 2);
}

TEST(StitchingPoints, OffsetFromOverlapCentres)
{
    Pair p;
    EXPECT_FALSE(p.b->UpdateDelta(false)); // nothing to go by
    EXPECT_EQ(p.b->m_DeltaX, 0);
    p.b->m_ReferenceMidpoint = Vector2(60.2, 1.4);
    p.b->m_SourceMidpoint = Vector2(-60, -1.6);
    ASSERT_TRUE(p.b->UpdateDelta(false));
    EXPECT_EQ(p.b->m_DeltaX, 120);
    EXPECT_EQ(p.b->m_DeltaY, 3);
    // The centres are what the offset came from: they stay.
    EXPECT_EQ(p.b->m_ReferenceMidpoint, Vector2(60.2, 1.4));
}

TEST(StitchingPoints, OffsetLimits)
{
    struct Case
    {
        Vector2 sum;
        int dx, dy;
    };
    // A reference 2000 x 2000: dx at least 1 and below the width, dy within the height.
    const Case cases[] = {{{0, 5}, 1, 5}, {{3000, 0}, 1999, 0}, {{10, -2500}, 10, -1999}, {{-40, 2000}, 1, 1999}};
    for (const Case& c : cases)
    {
        Pair p;
        p.a->SetAlignableWidth(2000);
        p.a->SetAlignableHeight(2000);
        p.a->AddTailDecoration(p.Point('1', c.sum, Vector2()));
        p.b->UpdateDelta(false);
        EXPECT_EQ(p.b->m_DeltaX, c.dx) << c.sum.x << "," << c.sum.y;
        EXPECT_EQ(p.b->m_DeltaY, c.dy) << c.sum.x << "," << c.sum.y;
    }
}

namespace
{
// An image whose picture covers columns [left, right) of rows [top, bottom) only.
class Spans : public ocAlignableImage
{
public:
    Spans() = default;
    explicit Spans(ocImage* source) : ocAlignableImage(source) {}
    int GetLeftX(int row) override { return row >= top && row < bottom ? left : AlignableWidth(); }
    int GetRightX(int row) override { return row >= top && row < bottom ? right : 0; }

    int left = 0, right = 0, top = 0, bottom = 0;
};
} // namespace

TEST(StitchingPoints, SpansMakeThePicturesOverlap)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, true);
    FunctionImage source(&doc, 20, 20, PlaneView(0, 0));
    auto a = Wrap<Spans>(doc, &source);
    auto b = Wrap<Spans>(doc, &source, a.get());
    for (Spans* s : {a.get(), b.get()})
    {
        s->SetAlignableWidth(2000);
        s->SetAlignableHeight(40);
        s->bottom = 40;
    }
    a->right = 1500; // A's picture ends at its column 1500
    b->left = 20;    // B's starts at its column 20
    b->right = 2000;
    auto point = [&](Vector2 sum) {
        a->m_Decorations.DeleteContents(true);
        a->m_Decorations.Clear();
        auto* s = new ocStitchDecoration(a.get(), b.get());
        s->SetId('1');
        s->SetThisSpotSource(sum);
        s->SetThatSpotSource(Vector2());
        a->AddTailDecoration(s);
    };

    // At 1490 the gap is 1490 + 20 - 1500 = 10: the pictures then share one column at 1479.
    point(Vector2(1490, 0));
    ASSERT_TRUE(b->UpdateDelta(true));
    EXPECT_EQ(b->m_DeltaX, 1479);
    // Without spans the points alone decide.
    ASSERT_TRUE(b->UpdateDelta(false));
    EXPECT_EQ(b->m_DeltaX, 1490);

    // Rows: A's picture in rows 10 .. 29, B's in 5 .. 39. Placed 26 rows down, B's first picture
    // row would meet A's last: it moves up to share rows; placed 36 rows up, B's last picture row
    // would not reach A's first: it moves down.
    a->top = 10;
    a->bottom = 30;
    b->top = 5;
    point(Vector2(1000, 26));
    ASSERT_TRUE(b->UpdateDelta(true));
    EXPECT_EQ(b->m_DeltaY, 29 - 5 - 1);
    point(Vector2(1000, -36));
    ASSERT_TRUE(b->UpdateDelta(true));
    EXPECT_EQ(b->m_DeltaY, 10 - 39 + 1);
}

TEST(StitchingPoints, AlignmentStartsFromThePoints)
{
    // B shows the plane 120 columns and 3 rows on. A point that says (118, 4) places B there and
    // the search at full resolution (range 2) finds the true offset without a pyramid.
    Pair p(120, 3);
    p.doc.m_SearchRange = 2;
    p.a->AddTailDecoration(p.Point('1', Vector2(18, 4), Vector2(-100, 0)));
    p.b->Align(true);
    EXPECT_EQ(p.b->m_DeltaX, 120);
    EXPECT_EQ(p.b->m_DeltaY, 3);
    EXPECT_EQ(p.b->pyramid, nullptr);
    EXPECT_EQ(p.a->pyramid, nullptr);

    // Without the flag the points are passed over and the pyramids searched.
    p.b->m_DeltaX = p.b->m_DeltaY = 0;
    p.b->Align(false);
    EXPECT_EQ(p.b->m_DeltaX, 120);
    EXPECT_EQ(p.b->m_DeltaY, 3);
    EXPECT_NE(p.b->pyramid, nullptr);
}
