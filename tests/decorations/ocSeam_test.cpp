/*
 * Checks a seam decoration, which keeps a left and a right X for each of its rows, from building
 * and copying through hit tests, drags and drawing to its record. Helpers fill a seam through
 * absolute row numbers and read its lines back as vectors counted from its top row. Drag tests
 * first hover or set the window's cursor, then press, move and release, and look at the lines and
 * at the reports the test window collected. Record tests write bytes for a chosen version, partly
 * field by field, and read them into a fresh seam or an owning list.
 */
#include "support/octest.h"
#include "record_io.h"
#include "test_window.h"

#include "decorations/ocSeam.h"
#include "stages/stage_support.h"
#include "services/CoreGlobals.h"
#include "services/ocException.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <memory>
#include <vector>

using dectest::WindowFixture;

namespace
{
// A span that is the same in every row.
ocSeam::SpanFunction Columns(int start, int end)
{
    // Both bounds are captured by value because the returned function is called after these
    // parameters are gone.
    return [start, end](int, int& s, int& e) {
        s = start;
        e = end;
    };
}

// A seam over rows `top` .. top + lefts.size() - 1 with the given lines.
void SetLines(ocSeam& seam, int top, const std::vector<int>& lefts, const std::vector<int>& rights)
{
    // Width 0 is enough here: the horizontal extent comes from the lines set below, so only the
    // top and the row count matter.
    seam.SetBounds(ocPoint(0, top), ocSize(0, static_cast<int>(lefts.size())));
    for (size_t i = 0; i < lefts.size(); i++)
    {
        // The right X goes in before the left. In a row that starts with both at 0, a left of 5
        // written first would lie beyond the right until the next call.
        seam.SetRightX(rights[i], top + static_cast<int>(i));
        seam.SetLeftX(lefts[i], top + static_cast<int>(i));
    }
}

std::vector<int> Lefts(ocSeam& seam)
{
    // Rows are addressed by absolute Y, so the seam's own top is added: for a seam at Y 10, entry
    // 0 comes from row 10.
    std::vector<int> v;
    for (int i = 0; i < seam.Rows(); i++)
        v.push_back(seam.GetLeftX(seam.GetPosition().y + i));
    return v;
}

std::vector<int> Rights(ocSeam& seam)
{
    std::vector<int> v;
    for (int i = 0; i < seam.Rows(); i++)
        v.push_back(seam.GetRightX(seam.GetPosition().y + i));
    return v;
}

// A seam of `rows` rows, every one from `left` to `right`, attached to the fixture's window.
struct SeamFixture : WindowFixture
{
    SeamFixture(int top, int rows, int left, int right)
    {
        // The parentheses matter: they make a vector of that many equal values, where braces would
        // make one of two elements.
        SetLines(seam, top, std::vector<int>(rows, left), std::vector<int>(rows, right));
        // As the building constructor leaves it.
        seam.SetVisible(true);
        seam.SetEnabled(true);
        seam.SetWindow(window);
    }
    // As a member of the derived struct, the seam is destroyed before the WindowFixture base that
    // provides its window.
    ocSeam seam;
};
} // namespace

TEST(Seam, DefaultsAndCopies)
{
    ocSeam seam;
    EXPECT_TRUE(seam.GetImmortal());
    EXPECT_TRUE(seam.GetMovable());
    EXPECT_EQ(seam.Rows(), 0);
    SetLines(seam, 10, {5, 6, 7}, {20, 21, 22});
    seam.SetChangedMiddle(true);
    std::unique_ptr<ocDecoration> copy(seam.Clone());
    auto* c = dynamic_cast<ocSeam*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Lefts(*c), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(Rights(*c), (std::vector<int>{20, 21, 22}));
    EXPECT_TRUE(c->GetChangedMiddle());
    // ocRect takes left, right, top, bottom. The rectangle follows the lines and not the width 0
    // given to SetBounds: smallest left 5, largest right 22, and rows 10 to 12 end at 13.
    EXPECT_EQ(c->GetRect(), ocRect(5, 22, 10, 13));
}

TEST(Seam, BuildingTakesTheSharedSpanCutToOverlapAndBand)
{
    ocSeam seam;
    // Rows 0 .. 4 are not shared; 5 .. 14 share columns 120 .. 199.
    auto left = [](int row, int& s, int& e) {
        s = 0;
        e = row < 5 ? 100 : 200;
    };
    // In rows 0 to 4 the left span ends at 100, before the right one starts at 120, so the seam
    // begins at row 5. Rows 5 to 19 of the 20-row band share columns, which makes 15 rows.
    seam.BuildRows(ocPoint(50, 0), ocSize(300, 20), ocRect(100, 250, 0, 20), left, Columns(120, 400));
    EXPECT_EQ(seam.GetPosition(), ocPoint(120, 5));
    EXPECT_EQ(seam.Rows(), 15);
    EXPECT_EQ(seam.GetLeftX(5), 120);
    EXPECT_EQ(seam.GetRightX(5), 200);
    // Middle rows count from the seam's own top, not from Y 0: 15 / 2 gives 7, which is Y 12.
    EXPECT_EQ(seam.GetLeftMiddleRow(), 7);

    // The band and the overlap cut the span.
    ocSeam cut;
    // The largest start and the smallest end win. Starts are 130 (band), 100 (overlap) and 120
    // (spans); ends are 130 + 50 = 180, 170 and 200, which leaves 130 to 170.
    cut.BuildRows(ocPoint(130, 0), ocSize(50, 10), ocRect(100, 170, 0, 10), Columns(0, 200), Columns(120, 400));
    EXPECT_EQ(cut.GetLeftX(3), 130);
    EXPECT_EQ(cut.GetRightX(3), 170);

    // No shared row: no rows, at the band's corner.
    ocSeam none;
    none.BuildRows(ocPoint(40, 7), ocSize(30, 10), ocRect(0, 100, 0, 20), Columns(0, 50), Columns(60, 90));
    EXPECT_EQ(none.Rows(), 0);
    EXPECT_EQ(none.GetPosition(), ocPoint(40, 7));
    EXPECT_EQ(none.GetSize().width, 0);
    EXPECT_EQ(none.GetLeftMiddleRow(), 0);
    WindowFixture f;
    none.SetWindow(f.window);
    // A seam without rows has no line to measure against, so even a point at its own position must
    // find nothing.
    EXPECT_EQ(none.HitTest(ocPoint(40, 7)), nullptr);
}

TEST(Seam, RowAccessSizeAndPosition)
{
    SeamFixture f(10, 3, 100, 140);
    f.seam.SetLeftX(90, 10);
    EXPECT_EQ(f.seam.GetLeftX(0), 90);      // above: the first row
    EXPECT_EQ(f.seam.GetRightX(500), 140);  // below: the last row
    f.window->invalidated.clear();
    // Writing the X a row already has must not cause a repaint.
    f.seam.SetLeftX(90, 10);
    EXPECT_TRUE(f.window->invalidated.empty());

    f.seam.SetRightX(150, 12);
    // The width is ignored, since the lines alone set it. Added rows repeat the last one, here
    // left 100 and right 150, which is why row 12 was changed first.
    f.seam.SetSize(ocSize(999, 5));
    EXPECT_EQ(Lefts(f.seam), (std::vector<int>{90, 100, 100, 100, 100}));
    EXPECT_EQ(Rights(f.seam), (std::vector<int>{140, 140, 150, 150, 150}));
    // Shrinking drops rows from the bottom and leaves the upper ones as they were.
    f.seam.SetSize(ocSize(0, 2));
    EXPECT_EQ(Lefts(f.seam), (std::vector<int>{90, 100}));

    // Moving shifts every X by the change in position and renumbers the rows: 90 and 100 become 95
    // and 105, and the first row now answers to Y 40.
    f.seam.SetPosition(ocPoint(f.seam.GetPosition().x + 5, 40));
    EXPECT_EQ(Lefts(f.seam), (std::vector<int>{95, 105}));
    EXPECT_EQ(f.seam.GetLeftX(40), 95);

    ocSeam empty;
    // There is no last row to repeat here, so the new rows start with both lines at 0.
    empty.SetSize(ocSize(3, 4));
    EXPECT_EQ(Lefts(empty), (std::vector<int>(4, 0)));
    EXPECT_EQ(Rights(empty), (std::vector<int>(4, 0)));
}

TEST(Seam, HitTestHandlesBeforeLinesLeftWinsTies)
{
    SeamFixture f(0, 21, 100, 140);  // both middle handles on row 0
    const struct
    {
        ocPoint pt;
        // Points at the cursor variable, which is read when the case runs; null means that no hit
        // is expected.
        const wxCursor* const* cursor;
    } cases[] = {
        {{120, 0}, &ocWindow::crsTouch}, {{120, 21}, &ocWindow::crsTouch}, {{99, 0}, &ocWindow::crsSizeWE},
        {{140, 0}, &ocWindow::crsSizeWE}, {{100, 8}, &ocWindow::crsSeam},  {{140, 15}, &ocWindow::crsSeam},
        {{120, 15}, nullptr},            {{100, 40}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.seam.HitTest(c.pt), c.cursor ? *c.cursor : nullptr) << c.pt.x << "," << c.pt.y;

    // The left line wins a tie: a two-pixel band is near both lines.
    SeamFixture narrow(0, 21, 100, 102);
    wxMouseEvent down(wxEVT_LEFT_DOWN), move(wxEVT_MOTION);
    ASSERT_EQ(narrow.Hover(narrow.seam, ocPoint(100, 10)), ocWindow::crsSeam);
    narrow.seam.OnLButtonDown(down, ocPoint(100, 10));
    // Only the grabbed line follows the pointer to 95. Had the right line taken the tie, the left
    // would still be at 100.
    narrow.seam.OnMouseMove(move, ocPoint(95, 10));
    EXPECT_EQ(narrow.seam.GetLeftX(10), 95);
    EXPECT_EQ(narrow.seam.GetRightX(10), 102);

    // In the touch state every handle and line answers the touch cursor.
    f.window->SetCursor(ocWindow::crsTouch, L"test");
    EXPECT_EQ(f.seam.HitTest(ocPoint(139, 0)), ocWindow::crsTouch);
    EXPECT_EQ(f.seam.HitTest(ocPoint(140, 3)), ocWindow::crsTouch);

    // Being fixed outweighs the touch state, which is still set on the window here.
    f.seam.SetMovable(false);
    EXPECT_EQ(f.seam.HitTest(ocPoint(100, 3)), nullptr);
}

TEST(Seam, HandleDragStretchesRowsInProportion)
{
    SeamFixture f(0, 3, 0, 40);
    f.seam.SetRightX(20, 1);  // row 1 is 20 wide, the handle's row 40
    ASSERT_EQ(f.Hover(f.seam, ocPoint(40, 0)), ocWindow::crsSizeWE);
    // Each row's width is scaled by the handle row's change, 50 / 40, measured from its left X: 40
    // becomes 50 and 20 becomes 25. The whole drag gives one report.
    f.Drag(f.seam, ocPoint(40, 0), {ocPoint(50, 0)});
    EXPECT_EQ(Rights(f.seam), (std::vector<int>{50, 25, 50}));
    EXPECT_EQ(Lefts(f.seam), (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(f.window->reports.size(), 1u);

    // The handle slides to the pointer's row; far left, no right X ends at or left of its left X.
    ASSERT_EQ(f.Hover(f.seam, ocPoint(50, 0)), ocWindow::crsSizeWE);
    // Scaling to a pointer at -100 would turn the widths negative, so each row stops one pixel
    // right of its left X, at 1.
    f.Drag(f.seam, ocPoint(50, 0), {ocPoint(-100, 2)});
    EXPECT_EQ(Rights(f.seam), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(f.seam.GetRightMiddleRow(), 2);
}

TEST(Seam, LineDragFollowsThePathAndPushesTheOtherLine)
{
    SeamFixture f(40, 20, 100, 106);
    ASSERT_EQ(f.Hover(f.seam, ocPoint(100, 50)), ocWindow::crsSeam);
    wxMouseEvent down(wxEVT_LEFT_DOWN), move(wxEVT_MOTION), up(wxEVT_LEFT_UP);
    f.seam.OnLButtonDown(down, ocPoint(100, 50));
    // The pointer's way is interpolated over the rows it crossed, 50 to 54: 100, 102.5, 105, 107.5
    // and 110, with halves rounded up. The right line moves only where the left would reach it,
    // and then to one pixel beyond: left 105 leaves 106 alone, left 108 pushes it to 109. Nothing
    // is reported until the button is released.
    f.seam.OnMouseMove(move, ocPoint(110, 54));
    EXPECT_TRUE(f.window->reports.empty());
    const std::vector<int> l = Lefts(f.seam);
    EXPECT_EQ(std::vector<int>(l.begin() + 10, l.begin() + 15), (std::vector<int>{100, 103, 105, 108, 110}));
    const std::vector<int> r = Rights(f.seam);
    EXPECT_EQ(std::vector<int>(r.begin() + 10, r.begin() + 15), (std::vector<int>{106, 106, 106, 109, 111}));
    // Moving back lets the right line spring back.
    f.seam.OnMouseMove(move, ocPoint(100, 54));
    EXPECT_EQ(f.seam.GetRightX(54), 106);
    EXPECT_EQ(f.seam.GetLeftX(54), 100);
    f.seam.OnLButtonUp(up, ocPoint(100, 54));
    EXPECT_EQ(f.window->reports.size(), 1u);

    // A press and release without motion reports nothing.
    ASSERT_EQ(f.Hover(f.seam, ocPoint(100, 47)), ocWindow::crsSeam);
    f.Drag(f.seam, ocPoint(100, 47), {});
    EXPECT_EQ(f.window->reports.size(), 1u);
}

TEST(Seam, EndHandleClickAndDoubleClickReportATouch)
{
    SeamFixture f(0, 10, 100, 140);
    ASSERT_EQ(f.Hover(f.seam, ocPoint(120, 0)), ocWindow::crsTouch);
    // The touch must be readable while the report is being delivered, so it is checked inside the
    // callback and not after the drag.
    f.window->onReport = [&](ocDecoration*) { EXPECT_TRUE(f.seam.Touched()); };
    f.Drag(f.seam, ocPoint(120, 0), {});
    EXPECT_EQ(f.window->reports.size(), 1u);

    f.window->SetCursor(ocWindow::crsSeam, L"test");
    wxMouseEvent dbl(wxEVT_LEFT_DCLICK), up(wxEVT_LEFT_UP);
    // The double-click marks the touch at once, before the button is released.
    f.seam.OnLButtonDblClk(dbl, ocPoint(100, 5));
    EXPECT_TRUE(f.seam.Touched());
    f.seam.OnLButtonUp(up, ocPoint(100, 5));
    EXPECT_EQ(f.window->reports.size(), 2u);
    // The callback refers to the local fixture, so it is removed before the fixture is taken down.
    f.window->onReport = nullptr;
}

TEST(Seam, ChangedSeamIsDrawnDotted)
{
    // The middle handles stay at the seam's first row, Y 2, so the ten rows counted below, Y 8 to
    // 17, hold nothing but the line at X 10.
    SeamFixture f(2, 20, 10, 30);
    ocActivatedWindow::SetActive(f.window);
    auto draw = [&]() {
        wxBitmap bitmap(40, 30, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        f.seam.DrawAtWithScale(&dc, wxRegion(0, 0, 40, 30), 0, 0, 1.0);
        // The bitmap has to be deselected from the DC before its pixels are read.
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        int onLine = 0;
        for (int y = 8; y < 18; y++)
            onLine += wxColour(image.GetRed(10, y), image.GetGreen(10, y), image.GetBlue(10, y)) != *wxWHITE;
        return onLine;
    };
    EXPECT_EQ(draw(), 10);  // the left line, solid, away from its handle
    f.seam.SetChangedMiddle(true);
    const int dotted = draw();
    // Only the limits are checked, so the dot pattern may change as long as some of the ten pixels
    // are drawn and some are left out.
    EXPECT_GT(dotted, 0);
    EXPECT_LT(dotted, 10);
}

TEST(Seam, RecordRoundTripAndVersionGates)
{
    ocSeam seam;
    SetLines(seam, 5, {10, 11, 12, 13}, {20, 22, 24, 26});
    seam.SetChangedRight(true);
    ListOfDecorations list;
    list.Append(&seam);
    const std::string bytes = dectest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f << list; });
    // The list holds the address of a local seam, so it is emptied without deleting anything,
    // while the list read back owns its seams.
    list.Clear();
    ListOfDecorations back;
    back.DeleteContents(true);
    ASSERT_TRUE(dectest::Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> back; }));
    auto* s = dynamic_cast<ocSeam*>(back[0]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Lefts(*s), (std::vector<int>{10, 11, 12, 13}));
    EXPECT_EQ(Rights(*s), (std::vector<int>{20, 22, 24, 26}));
    EXPECT_TRUE(s->GetChangedRight());
    EXPECT_FALSE(s->GetChangedLeft());
    EXPECT_EQ(s->GetLeftImage(), nullptr);

    // The record after the decoration record, as older versions hold it.
    using dectest::Int;
    auto older = [&](int version, const std::string& tail) {
        const std::string record = dectest::Written(version, [&](ocProjectFile& f) {
            f << ocPoint(30, 8) << ocSize(12, 4) << 1 << 1;
            f.WriteObjectReference(nullptr);
            f << 0;
            f.WriteCount(0);
            f.WriteCount(0);
            for (int i = 0; i < 4; i++)
                f.WriteObjectReference(nullptr);
        });
        // The seam is read directly through Serialize, so these bytes carry no list count and no
        // class header.
        auto seamRead = std::make_unique<ocSeam>();
        EXPECT_TRUE(dectest::Read(record + tail, version, [&](ocProjectFile& f) { seamRead->Serialize(f); }));
        return seamRead;
    };
    std::string rows;
    // Each row is stored as left then right: (30, 40) up to (33, 40). Behind the rows come the
    // left and the right middle row.
    for (int i = 0; i < 4; i++)
        rows += Int(30 + i) + Int(40);
    auto v56 = older(56, rows + Int(3) + Int(99));
    EXPECT_EQ(Lefts(*v56), (std::vector<int>{30, 31, 32, 33}));
    EXPECT_EQ(v56->GetLeftMiddleRow(), 3);
    EXPECT_EQ(v56->GetRightMiddleRow(), 3);  // kept inside the rows
    EXPECT_FALSE(v56->GetChangedMiddle());
    // The movable field written as 0 counts in version 56, while version 50 below comes back
    // movable from the same fields.
    EXPECT_FALSE(v56->GetMovable());

    // With no rows in the record, they are made from the bounds: X 30 and width 12 give lines at
    // 30 and 42, height 4 gives four rows, and the middle row is 4 / 2 = 2.
    auto v50 = older(50, "");
    EXPECT_EQ(Lefts(*v50), (std::vector<int>(4, 30)));
    EXPECT_EQ(Rights(*v50), (std::vector<int>(4, 42)));
    EXPECT_EQ(v50->GetLeftMiddleRow(), 2);
    EXPECT_TRUE(v50->GetMovable());

    // A row count beyond the bytes left abandons the load.
    const std::string absurd = dectest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) {
        // The height announces 2147483647 rows, but the bytes end with the decoration's own
        // fields.
        f << ocPoint(0, 0) << ocSize(1, 0x7FFFFFFF) << 1 << 1;
        f.WriteObjectReference(nullptr);
        f << 1;
        f.WriteCount(0);
        f.WriteCount(0);
        for (int i = 0; i < 4; i++)
            f.WriteObjectReference(nullptr);
    });
    ocSeam bad;
    EXPECT_THROW(dectest::Read(absurd, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { bad.Serialize(f); }),
                 ocException);
}

// Records of version 50 and earlier hold no rows: the row count is the decoration's height alone.
TEST(Seam, OldRecordWithAnImpossibleHeightIsRefusedBeforeRowsAreMade)
{
    // Version 27 has neither the object reference nor the movable field that the later records
    // above hold.
    auto record = [](int height) {
        return dectest::Written(27, [&](ocProjectFile& f) {
            f << ocPoint(30, 8) << ocSize(12, height) << 1 << 1;
            f.WriteCount(0);
            f.WriteCount(0);
            for (int i = 0; i < 4; i++)
                f.WriteObjectReference(nullptr);
        });
    };
    ocSeam huge;
    // No row data is expected in this version, so running out of bytes cannot reveal the bad
    // height; the value itself has to be refused.
    EXPECT_THROW(dectest::Read(record(0x7FFFFFFF), 27, [&](ocProjectFile& f) { huge.Serialize(f); }), ocException);

    ocSeam seam;
    EXPECT_TRUE(dectest::Read(record(300), 27, [&](ocProjectFile& f) { seam.Serialize(f); }));
    EXPECT_EQ(seam.Rows(), 300);
    EXPECT_EQ(Lefts(seam), std::vector<int>(300, 30));
    EXPECT_EQ(Rights(seam), std::vector<int>(300, 42));
}

TEST(Seam, RecordCarriesTheDocumentsImagesOnly)
{
    ocPanoramaDoc doc;
    MakeDocument(doc, false);
    auto image = [&](const char* title) {
        auto* made = new FunctionImage(&doc, 40, 30, [](int, int, int) { return 0; });
        made->m_NotesTitle = title;
        return made;
    };
    ocImage* left = image("left");
    ocImage* right = image("right");
    doc.m_AllImages.Append(left);
    doc.m_AllImages.Append(right);
    // The outsider is left out of the document's image list, so the test owns it.
    std::unique_ptr<ocImage> outsider(image("outsider"));
    ocSeam first, second;
    SetLines(first, 5, {10, 11}, {20, 22});
    first.SetLeftImage(left);
    first.SetPrimaryImage(right);
    first.SetRightImage(right);
    SetLines(second, 7, {1}, {2});
    second.SetLeftImage(outsider.get());
    second.SetPrimaryImage(right);
    second.SetRightImage(left);
    ListOfDecorations list;
    list.Append(&first);
    list.Append(&second);
    const std::string bytes = dectest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) {
        // The file needs the document while writing, to tell its images from others. A reference
        // to an image outside it is written as null.
        f.m_Document = &doc;
        f << list;
    });
    list.Clear();

    // The first seam carries both images in full, the second names them again and not the outsider.
    const size_t before = dectest::LiveImages();
    ListOfDecorations back;
    back.DeleteContents(true);
    ASSERT_TRUE(dectest::Read(bytes, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { f >> back; }));
    ASSERT_EQ(back.GetCount(), 2u);
    auto* s = static_cast<ocSeam*>(back[0]);
    auto* t = static_cast<ocSeam*>(back[1]);
    // The seams only point at their images, so the test takes ownership of both. The second seam
    // must refer to these same objects, not to further copies.
    std::unique_ptr<ocImage> leftRead(s->GetLeftImage()), rightRead(s->GetRightImage());
    ASSERT_NE(leftRead, nullptr);
    ASSERT_NE(rightRead, nullptr);
    EXPECT_EQ(leftRead->m_NotesTitle, wxS("left"));
    EXPECT_EQ(rightRead->m_NotesTitle, wxS("right"));
    EXPECT_EQ(s->GetPrimaryImage(), rightRead.get());
    EXPECT_EQ(t->GetLeftImage(), nullptr);
    EXPECT_EQ(t->GetPrimaryImage(), rightRead.get());
    EXPECT_EQ(t->GetRightImage(), leftRead.get());
    EXPECT_EQ(Lefts(*t), (std::vector<int>{1}));
    EXPECT_EQ(dectest::LiveImages(), before + 2);

    // Cut anywhere, the images read so far go again.
    dectest::ExpectCutShortRefused(bytes, ocProjectFile::kCurrentVersion, [](ocProjectFile& f) {
        ListOfDecorations cut;
        // The list owns its seams, so those read before the cut are deleted with it when the load
        // is abandoned.
        cut.DeleteContents(true);
        f >> cut;
    });
    // A seam read on its own names no image it lost.
    const std::string record = dectest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) {
        f.m_Document = &doc;
        first.Serialize(f);
    });
    // The same seam is used for all the cut reads, and afterwards its pointers must be null and
    // not refer to images already deleted.
    ocSeam alone;
    dectest::ExpectCutShortRefused(record, ocProjectFile::kCurrentVersion, [&](ocProjectFile& f) { alone.Serialize(f); });
    EXPECT_EQ(alone.GetLeftImage(), nullptr);
    EXPECT_EQ(alone.GetRightImage(), nullptr);
}
