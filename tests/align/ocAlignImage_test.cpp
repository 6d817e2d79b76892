// The two-image alignment view: its raster composed from a pair in blend and compare view, the
// offset limits and the hand drag and nudges that change it, stepping through the pairs, and
// fine-tune rectangles measured over a pair with a known local shift.
#include "view_support.h"

#include "align/ocAlignableFullFilterImage.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace viewtest;

namespace
{
void ExpectPixel(const unsigned char* p, int r, int g, int b, int flag)
{
    EXPECT_EQ(p[0], r);
    EXPECT_EQ(p[1], g);
    EXPECT_EQ(p[2], b);
    EXPECT_EQ(p[3], flag);
}

// The 8-bit value of the scene where the given photograph shows (x, y).
int Byte(ocImage* photo, int x, int y, int k)
{
    return static_cast<FunctionImage*>(photo)->m_Function(x, y, k) >> 8;
}

void Press(ocAlignImage* view, ViewWindow* window, ocPoint at)
{
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    window->m_lButtonDown = true;
    if (ocDecoration* made = view->OnLButtonDown(window, down, at))
    {
        window->AddHeadDecoration(made);
        made->OnLButtonDown(down, at);
    }
}
} // namespace

TEST(AlignImage, NewViewIsIdleAndAsWideAsBothImages)
{
    ViewScene s(3, 120, 80, 70);
    EXPECT_EQ(s.view->m_Task, AlignTaskNone);
    EXPECT_EQ(s.view->m_View, AlignViewBlend);
    EXPECT_EQ(s.view->m_Width, 240);
    EXPECT_EQ(s.view->m_Height, 80);
    EXPECT_FALSE(s.view->IsKindOf(wxCLASSINFO(ocMultiSourceImage)));
    EXPECT_EQ(s.view->GetFirstImage(), s.w[0]);
    // Every source's state at creation is kept, for the frame to tell what the user changed.
    EXPECT_EQ(s.w[1]->m_SavedDeltaX, 70);
    EXPECT_EQ(s.w[2]->m_SavedExposure, s.w[2]->m_Exposure);
    wxMouseEvent move(wxEVT_MOTION);
    EXPECT_EQ(s.view->OnMouseMove(s.window, move, ocPoint(10, 10)), ocWindow::crsArrow);
    EXPECT_TRUE(s.view->DoesDependOn(s.w[1]));
    EXPECT_TRUE(s.view->DoesDependOn(s.panorama));
    EXPECT_FALSE(s.view->DoesDependOn(s.w[2]));
}

TEST(AlignImage, BlendViewAveragesTheOverlapAndFillsTheRest)
{
    ViewScene s(2, 120, 80, 70);
    s.view->SetOffset(70, 5, false);
    for (int k = 0; k < 3; ++k)
    {
        SCOPED_TRACE(k);
        // Left image alone, the matched overlap (both show the same scene point), the right image
        // alone, and below the right image's rows.
        EXPECT_EQ(s.At(30, 40)[k], Byte(s.photos[0], 30, 40, k));
        const int l = Byte(s.photos[0], 100, 40, k), r = Byte(s.photos[1], 30, 35, k);
        EXPECT_EQ(s.At(100, 40)[k], (l + r) >> 1);
        EXPECT_EQ(s.At(150, 40)[k], Byte(s.photos[1], 80, 35, k));
    }
    EXPECT_EQ(s.At(100, 40)[3], 0);
    // Above the right image: white where it would lie, grey beyond it.
    ExpectPixel(s.At(150, 2), 255, 255, 255, 255);
    ExpectPixel(s.At(195, 2), 160, 160, 160, 160);
    ExpectPixel(s.At(189, 79), Byte(s.photos[1], 119, 74, 0), Byte(s.photos[1], 119, 74, 1),
                Byte(s.photos[1], 119, 74, 2), 0);
    s.view->SetOffset(100, 0, false);
    ExpectPixel(s.At(225, 10), 160, 160, 160, 160);
}

TEST(AlignImage, CompareViewShowsAMatchedOverlapAsFlatGrey)
{
    ViewScene s(2, 120, 80, 70);
    s.view->SetView(AlignViewCompare);
    for (int x = 70; x < 120; x += 7)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(s.At(x, 40)[k], 127) << x;
    // Misaligned by a pixel the texture shows through.
    s.view->SetOffset(71, 0, false);
    int away = 0;
    for (int x = 72; x < 120; ++x)
        away += std::abs(s.At(x, 40)[0] - 127);
    EXPECT_GT(away, 50);
}

TEST(AlignImage, ExposureTablesDarkenTheBrighterSideOnly)
{
    ViewScene s(2, 120, 80, 70);
    s.w[1]->m_ReferenceExposure = 2.0;
    s.w[1]->m_Exposure = 1.0;
    s.view->InvalidateRaster();
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(s.At(30, 40)[k], Byte(s.photos[0], 30, 40, k));
        EXPECT_EQ(s.At(150, 40)[k], Byte(s.photos[1], 80, 40, k) * 64 >> 7);
    }
}

TEST(AlignImage, OffsetsAreClampedToThePair)
{
    ViewScene s(2, 1000, 800, 600);
    struct Case
    {
        int dx, dy, x, y;
    } cases[] = {{0, 0, 1, 0}, {10000, -10000, 999, -799}, {-5, 900, 1, 799}, {400, -3, 400, -3}};
    for (const Case& c : cases)
    {
        s.view->SetOffset(c.dx, c.dy, false);
        EXPECT_EQ(s.w[1]->m_DeltaX, c.x) << c.dx;
        EXPECT_EQ(s.w[1]->m_DeltaY, c.y) << c.dy;
    }
    // The midpoints follow the offset: halfway between the image centres.
    EXPECT_DOUBLE_EQ(s.w[1]->m_ReferenceMidpoint.x, 200.0);
    EXPECT_DOUBLE_EQ(s.w[1]->m_SourceMidpoint.y, 1.5);

    s.doc.Modify(false);
    s.view->SetOffset(400, -3, true);
    EXPECT_FALSE(s.doc.IsModified());
    s.view->SetOffset(401, -3, true);
    EXPECT_TRUE(s.doc.IsModified());
}

namespace
{
// A wrapper whose picture covers only part of its pixels: columns [20, 100) of rows [10, 70).
class Framed : public ocAlignableFullFilterImage
{
public:
    Framed(ocPanoramaDoc& doc, ocImage* photo, Framed* reference = nullptr) : ocAlignableFullFilterImage(photo)
    {
        SetDocument(&doc);
        SetColor(&doc.m_ColorCorrection);
        SetReferenceImage(reference);
    }
    int GetLeftX(int row) override { return row >= 10 && row < 70 ? 20 : m_Width; }
    int GetRightX(int row) override { return row >= 10 && row < 70 ? 100 : 0; }
};
} // namespace

TEST(AlignImage, CheckedOffsetsKeepThePicturesOverlapping)
{
    ViewScene s(2, 120, 80, 70);
    Framed left(s.doc, s.photos[0]), right(s.doc, s.photos[1], &left);
    s.view->SetImages(&left, &right);
    // The right picture would start at column 95 + 20, past the left picture's end at 100: it is
    // moved back until one column is shared.
    s.view->SetOffset(95, 0, true);
    EXPECT_EQ(right.m_DeltaX, 79);
    // Rows: the right picture's first row would fall on the left one's last.
    s.view->SetOffset(50, 59, true);
    EXPECT_EQ(right.m_DeltaY, 58);
    s.view->SetOffset(50, -70, true);
    EXPECT_EQ(right.m_DeltaY, -58);
    s.view->SetImages(s.w[0], s.w[1]);
}

TEST(AlignImage, HandDragAndArrowKeysMoveTheRightImage)
{
    ViewScene s(2, 120, 80, 70);
    s.view->SetTask(AlignTaskImageAlignment);
    wxMouseEvent move(wxEVT_MOTION);
    ASSERT_EQ(s.view->OnMouseMove(s.window, move, ocPoint(90, 40)), ocWindow::crsHandOpen);
    s.window->SetCursor(ocWindow::crsHandOpen, L"test");
    Press(s.view, s.window, ocPoint(90, 40));
    EXPECT_EQ(s.view->OnMouseMove(s.window, move, ocPoint(95, 37)), nullptr);
    EXPECT_EQ(s.w[1]->m_DeltaX, 75);
    EXPECT_EQ(s.w[1]->m_DeltaY, -3);
    EXPECT_GT(s.window->repaints, 0);
    s.window->m_lButtonDown = false;

    // Shift takes steps of ten, unless the command key is held with it.
    struct Case
    {
        int key;
        bool shift, control;
        int dx, dy;
    } cases[] = {{WXK_LEFT, false, false, 74, -3}, {WXK_DOWN, false, false, 74, -2},
                 {WXK_RIGHT, true, false, 84, -2}, {WXK_UP, true, false, 84, -12},
                 {WXK_LEFT, true, true, 83, -12}, {WXK_RIGHT, true, true, 84, -12},
                 {'A', false, false, 84, -12}};
    for (const Case& c : cases)
    {
        wxKeyEvent key = Key(c.key, c.shift, c.control);
        EXPECT_EQ(s.view->OnKeyDown(s.window, key, ocPoint(0, 0)), nullptr);
        EXPECT_EQ(s.w[1]->m_DeltaX, c.dx) << c.key;
        EXPECT_EQ(s.w[1]->m_DeltaY, c.dy) << c.key;
    }

    // Fine-tune rectangles hold shifts measured at this offset: it is fixed while they exist.
    s.window->AddHeadDecoration(new ocAlignRect(80, 20, 100, 40));
    EXPECT_EQ(s.view->OnMouseMove(s.window, move, ocPoint(90, 40)), ocWindow::crsNoDrop);
    wxKeyEvent key = Key(WXK_LEFT);
    s.view->OnKeyDown(s.window, key, ocPoint(0, 0));
    EXPECT_EQ(s.w[1]->m_DeltaX, 84);
}

TEST(AlignImage, PairsStepAroundTheSourceList)
{
    ViewScene s(4, 60, 40, 30);
    s.view->SetImages(s.w[2], s.w[3]);
    s.view->NextPair();
    EXPECT_EQ(s.view->m_Left, s.w[0]);
    EXPECT_EQ(s.view->m_Right, s.w[1]);
    s.view->PreviousPair();
    EXPECT_EQ(s.view->m_Left, s.w[2]);
    EXPECT_EQ(s.view->m_Right, s.w[3]);
    s.view->PreviousPair();
    EXPECT_EQ(s.view->m_Left, s.w[1]);
    EXPECT_EQ(s.view->m_Right, s.w[2]);
    s.view->NextPair();
    EXPECT_EQ(s.view->m_Left, s.w[2]);
    EXPECT_EQ(s.view->m_Right, s.w[3]);
}

TEST(AlignImage, FineTuneRectangleMeasuresTheLocalShift)
{
    // The right photograph truly lies 70 pixels on; placed at 73, the overlap is off by 3.
    ViewScene s(2, 200, 120, 70);
    s.view->SetOffset(73, 0, false);
    s.view->SetTask(AlignTaskFineTuning);
    wxMouseEvent move(wxEVT_MOTION);
    ASSERT_EQ(s.view->OnMouseMove(s.window, move, ocPoint(120, 30)), ocWindow::crsFineTune);
    s.window->SetCursor(ocWindow::crsFineTune, L"test");
    Press(s.view, s.window, ocPoint(100, 20));
    ASSERT_EQ(s.window->list.GetCount(), 1u);
    ocAlignRect* rect = dynamic_cast<ocAlignRect*>(s.window->list.GetFirst()->GetData());
    ASSERT_NE(rect, nullptr);
    rect->SetSelected(true);
    rect->OnMouseMove(move, ocPoint(164, 84));
    wxMouseEvent up(wxEVT_LEFT_UP);
    rect->OnLButtonUp(up, ocPoint(164, 84));
    s.window->m_lButtonDown = false;

    EXPECT_EQ(rect->GetRect(), ocRect(100, 164, 20, 84));
    EXPECT_EQ(rect->m_Vector, ocPoint(3, 0));
    EXPECT_EQ(s.w[1]->m_DeltaX, 73);
    // With its shift applied the rectangle's preview shows the overlap matched.
    s.view->SetView(AlignViewCompare);
    const unsigned char* preview = s.view->AlignedRect(rect);
    int off = 0;
    for (int i = 0; i < 64 * 64; ++i)
        off += std::abs(preview[i * 4] - 127) > 1;
    EXPECT_EQ(off, 0);
}

TEST(AlignImage, FineTuneRectanglesAreClippedToTheOverlapOrDropped)
{
    ViewScene s(2, 200, 120, 70);
    s.view->SetOffset(70, 10, false);
    struct Case
    {
        ocRect drawn;
        bool kept;
        ocRect clipped;
    } cases[] = {
        {ocRect(40, 120, 0, 60), true, ocRect(70, 120, 10, 60)},
        {ocRect(150, 260, 100, 140), true, ocRect(150, 200, 100, 120)},
        {ocRect(100, 103, 40, 80), false, ocRect()},
        {ocRect(20, 60, 40, 80), false, ocRect()},
    };
    for (const Case& c : cases)
    {
        ocAlignRect* rect = new ocAlignRect(c.drawn);
        s.window->AddHeadDecoration(rect);
        rect->SetSelected(true);
        rect->SetChanged(true);
        rect->FireDecorationChanged();
        if (c.kept)
        {
            EXPECT_EQ(rect->GetRect(), c.clipped);
            EXPECT_TRUE(s.window->list.Find(rect));
            rect->SetSelected(false);
        }
        else
            EXPECT_EQ(s.window->removed.back(), rect);
    }
}

TEST(AlignImage, AChangedRectangleDropsTheMeshOfTheImageItWarps)
{
    // The rectangles lie on the left image; the mesh made of them warps the right one.
    ViewScene s(2, 200, 120, 70);
    s.view->SetOffset(70, 0, false);
    auto* right = dynamic_cast<ocAlignableFullFilterImage*>(s.w[1]);
    ASSERT_NE(right, nullptr);
    s.w[0]->m_Decorations.Append(new ocAlignRect(ocRect(100, 160, 20, 80)));
    right->FineTuneFromDecorations();
    ASSERT_NE(right->mesh, nullptr);

    ocAlignRect* rect = new ocAlignRect(ocRect(90, 150, 30, 90));
    s.window->AddHeadDecoration(rect);
    rect->SetSelected(true);
    rect->SetChanged(true);
    rect->FireDecorationChanged();
    EXPECT_EQ(right->mesh, nullptr);
}

TEST(AlignImage, RectangleOverEmptyAreaGetsNoShift)
{
    ViewScene s(2, 200, 120, 70);
    Framed left(s.doc, s.photos[0]), right(s.doc, s.photos[1], &left);
    s.view->SetImages(&left, &right);
    s.view->SetOffset(73, 0, false);
    ocAlignRect* rect = new ocAlignRect(110, 0, 190, 100);
    rect->m_Vector = ocPoint(5, 5);
    s.window->AddHeadDecoration(rect);
    rect->SetSelected(true);
    // Pixels outside the picture carry the no-picture bit in these images.
    left.LoadRaw(QualityNormal);
    right.LoadRaw(QualityNormal);
    for (ocAlignableImage* image : {static_cast<ocAlignableImage*>(&left), static_cast<ocAlignableImage*>(&right)})
    {
        image->ComputeRaster();
        for (int y = 0; y < image->m_Height; ++y)
            for (int x = 0; x < image->m_Width; ++x)
                image->m_Raster[(static_cast<size_t>(y) * image->m_Width + x) * 4 + 3] =
                    x >= image->GetLeftX(y) && x < image->GetRightX(y) ? 0 : 1;
    }
    rect->SetChanged(true);
    rect->FireDecorationChanged();
    EXPECT_EQ(rect->m_Vector, ocPoint(0, 0));
    s.view->SetImages(s.w[0], s.w[1]);
}

TEST(AlignImage, IsFinetunedWhenAnySourceHoldsARectangle)
{
    ViewScene s(3, 60, 40, 30);
    EXPECT_FALSE(s.view->IsFinetuned());
    s.w[1]->AddTailDecoration(new ocAlignRect(40, 5, 55, 30));
    EXPECT_TRUE(s.view->IsFinetuned());
}

TEST(AlignImage, ThePairShownStaysInMemory)
{
    ViewScene s(3, 60, 40, 30);
    s.doc.m_SwapOutImages = true;
    // Photographs partly valid are freed outright when swapped out.
    for (ocImage* photo : s.photos)
    {
        photo->ComputeRaster();
        photo->InvalidateRaster(0, 0, 5, 5);
        photo->InvalidateRaw(0, 0, 5, 5);
        photo->SwapOut(true);
    }
    EXPECT_FALSE(s.photos[0]->Lazy());
    EXPECT_FALSE(s.photos[1]->Lazy());
    EXPECT_TRUE(s.photos[2]->Lazy());
    s.doc.m_SwapOutImages = false;
}
