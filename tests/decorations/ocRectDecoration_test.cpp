/*
 * Checks rectangle decorations and their preview variant: hit testing, dragging, repaint areas,
 * drawing, and conversion to and from masks. A drag is governed by the cursor in the window: size
 * cursors move the matching edges, the open hand moves a movable rectangle, and a cursor such as
 * crsMovableRect draws a new one, so the drag tests first hover or set the cursor themselves.
 * Coordinates come in two orders: the four-number constructor takes left, top, right, bottom,
 * while ocRect takes left, right, top, bottom. Right and bottom are exclusive when painting.
 */
#include "support/octest.h"
#include "test_window.h"

#include "decorations/ocRectDecoration.h"
#include "services/CoreGlobals.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <memory>
#include <vector>

using dectest::WindowFixture;

namespace
{
struct RectFixture : WindowFixture
{
    RectFixture() : rect(10, 10, 110, 60) { rect.SetWindow(window); }
    ocRectDecoration rect;
};
} // namespace

TEST(RectDecoration, ConstructorsLeaveItNotMovable)
{
    EXPECT_FALSE(ocRectDecoration().GetMovable());
    EXPECT_FALSE(ocRectDecoration(1, 2, 3, 4).GetMovable());
    EXPECT_FALSE(ocRectDecoration(ocRect(1, 2, 3, 4)).GetMovable());
    ocRectDecoration movable(ocPoint(1, 1), ocSize(2, 2));
    // The constructors above leave movable off, so turning it on shows that the copy takes the
    // setting and not the default.
    movable.SetMovable(true);
    std::unique_ptr<ocDecoration> copy(movable.Clone());
    EXPECT_EQ(copy->GetClassInfo(), wxCLASSINFO(ocRectDecoration));
    EXPECT_TRUE(copy->GetMovable());
}

TEST(RectDecoration, HitTestFindsCornersEdgesAndTheCross)
{
    RectFixture f;
    struct Case
    {
        ocPoint pt;
        const wxCursor* const* cursor;  // null: a miss
    };
    // Corners win over edges, opposite corners share a cursor, and points a little outside still
    // count: (8, 8) is 2 pixels off the corner and hits, while (12, 0) is 10 above the top and
    // misses. (60, 30) misses because the cross answers only when the rectangle is movable.
    const Case notMovable[] = {
        {{8, 8}, &ocWindow::crsSizeNWSE},   {{60, 12}, &ocWindow::crsSizeNS},
        {{108, 12}, &ocWindow::crsSizeNESW}, {{12, 58}, &ocWindow::crsSizeNESW},
        {{108, 58}, &ocWindow::crsSizeNWSE}, {{10, 30}, &ocWindow::crsSizeWE},
        {{110, 30}, &ocWindow::crsSizeWE},   {{60, 60}, &ocWindow::crsSizeNS},
        {{60, 30}, nullptr},                 {{12, 0}, nullptr},
        {{12, 70}, nullptr},                 {{200, 30}, nullptr},
    };
    for (const Case& c : notMovable)
    {
        const wxCursor* expected = c.cursor ? *c.cursor : nullptr;
        EXPECT_EQ(f.rect.HitTest(c.pt), expected) << c.pt.x << "," << c.pt.y;
    }
    f.rect.SetMovable(true);
    EXPECT_EQ(f.rect.HitTest(ocPoint(60, 30)), ocWindow::crsHandOpen);  // vertical bar at x = 60
    EXPECT_EQ(f.rect.HitTest(ocPoint(30, 35)), ocWindow::crsHandOpen);  // horizontal bar at y = 35
    EXPECT_EQ(f.rect.HitTest(ocPoint(30, 20)), nullptr);

    // The tolerance follows the scale: ten image pixels at 0.5, one at 10.
    f.window->SetScale(0.5);
    EXPECT_EQ(f.rect.HitTest(ocPoint(0, 30)), ocWindow::crsSizeWE);
    f.window->SetScale(10);
    EXPECT_EQ(f.rect.HitTest(ocPoint(8, 30)), nullptr);
    EXPECT_EQ(f.rect.HitTest(ocPoint(9, 30)), ocWindow::crsSizeWE);

    f.rect.SetEnabled(false);
    EXPECT_EQ(f.rect.HitTest(ocPoint(9, 30)), nullptr);
}

TEST(RectDecoration, DragsResizeFlipMoveAndDrawNew)
{
    {
        RectFixture f;  // bottom-right corner dragged past the left edge
        f.Hover(f.rect, ocPoint(110, 60));
        // The right edge goes to 0, past the left edge at 10, so the two swap roles and the result
        // stays ordered: left 0, right 10.
        f.Drag(f.rect, ocPoint(110, 60), {ocPoint(50, 60), ocPoint(0, 60)});
        EXPECT_EQ(f.rect.GetRect(), ocRect(0, 10, 10, 60));
        ASSERT_EQ(f.window->reports.size(), 1u);
        EXPECT_FALSE(f.rect.GetChanged());
    }
    {
        RectFixture f;  // the left edge moves x only
        f.Hover(f.rect, ocPoint(10, 30));
        // The edge keeps its distance from the mouse: it moves by 21 - 11 = 10, from 10 to 20 and
        // not to 21. The change in y is ignored.
        f.Drag(f.rect, ocPoint(11, 30), {ocPoint(21, 90)});
        EXPECT_EQ(f.rect.GetRect(), ocRect(20, 110, 10, 60));
    }
    {
        RectFixture f;  // the top edge moves y only
        f.Hover(f.rect, ocPoint(60, 10));
        f.Drag(f.rect, ocPoint(60, 10), {ocPoint(0, 0)});
        EXPECT_EQ(f.rect.GetRect(), ocRect(10, 110, 0, 60));
    }
    {
        RectFixture f;  // the cross of a movable rectangle moves it without a change report
        f.rect.SetMovable(true);
        f.Hover(f.rect, ocPoint(60, 30));
        f.Drag(f.rect, ocPoint(60, 30), {ocPoint(65, 33), ocPoint(70, 40)});
        EXPECT_EQ(f.rect.GetRect(), ocRect(20, 120, 20, 70));
        EXPECT_TRUE(f.window->reports.empty());
    }
    {
        RectFixture f;  // the cross of a rectangle that is not movable leaves it be
        // The hand is set directly because the hit test would not offer it here.
        f.window->SetCursor(ocWindow::crsHandOpen, L"test");
        f.Drag(f.rect, ocPoint(60, 30), {ocPoint(70, 40)});
        EXPECT_EQ(f.rect.GetRect(), ocRect(10, 110, 10, 60));
    }
    {
        RectFixture f;  // any other cursor draws a new rectangle spanned from the press point
        f.window->SetCursor(ocWindow::crsMovableRect, L"test");
        // The old bounds are dropped; press point (200, 150) and end point (180, 100) are sorted
        // into left 180, right 200, top 100, bottom 150.
        f.Drag(f.rect, ocPoint(200, 150), {ocPoint(180, 100)});
        EXPECT_EQ(f.rect.GetRect(), ocRect(180, 200, 100, 150));
        EXPECT_EQ(f.window->reports.size(), 1u);
    }
}

TEST(RectDecoration, HiddenOrDisabledIgnoresTheMouse)
{
    RectFixture f;
    f.rect.SetVisible(false);
    // With this cursor a visible rectangle would be resized from its corner, so the unchanged
    // bounds come from its being hidden.
    f.window->SetCursor(ocWindow::crsSizeNWSE, L"test");
    f.Drag(f.rect, ocPoint(110, 60), {ocPoint(0, 0)});
    EXPECT_EQ(f.rect.GetRect(), ocRect(10, 110, 10, 60));
    EXPECT_TRUE(f.window->reports.empty());
}

TEST(RectDecoration, RepaintOfAFrameIsFourStrips)
{
    WindowFixture f;
    ocRectDecoration r(ocPoint(10, 10), ocSize(20, 20));
    r.SetWindow(f.window);
    f.window->SetScale(2);
    // Drops whatever the setup calls recorded, so that the list holds just the areas from
    // Invalidate.
    f.window->invalidated.clear();
    r.Invalidate();
    // At scale 2 the range 10..30 becomes 20..60. The strips come as top, left, bottom, right, one
    // window pixel thick, the far ones ending at 60.
    const std::vector<ocRect> strips = {ocRect(20, 60, 20, 21), ocRect(20, 21, 20, 60), ocRect(20, 60, 59, 60),
                                        ocRect(59, 60, 20, 60)};
    EXPECT_EQ(f.window->invalidated, strips);
    r.SetMovable(true);
    f.window->invalidated.clear();
    r.Invalidate();
    // The cross runs through the interior, so a single area replaces the strips, with 2 pixels to
    // spare before the rectangle and 3 after it.
    EXPECT_EQ(f.window->invalidated, std::vector<ocRect>{ocRect(18, 63, 18, 63)});
}

TEST(RectDecoration, DrawsFrameAndCrossInTheStatePen)
{
    WindowFixture f;
    ocRectDecoration r(ocPoint(2, 2), ocSize(10, 6));
    r.SetMovable(true);
    r.SetWindow(f.window);
    ocActivatedWindow::SetActive(f.window);
    wxBitmap bitmap(40, 30, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    r.DrawAtWithScale(&dc, wxRegion(0, 0, 40, 30), 5, 3, 2.0);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto isActive = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colorActive;
    };
    // Frame from (9, 7) to (29, 19) exclusive, cross at x = 5 + 14 = 19 and y = 3 + 10 = 13
    // (corners are left out: the device may smooth them).
    for (const wxPoint& on : {wxPoint(15, 7), wxPoint(9, 12), wxPoint(15, 18), wxPoint(28, 12)})
        EXPECT_TRUE(isActive(on.x, on.y)) << on.x << "," << on.y;
    // These points sit one pixel outside the top, left, bottom and right strips, which pins the
    // frame's position and exclusive ends.
    for (const wxPoint& off : {wxPoint(15, 6), wxPoint(8, 12), wxPoint(15, 19), wxPoint(29, 12)})
        EXPECT_FALSE(isActive(off.x, off.y)) << off.x << "," << off.y;
    EXPECT_TRUE(isActive(19, 10));
    EXPECT_TRUE(isActive(15, 13));
    EXPECT_FALSE(isActive(15, 10));
}

TEST(RectDecoration, MaskPaintingRoundsHalvesToEvenAndClips)
{
    std::vector<unsigned char> mask(10 * 4 * 2, 0);
    ocRectDecoration r(3, 0, 7, 2);
    // x from 3 to 7 at scale 0.5 becomes 1.5 to 3.5, rounded to 2 and 4, so columns 2 and 3 are
    // painted; y from 0 to 2 leaves row 2 alone.
    r.ToRaster(mask.data(), 10, 4, 2, Vector2(0.5, 1), Vector2(0, 0), 9);
    for (int c = 0; c < 10; c++)
    {
        EXPECT_EQ(mask[2 * c], (c == 2 || c == 3) ? 9 : 0) << c;
        EXPECT_EQ(mask[2 * c + 1], 0);
        EXPECT_EQ(mask[2 * (10 * 2 + c)], 0);
    }
    ocRectDecoration big(-5, -5, 50, 50);
    std::vector<unsigned char> all(10 * 4, 0);
    big.ToRaster(all.data(), 10, 4, 1, Vector2(1, 1), Vector2(0, 0), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), 1), 40);
}

TEST(RectDecoration, RecognisesOnlyUniformRegions)
{
    std::vector<unsigned char> mask(8 * 6, 0);
    for (int r = 1; r < 4; r++)
        for (int c = 2; c < 7; c++)
            mask[8 * r + c] = 5;
    std::unique_ptr<ocRectDecoration> found(ocRectDecoration::FromRaster(mask.data(), 8, 6, 2, 1, 7, 4, 5));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetRect(), ocRect(2, 7, 1, 4));
    EXPECT_FALSE(found->GetMovable());
    // Starting at column 1 takes in zeros, so the region is no longer uniform and no rectangle is
    // returned.
    EXPECT_EQ(ocRectDecoration::FromRaster(mask.data(), 8, 6, 1, 1, 7, 4, 5), nullptr);
    // Reaching outside: the part inside decides, the bounds are clamped.
    mask.assign(mask.size(), 5);
    // Left -3 is raised to 0, right 20 is cut to the width 8 and bottom 9 to the height 6.
    found.reset(ocRectDecoration::FromRaster(mask.data(), 8, 6, -3, 4, 20, 9, 5));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetRect(), ocRect(0, 8, 4, 6));
    // Nothing inside the raster: accepted without reading the mask.
    found.reset(ocRectDecoration::FromRaster(nullptr, 8, 6, 10, 0, 20, 5, 5));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetRect(), ocRect(10, 8, 0, 5));
}

TEST(PreviewRect, CopiesCarryNoImageAndNullDecorationHasNoClone)
{
    ocPreviewRect preview(10, 10, 60, 60);
    ocImage* image = reinterpret_cast<ocImage*>(&preview);  // only compared, never used
    preview.SetPreviewImage(image);
    EXPECT_EQ(preview.GetPreviewImage(), image);
    std::unique_ptr<ocDecoration> copy(preview.Clone());
    ASSERT_EQ(copy->GetClassInfo(), wxCLASSINFO(ocPreviewRect));
    EXPECT_EQ(static_cast<ocPreviewRect*>(copy.get())->GetPreviewImage(), nullptr);
    // The pointer does not lead to a real ocImage, so it is taken away before the preview is
    // destroyed.
    preview.SetPreviewImage(nullptr);

    ocNullDecoration null;
    EXPECT_EQ(null.Clone(), nullptr);
    EXPECT_EQ(null.CreateCursor(), nullptr);
}

TEST(PreviewRect, FrameIsDrawnOnePixelOutsideAndRepaintCoversTheWholeArea)
{
    WindowFixture f;
    ocPreviewRect preview(ocPoint(5, 5), ocSize(10, 10));
    preview.SetWindow(f.window);
    ocActivatedWindow::SetActive(f.window);
    wxBitmap bitmap(30, 30, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    preview.DrawAtWithScale(&dc, wxRegion(0, 0, 30, 30), 0, 0, 1.0);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto at = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
    EXPECT_TRUE(at(10, 4) == colorActive);
    EXPECT_TRUE(at(4, 10) == colorActive);
    // The rectangle covers 5..15, so 5 and 14 are its first and last pixels and stay white. Both
    // points also lie on its middle lines, which shows that no cross is drawn.
    EXPECT_TRUE(at(10, 5) == *wxWHITE);
    EXPECT_TRUE(at(14, 10) == *wxWHITE);
    EXPECT_TRUE(at(15, 10) == colorActive);
    // The frame is widened for painting only; the stored position and size must come out of the
    // drawing unchanged.
    EXPECT_EQ(preview.GetPosition(), ocPoint(5, 5));
    EXPECT_EQ(preview.GetSize(), ocSize(10, 10));

    f.window->invalidated.clear();
    preview.Invalidate();
    // One area, reaching 1 pixel before the rectangle and 2 after it, so the outer frame is
    // covered as well.
    EXPECT_EQ(f.window->invalidated, std::vector<ocRect>{ocRect(4, 17, 4, 17)});
}
