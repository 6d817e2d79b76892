// The panorama window's scale, scrolling, zoom about the pointer and reaction to document hints.
#include "views_fixture.h"

#include "frame/ocFrame.h"

#include "decorations/ocRectDecoration.h"
#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <cmath>

using namespace viewstest;

namespace
{
class WindowTest : public ViewFixture
{
};
}  // namespace

TEST_F(WindowTest, ScaleBecomesAWholeNumberOrItsReciprocal)
{
    Show(MakeImage(doc, 3000, 2000, Rgb16{0, 0, 0}));
    const struct
    {
        double requested, expected;
    } cases[] = {{3.4, 3}, {2.5, 2}, {0.3, 1.0 / 3}, {0.4, 0.5}, {1, 1}, {7.6, 8}};
    // (Sizes below the client area would read as the client size.)
    for (const auto& c : cases)
    {
        window->SetScale(c.requested);
        EXPECT_DOUBLE_EQ(window->GetScale(), c.expected) << c.requested;
        EXPECT_EQ(window->GetVirtualSize(), wxSize(static_cast<int>(3000 * c.expected), static_cast<int>(2000 * c.expected)));
    }
}

TEST_F(WindowTest, SmallImageIsCentredBetweenGreyMargins)
{
    Show(MakeImage(doc, 100, 60, Rgb16{65535, 0, 0}));
    int cw, ch;
    window->GetClientSize(&cw, &ch);
    ASSERT_GT(cw, 200);
    const int offsetX = (cw - 100) / 2, offsetY = (ch - 60) / 2;
    EXPECT_EQ(window->GetScroll(), ocPoint(-offsetX, -offsetY));

    const wxUint32 grey = wxColour(160, 160, 160).GetRGB();
    EXPECT_EQ(ScreenPixel(wxPoint(2, 2)).GetRGB(), grey);
    EXPECT_EQ(ScreenPixel(wxPoint(offsetX - 1, offsetY + 30)).GetRGB(), grey);
    EXPECT_EQ(ScreenPixel(wxPoint(offsetX + 100, offsetY + 30)).GetRGB(), grey);
    EXPECT_EQ(ScreenPixel(wxPoint(offsetX + 50, offsetY + 60)).GetRGB(), grey);
    const wxColour inside = ScreenPixel(wxPoint(offsetX, offsetY));
    EXPECT_GT(inside.Red(), 240);
    EXPECT_LT(inside.Green(), 20);
    EXPECT_LT(inside.Blue(), 20);
}

TEST_F(WindowTest, ScrollStaysOnTheImage)
{
    Show(MakeImage(doc, 2000, 1500, Rgb16{0, 0, 0}));
    int cw, ch;
    window->GetClientSize(&cw, &ch);
    window->ScrollTo(ocPoint(5000, 5000));
    EXPECT_EQ(window->GetScroll(), ocPoint(2000 - cw, 1500 - ch));
    window->ScrollTo(ocPoint(-20, 30));
    EXPECT_EQ(window->GetScroll(), ocPoint(0, 30));

    // A line step is 25 pixels, cut short at the edge.
    window->ScrollTo(ocPoint(0, 10));
    wxScrollWinEvent up(wxEVT_SCROLLWIN_LINEUP, 0, wxVERTICAL);
    EXPECT_EQ(window->CalcScrollInc(up), -10);
    window->ScrollTo(ocPoint(0, 100));
    EXPECT_EQ(window->CalcScrollInc(up), -25);
    window->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(window->GetScroll(), ocPoint(0, 75));
    window->ScrollTo(ocPoint(0, 1500 - ch - 5));
    wxScrollWinEvent down(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    EXPECT_EQ(window->CalcScrollInc(down), 5);
}

TEST_F(WindowTest, ZoomKeepsThePointUnderThePointer)
{
    // Twice the window's size, so that no scale's scroll sits at its limit: there a late change of
    // the window's size by a few pixels would move the image and read as a fault of the zoom.
    Show(MakeImage(doc, 1600, 1200, Rgb16{0, 0, 0}));
    window->ScrollTo(ocPoint(100, 80));
    const wxPoint pointer(70, 90);
    PointerTo(pointer);
    const ocPoint before = ImagePixelAt(pointer);
    for (double scale : {4.0, 2.0, 1.0})
    {
        const ocPoint centre = window->ZoomPoint(scale);
        window->SetScale(scale, Vector2(centre.x, centre.y));
        const ocPoint after = ImagePixelAt(pointer);
        EXPECT_NEAR(after.x, before.x, 1) << scale;
        EXPECT_NEAR(after.y, before.y, 1) << scale;
    }

    // The temporary 5x zoom and the return to the normal scale.
    window->SetScaleNormal(1.0);
    window->ZoomMaximum();
    EXPECT_DOUBLE_EQ(window->GetScale(), 5.0);
    EXPECT_NEAR(ImagePixelAt(pointer).x, before.x, 1);
    window->ZoomNormal();
    EXPECT_DOUBLE_EQ(window->GetScale(), 1.0);
    EXPECT_NEAR(ImagePixelAt(pointer).y, before.y, 1);
}

TEST_F(WindowTest, ZoomWaitsForTheButton)
{
    Show(MakeImage(doc, 400, 300, Rgb16{0, 0, 0}));
    window->m_lButtonDown = true;
    window->ZoomMaximum();
    EXPECT_DOUBLE_EQ(window->GetScale(), 1.0);
    window->m_lButtonDown = false;
}

TEST_F(WindowTest, DocumentHints)
{
    ocImage* shown = MakeImage(doc, 2000, 1500, Rgb16{0, 0, 0});
    ocImage* other = MakeImage(doc, 50, 50, Rgb16{0, 0, 0});
    Show(shown);
    ocRectDecoration* mark = new ocRectDecoration(10, 10, 40, 40);
    window->AddHeadDecoration(mark);
    window->ShowPreviewRect(true);

    // A change of another image leaves the window alone; a change of its own image lays it out.
    window->SetVirtualSize(wxSize(1, 1));
    const wxSize client = window->GetClientSize();
    ocHint otherChanged(PanoramaHintImage, other);
    doc->UpdateAllViews(nullptr, &otherChanged);
    EXPECT_EQ(window->GetVirtualSize(), client);
    ocHint shownChanged(PanoramaHintImage, shown);
    doc->UpdateAllViews(nullptr, &shownChanged);
    EXPECT_EQ(window->GetVirtualSize(), wxSize(2000, 1500));

    // An update after the image left the document leaves only the preview rectangle.
    doc->DeleteImage(shown);
    doc->UpdateAllViews(nullptr, nullptr);
    EXPECT_EQ(window->GetCurrentImage(), nullptr);
    ASSERT_EQ(window->GetDecorationList()->GetCount(), 1u);
    EXPECT_EQ(window->GetDecorationList()->GetFirst()->GetData(), window->GetPreviewRect());
    EXPECT_EQ(window->GetVirtualSize(), window->GetClientSize());
}

TEST_F(WindowTest, DecorationListOrder)
{
    Show(MakeImage(doc, 400, 300, Rgb16{0, 0, 0}));
    ocRectDecoration* a = new ocRectDecoration(10, 10, 40, 40);
    ocRectDecoration* b = new ocRectDecoration(50, 50, 90, 90);
    window->AddHeadDecoration(a);
    window->AddHeadDecoration(b);
    EXPECT_EQ(window->FirstDecoration()->GetData(), b);
    window->AddTailDecoration(b);
    EXPECT_EQ(window->FirstDecoration()->GetData(), a);
    EXPECT_EQ(b->GetWindow(), window);
    window->RemoveDecoration(a);
    EXPECT_EQ(a->GetWindow(), nullptr);
    EXPECT_EQ(window->GetDecorationList()->GetCount(), 1u);
    delete a;
    EXPECT_EQ(window->DiscardDecorations(wxCLASSINFO(ocRectDecoration)), 1);
}
