/*
 * Checks the rectangle arithmetic and then the behaviour of ocDecoration: construction, cloning,
 * hit testing, repainting, change reports and ownership of its hotspot. Tests that need a window
 * take a WindowFixture, whose window records invalidated rectangles, reported changes and removed
 * decorations in lists. Attaching a decoration or changing it can add to these lists, so tests
 * that count repaints clear the list just before the step they measure. The fixture is declared
 * ahead of the decorations, which are therefore destroyed before it.
 */
#include "support/octest.h"
#include "test_window.h"

#include "decorations/ocDecoration.h"
#include "decorations/ocHotspot.h"

#include <gtest/gtest.h>

using dectest::WindowFixture;

TEST(Geometry, RectangleOperations)
{
    // The arguments are left, right, top, bottom, so both pairs are inverted here. Normalizing
    // swaps each pair: 10, 5 becomes 5, 10 and 8, 2 becomes 2, 8.
    ocRect r(10, 5, 8, 2);
    r.NormalizeRect();
    EXPECT_EQ(r, ocRect(5, 10, 2, 8));

    // In the first row the intersection runs from max(0, 5) = 5 to min(10, 15) = 10 on both axes.
    // The intersection column is compared only where intersects is true; for the other rows the
    // loop just requires a result that is not inverted.
    const struct
    {
        ocRect a, b, intersection, unionRect;
        bool intersects;
    } cases[] = {
        {{0, 10, 0, 10}, {5, 15, 5, 15}, {5, 10, 5, 10}, {0, 15, 0, 15}, true},
        // Apart: the inverted intersection collapses to an empty one.
        {{0, 10, 0, 10}, {20, 30, 0, 10}, {20, 20, 0, 10}, {0, 30, 0, 10}, false},
        // Touching edges share nothing.
        {{0, 10, 0, 10}, {10, 20, 0, 10}, {10, 10, 0, 10}, {0, 20, 0, 10}, false},
        // An empty rectangle counts for nothing in a union.
        {{0, 10, 0, 10}, {50, 50, 0, 100}, {50, 10, 0, 10}, {0, 10, 0, 10}, false},
        {{3, 3, 0, 0}, {1, 2, 1, 2}, {3, 2, 1, 0}, {1, 2, 1, 2}, false},
    };
    for (const auto& c : cases)
    {
        ocRect i, u;
        EXPECT_EQ(i.IntersectRect(c.a, c.b), c.intersects);
        if (c.intersects)
        {
            EXPECT_EQ(i, c.intersection);
        }
        EXPECT_LE(i.left, i.right);
        EXPECT_LE(i.top, i.bottom);
        // The return value tells whether the union has an area. In the fourth row {50, 50, 0, 100}
        // has height but no width, so it counts as empty and the union is the other rectangle
        // alone.
        EXPECT_EQ(u.UnionRect(c.a, c.b), !c.unionRect.IsEmpty());
        EXPECT_EQ(u, c.unionRect);
    }
}

TEST(Decoration, ConstructorsGiveTheirDefaults)
{
    ocDecoration plain;
    EXPECT_EQ(plain.GetSize(), ocSize(0, 0));
    EXPECT_FALSE(plain.GetEnabled());
    EXPECT_TRUE(plain.GetMovable());

    ocDecoration point(ocPoint(4, 5));
    EXPECT_EQ(point.GetSize(), ocSize(-1, -1));
    EXPECT_TRUE(point.GetEnabled());

    ocDecoration corners(10, 20, 30, 25);
    // The constructor takes left, top, right, bottom, while ocRect groups left, right and then
    // top, bottom; hence 20 and 30 change places.
    EXPECT_EQ(corners.GetRect(), ocRect(10, 30, 20, 25));
    // The bounds reach one pixel beyond the rectangle on each side: 10 - 1 = 9, 30 + 1 = 31, 20 -
    // 1 = 19, 25 + 1 = 26.
    EXPECT_EQ(corners.GetBounds(), ocRect(9, 31, 19, 26));
    EXPECT_EQ(ocDecoration(ocRect(1, 4, 2, 8)).GetSize(), ocSize(3, 6));
    // Not shown in a window: not visible, whatever the flag.
    EXPECT_FALSE(corners.GetVisible());
    EXPECT_EQ(corners.GetZoomPoint(), ocPoint(-10000, -10000));
}

TEST(Decoration, CloneCopiesStateButNotSelectionWindowOrChange)
{
    WindowFixture f;
    ocDecoration d(1, 2, 3, 4);
    d.SetImmortal(true);
    d.SetMovable(false);
    d.SetEnabled(false);
    d.SetSelected(true);
    d.SetChanged(true);
    ocHotspot* hotspot = new ocHotspot;
    hotspot->SetName("door");
    d.SetHotspot(hotspot);
    d.SetWindow(f.window);

    std::unique_ptr<ocDecoration> copy(d.Clone());
    EXPECT_EQ(copy->GetClassInfo(), wxCLASSINFO(ocDecoration));
    EXPECT_EQ(copy->GetRect(), d.GetRect());
    EXPECT_TRUE(copy->GetImmortal());
    EXPECT_FALSE(copy->GetMovable());
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_FALSE(copy->GetSelected());
    EXPECT_FALSE(copy->GetChanged());
    EXPECT_EQ(copy->GetWindow(), nullptr);
    ASSERT_NE(copy->GetHotspot(), nullptr);
    // The copy needs a record of its own. Each decoration releases the hotspot it holds, so a
    // shared pointer would be released twice.
    EXPECT_NE(copy->GetHotspot(), hotspot);
    EXPECT_EQ(copy->GetHotspot()->GetName(), "door");
}

TEST(Decoration, BaseHitTestToleranceIsFiveWindowPixelsButAtLeastOneImagePixel)
{
    WindowFixture f;
    ocDecoration dot(ocPoint(10, 10), ocSize(0, 0));
    dot.SetWindow(f.window);
    for (int x = 0; x < 20; x++)
        for (int y = 0; y < 20; y++)
        {
            // A dot without size at 10 grows by 5 each way to 5..15. The far edge is exclusive, so
            // 14 is the last hit.
            const bool inside = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            EXPECT_EQ(dot.HitTest(ocPoint(x, y)) != nullptr, inside) << x << "," << y;
        }
    EXPECT_EQ(dot.HitTest(ocPoint(10, 10)), ocWindow::crsTouch);

    ocDecoration box(ocPoint(10, 10), ocSize(4, 4));
    box.SetWindow(f.window);
    f.window->SetScale(10);
    // At scale 10, five window pixels are only half an image pixel, so the minimum of one applies.
    // The box 10..14 grows to 9..15, and with the exclusive far edge the hits are 9 to 14.
    for (int x = 7; x < 17; x++)
        EXPECT_EQ(box.HitTest(ocPoint(x, 10)) != nullptr, x >= 9 && x <= 14) << x;
}

TEST(Decoration, HitTestAnswersNullBeforeTheCursorsExist)
{
    WindowFixture f;
    const wxCursor* touch = ocWindow::crsTouch;
    ocWindow::crsTouch = nullptr;
    ocDecoration d(ocPoint(0, 0), ocSize(10, 10));
    d.SetWindow(f.window);
    EXPECT_EQ(d.HitTest(ocPoint(5, 5)), nullptr);
    // The cursor pointer is static and shared with the other tests, so it must be put back. The
    // check above is an EXPECT, which does not leave the test on failure, so this line is still
    // reached.
    ocWindow::crsTouch = touch;
}

TEST(Decoration, RepaintMapsBoundsToWindowPixels)
{
    WindowFixture f;
    ocDecoration d(ocPoint(10, 20), ocSize(4, 6));
    d.Invalidate();  // no window: nothing to ask
    d.SetWindow(f.window);
    f.window->SetScale(2.0);
    f.window->scroll = ocPoint(3, 5);
    f.window->invalidated.clear();
    d.Invalidate();
    ASSERT_EQ(f.window->invalidated.size(), 1u);
    // The bounds are 9..15 by 19..27. Doubled they are 18..30 by 38..54, and less the scroll of
    // (3, 5) they are 15..27 by 33..49. The expected right and bottom edges lie one pixel further,
    // at 28 and 50.
    EXPECT_EQ(f.window->invalidated[0], ocRect(15, 28, 33, 50));

    f.window->invalidated.clear();
    // With width -2 the right bound is 10 - 2 + 1 = 9, the same as the left bound 10 - 1 = 9, so
    // the second repaint has no area to pass to the window.
    d.SetSize(-2, 6);  // bounds now empty after the first repaint
    EXPECT_EQ(f.window->invalidated.size(), 1u);
}

TEST(Decoration, SettersRepaintAsTheirRulesSay)
{
    WindowFixture f;
    ocDecoration d(ocPoint(0, 0), ocSize(5, 5));
    d.SetWindow(f.window);
    // The rows run in order on the same decoration, so their order matters: "select again" expects
    // 0 only because the row before it has selected. SetSelected and SetMovable skip a value that
    // is already set, while SetVisible repaints twice even then.
    const struct
    {
        const char* what;
        std::function<void()> call;
        size_t repaints;
    } cases[] = {
        {"select anew", [&] { d.SetSelected(true); }, 1},
        {"select again", [&] { d.SetSelected(true); }, 0},
        {"visible again", [&] { d.SetVisible(true); }, 2},
        {"movable unchanged", [&] { d.SetMovable(true); }, 0},
        {"movable changed", [&] { d.SetMovable(false); }, 2},
        {"changed flag", [&] { d.SetChanged(true); }, 0},
        {"position", [&] { d.SetPosition(3, 3); }, 2},
        {"spot", [&] { d.SetSpot(ocPoint(4, 4)); }, 2},
        {"bounds", [&] { d.SetBounds(ocRect(0, 2, 0, 2)); }, 2},
    };
    for (const auto& c : cases)
    {
        f.window->invalidated.clear();
        c.call();
        EXPECT_EQ(f.window->invalidated.size(), c.repaints) << c.what;
    }
    // The bounds set by the last row replace the position (3, 3) and the spot (4, 4) given by
    // earlier rows.
    EXPECT_EQ(d.GetPosition(), ocPoint(0, 0));
    EXPECT_EQ(d.GetSpot(), ocPoint(0, 0));
}

TEST(Decoration, ChangeIsReportedOnceAtTheRelease)
{
    WindowFixture f;
    ocDecoration d(ocPoint(0, 0), ocSize(5, 5));
    d.FireDecorationChanged();
    d.SetChanged(true);
    d.FireDecorationChanged();  // no window: the flag is only cleared
    EXPECT_FALSE(d.GetChanged());

    d.SetWindow(f.window);
    wxMouseEvent up(wxEVT_LEFT_UP);
    // A release with no change pending reports nothing. Of the two releases further down, the
    // first reports and clears the flag, so the second finds nothing to report.
    d.OnLButtonUp(up, ocPoint(1, 1));
    EXPECT_TRUE(f.window->reports.empty());
    d.SetChanged(true);
    d.OnLButtonUp(up, ocPoint(1, 1));
    d.OnLButtonUp(up, ocPoint(1, 1));
    ASSERT_EQ(f.window->reports.size(), 1u);
    EXPECT_EQ(f.window->reports[0], &d);
    EXPECT_FALSE(d.GetChanged());
}

TEST(Decoration, MovingToAnotherWindowDetachesFromTheFirst)
{
    WindowFixture a, b;
    ocDecoration d(ocPoint(0, 0), ocSize(5, 5));
    d.SetWindow(a.window);
    EXPECT_TRUE(d.GetVisible());
    // Setting the same window again must not count as leaving it, so the removed list stays empty.
    d.SetWindow(a.window);
    EXPECT_TRUE(a.window->removed.empty());
    b.window->invalidated.clear();
    d.SetWindow(b.window);
    ASSERT_EQ(a.window->removed.size(), 1u);
    EXPECT_EQ(a.window->removed[0], &d);
    EXPECT_EQ(b.window->invalidated.size(), 1u);
    d.SetWindow(nullptr);
    EXPECT_FALSE(d.GetVisible());
}

TEST(Decoration, HotspotIsOwnedAndReplaced)
{
    // Replacing and destroying must release each record exactly once (checked under sanitizers
    // and by the allocator's own double-free detection).
    ocDecoration d(1, 1, 2, 2);
    d.SetHotspot(new ocHotspot);
    d.SetHotspot(new ocHotspot);
    d.SetHotspot(nullptr);
    EXPECT_EQ(d.GetHotspot(), nullptr);
    // This last record is left in place so that the decoration's destructor has one to release.
    d.SetHotspot(new ocHotspot);
}
