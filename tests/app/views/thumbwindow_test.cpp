// The thumbnail strip of the imported images in the frame's lower pane: the cell geometry and its hit tests, the document
// hints it follows, what it paints, and selecting, reordering and highlighting with the real mouse.
#include "ui_driver.h"
#include "views_fixture.h"

#include "views/ocThumbWindow.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"

#include "decorations/ocWindow.h"
#include "dialogs/ocTip.h"
#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <wx/time.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace viewstest;

namespace
{
// Cells larger than the pane, so that the strip scrolls both ways.
const int kBoxWidth = 250;
const int kBoxHeight = 300;

class ThumbWindowTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Landscape images fill the box's width; the portrait one its height.
        images = {MakeImage(doc, 300, 200, Rgb16{65535, 0, 0}), MakeImage(doc, 300, 200, Rgb16{0, 65535, 0}),
                  MakeImage(doc, 200, 300, Rgb16{0, 0, 65535}), MakeImage(doc, 300, 150, Rgb16{30000, 30000, 30000})};
        // Every cell in sight, the strip still a little narrower than its row: the strip asks only for
        // the thumbnails it shows.
        // Tall enough for the toolbars, which wrap into rows of their own at this width.
        (*frame)->SetSize(wxSize(1000, 700));
        ASSERT_TRUE((*frame)->SetMode(PanoramaModeThumbnails, ChoiceKeep));
        strip = dynamic_cast<ocThumbWindow*>((*frame)->m_Splitter->GetWindow2());
        ASSERT_NE(strip, nullptr);
        ASSERT_EQ(strip->GetImageList(), &doc->m_ImportedImages);
        strip->SetThumbSize(kBoxWidth, kBoxHeight, ThumbFitUnchanged);
        Flush();
        ShowAll();
    }

    // Paints until every thumbnail of the strip has been loaded by the frame.
    void ShowAll()
    {
        Pump([this] {
            strip->Refresh();
            strip->Update();
            Flush();
            for (ocImage* image : images)
                if (!image->m_Thumbnail || image->m_Thumbnail->Lazy())
                    return false;
            return true;
        });
    }

    // x(i): the left edge of cell i in virtual pixels.
    int CellX(int index)
    {
        int x = 10;
        for (int i = 0; i < index; ++i)
            x += Width(i) + 10;
        return x;
    }
    int Width(int index) { return images[index]->ThumbnailWidthFor(kBoxWidth, kBoxHeight, ThumbFitUnchanged); }
    // The middle of a cell's thumbnail, in window pixels.
    wxPoint CellPoint(int index) { return wxPoint(CellX(index) + Width(index) / 2 - strip->GetScroll().x, 60); }

    std::vector<ocImage*> Order()
    {
        return std::vector<ocImage*>(doc->m_ImportedImages.begin(), doc->m_ImportedImages.end());
    }
    std::vector<ocImage*> Selected()
    {
        ListOfImages* selection = strip->SelectedImages();
        return std::vector<ocImage*>(selection->begin(), selection->end());
    }

    wxColour Shown(wxPoint at)
    {
        strip->Refresh();
        strip->Update();
        Flush();
        return WindowPixel(strip, at);
    }

    std::vector<ocImage*> images;
    ocThumbWindow* strip = nullptr;
};
}  // namespace

TEST_F(ThumbWindowTest, CellsLieInOneRowAndGapsSplitBetweenNeighbours)
{
    ASSERT_EQ(Width(0), 250);
    ASSERT_EQ(Width(2), 200);
    ASSERT_LT(strip->GetClientSize().y, 300 + 44);
    // Width: the margin, then each cell and the gap after it; height: the tallest and 44.
    EXPECT_EQ(strip->GetVirtualSize().x, CellX(4));
    EXPECT_EQ(strip->GetVirtualSize().y, 300 + 44);

    const int gap = CellX(1) - 10;  // the first pixel after cell 0
    const struct
    {
        int x;
        bool exact;
        int hit;
    } cases[] = {{10, true, 0},       {CellX(0) + Width(0) - 1, true, 0},       {gap, true, -1},      {gap + 4, true, -1},
                 {gap + 4, false, 0}, {gap + 5, false, 1},  {4, false, -1},       {5, false, 0},
                 {CellX(3) + Width(3) + 4, false, 3},      {CellX(3) + Width(3) + 5, false, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(strip->ImageAt(c.x, 1000, c.exact), c.hit) << c.x << (c.exact ? " exact" : " loose");

    const int centre = CellX(1) + Width(1) / 2;
    EXPECT_EQ(strip->ImageAfter(centre, 0), 2);
    EXPECT_EQ(strip->ImageAfter(centre - 1, 0), 1);
    EXPECT_EQ(strip->ImageAfter(100000, 0), 4);

    const ocRect rect = strip->ImageRect(2);
    EXPECT_EQ(rect, ocRect(CellX(2), CellX(2) + 200, 34, 34 + 300));
    EXPECT_EQ(strip->ImageRect(9), ocRect());
}

TEST_F(ThumbWindowTest, EmptyAndMissingListsAnswerNothing)
{
    // (A virtual size below the client area reads as the client size: nothing left to scroll.)
    ListOfImages empty;
    strip->SetImageList(&empty);
    EXPECT_EQ(strip->GetVirtualSize(), strip->GetClientSize());
    strip->SetImageList(nullptr);
    EXPECT_EQ(strip->GetVirtualSize(), strip->GetClientSize());
    EXPECT_EQ(strip->ImageAt(50, 50, false), -1);
    EXPECT_EQ(strip->ImageAfter(50, 50), -1);
    EXPECT_EQ(strip->ImageRect(0), ocRect());
    EXPECT_EQ(strip->SortSelectedImages(), nullptr);
    EXPECT_EQ(Shown(wxPoint(60, 60)), *wxWHITE);
}

TEST_F(ThumbWindowTest, HintsForOtherListsChangeNothing)
{
    const wxSize before = strip->GetVirtualSize();
    strip->SelectImage(images[3]);
    doc->m_ImportedImages.DeleteObject(images[3]);
    ocHint other(PanoramaHintList);
    other.m_List = &doc->m_ResultImages;
    strip->OnUpdate(nullptr, &other);
    ocHint elsewhere(PanoramaHintImage, images[3]);
    strip->OnUpdate(nullptr, &elsewhere);
    EXPECT_EQ(strip->GetVirtualSize(), before);
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[3]}));

    // The strip's own list: laid out again, and the image that left it leaves the selection.
    ocHint own(PanoramaHintList);
    own.m_List = &doc->m_ImportedImages;
    strip->OnUpdate(nullptr, &own);
    // (A window never reports a virtual width below its client's.)
    EXPECT_EQ(strip->GetVirtualSize().x, std::max(before.x - Width(3) - 10, strip->GetClientSize().x));
    EXPECT_LT(strip->GetVirtualSize().x, before.x);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(strip->Anchor(), 0);
    EXPECT_EQ(strip->AnchorEnd(), -1);
    doc->m_ImportedImages.Append(images[3]);
}

TEST_F(ThumbWindowTest, PaintsThumbnailsLabelsSelectionAndDimming)
{
    const wxColour red = Shown(CellPoint(0));
    EXPECT_GT(red.Red(), 200);
    EXPECT_LT(red.Green(), 40);
    EXPECT_EQ(Shown(wxPoint(CellX(0) + 90, 30)), *wxWHITE) << "label band";
    EXPECT_EQ(Shown(wxPoint(CellX(1) - 3, 60)), *wxWHITE) << "gap";

    // A run of two selected cells gets one frame; its sides lie in the gaps around the run.
    ListOfImages two;
    two.Append(images[1]);
    two.Append(images[0]);
    strip->SelectImages(&two);
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[0], images[1]})) << "in strip order";
    ocActivatedWindow::SetActive(strip);
    ASSERT_EQ(strip->GetScroll(), ocPoint(0, 0));
    EXPECT_EQ(Shown(wxPoint(CellX(0) - 5, 100)), colorSelected);
    EXPECT_EQ(Shown(wxPoint(CellX(1) - 5, 100)), *wxWHITE) << "no frame inside the run";
    EXPECT_EQ(Shown(wxPoint(CellX(2) - 5, 100)), colorSelected);
    ocActivatedWindow::SetActive(nullptr);
    EXPECT_EQ(Shown(wxPoint(CellX(0) - 5, 100)), colorInactive);

    // While the wizard works on its highlighted images, the others are dimmed on screen only.
    ocImage* thumbnail = images[0]->m_Thumbnail;
    thumbnail->ComputeRaster();
    ASSERT_NE(thumbnail->m_Raster, nullptr);
    const std::vector<unsigned char> raster(thumbnail->m_Raster, thumbnail->m_Raster + 16);
    ListOfImages highlighted;
    highlighted.Append(images[1]);
    doc->HighlightImages(&highlighted, true);
    doc->m_ShowHighlights = true;
    const wxColour dimmed = Shown(CellPoint(0));
    EXPECT_NEAR(dimmed.Red(), (red.Red() + 765) / 4, 2);
    EXPECT_NEAR(dimmed.Green(), (red.Green() + 765) / 4, 2);
    EXPECT_EQ(std::vector<unsigned char>(thumbnail->m_Raster, thumbnail->m_Raster + 16), raster);
    const wxColour green = Shown(CellPoint(1));
    EXPECT_GT(green.Green(), 200);
    EXPECT_LT(green.Red(), 40);
    doc->m_ShowHighlights = false;
}

// Each label's two lines stay apart and inside the label band, whatever the screen's resolution:
// a blank row parts the title from the size line, and no ink of either reaches the thumbnail.
TEST_F(ThumbWindowTest, LabelLinesStayApartAndAboveTheirThumbnail)
{
    images[0]->m_NotesTitle = "Jetty Quay gyp";
    const wxColour red = Shown(CellPoint(0));
    ASSERT_EQ(strip->GetScroll(), ocPoint(0, 0));
    // The cell's columns right of where the high-quality mark may stand, down into the thumbnail.
    const wxRect cell(CellX(0) + 20, 0, Width(0) - 20, ocThumbCell::kLabelHeight + 40);
    wxBitmap bitmap(cell.width, cell.height, 24);
    {
        wxMemoryDC memory(bitmap);
        wxClientDC shown(strip);
        memory.Blit(0, 0, cell.width, cell.height, &shown, cell.x, cell.y);
    }
    const wxImage pixels = bitmap.ConvertToImage();
    const auto ink = [&](int x, int y) {
        return pixels.GetRed(x, y) < 128 && pixels.GetGreen(x, y) < 128 && pixels.GetBlue(x, y) < 128;
    };
    std::vector<bool> inkRows;
    for (int y = 0; y < ocThumbCell::kLabelHeight; ++y)
    {
        bool any = false;
        for (int x = 0; x < cell.width && !any; ++x)
            any = ink(x, y);
        inkRows.push_back(any);
    }
    int lines = 0;
    for (size_t y = 0; y < inkRows.size(); ++y)
        lines += inkRows[y] && (y == 0 || !inkRows[y - 1]);
    EXPECT_EQ(lines, 2) << "the title and the size line, a blank row between them";
    int stray = 0;
    for (int y = ocThumbCell::kLabelHeight; y < cell.height; ++y)
        for (int x = 0; x < cell.width; ++x)
            stray += std::abs(pixels.GetRed(x, y) - red.Red()) + std::abs(pixels.GetGreen(x, y) - red.Green()) > 60;
    EXPECT_EQ(stray, 0) << "pixels of the label over the thumbnail";
}

TEST_F(ThumbWindowTest, ThumbnailsNotInMemoryAreAskedForAndPaintedGrey)
{
    images[1]->m_Thumbnail->MakeLazy();
    strip->Refresh();
    strip->Update();
    // Painted before the frame handled the load request.
    EXPECT_EQ(WindowPixel(strip, CellPoint(1)), wxColour(128, 128, 128));
    ShowAll();
    const wxColour green = Shown(CellPoint(1));
    EXPECT_GT(green.Green(), 200);
}

TEST_F(ThumbWindowTest, ClicksSelectOnPressToggleOnReleaseAndShiftSpansFromTheAnchor)
{
    uitest::Driver mouse(strip);
    mouse.Click(CellPoint(0));
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[0]}));
    EXPECT_EQ(strip->Anchor(), 0);

    // Ctrl toggles when the button comes up, not when it goes down.
    mouse.Move(CellPoint(1));
    mouse.Hold({WXK_CONTROL}, true);
    mouse.Down();
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[0]}));
    mouse.Up();
    mouse.Hold({WXK_CONTROL}, false);
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[0], images[1]}));

    // A press on a member of a multiple selection keeps it (for a drag); the release reduces it.
    mouse.Move(CellPoint(0));
    mouse.Down();
    EXPECT_EQ(Selected().size(), 2u);
    mouse.Up();
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[0]}));

    // A click in the gap before cell 1 changes nothing but the anchor: Shift-click on 2 then
    // selects exactly 1 and 2.
    mouse.Click(wxPoint(CellX(1) - 5, 60));
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[0]}));
    EXPECT_EQ(strip->Anchor(), 1);
    EXPECT_EQ(strip->AnchorEnd(), 0);
    mouse.Click(CellPoint(2), {WXK_SHIFT});
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[1], images[2]}));
}

TEST_F(ThumbWindowTest, DraggingReordersTheListButASmallMoveIsAClick)
{
    uitest::Driver mouse(strip);
    mouse.Drag(CellPoint(1), CellPoint(1) + wxPoint(9, 9));
    EXPECT_EQ(Order(), images);
    EXPECT_EQ(Selected(), std::vector<ocImage*>({images[1]}));

    // Past the last cell: to the end of the list.
    const int width = strip->GetClientSize().x;
    strip->ScrollTo(ocPoint(CellX(4) - width, 0));
    const wxPoint end(width - 2, 60);
    mouse.Drag(wxPoint(CellX(2) - 20 - strip->GetScroll().x, 60), end);
    EXPECT_EQ(Order(), std::vector<ocImage*>({images[0], images[2], images[3], images[1]}));
    EXPECT_EQ(strip->DropIndex(), -1);
    EXPECT_EQ(strip->Anchor(), 3);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ThumbWindowTest, DroppingOntoHighlightedImagesHighlightsAndDroppingPartOfThemAwayDoesNot)
{
    ListOfImages group;
    group.Append(images[2]);
    group.Append(images[3]);
    doc->HighlightImages(&group, true);
    uitest::Driver mouse(strip);
    mouse.Drag(CellPoint(0), CellPoint(2));
    EXPECT_TRUE(doc->m_HighlightedImages.Member(images[0]));
    EXPECT_EQ(doc->m_HighlightedImages.GetCount(), 3u);

    // Image 3 alone dropped in front of the unhighlighted image 1 leaves the group.
    strip->SelectImage(images[3]);
    const int index = doc->m_ImportedImages.IndexOf(images[1]);
    mouse.Drag(CellPoint(doc->m_ImportedImages.IndexOf(images[3])), CellPoint(index) - wxPoint(20, 0));
    EXPECT_FALSE(doc->m_HighlightedImages.Member(images[3]));
    EXPECT_EQ(doc->m_ImportedImages.IndexOf(images[3]), index);
}

TEST_F(ThumbWindowTest, MenuItemsFollowTheSelection)
{
    auto enabled = [this](int id) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(strip);
        strip->ProcessWindowEvent(event);
        return event.GetEnabled();
    };
    ListOfImages two;
    two.Append(images[0]);
    two.Append(images[1]);
    strip->SelectImages(&two);
    EXPECT_TRUE(enabled(ocID_SHOW_IMAGE));
    EXPECT_FALSE(enabled(ocID_IMAGE_PROPERTIES));
    EXPECT_FALSE(enabled(ocID_IMAGE_NOTES));
    EXPECT_FALSE(enabled(ocID_SHOW_SOURCE));
    strip->SelectImage(images[0]);
    EXPECT_TRUE(enabled(ocID_PANORAMIC_PROPERTIES));
    EXPECT_FALSE(enabled(ocID_SHOW_SOURCE)) << "an imported image has no source";
}

// The blue "?" of an out-of-date thumbnail: a click on it explains it with the tip, and a
// double-click on it shows the image, as a double-click anywhere on the thumbnail does, without
// the tip.
TEST_F(ThumbWindowTest, TheOutOfDateMarkExplainsItselfOnAClickAndShowsTheImageOnADoubleClick)
{
    ocImage* image = images[1];
    image->m_Thumbnail->OutOfDate(true);
    // The paint measures the mark, which lies in the middle of the thumbnail.
    strip->Refresh();
    strip->Update();
    Flush();
    const ocRect rect = strip->ImageRect(1);
    const ocPoint scroll = strip->GetScroll();
    const wxPoint mark((rect.left + rect.right) / 2 - scroll.x, (rect.top + rect.bottom) / 2 - scroll.y);

    std::vector<wxString> tips;
    octest::AnswerDialogs answer([&](wxDialog* dialog) {
        if (ocTip* tip = dynamic_cast<ocTip*>(dialog))
            tips.push_back(tip->m_tipId);
        return static_cast<int>(wxID_OK);
    });
    const bool wasInteractive = app->IsInteractive();
    app->SetInteractive(true);
    const int doubleClickTime = std::max(wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC), 500);
    auto waitOut = [&] {
        const wxLongLong until = wxGetLocalTimeMillis() + doubleClickTime + 200;
        Pump([&] { return wxGetLocalTimeMillis() > until; });
    };

    uitest::Driver mouse(strip);
    mouse.Move(mark);
    mouse.Click(mark);
    waitOut();
    EXPECT_EQ(tips, std::vector<wxString>{"this is image is out of date"});
    EXPECT_NE(doc->m_CurrentImage, image);

    tips.clear();
    mouse.DoubleClick(mark);
    waitOut();
    EXPECT_TRUE(tips.empty()) << tips.size() << " tips";
    EXPECT_EQ(doc->m_CurrentImage, image);
    app->SetInteractive(wasInteractive);
}

TEST_F(ThumbWindowTest, DoubleClickShowsTheImageButNotOnAGap)
{
    ocImage* before = doc->m_CurrentImage;
    uitest::Driver mouse(strip);
    mouse.DoubleClick(wxPoint(CellX(1) - 5, 60));
    Flush();
    EXPECT_EQ(doc->m_CurrentImage, before);
    mouse.DoubleClick(CellPoint(1));
    Flush();
    EXPECT_EQ(doc->m_CurrentImage, images[1]);
}
