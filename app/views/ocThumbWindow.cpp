#include "views/ocThumbWindow.h"

#include "frame/ocFrame.h"

#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(ocThumbWindow, ocActivatedWindow);

namespace
{
// Cells start 10 pixels in and are 10 pixels apart; a 34-pixel label band lies above each
// thumbnail and 10 pixels stay free below the tallest.
const int kMargin = 10;
const int kLabelBand = 34;
const int kBelow = 10;
}  // namespace

ocThumbWindow::ocThumbWindow() : ocActivatedWindow(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                    wxHSCROLL | wxVSCROLL, "ThumbWindow")
{
    Init();
}

ocThumbWindow::ocThumbWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name)
    : ocActivatedWindow(parent, id, pos, size, style, name)
{
    Init();
}

void ocThumbWindow::Init()
{
    SetScrollbars(1, 1, 50, 50);
}

ocThumbWindow::~ocThumbWindow()
{
    if (HasCapture())
        ReleaseMouse();
    m_Selection.Clear();
}

ocPanoramaDoc* ocThumbWindow::GetDocument()
{
    ocFrame* frame = dynamic_cast<ocFrame*>(GetDocParentFrame());
    return frame ? frame->m_Doc : nullptr;
}

void ocThumbWindow::TellFrame()
{
    if (ocFrame* frame = dynamic_cast<ocFrame*>(GetDocParentFrame()))
        frame->OnSelect(this);
}

int ocThumbWindow::CellWidth(ocImage* image)
{
    return image->ThumbnailWidthFor(m_ThumbWidth, m_ThumbHeight, m_Fit);
}

void ocThumbWindow::Layout(ocImage* changed)
{
    if (!m_ImageList)
    {
        SetVirtualSize(1, 1);
        return;
    }
    int width = kMargin;
    int tallest = 0;
    for (ocImage* image : *m_ImageList)
    {
        const int w = CellWidth(image);
        const int h = image->ThumbnailHeightFor(m_ThumbWidth, m_ThumbHeight, m_Fit);
        if (image == changed)
        {
            const wxPoint scroll = CalcScrolledPosition(wxPoint(width, 0));
            RefreshRect(wxRect(scroll.x, scroll.y, w, h + kLabelBand + kBelow));
        }
        width += w + kMargin;
        tallest = std::max(tallest, h);
    }
    SetVirtualSize(width, tallest + kLabelBand + kBelow);

    wxListOfImagesNode* node = m_Selection.GetFirst();
    while (node)
    {
        wxListOfImagesNode* next = node->GetNext();
        if (!m_ImageList->Find(node->GetData()))
        {
            m_Selection.Erase(node);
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
    const ocHint* h = dynamic_cast<ocHint*>(hint);
    if (!h || h->m_Hint == PanoramaHintLayout)
    {
        Invalidate();
        Layout(nullptr);
        return;
    }
    switch (h->m_Hint)
    {
    case PanoramaHintUnused:
        break;
    case PanoramaHintImage:
        if (m_ImageList && m_ImageList->Find(h->m_Image))
            Layout(h->m_Image);
        break;
    case PanoramaHintList:
        if (h->m_List == m_ImageList)
            Layout(nullptr);
        break;
    case PanoramaHintColorPreview:
        break;
    default:
        Layout(nullptr);
        break;
    }
}

void ocThumbWindow::SetImageList(ListOfImages* list)
{
    if (list == m_ImageList)
        return;
    m_Selection.Clear();
    m_ImageList = list;
    OnUpdate(nullptr, nullptr);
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

void ocThumbWindow::SelectImage(ocImage* image)
{
    m_Anchor = 0;
    m_AnchorEnd = -1;
    m_Selection.Clear();
    if (m_ImageList && image && m_ImageList->Find(image))
        m_Selection.Append(image);
    Invalidate();
    if (m_Selection.IsEmpty())
        return;
    ShowImages(&m_Selection);
    m_Anchor = m_AnchorEnd = m_ImageList->IndexOf(image);
    TellFrame();
}

void ocThumbWindow::SelectImages(const ListOfImages* images)
{
    m_Anchor = 0;
    m_AnchorEnd = -1;
    m_Selection.Clear();
    if (m_ImageList && images)
        for (ocImage* image : *images)
            if (m_ImageList->Find(image) && !m_Selection.Find(image))
                m_Selection.Append(image);
    Invalidate();
    if (!images)
        return;
    ShowImages(images);
    SortSelectedImages();
    if (!m_Selection.IsEmpty())
    {
        m_Anchor = m_ImageList->IndexOf(m_Selection.GetFirst()->GetData());
        m_AnchorEnd = m_ImageList->IndexOf(m_Selection.GetLast()->GetData());
    }
    TellFrame();
}

void ocThumbWindow::ShowImages(const ListOfImages* images)
{
    if (!m_ImageList)
        return;
    int viewX = 0;
    int viewY = 0;
    GetViewStart(&viewX, &viewY);
    int clientWidth = 0;
    int clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    const int rows = GetVirtualSize().GetHeight() - kLabelBand - kBelow;
    int first = -1;
    int x = kMargin;
    for (ocImage* image : *m_ImageList)
    {
        const int w = CellWidth(image);
        if (images->Find(image))
        {
            const bool visible = x < viewX + clientWidth && x + w > viewX && kLabelBand < viewY + clientHeight &&
                                 rows + kLabelBand > viewY;
            if (visible)
                return;
            if (first < 0)
                first = x;
        }
        x += w + kMargin;
    }
    if (first >= 0)
        Scroll(std::max(0, first - kMargin), 0);
}

ListOfImages* ocThumbWindow::SortSelectedImages()
{
    if (!m_ImageList)
        return nullptr;
    ListOfImages sorted;
    for (ocImage* image : *m_ImageList)
        if (m_Selection.Find(image))
            sorted.Append(image);
    m_Selection.Clear();
    for (ocImage* image : sorted)
        m_Selection.Append(image);
    return &m_Selection;
}

void ocThumbWindow::SortImages(ListOfImages* images)
{
    if (!m_ImageList)
        return;
    for (ocImage* image : *m_ImageList)
        if (images->DeleteObject(image))
            images->Append(image);
}
