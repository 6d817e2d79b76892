// The fine-tune rectangle: its shift set by keys and by the centre handle, the handle's reach at
// each zoom, its record and copies, and its preview drawn from the alignment view at any zoom.
#include "view_support.h"
#include "support/project_bytes.h"

#include "document/ocProjectFile.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

using namespace viewtest;

namespace
{
// Declare the fixture before the rectangle in a test: the rectangle is then destroyed first, while
// its window still exists, and the callback's pointer to the fixture stays valid as long as the
// rectangle may report.
struct Fixture : dectest::WindowFixture
{
    // Shows the rectangle in the window and records what each change report saw.
    ocAlignRect* Show(ocAlignRect* rect)
    {
        rect->SetWindow(window);
        // The values are copied during the report because the manual flag may be cleared as soon
        // as the report returns; reading it afterwards would miss it.
        window->onReport = [this](ocDecoration* d) {
            seen.push_back({static_cast<ocAlignRect*>(d)->m_Vector, static_cast<ocAlignRect*>(d)->m_ManualVector});
        };
        return rect;
    }
    struct Seen
    {
        ocPoint vector;
        bool manual;
    };
    std::vector<Seen> seen;
};
} // namespace

// A shift may reach one pixel less than the rectangle's size in each direction. This one is 20
// wide and 10 high, so (25, -12) is cut to (19, -9).
TEST(AlignRect, KeyboardShiftsAreLimitedToTheRectangleAndReportedAsSetByHand)
{
    Fixture f;
    ocAlignRect rect(10, 10, 30, 20);
    f.Show(&rect);
    struct Case
    {
        ocPoint asked, kept;
    } cases[] = {{ocPoint(25, -12), ocPoint(19, -9)}, {ocPoint(-20, 10), ocPoint(-19, 9)}, {ocPoint(3, 4), ocPoint(3, 4)}};
    for (const Case& c : cases)
    {
        rect.SetVectorOnKeyDown(c.asked);
        EXPECT_EQ(rect.m_Vector, c.kept);
        ASSERT_FALSE(f.seen.empty());
        EXPECT_EQ(f.seen.back().vector, c.kept);
        // The view hears the change while the flag says "by hand", so it does not measure again.
        EXPECT_TRUE(f.seen.back().manual);
        EXPECT_FALSE(rect.m_ManualVector);
    }
    // One report for each call, also when the shift was cut.
    EXPECT_EQ(f.seen.size(), 3u);
}

TEST(AlignRect, ArrowKeysNudgeTheShift)
{
    Fixture f;
    ocAlignRect rect(0, 0, 40, 40);
    f.Show(&rect);
    // The cases build on each other, since the shift carries over from row to row. Shift makes a
    // step ten pixels, and the 40-pixel rectangle stops the last one at 39 instead of 41.
    struct Case
    {
        int key;
        bool shift;
        ocPoint vector;
    } cases[] = {{WXK_RIGHT, false, ocPoint(1, 0)}, {WXK_RIGHT, true, ocPoint(11, 0)}, {WXK_UP, true, ocPoint(11, -10)},
                 {WXK_DOWN, false, ocPoint(11, -9)}, {WXK_LEFT, true, ocPoint(1, -9)}, {WXK_RIGHT, true, ocPoint(11, -9)},
                 {WXK_RIGHT, true, ocPoint(21, -9)}, {WXK_RIGHT, true, ocPoint(31, -9)}, {WXK_RIGHT, true, ocPoint(39, -9)},
                 {'Q', false, ocPoint(39, -9)}};
    for (const Case& c : cases)
    {
        wxKeyEvent key = Key(c.key, c.shift);
        rect.OnKeyDown(key, ocPoint(0, 0));
        EXPECT_EQ(rect.m_Vector, c.vector) << c.key;
    }
    // Not while a drag holds the button.
    f.window->m_lButtonDown = true;
    wxKeyEvent key = Key(WXK_LEFT);
    EXPECT_EQ(rect.OnKeyDown(key, ocPoint(0, 0)), nullptr);
    EXPECT_EQ(rect.m_Vector, ocPoint(39, -9));
    f.window->m_lButtonDown = false;
}

TEST(AlignRect, CentreHandleReachFollowsTheZoom)
{
    Fixture f;
    ocAlignRect rect(0, 0, 100, 100);
    f.Show(&rect);
    // The handle reaches 5 / scale image pixels from the centre at (50, 50), with the far end
    // excluded: 45 to 54 at scale 1 and 40 to 59 at scale 0.5. At scale 10 that would be half a
    // pixel, yet 49 still hits, so the reach does not fall below one pixel.
    struct Case
    {
        double scale;
        ocPoint at;
        bool hand;
    } cases[] = {{1.0, ocPoint(54, 45), true}, {1.0, ocPoint(55, 50), false}, {0.5, ocPoint(59, 40), true},
                 {0.5, ocPoint(60, 50), false}, {10.0, ocPoint(50, 49), true}, {10.0, ocPoint(51, 50), false}};
    for (const Case& c : cases)
    {
        f.window->SetScale(c.scale);
        EXPECT_EQ(rect.HitTest(c.at) == ocWindow::crsMyHand, c.hand) << c.scale << " " << c.at.x << "," << c.at.y;
    }
}

TEST(AlignRect, HandleDragMovesTheShiftFreelyAndDoubleClickHandsItBack)
{
    Fixture f;
    ocAlignRect rect(0, 0, 20, 20);
    f.Show(&rect);
    // The window's cursor at the press decides what the drag does: the hand moves the shift, a
    // sizing cursor moves an edge.
    f.window->SetCursor(ocWindow::crsMyHand, L"test");
    f.Drag(rect, ocPoint(10, 10), {ocPoint(14, 8), ocPoint(40, 7)});
    // Not limited to the rectangle while dragged.
    EXPECT_EQ(rect.m_Vector, ocPoint(30, -3));
    // The shift is the pointer's way from the press, (40, 7) less (10, 10), and the bounds stay
    // put.
    EXPECT_EQ(rect.GetRect(), ocRect(0, 20, 0, 20));
    // Two moves give a single report for the whole drag.
    ASSERT_EQ(f.seen.size(), 1u);
    EXPECT_TRUE(f.seen.back().manual);

    wxMouseEvent dbl(wxEVT_LEFT_DCLICK);
    rect.OnLButtonDblClk(dbl, ocPoint(10, 10));
    // With the flag cleared and the rectangle marked as changed, the shift is open to being
    // measured again.
    EXPECT_FALSE(rect.m_ManualVector);
    EXPECT_TRUE(rect.GetChanged());

    // A drag with any other cursor resizes and leaves the shift to be measured.
    f.window->SetCursor(ocWindow::crsSizeWE, L"test");
    rect.HitTest(ocPoint(20, 10));
    f.Drag(rect, ocPoint(20, 10), {ocPoint(26, 10)});
    EXPECT_EQ(rect.GetRect(), ocRect(0, 26, 0, 20));
    EXPECT_FALSE(f.seen.back().manual);
}

TEST(AlignRect, RecordKeepsBoundsAndShiftOnly)
{
    ocAlignRect rect(5, 6, 45, 36);
    rect.m_Vector = ocPoint(-7, 3);
    rect.m_ManualVector = true;
    rect.m_ReferencePoint = Vector2(1.5, 2.5);
    rect.m_SourcePoint = Vector2(-3, 4);

    // A clone takes the shift and both points but not the manual flag, whereas the file record
    // further down loses the points as well.
    std::unique_ptr<ocAlignRect> copy(static_cast<ocAlignRect*>(rect.Clone()));
    EXPECT_EQ(copy->m_Vector, rect.m_Vector);
    EXPECT_EQ(copy->m_ReferencePoint, rect.m_ReferencePoint);
    EXPECT_EQ(copy->m_SourcePoint, rect.m_SourcePoint);
    EXPECT_FALSE(copy->m_ManualVector);

    for (int version : {ocProjectFile::kCurrentVersion, 58})
    {
        const std::string bytes = octest::Written(version, [&](ocProjectFile& f) { f << &rect; });
        ocDecoration* read = nullptr;
        ASSERT_TRUE(octest::Read(bytes, version, [&](ocProjectFile& f) {
            bool isNew = false;
            // Reading takes two steps: the reference creates the object, and its contents follow
            // only with the call to Serialize.
            read = static_cast<ocDecoration*>(f.ReadObjectReference(wxCLASSINFO(ocDecoration), isNew));
            ASSERT_TRUE(isNew);
            read->Serialize(f);
        }));
        // Ownership is taken before the checks, because a failing ASSERT leaves the test at once
        // and would leak the object.
        std::unique_ptr<ocDecoration> owned(read);
        ocAlignRect* back = dynamic_cast<ocAlignRect*>(read);
        ASSERT_NE(back, nullptr) << version;
        // The constructor takes left, top, right, bottom, while ocRect takes left, right, top,
        // bottom; hence 5, 6, 45, 36 turns into 5, 45, 6, 36.
        EXPECT_EQ(back->GetRect(), ocRect(5, 45, 6, 36));
        EXPECT_EQ(back->m_Vector, ocPoint(-7, 3));
        EXPECT_FALSE(back->m_ManualVector);
        EXPECT_EQ(back->m_ReferencePoint, Vector2());
        EXPECT_EQ(back->m_SourcePoint, Vector2());
    }
}

namespace
{
// The colour a window pixel got, and the preview pixel it should show.
wxColour Drawn(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The preview holds only the rectangle's own pixels, row by row with four bytes each, so image
// coordinates are first made relative to its corner. In a rectangle 60 wide starting at (80, 20),
// pixel (83, 23) begins at byte (3 * 60 + 3) * 4 = 732.
wxColour Preview(const unsigned char* pixels, const ocRect& r, int x, int y)
{
    const unsigned char* p = pixels + (static_cast<size_t>(y - r.top) * (r.right - r.left) + (x - r.left)) * 4;
    return wxColour(p[0], p[1], p[2]);
}
} // namespace

TEST(AlignRect, PreviewIsDrawnFromTheViewAtEveryZoom)
{
    ViewScene s(2, 160, 100, 70, false);
    ocAlignRect* rect = new ocAlignRect(80, 20, 140, 80);
    rect->m_Vector = ocPoint(2, -1);
    s.window->AddHeadDecoration(rect);
    const ocRect r = rect->GetRect();
    const unsigned char* preview = s.view->AlignedRect(rect);

    // The factor and divisor restate the scale in whole numbers, so the expected window positions
    // are free of rounding.
    struct Case
    {
        double scale;
        int factor, divisor;
    } cases[] = {{1.0, 1, 1}, {2.0, 2, 1}, {1.0 / 3, 1, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        s.window->SetScale(c.scale);
        wxBitmap bitmap(400, 300);
        {
            // The inner block ends the device context before the bitmap is converted; until then
            // the bitmap is still selected into it and its pixels may not be complete.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            rect->DrawAtWithScale(&dc, wxRegion(0, 0, 400, 300), 0, 0, c.scale);
        }
        const wxImage image = bitmap.ConvertToImage();
        // Inside the frame, away from the outline and the shift's line through the centre.
        for (int y = r.top + 3; y < r.bottom - 3; y += 7)
            for (int x = r.left + 3; x < r.right - 3; x += 5)
            {
                if (std::abs(y - 50) < 3)
                    continue;
                if (c.divisor == 1)
                {
                    // Checks the first and last window pixel of the block that an image pixel
                    // covers: at zoom 2, column 83 fills 166 and 167. At zoom 1 both are the same
                    // pixel.
                    for (int d : {0, c.factor - 1})
                    {
                        EXPECT_EQ(Drawn(image, x * c.factor + d, y * c.factor + d), Preview(preview, r, x, y))
                            << x << "," << y;
                    }
                }
                else if ((x - r.left) % 3 == 0 && (y - r.top) % 3 == 0)
                {
                    EXPECT_EQ(Drawn(image, (x - r.left) / 3 + 27, (y - r.top) / 3 + 7), Preview(preview, r, x, y))
                        << x << "," << y;
                }
            }
    }
}
