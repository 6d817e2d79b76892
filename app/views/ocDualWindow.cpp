#include "views/ocDualWindow.h"

#include "align/ocAlignImage.h"
#include "align/ocAlignableImage.h"
#include "decorations/ocStitchDecoration.h"
#include "document/ocPanoramaDoc.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocSplitterWindow, wxSplitterWindow);

wxBEGIN_EVENT_TABLE(ocSplitterWindow, wxSplitterWindow)
    EVT_LEFT_DOWN(ocSplitterWindow::Ignore)
    EVT_LEFT_UP(ocSplitterWindow::Ignore)
    EVT_MIDDLE_DOWN(ocSplitterWindow::Ignore)
    EVT_MIDDLE_UP(ocSplitterWindow::Ignore)
    EVT_RIGHT_DOWN(ocSplitterWindow::Ignore)
    EVT_RIGHT_UP(ocSplitterWindow::Ignore)
    EVT_MOTION(ocSplitterWindow::Ignore)
    EVT_LEFT_DCLICK(ocSplitterWindow::Ignore)
    EVT_MIDDLE_DCLICK(ocSplitterWindow::Ignore)
    EVT_RIGHT_DCLICK(ocSplitterWindow::Ignore)
    EVT_LEAVE_WINDOW(ocSplitterWindow::Ignore)
    EVT_ENTER_WINDOW(ocSplitterWindow::Ignore)
    EVT_MOUSEWHEEL(ocSplitterWindow::Ignore)
wxEND_EVENT_TABLE()

ocSplitterWindow::ocSplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name)
    : wxSplitterWindow(parent, id, pos, size, style, name)
{
}

void ocSplitterWindow::Ignore(wxMouseEvent&)
{
}

wxIMPLEMENT_DYNAMIC_CLASS(ocDualWindow, ocPanoramaWindow);

wxBEGIN_EVENT_TABLE(ocDualWindow, ocPanoramaWindow)
    EVT_PAINT(ocDualWindow::OnPaint)
    EVT_SIZE(ocDualWindow::OnSize)
wxEND_EVENT_TABLE()

ocDualWindow::ocDualWindow() : ocPanoramaWindow(nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER)
{
    Build();
}

ocDualWindow::ocDualWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : ocPanoramaWindow(parent, id, pos, size, style | wxNO_BORDER, name)
{
    Build();
}

void ocDualWindow::Build()
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    m_Splitter = new ocSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxSP_NO_XP_THEME | wxNO_BORDER, "splitterWindow");
    sizer->Add(m_Splitter, 1, wxEXPAND, 0);
    const long paneStyle = wxVSCROLL | wxHSCROLL | wxNO_BORDER;
    m_LeftPane = new ocPanoramaWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, paneStyle,
                                      "PanoramaWindow");
    m_RightPane = new ocPanoramaWindow(m_Splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, paneStyle,
                                       "PanoramaWindow");
    m_LeftPane->Show();
    m_RightPane->Show();
    m_Splitter->SplitVertically(m_LeftPane, m_RightPane, 0);
    m_Splitter->SetSashGravity(0.0);
    sizer->SetSizeHints(this);
}

void ocDualWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
}

void ocDualWindow::OnSize(wxSizeEvent&)
{
    // Two equal panes; the toolkit draws the sash at its own width, so an odd pixel stays on the
    // right pane.
    const wxSize client = GetClientSize();
    if (!m_Splitter)
        return;
    if (m_SashWidth == 0)
        m_SashWidth = m_Splitter->GetSashSize();
    m_Splitter->Freeze();
    m_Splitter->SetSize(-1, -1, client.GetWidth(), client.GetHeight(), 0);
    m_Splitter->SetSashPosition((client.GetWidth() - m_SashWidth) / 2, true);
    m_Splitter->Thaw();
}

void ocDualWindow::Invalidate()
{
    m_LeftPane->Invalidate();
    m_RightPane->Invalidate();
}

void ocDualWindow::OnUpdate(wxObject*, wxObject*)
{
}

void ocDualWindow::AddHeadDecoration(ocDecoration* decoration)
{
    ocDecoration* clone = decoration->Clone();
    clone->SetSelected(decoration->GetSelected());
    m_RightPane->AddHeadDecoration(clone);
    m_LeftPane->AddHeadDecoration(decoration);
}

void ocDualWindow::AddTailDecoration(ocDecoration* decoration)
{
    ocDecoration* clone = decoration->Clone();
    clone->SetSelected(decoration->GetSelected());
    m_RightPane->AddTailDecoration(clone);
    m_LeftPane->AddTailDecoration(decoration);
}

wxListOfDecorationsNode* ocDualWindow::FirstDecoration()
{
    return m_LeftPane->FirstDecoration();
}

ListOfDecorations* ocDualWindow::GetDecorationList()
{
    return m_LeftPane->GetDecorationList();
}

ocDecoration* ocDualWindow::GetSingleSelectedDecoration()
{
    return m_LeftPane->GetSingleSelectedDecoration();
}

ocDecoration* ocDualWindow::FindStitchDecoration(ocPanoramaWindow* pane, unsigned char id)
{
    for (ocDecoration* decoration : *pane->GetDecorationList())
        if (ocStitchDecoration* point = wxDynamicCast(decoration, ocStitchDecoration))
            if (static_cast<unsigned char>(point->GetId()) == id)
                return point;
    return nullptr;
}

void ocDualWindow::RemoveDecoration(ocDecoration* decoration)
{
    ocStitchDecoration* point = wxDynamicCast(decoration, ocStitchDecoration);
    for (ocPanoramaWindow* pane : {m_LeftPane, m_RightPane})
    {
        ocDecoration* own = point ? FindStitchDecoration(pane, point->GetId()) : decoration;
        if (own && pane->GetDecorationList()->Find(own))
            pane->RemoveDecoration(own);
    }
}

int ocDualWindow::DiscardDecorations(wxClassInfo* kind)
{
    const int right = m_RightPane->DiscardDecorations(kind);
    return m_LeftPane->DiscardDecorations(kind) + right;
}

bool ocDualWindow::GetDecorationsDidChange()
{
    return m_LeftPane->GetDecorationsDidChange();
}

void ocDualWindow::SetDecorationsDidChange(bool changed)
{
    m_LeftPane->SetDecorationsDidChange(changed);
    m_RightPane->SetDecorationsDidChange(changed);
}

double ocDualWindow::SetScale(double scale)
{
    m_RightPane->SetScale(scale);
    m_Scale = m_RightPane->GetScale();
    return m_LeftPane->SetScale(scale);
}

double ocDualWindow::SetScale(double scale, Vector2 point)
{
    const double previous = m_LeftPane->SetScale(scale, point);
    ScrollToMatch(m_LeftPane, Vector2(0, 0));
    m_Scale = m_LeftPane->GetScale();
    return previous;
}

double ocDualWindow::SetScale(ocPanoramaWindow* pane, double scale, Vector2 point)
{
    const double previous = pane->SetScale(scale, point);
    if (pane == m_LeftPane || pane == m_RightPane)
        ScrollToMatch(pane, Vector2(0, 0));
    m_Scale = pane->GetScale();
    return previous;
}

double ocDualWindow::SetScaleNormal(double scale)
{
    m_RightPane->SetScaleNormal(scale);
    return m_LeftPane->SetScaleNormal(scale);
}

double ocDualWindow::GetScaleNormal()
{
    return m_LeftPane->GetScaleNormal();
}

void ocDualWindow::ScrollToMatch(ocPanoramaWindow* pane, Vector2 offset)
{
    ocPanoramaWindow* other = pane == m_LeftPane ? m_RightPane : m_LeftPane;
    const double scale = pane->GetScale();
    m_Scale = scale;
    if (offset.x == 0 && offset.y == 0)
    {
        other->SetScale(scale);
        return;
    }
    if (!wxDynamicCast(pane->GetCurrentImage(), ocAlignableImage) ||
        !wxDynamicCast(other->GetCurrentImage(), ocAlignableImage))
        return;
    const wxSize client = pane->GetClientSize();
    const ocPoint scroll = pane->GetScroll();
    const ocPoint centre =
        ocRect(scroll.x, scroll.x + client.GetWidth(), scroll.y, scroll.y + client.GetHeight()).CenterPoint();
    const Vector2 at(centre.x / scale, centre.y / scale);
    const double sign = pane == m_LeftPane ? -1.0 : 1.0;
    other->SetScale(scale, Vector2(at.x + sign * offset.x, at.y + sign * offset.y));
}

void ocDualWindow::SetCurrentImage(ocImage* image)
{
    if (ocAlignImage* view = wxDynamicCast(image, ocAlignImage))
    {
        m_LeftPane->SetCurrentImage(view->m_Left);
        m_RightPane->SetCurrentImage(view->m_Right);
    }
    else
    {
        m_LeftPane->SetCurrentImage(nullptr);
        m_RightPane->SetCurrentImage(nullptr);
        m_LeftPane->m_HotspotTool = nullptr;
        m_RightPane->m_HotspotTool = nullptr;
    }
    if (ocPanoramaDoc* doc = GetDocument())
        doc->SetCurrentImage(image);
    m_HotspotTool = nullptr;
    m_Image = image;
}

bool ocDualWindow::GetDecorationsAreDeletable()
{
    return m_LeftPane->GetDecorationsAreDeletable();
}

void ocDualWindow::DeleteDecorations()
{
    m_LeftPane->DeleteDecorations();
    m_RightPane->DeleteDecorations();
}

void ocDualWindow::ShowPreviewRect(bool show)
{
    m_LeftPane->ShowPreviewRect(show);
    m_RightPane->ShowPreviewRect(show);
}

void ocDualWindow::SetViewMode(ViewMode mode)
{
    m_LeftPane->SetViewMode(mode);
    m_RightPane->SetViewMode(mode);
}

ViewMode ocDualWindow::GetViewMode()
{
    return m_RightPane->GetViewMode();
}
