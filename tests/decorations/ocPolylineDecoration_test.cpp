#include "support/octest.h"
#include "test_window.h"

#include "decorations/ocPolylineDecoration.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using dectest::WindowFixture;

namespace
{
// What the owner sees in each report.
struct Seen
{
    bool press, release, key;
    ocPoint pressPoint, current;
    int active;
};

// A grid line from (10, 10) to (50, 10) with a draggable control point at each end, the whole
// image as bounds, in a window whose reports are recorded.
struct PolylineFixture : WindowFixture
{
    PolylineFixture()
    {
        line.AddPoint(Vector2(10, 10), false, 0, 8);
        line.AddPoint(Vector2(50, 10), true, 1, 8);
        line.SetHandleCursor(0, ocWindow::crsMyHand);
        line.SetHandleCursor(1, ocWindow::crsMyHand);
        line.SetSegmentCursor(1, ocWindow::crsSeam);
        line.SetBounds(0, 0, 100, 100);
        line.SetWindow(window);
        window->onReport = [this](ocDecoration*) {
            seen.push_back({line.m_PressEvent, line.m_ReleaseEvent, line.m_KeyEvent, line.m_PressPoint,
                            line.m_CurrentPoint, line.m_ActiveIndex});
        };
    }
    ~PolylineFixture() { window->onReport = nullptr; }

    const wxCursor* Key(int code, bool shift = false)
    {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetShiftDown(shift);
        return line.OnKeyDown(key, ocPoint(0, 0));
    }

    ocPolylineDecoration line;
    std::vector<Seen> seen;
};
} // namespace

TEST(PolylineDecoration, BoundsAndCopies)
{
    ocPolylineDecoration p;
    EXPECT_TRUE(p.GetEnabled());
    EXPECT_EQ(p.AddPoint(Vector2(0.5, 0.5), false, -1, 0), 0);
    EXPECT_EQ(p.AddPoint(Vector2(3.2, 2.7), true, 2, 6), 1);
    p.CalculatePositionAndSize();
    EXPECT_EQ(p.GetPosition(), ocPoint(0, 0));
    EXPECT_EQ(p.GetSize(), ocSize(5, 3));
    p.SetHandleCursor(1, ocWindow::crsMyHand);
    p.m_ActiveIndex = 1;
    p.m_PressEvent = true;

    std::unique_ptr<ocDecoration> copy(p.Clone());
    auto* q = dynamic_cast<ocPolylineDecoration*>(copy.get());
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(q->GetPoints().GetCount(), 2u);
    EXPECT_EQ(q->GetPoints()[1].handleCursor, ocWindow::crsMyHand);
    EXPECT_EQ(q->GetPoints()[1].tag, 2);
    EXPECT_EQ(q->m_ActiveIndex, -1);
    EXPECT_FALSE(q->m_PressEvent);

    p.SetPosition(ocPoint(10, 0));
    EXPECT_EQ(p.GetPoints()[0].x, 10.5);
    EXPECT_EQ(p.GetPoints()[1].x, 13.2);

    p.ResetPoints();
    p.CalculatePositionAndSize();
    EXPECT_EQ(p.GetRect(), ocRect(0, 0, 0, 0));
}

TEST(PolylineDecoration, HitTestFindsHandlesThenLines)
{
    PolylineFixture f;
    EXPECT_EQ(f.line.HitTest(ocPoint(50, 11)), ocWindow::crsMyHand);
    EXPECT_EQ(f.line.m_ActiveIndex, 1);
    EXPECT_EQ(f.line.HitTest(ocPoint(30, 12)), ocWindow::crsSeam);
    EXPECT_EQ(f.line.m_ActiveIndex, 1);
    EXPECT_EQ(f.line.HitTest(ocPoint(30, 40)), nullptr);
    EXPECT_EQ(f.line.m_ActiveIndex, -1);
    EXPECT_EQ(f.line.HitTest(ocPoint(200, 10)), nullptr);  // outside the bounds
    f.line.SetMovable(false);
    EXPECT_EQ(f.line.HitTest(ocPoint(10, 10)), ocWindow::crsArrow);
    EXPECT_EQ(f.line.m_ActiveIndex, 0);

    // A point without a tag and without lines on either side has no handle, cursor or not.
    ocPolylineDecoration loose;
    loose.AddPoint(Vector2(5, 5), false, -1, 8);
    loose.AddPoint(Vector2(20, 5), false, -1, 8);
    loose.SetHandleCursor(0, ocWindow::crsMyHand);
    loose.SetBounds(0, 0, 50, 50);
    loose.SetWindow(f.window);
    EXPECT_EQ(loose.NearHandle(ocPoint(5, 5)), -1);
    EXPECT_EQ(loose.HitTest(ocPoint(5, 5)), nullptr);
    // Connecting the next point gives it one.
    loose.m_Points[1].connected = true;
    EXPECT_EQ(loose.NearHandle(ocPoint(5, 5)), 0);
}

TEST(PolylineDecoration, ReportsPressDragStepsAndReleaseWithoutMovingPoints)
{
    PolylineFixture f;
    f.Hover(f.line, ocPoint(50, 10));
    f.Drag(f.line, ocPoint(50, 10), {ocPoint(50, 10), ocPoint(55, 12), ocPoint(60, 14)});
    ASSERT_EQ(f.seen.size(), 4u);  // press, two steps away from the press point, release
    EXPECT_TRUE(f.seen[0].press);
    EXPECT_EQ(f.seen[0].pressPoint, ocPoint(50, 10));
    EXPECT_EQ(f.seen[0].active, 1);
    EXPECT_FALSE(f.seen[1].press || f.seen[1].release);
    EXPECT_EQ(f.seen[1].current, ocPoint(55, 12));
    EXPECT_EQ(f.seen[2].current, ocPoint(60, 14));
    EXPECT_TRUE(f.seen[3].release);
    EXPECT_EQ(f.line.m_ActiveIndex, -1);
    EXPECT_FALSE(f.line.m_PressEvent || f.line.m_ReleaseEvent);
    EXPECT_EQ(f.line.GetPoints()[1].x, 50);  // the owner moves its own model

    // Pressed on nothing: the press is still reported, the rest is not.
    f.seen.clear();
    f.Hover(f.line, ocPoint(80, 80));
    f.Drag(f.line, ocPoint(80, 80), {ocPoint(85, 85)});
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_TRUE(f.seen[0].press);
}

TEST(PolylineDecoration, ArrowKeysMoveTheCurrentPoint)
{
    PolylineFixture f;
    f.Hover(f.line, ocPoint(10, 10));
    f.Drag(f.line, ocPoint(10, 10), {});
    f.seen.clear();

    EXPECT_NE(f.Key(WXK_LEFT), nullptr);
    EXPECT_NE(f.Key(WXK_DOWN, true), nullptr);
    ASSERT_EQ(f.seen.size(), 2u);
    EXPECT_TRUE(f.seen[0].key);
    EXPECT_EQ(f.seen[0].current, ocPoint(9, 10));
    EXPECT_EQ(f.seen[1].current, ocPoint(9, 20));
    EXPECT_FALSE(f.line.m_KeyEvent);

    // Another key is taken but does nothing; with the button down, arrows are not taken.
    EXPECT_NE(f.Key('A'), nullptr);
    f.window->m_lButtonDown = true;
    EXPECT_EQ(f.Key(WXK_UP), nullptr);
    f.window->m_lButtonDown = false;
    EXPECT_EQ(f.seen.size(), 2u);
    EXPECT_EQ(f.line.m_CurrentPoint, ocPoint(9, 20));
}
