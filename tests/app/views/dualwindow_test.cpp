// The dual window in the frame's lower pane: two equal panes behind a sash that does not move,
// the pair's images one per pane, stitching points mirrored between the panes, and the other pane
// scrolled and zoomed to match.
#include "pair_support.h"
#include "ui_driver.h"

#include "views/ocDualWindow.h"
#include "frame/ocFrame.h"

#include "decorations/ocStitchDecoration.h"

#include <wx/splitter.h>

using namespace viewstest;

namespace
{
class DualWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        wxSplitterWindow* splitter = (*frame)->m_Splitter;
        dual = new ocDualWindow(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "PanoramaWindow");
        splitter->ReplaceWindow(window, dual);
        window->Destroy();
        window = nullptr;
        (*frame)->Layout();
        Flush();
        pair = MakePair(doc, 900, 700, 300);
        view = new ocAlignImage(doc, pair.panorama, pair.left, pair.right);
        doc->AddImageToList(view, &doc->m_AllImages);
        dual->SetCurrentImage(view);
        dual->SetScale(1.0);
        Flush();
    }

    // A point joining left image pixel `l` to right image pixel `r`.
    ocStitchDecoration* Point(char id, Vector2 l, Vector2 r)
    {
        ocStitchDecoration* point = new ocStitchDecoration(pair.left, pair.right);
        point->SetId(static_cast<unsigned char>(id));
        point->SetThisSpotWarped(Vector2(l.x - pair.left->m_Width * 0.5, l.y - pair.left->m_Height * 0.5));
        point->SetThatSpotWarped(Vector2(r.x - pair.right->m_Width * 0.5, r.y - pair.right->m_Height * 0.5));
        return point;
    }

    // The image point at the centre of a pane's view.
    Vector2 Centre(ocPanoramaWindow* pane)
    {
        int w, h;
        pane->GetClientSize(&w, &h);
        const ocPoint s = pane->GetScroll();
        const ocPoint c = ocRect(s.x, s.x + w, s.y, s.y + h).CenterPoint();
        return Vector2(c.x / pane->GetScale(), c.y / pane->GetScale());
    }

    ocDualWindow* dual = nullptr;
    Pair pair;
    ocAlignImage* view = nullptr;
};
}  // namespace

TEST_F(DualWindowTest, EqualPanesAndASashThatDoesNotMove)
{
    const int sash = dual->m_SashWidth;
    ASSERT_GT(sash, 0);
    for (int width : {400, 401})
    {
        dual->SetSize(width, 300);
        Flush();
        // The gap gives up the odd pixel: the two panes are equal and fill the window.
        const int gap = sash - (width - sash) % 2;
        const wxRect left = dual->m_Left->GetRect(), right = dual->m_Right->GetRect();
        EXPECT_EQ(left.width, right.width) << width;
        EXPECT_EQ(left.width, (width - gap) / 2) << width;
        EXPECT_EQ(right.x, left.width + gap) << width;
        EXPECT_EQ(right.GetRight() + 1, width) << width;
    }
    const int position = dual->m_Splitter->GetSashPosition();
    uitest::Driver mouse(dual->m_Splitter);
    const wxPoint onSash(position + sash / 2, 100);
    mouse.Drag(onSash, onSash + wxPoint(80, 0));
    EXPECT_EQ(dual->m_Splitter->GetSashPosition(), position);
}

TEST_F(DualWindowTest, ThePanesShowThePairsImages)
{
    EXPECT_EQ(dual->m_Left->GetCurrentImage(), pair.left);
    EXPECT_EQ(dual->m_Right->GetCurrentImage(), pair.right);
    EXPECT_EQ(dual->GetCurrentImage(), view);
    EXPECT_EQ(doc->m_CurrentImage, view);
    dual->SetCurrentImage(pair.leftPhoto);
    EXPECT_EQ(dual->m_Left->GetCurrentImage(), nullptr);
    EXPECT_EQ(dual->m_Right->GetCurrentImage(), nullptr);
}

TEST_F(DualWindowTest, AddedDecorationsGoToBothPanes)
{
    ocStitchDecoration* point = Point('A', Vector2(500, 300), Vector2(200, 300));
    point->SetSelected(true);
    dual->AddHeadDecoration(point);
    EXPECT_EQ(dual->m_Left->GetDecorationList()->GetFirst()->GetData(), point);
    ocStitchDecoration* copy = dual->FindStitchDecoration(dual->m_Right, 'A');
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, point);
    EXPECT_TRUE(copy->GetSelected());
    EXPECT_EQ(dual->GetDecorationList(), dual->m_Left->GetDecorationList());
    dual->RemoveDecoration(copy);
    EXPECT_EQ(dual->FindStitchDecoration(dual->m_Left, 'A'), nullptr);
    EXPECT_EQ(dual->FindStitchDecoration(dual->m_Right, 'A'), nullptr);
    delete point;
    delete copy;
}

TEST_F(DualWindowTest, SelectingAPointMirrorsItAndScrollsTheOtherPaneToItsPartner)
{
    // A point new to the right pane comes over selected, with its change flag.
    ocStitchDecoration* fresh = Point('A', Vector2(100, 100), Vector2(50, 50));
    fresh->SetChanged(true);
    fresh->SetSelected(true);
    dual->m_Left->AddHeadDecoration(fresh);
    ocActivatedWindow::SetActive(dual->m_Left);
    dual->OnSelectionChanged();
    ocStitchDecoration* copy = dual->FindStitchDecoration(dual->m_Right, 'A');
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dual->m_Right->GetDecorationList()->GetFirst()->GetData(), copy);
    EXPECT_TRUE(copy->GetSelected());
    EXPECT_TRUE(copy->GetChanged());

    // Selecting a point whose partner is not selected scrolls the right view so that its centre is
    // the left one's moved by the offset between the two ends.
    fresh->SetSelected(false);
    ocStitchDecoration* point = Point('B', Vector2(550, 350), Vector2(250, 330));
    dual->AddHeadDecoration(point);
    ocStitchDecoration* partner = dual->FindStitchDecoration(dual->m_Right, 'B');
    // At twice the size the image is larger than the pane, so neither view centre is held back.
    dual->m_Left->SetScale(2.0, Vector2(550, 350));
    point->SetSelected(true);
    dual->OnSelectionChanged();
    EXPECT_TRUE(partner->GetSelected());
    const Vector2 left = Centre(dual->m_Left), right = Centre(dual->m_Right);
    EXPECT_NEAR(right.x, left.x - 300, 1.0);
    EXPECT_NEAR(right.y, left.y - 20, 1.0);

    // Deselecting follows too, and a point with one end only gives just the scale.
    point->SetSelected(false);
    dual->OnSelectionChanged();
    EXPECT_FALSE(partner->GetSelected());
    ocStitchDecoration* half = new ocStitchDecoration(pair.left, pair.right);
    half->SetId('C');
    half->SetThisSpotWarped(Vector2(0, 0));
    dual->m_Left->AddHeadDecoration(half);
    dual->m_Right->SetScale(0.5);
    half->SetSelected(true);
    dual->OnSelectionChanged();
    EXPECT_EQ(dual->m_Right->GetScale(), 2.0);
}

TEST_F(DualWindowTest, AChangedPointReplacesItsPartnerAndADeletedOneTakesIt)
{
    ocStitchDecoration* point = Point('D', Vector2(500, 300), Vector2(200, 300));
    dual->AddHeadDecoration(point);
    point->SetThatSpotWarped(Vector2(220 - pair.right->m_Width * 0.5, 300 - pair.right->m_Height * 0.5));
    dual->m_Left->SetDecorationsDidChange(true);
    dual->OnDecorationChanged(point);
    ocStitchDecoration* partner = dual->FindStitchDecoration(dual->m_Right, 'D');
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(dual->m_Right->GetDecorationList()->GetCount(), 1u);
    EXPECT_NEAR(partner->GetThatSpotWarped().x, point->GetThatSpotWarped().x, 1e-9);
    EXPECT_TRUE(dual->m_Right->GetDecorationsDidChange());

    // A decoration of neither pane, or of another kind, changes nothing.
    ocStitchDecoration stray(pair.left, pair.right);
    stray.SetId('D');
    dual->OnDecorationChanged(&stray);
    EXPECT_EQ(dual->FindStitchDecoration(dual->m_Right, 'D'), partner);

    dual->m_Left->RemoveDecoration(point);
    dual->OnDecorationDeleted(point);
    EXPECT_EQ(dual->FindStitchDecoration(dual->m_Right, 'D'), nullptr);
    delete point;
}

TEST_F(DualWindowTest, ScrollMatchingCopiesTheScaleOnlyForAZeroOffset)
{
    dual->m_Left->SetScale(2.0, Vector2(450, 350));
    dual->m_Right->SetScale(1.0, Vector2(100, 100));
    dual->ScrollToMatch(dual->m_Left, Vector2(0, 0));
    EXPECT_EQ(dual->m_Right->GetScale(), 2.0);
    EXPECT_EQ(dual->GetScale(), 2.0);
    // An image that is not a wrapper gets nothing, not even the scale.
    dual->m_Right->SetCurrentImage(pair.rightPhoto);
    dual->m_Right->SetScale(1.0);
    dual->ScrollToMatch(dual->m_Left, Vector2(5, 5));
    EXPECT_EQ(dual->m_Right->GetScale(), 1.0);
}

TEST_F(DualWindowTest, TheTemporaryZoomFollowsAMatchedPairOfPoints)
{
    ocStitchDecoration* point = Point('E', Vector2(500, 300), Vector2(200, 300));
    point->SetSelected(true);
    dual->AddHeadDecoration(point);
    ocActivatedWindow::SetActive(dual->m_Left);
    dual->m_Left->m_lButtonDown = true;
    dual->ZoomMaximum();
    EXPECT_EQ(dual->m_Left->GetScale(), 1.0);
    dual->m_Left->m_lButtonDown = false;

    dual->ZoomMaximum();
    EXPECT_EQ(dual->m_ZoomedPane, dual->m_Left);
    EXPECT_EQ(dual->m_Left->GetScale(), 5.0);
    EXPECT_EQ(dual->m_Right->GetScale(), 5.0);
    const Vector2 right = Centre(dual->m_Right);
    EXPECT_NEAR(right.x, 200, 1.0);
    EXPECT_NEAR(right.y, 300, 1.0);
    // A second zoom before the return does nothing; the return gives both panes the normal scale.
    dual->ZoomMaximum();
    dual->ZoomNormal();
    EXPECT_EQ(dual->m_ZoomedPane, nullptr);
    EXPECT_EQ(dual->m_Left->GetScale(), 1.0);
    EXPECT_EQ(dual->m_Right->GetScale(), 1.0);
}
