/*
 * Checks a polygon decoration through bounds, copying, hit testing, mouse editing, mask filling,
 * drawing and the stored record. The mouse tests share one path: a hover or a direct SetCursor
 * decides the window's cursor, the press acts according to that cursor and the edit mode, the drag
 * steps move a corner or the whole shape, and the release cleans up the corners and adds a report
 * to the window. Order therefore matters, and a press under the wrong cursor leaves the polygon
 * alone. An edge is named by the index of the corner it ends at.
 */
#include "support/octest.h"
#include "record_io.h"
#include "polygon_support.h"
#include "test_window.h"

#include "decorations/ocHotspot.h"
#include "decorations/ocPolygonDecoration.h"
#include "services/CoreGlobals.h"
#include "services/ocException.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <memory>
#include <vector>

using dectest::WindowFixture;
using dectest::Corners;

namespace
{
// A polygon with the given corners, attached to the fixture's window.
struct PolygonFixture : WindowFixture
{
    // The list needs at least one corner: the first goes to the polygon's constructor, the rest
    // through AddPoint in the same order.
    explicit PolygonFixture(std::initializer_list<Vector2> corners) : polygon(*corners.begin())
    {
        for (auto it = corners.begin() + 1; it != corners.end(); ++it)
            polygon.AddPoint(*it);
        // AddPoint leaves the stored position and size as they were, so the bounds are brought up
        // to date once all corners are in.
        polygon.CalculatePositionAndSize();
        polygon.SetWindow(window);
    }
    ocPolygonDecoration polygon;
};

void Press(ocDecoration& d, ocPoint pt)
{
    wxMouseEvent e(wxEVT_LEFT_DOWN);
    e.SetLeftDown(true);
    d.OnLButtonDown(e, pt);
}

void Release(ocDecoration& d, ocPoint pt)
{
    wxMouseEvent e(wxEVT_LEFT_UP);
    d.OnLButtonUp(e, pt);
}

const std::initializer_list<Vector2> kSquare = {Vector2(10, 10), Vector2(50, 10), Vector2(50, 50), Vector2(10, 50)};
} // namespace

TEST(PolygonDecoration, ConstructorsAndBounds)
{
    ocPolygonDecoration none;
    EXPECT_FALSE(none.GetEnabled());
    EXPECT_TRUE(none.GetMovable());
    EXPECT_EQ(none.GetCorners().GetCount(), 0u);
    EXPECT_EQ(none.GetRect(), ocRect(0, 0, 0, 0));

    ocPolygonDecoration atPoint(ocPoint(4, 5));
    EXPECT_TRUE(atPoint.GetEnabled());
    EXPECT_EQ(atPoint.GetRect(), ocRect(4, 4, 5, 5));
    EXPECT_EQ(Corners(atPoint), std::vector<Vector2>{Vector2(4, 5)});

    ocPolygonDecoration atVector(Vector2(2.5, 3.0));
    EXPECT_EQ(atVector.GetPosition(), ocPoint(2, 3));
    // Left is 2.5 rounded down to 2 and right is 2.5 rounded up to 3, hence width 1; the whole
    // number 3.0 leaves no height.
    EXPECT_EQ(atVector.GetSize(), ocSize(1, 0));

    // The width rounds up, the height down.
    ocPolygonDecoration p(Vector2(0.5, 0.5));
    p.AddPoint(Vector2(3.2, 2.7));
    p.CalculatePositionAndSize();
    EXPECT_EQ(p.GetPosition(), ocPoint(0, 0));
    EXPECT_EQ(p.GetSize(), ocSize(4, 2));

    p.SetEditMode(ocPolygonDecoration::kDeletePoint);
    std::unique_ptr<ocDecoration> copy(p.Clone());
    ASSERT_EQ(copy->GetClassInfo(), wxCLASSINFO(ocPolygonDecoration));
    auto* polygonCopy = static_cast<ocPolygonDecoration*>(copy.get());
    EXPECT_EQ(Corners(*polygonCopy), Corners(p));
    EXPECT_EQ(polygonCopy->GetEditMode(), ocPolygonDecoration::kDeletePoint);
    // The copy has corners of its own.
    p.AddPoint(Vector2(9, 9));
    EXPECT_EQ(polygonCopy->GetCorners().GetCount(), 2u);

    // SetPosition shifts the corners by the difference from the old position, here (10, 20) - (0,
    // 0), so fractions survive. The corner (9, 9) moves along to (19, 29), yet the size stays (4,
    // 2) because the bounds were not recalculated after it was added.
    p.SetPosition(ocPoint(10, 20));
    EXPECT_EQ(Corners(p), (std::vector<Vector2>{Vector2(10.5, 20.5), Vector2(13.2, 22.7), Vector2(19, 29)}));
    EXPECT_EQ(p.GetSize(), ocSize(4, 2));
}

TEST(PolygonDecoration, EdgeSearchToleranceFollowsTheScale)
{
    PolygonFixture f({Vector2(0, 0), Vector2(10, 0), Vector2(10, -30)});
    // The distance is taken from the pixel centre (5.5, 4.5). That is also 4.5 from the line x =
    // 10, but past the end of that edge, so edge 1 answers.
    EXPECT_EQ(f.polygon.NearSegment(ocPoint(5, 4)), 1);  // 4.5 across
    EXPECT_EQ(f.polygon.NearSegment(ocPoint(5, 5)), -1);  // 5.5 across
    EXPECT_EQ(f.polygon.NearSegment(ocPoint(-3, 0)), -1);  // beside the edge, not along it
    f.window->SetScale(10);
    EXPECT_EQ(f.polygon.NearSegment(ocPoint(5, 0)), 1);
    EXPECT_EQ(f.polygon.NearSegment(ocPoint(5, 1)), -1);
    // A zero-length edge is never near.
    ocPolygonDecoration dot(ocPoint(3, 3));
    dot.AddPoint(ocPoint(3, 3));
    dot.SetWindow(f.window);
    EXPECT_EQ(dot.NearSegment(ocPoint(3, 3)), -1);
}

TEST(PolygonDecoration, HitTestByModeSelectionAndMovable)
{
    PolygonFixture f(kSquare);
    const ocPoint onEdge(30, 10), onCorner(50, 50), inside(30, 30);
    struct Case
    {
        int mode;
        bool selected;
        bool movable;
        ocPoint pt;
        const wxCursor* const* cursor;
    };
    // In mode 0 the edge answers the hand, or the arrow if the polygon cannot be moved, and the
    // inside misses. Modes 1, 2 and 3 offer cursors of their own on a selected polygon; mode 2
    // falls back to the hand when it is not selected. Mode 5 answers even inside an unselected
    // polygon.
    const Case cases[] = {
        {0, false, true, onEdge, &ocWindow::crsHandOpen}, {0, false, false, onEdge, &ocWindow::crsArrow},
        {0, false, true, inside, nullptr},                {5, false, true, inside, &ocWindow::crsInsert},
        {2, true, true, onEdge, &ocWindow::crsInsert},    {2, true, true, inside, nullptr},
        {2, false, true, onEdge, &ocWindow::crsHandOpen}, {1, true, true, onCorner, &ocWindow::crsMove},
        {1, true, true, onEdge, &ocWindow::crsHandOpen},  {3, true, true, onCorner, &ocWindow::crsDelete},
        {3, true, false, inside, nullptr},                {4, true, true, onEdge, &ocWindow::crsHandOpen},
    };
    for (const Case& c : cases)
    {
        f.polygon.SetEditMode(c.mode);
        f.polygon.SetSelected(c.selected);
        f.polygon.SetMovable(c.movable);
        const wxCursor* expected = c.cursor ? *c.cursor : nullptr;
        EXPECT_EQ(f.polygon.HitTest(c.pt), expected) << c.mode << " " << c.selected << " " << c.pt.x;
    }
    f.polygon.SetEditMode(5);
    f.polygon.SetEnabled(false);
    EXPECT_EQ(f.polygon.HitTest(inside), nullptr);
}

TEST(PolygonDecoration, DrawingModeAppendsCornersThatFollowTheMouse)
{
    WindowFixture f;
    ocPolygonDecoration p(ocPoint(0, 0));
    p.SetWindow(f.window);
    p.SetEditMode(ocPolygonDecoration::kAddPoints);
    f.Hover(p, ocPoint(20, 20));
    // The press adds a corner and the steps carry it, so it ends at (30, 24) and not at (20, 20).
    // The bounds follow without an explicit recalculation.
    f.Drag(p, ocPoint(20, 20), {ocPoint(25, 22), ocPoint(30, 24)});
    EXPECT_EQ(Corners(p), (std::vector<Vector2>{Vector2(0, 0), Vector2(30, 24)}));
    EXPECT_EQ(p.GetRect(), ocRect(0, 30, 0, 24));
    EXPECT_EQ(f.window->reports.size(), 1u);

    // A click on the last corner adds nothing: the release drops the repeated corner.
    f.Drag(p, ocPoint(30, 24), {});
    EXPECT_EQ(p.GetCorners().GetCount(), 2u);

    f.Drag(p, ocPoint(0, 40), {});
    EXPECT_EQ(Corners(p), (std::vector<Vector2>{Vector2(0, 0), Vector2(30, 24), Vector2(0, 40)}));
}

TEST(PolygonDecoration, InsertMoveAndDeleteCorners)
{
    PolygonFixture f(kSquare);
    // Without the selection the hit test would answer the hand over the edge, and no corner could
    // be inserted.
    f.polygon.SetSelected(true);

    // Insert into the top edge (ending at corner 1) and drag the new corner up.
    f.polygon.SetEditMode(ocPolygonDecoration::kInsertPoint);
    ASSERT_EQ(f.Hover(f.polygon, ocPoint(30, 11)), ocWindow::crsInsert);
    f.Drag(f.polygon, ocPoint(30, 11), {ocPoint(30, 5), ocPoint(30, 2)});
    // The new corner takes index 1 and pushes the old corners 1 to 3 up by one, so (50, 50) is
    // corner 3 in the next step.
    EXPECT_EQ(Corners(f.polygon), (std::vector<Vector2>{Vector2(10, 10), Vector2(30, 2), Vector2(50, 10),
                                                        Vector2(50, 50), Vector2(10, 50)}));
    EXPECT_EQ(f.polygon.GetRect(), ocRect(10, 50, 2, 50));
    EXPECT_EQ(f.window->reports.size(), 1u);

    // Move corner 3.
    f.polygon.SetEditMode(ocPolygonDecoration::kMovePoint);
    ASSERT_EQ(f.Hover(f.polygon, ocPoint(51, 49)), ocWindow::crsMove);
    // The grabbed corner goes to the mouse itself: the way from (51, 49) to (60, 60) is (9, 11),
    // which would give (59, 61), but the corner lands on (60, 60).
    f.Drag(f.polygon, ocPoint(51, 49), {ocPoint(60, 60)});
    EXPECT_EQ(f.polygon.GetCorners()[3], Vector2(60, 60));
    EXPECT_EQ(f.window->reports.size(), 2u);

    // Delete corner 1; until the release, the emptied spot answers the arrow.
    f.polygon.SetEditMode(ocPolygonDecoration::kDeletePoint);
    ASSERT_EQ(f.Hover(f.polygon, ocPoint(30, 2)), ocWindow::crsDelete);
    // The corner goes at the press already, which shows because press and release are sent
    // separately here.
    Press(f.polygon, ocPoint(30, 2));
    EXPECT_EQ(f.polygon.GetCorners().GetCount(), 4u);
    EXPECT_EQ(f.polygon.HitTest(ocPoint(30, 30)), ocWindow::crsArrow);
    Release(f.polygon, ocPoint(30, 2));
    EXPECT_EQ(f.polygon.HitTest(ocPoint(30, 30)), nullptr);
    EXPECT_EQ(Corners(f.polygon),
              (std::vector<Vector2>{Vector2(10, 10), Vector2(50, 10), Vector2(60, 60), Vector2(10, 50)}));
    EXPECT_EQ(f.window->reports.size(), 3u);

    // A press that the hit test did not prepare changes nothing.
    f.window->SetCursor(ocWindow::crsArrow, L"test");
    f.Drag(f.polygon, ocPoint(10, 10), {ocPoint(0, 0)});
    EXPECT_EQ(f.polygon.GetCorners().GetCount(), 4u);
    EXPECT_EQ(f.window->reports.size(), 3u);
}

TEST(PolygonDecoration, WholePolygonMovesUnderTheInsertCursorOnly)
{
    PolygonFixture f(kSquare);
    // The cursor is set by hand because the drag goes by the window's cursor and not by a new hit
    // test.
    f.window->SetCursor(ocWindow::crsHandOpen, L"test");
    f.Drag(f.polygon, ocPoint(30, 10), {ocPoint(35, 12)});
    EXPECT_EQ(f.polygon.GetCorners()[0], Vector2(10, 10));
    EXPECT_TRUE(f.window->reports.empty());

    f.window->SetCursor(ocWindow::crsInsert, L"test");
    // The corners shift by the full way from the press point, (40, 13) - (30, 10) = (10, 3).
    f.Drag(f.polygon, ocPoint(30, 10), {ocPoint(35, 12), ocPoint(40, 13)});
    EXPECT_EQ(Corners(f.polygon),
              (std::vector<Vector2>{Vector2(20, 13), Vector2(60, 13), Vector2(60, 53), Vector2(20, 53)}));
    EXPECT_EQ(f.polygon.GetRect(), ocRect(20, 60, 13, 53));
    EXPECT_EQ(f.window->reports.size(), 1u);
}

TEST(PolygonDecoration, ReleaseDropsRepeatedCornersButKeepsOne)
{
    WindowFixture f;
    ocPolygonDecoration p(Vector2(1, 1));
    // With the starting corner the list is (1, 1), (1, 1), (5, 1), (5, 5), (1, 1). The second
    // repeats its neighbour and the last repeats the first across the closing edge, so three
    // remain.
    for (Vector2 v : {Vector2(1, 1), Vector2(5, 1), Vector2(5, 5), Vector2(1, 1)})
        p.AddPoint(v);
    p.SetWindow(f.window);
    Release(p, ocPoint(0, 0));
    EXPECT_EQ(Corners(p), (std::vector<Vector2>{Vector2(1, 1), Vector2(5, 1), Vector2(5, 5)}));
    EXPECT_EQ(f.window->reports.size(), 1u);

    ocPolygonDecoration same(Vector2(2, 2));
    same.AddPoint(Vector2(2, 2));
    same.AddPoint(Vector2(2, 2));
    same.SetWindow(f.window);
    Release(same, ocPoint(0, 0));
    EXPECT_EQ(Corners(same), std::vector<Vector2>{Vector2(2, 2)});
}

TEST(PolygonDecoration, MaskFillingAtPixelCentres)
{
    ocPolygonDecoration square(Vector2(0, 0));
    for (Vector2 v : {Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)})
        square.AddPoint(v);
    std::vector<unsigned char> mask(8 * 6, 0);
    // A pixel is filled when its centre lies inside: column 3 has its centre at 3.5 and is in,
    // column 4 at 4.5 is out.
    square.ToRaster(mask.data(), 8, 6, 1, Vector2(1, 1), Vector2(0, 0), 7);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(mask[y * 8 + x], (x < 4 && y < 4) ? 7 : 0) << x << "," << y;

    // Scaled, shifted, clipped to the raster, every fourth byte.
    std::vector<unsigned char> wide(5 * 3 * 4, 0);
    // Scaling comes before shifting: x goes from 0..4 to 0..8 and then -2..6, which covers all
    // five columns; y goes to 0..2 and then 1..3, which covers rows 1 and 2.
    square.ToRaster(wide.data(), 5, 3, 4, Vector2(2, 0.5), Vector2(-2, 1), 1);
    int filled = 0;
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
        {
            const bool inside = x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(wide[4 * (y * 5 + x)], inside ? 1 : 0) << x << "," << y;
            EXPECT_EQ(wide[4 * (y * 5 + x) + 1], 0);
            filled += wide[4 * (y * 5 + x)];
        }
    EXPECT_EQ(filled, 10);

    ocPolygonDecoration two(Vector2(0, 0));
    two.AddPoint(Vector2(4, 4));
    std::vector<unsigned char> none(16, 0);
    two.ToRaster(none.data(), 4, 4, 1, Vector2(1, 1), Vector2(0, 0), 1);
    EXPECT_EQ(none, std::vector<unsigned char>(16, 0));
}

TEST(PolygonDecoration, DrawsTheClosedOutlineInTheStatePen)
{
    PolygonFixture f({Vector2(2, 2), Vector2(12, 2), Vector2(12, 8)});
    ocActivatedWindow::SetActive(f.window);
    f.polygon.SetSelected(true);
    auto* hotspot = new ocHotspot;
    hotspot->SetColor(wxColour(0, 200, 0));
    f.polygon.SetHotspot(hotspot);
    wxBitmap bitmap(40, 30, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Coordinates are doubled and then moved by (3, 1): (2, 2) lands on (7, 5), (12, 2) on (27, 5)
    // and (12, 8) on (27, 17).
    f.polygon.DrawAtWithScale(&dc, wxRegion(0, 0, 40, 30), 3, 1, 2.0);
    // The bitmap has to leave the device context before it is converted.
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    auto isGreen = [&](int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == wxColour(0, 200, 0);
    };
    // Top edge on row 5 from x 7 to 27; right edge on column 27 from row 5 to 17.
    EXPECT_TRUE(isGreen(15, 5));
    EXPECT_TRUE(isGreen(27, 10));
    // This point lies between the top edge and the closing edge, which passes y = 9.8 at x = 15,
    // so the interior is not filled.
    EXPECT_FALSE(isGreen(15, 8));
    EXPECT_FALSE(isGreen(5, 20));
}

TEST(PolygonDecoration, RecordKeepsCornersAndReadsAnEmptyList)
{
    ocPolygonDecoration p(Vector2(1.25, 2.5));
    p.AddPoint(Vector2(30.75, 2.5));
    p.AddPoint(Vector2(10, 40.125));
    p.CalculatePositionAndSize();
    ListOfDecorations list;
    list.Append(&p);
    for (int version : {ocProjectFile::kCurrentVersion, 500, 40})
    {
        const std::string bytes = dectest::Written(version, [&](ocProjectFile& file) { file << list; });
        ListOfDecorations back;
        // This list owns the objects that reading creates, unlike the one above, which holds the
        // address of a local.
        back.DeleteContents(true);
        ASSERT_TRUE(dectest::Read(bytes, version, [&](ocProjectFile& file) { file >> back; })) << version;
        ASSERT_EQ(back.GetCount(), 1u);
        auto* q = dynamic_cast<ocPolygonDecoration*>(back[0]);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(Corners(*q), Corners(p)) << version;
        EXPECT_EQ(q->GetRect(), p.GetRect());

        // Cuts the record after 1, 8, 15 and so on bytes; a short read has to end in an exception,
        // not in a partial list.
        for (size_t cut = 1; cut < bytes.size(); cut += 7)
        {
            ListOfDecorations shortList;
            shortList.DeleteContents(true);
            EXPECT_THROW(dectest::Read(bytes.substr(0, cut), version, [&](ocProjectFile& f) { f >> shortList; }),
                         ocException);
        }
    }
    list.Clear();

    // A record with no corners: nothing is near outside the drawing mode.
    WindowFixture f;
    ocPolygonDecoration empty(ocPoint(5, 5));
    const std::string record = dectest::Written(ocProjectFile::kCurrentVersion, [&](ocProjectFile& file) {
        file << ocPoint(0, 0) << ocSize(10, 10) << 1 << 1;
        file.WriteObjectReference(nullptr);
        file << 1;
        file.WriteCount(0);
    });
    ASSERT_TRUE(dectest::Read(record, ocProjectFile::kCurrentVersion, [&](ocProjectFile& file) {
        // Serialize is called directly here, not through the list operator, so the version is set
        // first.
        file.m_Version = ocProjectFile::kCurrentVersion;
        empty.Serialize(file);
    }));
    empty.SetWindow(f.window);
    // The constructor's corner (5, 5) is replaced by the empty list, and the hit test must cope
    // with having no corner at all.
    EXPECT_EQ(empty.GetCorners().GetCount(), 0u);
    EXPECT_EQ(empty.HitTest(ocPoint(0, 0)), nullptr);
}
