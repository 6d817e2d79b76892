// The thumbnail strip's construction, cell geometry, layout, document updates and the selection
// operations the frame calls.
#include "views/ocThumbWindow.h"

#include "views/ocHistogram.h"
#include "views/ocPanoramaWindow.h"
#include "dialogs/ocScrollRoom.h"
#include "dialogs/ocColorTool.h"
#include "frame/ocFrame.h"

#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"

#include <wx/dcscreen.h>
#include <wx/font.h>

#include <algorithm>

// Lays an image list out as one horizontal row of thumbnail cells and keeps a selection over it.
// ForEachCell computes the cell positions, and hit testing, layout, invalidation and scrolling all
// go through it, so they agree on where a cell is. A new list or thumbnail size passes through
// OnUpdate to Layout, which sets the scrollable size and drops selected images that have left the
// list. SelectImage and SelectImages rebuild the selection and its anchor range, scroll it into
// view and then tell the frame.
wxIMPLEMENT_DYNAMIC_CLASS(ocThumbWindow, ocActivatedWindow);

// Shared by the thumbnail windows: the first Init creates it and ApplicationCleanup frees it.
wxFont* ocThumbWindow::font = nullptr;
unsigned char* ocThumbWindow::pubSave = nullptr;
size_t ocThumbWindow::nSave = 0;

using namespace ocThumbCell;

ocThumbWindow::ocThumbWindow()
{
    Init();
}

ocThumbWindow::ocThumbWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : ocActivatedWindow(parent, id, pos, size, style, name)
{
    Init();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One pixel per scroll unit, which lets GetScroll use the view start as pixels.
    SetScrollbars(1, 1, 50, 50);
    ocKeepScrollBarsInRoom(this);
}

namespace
{
// The labels' two lines start 14 pixels apart, the second ending inside the label band. The 12
// points they were drawn in were 12 pixels on the screens they were made for; here 12 points are
// as many pixels as the screen's resolution makes them, and the lines ran into each other and into
// the thumbnail. The label font is sized in pixels instead, a pixel smaller for a face whose
// lines are taller than the step.
const int kLineStep = kSecondLine - kFirstLine;

// Tries 12 pixels down to 8 and keeps the first size whose character height fits kLineStep. With a
// step of 14, a face 15 high at 12 pixels is rejected and one 14 high at 11 is taken. Size 8 is
// kept even if it does not fit. The caller owns the font.
wxFont* LabelFont()
{
    wxFont* label = nullptr;
    for (int pixels = 12; pixels >= 8; --pixels)
    {
        delete label;
        label = new wxFont(wxFontInfo(wxSize(0, pixels)).Family(wxFONTFAMILY_SWISS).FaceName("Arial"));
        wxScreenDC dc;
        dc.SetFont(*label);
        if (dc.GetCharHeight() <= kLineStep)
            break;
    }
    return label;
}
}  // namespace

void ocThumbWindow::Init()
{
    if (!font)
        font = LabelFont();
    ocPanoramaWindow::InitializeCursors();
}

// The colour tool and histogram hold a pointer to their window, so it is cleared here, but only
// where it is this one.
ocThumbWindow::~ocThumbWindow()
{
    if (ocFrame* frame = GetFrame())
    {
        if (frame->m_ColorTool && frame->m_ColorTool->GetWindow() == this)
            frame->m_ColorTool->SetWindow(nullptr);
        if (frame->m_Histogram && frame->m_Histogram->GetWindow() == this)
            frame->m_Histogram->SetWindow(nullptr);
    }
    m_Selection.Clear();
}

// Call this once no thumbnail window needs the font. The null lets a later Init create it again.
void ocThumbWindow::ApplicationCleanup()
{
    delete font;
    font = nullptr;
}

ocFrame* ocThumbWindow::GetFrame()
{
    return dynamic_cast<ocFrame*>(GetDocParentFrame());
}

ocPanoramaDoc* ocThumbWindow::GetDocument()
{
    ocFrame* frame = GetFrame();
    return frame ? frame->m_Doc : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Geometry

int ocThumbWindow::ForEachCell(const std::function<bool(const Cell&)>& visit)
{
    // Visits cells from left to right until visit returns false, and returns how many were
    // visited, the stopping one included. With a margin of 10 and widths 100 and 80, the cells
    // start at 10 and 120. The positions are unscrolled.
    if (!m_ImageList)
        return 0;
    int index = 0, x = kMargin;
    for (ocImage* image : *m_ImageList)
    {
        const Cell cell{index, image, x, image->ThumbnailWidthFor(m_ThumbWidth, m_ThumbHeight, m_Fit),
                        image->ThumbnailHeightFor(m_ThumbWidth, m_ThumbHeight, m_Fit)};
        ++index;
        if (!visit(cell))
            break;
        x += cell.width + kMargin;
    }
    return index;
}

int ocThumbWindow::IndexOf(ocImage* image) const
{
    return m_ImageList ? m_ImageList->IndexOf(image) : wxNOT_FOUND;
}

ocImage* ocThumbWindow::ImageAtIndex(int index) const
{
    if (!m_ImageList || index < 0 || index >= static_cast<int>(m_ImageList->GetCount()))
        return nullptr;
    return m_ImageList->Item(static_cast<size_t>(index))->GetData();
}

// The size comes from the thumbnail itself, not from the computed cell. An index past the end, or
// a cell without a thumbnail, gives a default rectangle.
ocRect ocThumbWindow::ImageRect(int index)
{
    ocRect rect;
    ForEachCell([&](const Cell& cell) {
        if (cell.index < index)
            return true;
        if (ocImage* thumbnail = cell.image->Thumbnail(m_ThumbWidth, m_ThumbHeight, m_Fit))
            rect = ocRect(cell.x, cell.x + thumbnail->m_Width, kLabelHeight, kLabelHeight + thumbnail->m_Height);
        return false;
    });
    return rect;
}

// Takes an unscrolled x and ignores the height. Unless exact, each cell also claims half the
// margin on both sides: with a margin of 10, a cell at 120 that is 80 wide answers for 115 to 204
// instead of 120 to 199.
int ocThumbWindow::ImageAt(int x, int, bool exact)
{
    const int slack = exact ? 0 : kMargin / 2;
    int hit = wxNOT_FOUND;
    ForEachCell([&](const Cell& cell) {
        if (cell.x - slack <= x && x < cell.x + cell.width + slack)
        {
            hit = cell.index;
            return false;
        }
        return true;
    });
    return hit;
}

// Finds the insertion index for x: the first cell whose middle lies to the right of it, or the
// image count if there is none. With middles at 60 and 160, x 59 gives 0, 60 gives 1 and 160 gives
// 2.
int ocThumbWindow::ImageAfter(int x, int)
{
    if (!m_ImageList)
        return wxNOT_FOUND;
    int after = static_cast<int>(m_ImageList->GetCount());
    ForEachCell([&](const Cell& cell) {
        if (cell.x + cell.width / 2 > x)
        {
            after = cell.index;
            return false;
        }
        return true;
    });
    return after;
}

ocPoint ocThumbWindow::GetScroll()
{
    const wxPoint start = GetViewStart();
    return ocPoint(start.x, start.y);
}

void ocThumbWindow::ScrollTo(ocPoint point)
{
    Scroll(point.x, point.y);
}

// Undoes the kCellExtra that Layout added, so it relies on Layout having run. wxWidgets widens the
// virtual size to the client area, so a tall window gives more than the tallest thumbnail.
int ocThumbWindow::ThumbRowHeight()
{
    return GetVirtualSize().GetHeight() - kCellExtra;
}

// A partly visible cell counts, but one that only touches an edge does not: with scroll 200 and a
// 300 wide client, a cell at 500 is out and one at 499 is in.
bool ocThumbWindow::CellInView(int x, int width, int top, int bottom)
{
    const ocPoint scroll = GetScroll();
    const wxSize client = GetClientSize();
    return x < scroll.x + client.GetWidth() && x + width > scroll.x && top < scroll.y + client.GetHeight() &&
           bottom > scroll.y;
}

void ocThumbWindow::ScrollToCell(int x)
{
    Scroll(x - kMargin, 0);
}

void ocThumbWindow::InvalidateCell(int x, int width, int height)
{
    const ocPoint scroll = GetScroll();
    InvalidateRect(ocRect(x - scroll.x, x + width - scroll.x, -scroll.y, height - scroll.y));
}

// ---------------------------------------------------------------------------------------------------
// Layout and document updates

void ocThumbWindow::Layout(ocImage* changed)
{
    if (!m_ImageList)
        SetVirtualSize(1, 1);
    else
    {
        // One margin leads and one follows each cell, so widths 100 and 80 with a margin of 10
        // give 210.
        int width = kMargin, height = 0;
        ForEachCell([&](const Cell& cell) {
            width += cell.width + kMargin;
            height = std::max(height, cell.height);
            if (cell.image == changed)
                InvalidateCell(cell.x, cell.width, cell.height + kCellExtra);
            return true;
        });
        SetVirtualSize(width, height + kCellExtra);
    }
    for (wxListOfImagesNode* node = m_Selection.GetFirst(); node;)
    {
        // Fetched first because DeleteNode frees the node. Without an image list IndexOf finds
        // nothing, so the whole selection is emptied.
        wxListOfImagesNode* next = node->GetNext();
        if (IndexOf(node->GetData()) == wxNOT_FOUND)
        {
            m_Selection.DeleteNode(node);
            m_Anchor = 0;
            m_AnchorEnd = -1;
        }
        node = next;
    }
}

void ocThumbWindow::OnUpdate(wxObject* sender, wxObject* hint)
{
    ocActivatedWindow::OnUpdate(sender, hint);
    if (!GetDocument())
        return;
    const ocHint* update = dynamic_cast<const ocHint*>(hint);
    // A missing hint, or one of another type, means a full layout; that case must not touch
    // update, which is null then.
    switch (update ? update->m_Hint : PanoramaHintLayout)
    {
    case PanoramaHintLayout:
        Invalidate();
        Layout(nullptr);
        break;
    case PanoramaHintUnused:
        break;
    case PanoramaHintImage:
        if (IndexOf(update->m_Image) != wxNOT_FOUND)
            Layout(update->m_Image);
        break;
    case PanoramaHintList:
        // Images came or went anywhere in the list: every cell from there on may have moved.
        if (update->m_List == m_ImageList)
        {
            Invalidate();
            Layout(nullptr);
        }
        break;
    case PanoramaHintColorPreview:
    {
        ocFrame* frame = GetFrame();
        if (!frame || !frame->m_ColorTool || frame->m_ColorTool->GetWindow() != this || !m_ImageList)
            break;
        const int rowHeight = ThumbRowHeight();
        ForEachCell([&](const Cell& cell) {
            // Only selected cells with a loaded thumbnail are repainted, as the preview concerns
            // no others.
            ocImage* thumbnail = cell.image->m_Thumbnail;
            if (m_Selection.Member(cell.image) && thumbnail && !thumbnail->Lazy())
                InvalidateCell(cell.x, cell.width, rowHeight + kCellExtra);
            return true;
        });
        UpdateWindow();
        break;
    }
    default:
        Layout(nullptr);
        break;
    }
}

void ocThumbWindow::SetImageList(ListOfImages* list)
{
    if (list == m_ImageList)
        return;
    // Cleared before the switch, since the selection refers to images of the old list. The new
    // list is kept by pointer and must outlive its use here.
    m_Selection.Clear();
    m_ImageList = list;
    OnUpdate(nullptr, nullptr);
    // OnUpdate returns early when there is no document, so the repaint is asked for here too.
    Invalidate();
}

void ocThumbWindow::SetThumbSize(int width, int height, ThumbFit fit)
{
    m_ThumbWidth = width;
    m_ThumbHeight = height;
    m_Fit = fit;
    OnUpdate(nullptr, nullptr);
    Invalidate();
}

void ocThumbWindow::OnActivate(bool active)
{
    if (!m_ImageList)
        return;
    Invalidate();
    ocFrame* frame = GetFrame();
    if (!frame)
        return;
    if (active)
    {
        if (frame->m_ColorTool)
            frame->m_ColorTool->SetWindow(this);
        if (frame->m_Histogram)
        {
            frame->m_Histogram->SetWindow(this);
            frame->m_Histogram->ComputeHistogram();
        }
        return;
    }
    // Another window may already have taken the tool or the histogram over, so each is released
    // only if it still points here.
    if (frame->m_ColorTool && frame->m_ColorTool->GetWindow() == this)
        frame->m_ColorTool->SetWindow(nullptr);
    if (frame->m_Histogram && frame->m_Histogram->GetWindow() == this)
    {
        frame->m_Histogram->SetWindow(nullptr);
        frame->m_Histogram->ComputeHistogram();
    }
}

// ---------------------------------------------------------------------------------------------------
// Selection operations

void ocThumbWindow::ResetDrag()
{
    m_LastHit = m_LastInsertion = m_DropIndex = -1;
}

void ocThumbWindow::TellFrame()
{
    if (ocFrame* frame = GetFrame())
        frame->OnSelect(this);
}

// A null image, or one not in the list, just clears the selection, and the frame is not told.
void ocThumbWindow::SelectImage(ocImage* image)
{
    // Start 0 with end -1 stands for an empty range.
    m_Anchor = 0;
    m_AnchorEnd = -1;
    ResetDrag();
    m_Selection.Clear();
    const int index = IndexOf(image);
    if (index != wxNOT_FOUND)
        m_Selection.Append(image);
    Invalidate();
    if (index == wxNOT_FOUND)
        return;
    const int rowHeight = ThumbRowHeight();
    ForEachCell([&](const Cell& cell) {
        if (cell.index < index)
            return true;
        if (!CellInView(cell.x, cell.width, kLabelHeight, rowHeight + kLabelHeight))
            ScrollToCell(cell.x);
        return false;
    });
    m_Anchor = m_AnchorEnd = index;
    TellFrame();
}

// Skips duplicates and images not in the list. In a strip A, B, C, D, passing D, B, D selects B
// and D after sorting, with anchor 1 and end 3. A null list clears without telling the frame; an
// empty one does tell it. Do not pass m_Selection itself, as it is cleared before the list is
// read.
void ocThumbWindow::SelectImages(const ListOfImages* images)
{
    m_Anchor = 0;
    m_AnchorEnd = -1;
    ResetDrag();
    m_Selection.Clear();
    if (images)
        for (ocImage* image : *images)
            if (IndexOf(image) != wxNOT_FOUND && !m_Selection.Member(image))
                m_Selection.Append(image);
    Invalidate();
    if (!images)
        return;
    ShowImages(images);
    SortSelectedImages();
    if (!m_Selection.IsEmpty())
    {
        m_Anchor = IndexOf(m_Selection.GetFirst()->GetData());
        m_AnchorEnd = IndexOf(m_Selection.GetLast()->GetData());
    }
    TellFrame();
}

// Does not scroll if even one of the images is in view; otherwise it goes to the leftmost.
void ocThumbWindow::ShowImages(const ListOfImages* images)
{
    if (!m_ImageList || !images)
        return;
    const int rowHeight = ThumbRowHeight();
    int first = wxNOT_FOUND;
    bool inView = false;
    ForEachCell([&](const Cell& cell) {
        if (!images->Member(cell.image))
            return true;
        if (CellInView(cell.x, cell.width, kLabelHeight, rowHeight + kLabelHeight))
        {
            inView = true;
            return false;
        }
        if (first == wxNOT_FOUND)
            first = cell.x;
        return true;
    });
    if (!inView && first != wxNOT_FOUND)
        ScrollToCell(first);
}

// Rebuilds the selection in strip order and returns the member itself, not a copy, so later
// selection changes show through the pointer.
ListOfImages* ocThumbWindow::SortSelectedImages()
{
    if (!m_ImageList)
        return nullptr;
    ListOfImages sorted;
    for (ocImage* image : *m_ImageList)
        if (m_Selection.Member(image))
            sorted.Append(image);
    m_Selection.Clear();
    for (ocImage* image : sorted)
        m_Selection.Append(image);
    return &m_Selection;
}

// Reorders the caller's list in place. Images the strip does not hold keep their order and end up
// in front: with a strip A, B, C, the list C, X, A becomes X, A, C.
void ocThumbWindow::SortImages(ListOfImages* images)
{
    if (!m_ImageList || !images)
        return;
    ListOfImages shown;
    for (ocImage* image : *m_ImageList)
        if (images->Member(image))
            shown.Append(image);
    for (ocImage* image : shown)
        images->DeleteObject(image);
    for (ocImage* image : shown)
        images->Append(image);
}
