// The panorama window's images, scale, scrolling, document updates, activation and decoration
// list.
#include "views/ocPanoramaWindow.h"

#include "views/ocHistogram.h"
#include "dialogs/ocScrollRoom.h"
#include "views/ocViewsTrace.h"
#include "dialogs/ocColorTool.h"
#include "frame/ocCommandIds.h"
#include "frame/ocFrame.h"
#include "wizard/ocWiz.h"
#include "wizard/ocWizard.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocMask.h"
#include "decorations/ocStitchDecoration.h"
#include "dialogs/ocCompletion.h"
#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <wx/dcclient.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(ocPanoramaWindow, ocWindow);

wxBEGIN_EVENT_TABLE(ocPanoramaWindow, ocWindow)
    EVT_CONTEXT_MENU(ocPanoramaWindow::OnContextMenu)
    EVT_MENU(ocID_DELETE_SELECTED, ocPanoramaWindow::OnDeleteimages)
    EVT_ERASE_BACKGROUND(ocPanoramaWindow::OnEraseBackground)
    EVT_KEY_DOWN(ocPanoramaWindow::OnKeyDown)
    EVT_KEY_UP(ocPanoramaWindow::OnKeyUp)
    EVT_LEFT_DCLICK(ocPanoramaWindow::OnLButtonDblClk)
    EVT_LEFT_DOWN(ocPanoramaWindow::OnLButtonDown)
    EVT_LEFT_UP(ocPanoramaWindow::OnLButtonUp)
    EVT_MOTION(ocPanoramaWindow::OnMouseMove)
    EVT_PAINT(ocPanoramaWindow::OnPaint)
    EVT_SIZE(ocPanoramaWindow::OnSize)
    EVT_TIMER(ocPanoramaWindow::ID_ZOOM_TIMER, ocPanoramaWindow::ZoomCheck)
wxEND_EVENT_TABLE()

namespace
{
// The scroll helper moves one pixel per line; this handler, pushed in front of it, takes the
// line steps of the scroll bars and of the mouse wheel and scrolls 25 pixels instead.
class LineScroller : public wxEvtHandler
{
public:
    explicit LineScroller(ocPanoramaWindow* window) : m_Window(window) {}

    // Line steps are reported as handled even when the step is 0, at the end of the range;
    // otherwise the scroll helper behind this handler would act on them too.
    bool ProcessEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type != wxEVT_SCROLLWIN_LINEUP && type != wxEVT_SCROLLWIN_LINEDOWN)
            return wxEvtHandler::ProcessEvent(event);
        wxScrollWinEvent& scroll = static_cast<wxScrollWinEvent&>(event);
        const int step = m_Window->CalcScrollInc(scroll);
        if (step != 0)
        {
            int x, y;
            // The view start is in scroll units. The window is set up with one pixel per unit, so
            // the step can be added to it directly.
            m_Window->GetViewStart(&x, &y);
            if (scroll.GetOrientation() == wxHORIZONTAL)
                x += step;
            else
                y += step;
            m_Window->Scroll(x, y);
        }
        return true;
    }

private:
    ocPanoramaWindow* m_Window;
};

using ocMask::Rint;
}  // namespace

// This constructor pushes no line scroller, which is why the destructor tests m_LineScroller
// before popping the handler.
ocPanoramaWindow::ocPanoramaWindow()
{
    Init();
}

ocPanoramaWindow::ocPanoramaWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style, const wxString& name)
    : ocWindow(parent, id, pos, size, style, name)
{
    Init();
    // One scroll unit is one pixel. The 50 by 50 area is provisional: SetCurrentImage sets the
    // size that fits the image and scale.
    SetScrollbars(1, 1, 50, 50, 0, 0);
    ocKeepScrollBarsInRoom(this);
    m_LineScroller = new LineScroller(this);
    PushEventHandler(m_LineScroller);
}

void ocPanoramaWindow::Init()
{
    m_ZoomTimer.SetOwner(this, ID_ZOOM_TIMER);
    InitializeCursors();
    // Tells wx that the paint handler draws the whole background itself, so the area is not erased
    // first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
}

ocPanoramaWindow::~ocPanoramaWindow()
{
    if (ocFrame* frame = GetFrame())
    {
        // The histogram is not computed again for a window that is going away.
        DetachTools(false);
        ocCompletion* dialog = frame->m_StepPanel;
        if (dialog && dialog->GetWindow() == this)
        {
            // The dialog loses its document and window before it is hidden and deleted, and the
            // frame's pointer is cleared so that GetCompletionDialog cannot return a deleted
            // dialog.
            dialog->SetDoc(nullptr);
            dialog->SetWindow(nullptr);
            dialog->Show(false);
            delete dialog;
            frame->m_StepPanel = nullptr;
        }
    }
    // Runs from the tail, taking the previous node before the current one is deleted. The preview
    // rectangle is a member of the window, so it is only unlinked; the other decorations are owned
    // by the list and deleted.
    for (wxListOfDecorationsNode* node = m_Decorations.GetLast(); node;)
    {
        wxListOfDecorationsNode* previous = node->GetPrevious();
        ocDecoration* d = node->GetData();
        m_Decorations.DeleteNode(node);
        if (d != &m_PreviewRect)
            delete d;
        node = previous;
    }
    m_CurrentDecoration = nullptr;
    m_CurrentImage = nullptr;
    m_ResultImage = nullptr;
    m_HotspotTool = nullptr;
    m_ZoomTimer.Stop();
    // A window must have no pushed handlers left when it is destroyed; passing true also deletes
    // the scroller.
    if (m_LineScroller)
        PopEventHandler(true);
}

// ---------------------------------------------------------------------------------------------------
// Collaborators

ocFrame* ocPanoramaWindow::GetFrame()
{
    return dynamic_cast<ocFrame*>(GetDocParentFrame());
}

ocPanoramaDoc* ocPanoramaWindow::GetDocument()
{
    // The document is read through the frame at each call and not stored, so the window follows
    // the frame when another project is bound to it.
    ocFrame* frame = GetFrame();
    return frame ? frame->m_Doc : nullptr;
}

ocWiz* ocPanoramaWindow::GetWiz()
{
    ocFrame* frame = GetFrame();
    return frame && frame->m_Wizard ? frame->m_Wizard->GetActivePage() : nullptr;
}

ocCompletion* ocPanoramaWindow::GetCompletionDialog()
{
    ocFrame* frame = GetFrame();
    return frame ? frame->m_StepPanel : nullptr;
}

// The colour tool and the histogram each work for one window at a time, so attaching here takes
// them from the window that had them. The histogram is computed after it has its new window.
void ocPanoramaWindow::AttachTools()
{
    ocFrame* frame = GetFrame();
    if (!frame)
        return;
    if (frame->m_ColorTool)
        frame->m_ColorTool->SetWindow(this);
    if (frame->m_Histogram)
    {
        frame->m_Histogram->SetWindow(this);
        frame->m_Histogram->ComputeHistogram();
    }
}

// Lets go of a tool only while it still points here, since another window may have attached it
// already. With `measure` the histogram is computed again without a window.
void ocPanoramaWindow::DetachTools(bool measure)
{
    ocFrame* frame = GetFrame();
    if (!frame)
        return;
    if (frame->m_ColorTool && frame->m_ColorTool->GetWindow() == this)
        frame->m_ColorTool->SetWindow(nullptr);
    if (frame->m_Histogram && frame->m_Histogram->GetWindow() == this)
    {
        frame->m_Histogram->SetWindow(nullptr);
        if (measure)
            frame->m_Histogram->ComputeHistogram();
    }
}

void ocPanoramaWindow::TellZoomMaximumAvailable(bool available, const char* where)
{
    Cor_Trace(kTraceViews, "12.1", L"%p zoom %c in %s", static_cast<void*>(this), available ? 'Y' : 'N',
              static_cast<const wchar_t*>(wxString(where).wc_str()));
    if (ocCompletion* dialog = GetCompletionDialog())
        dialog->ZoomMaximumAvailable(available);
    if (ocWiz* page = GetWiz())
        page->ZoomMaximumAvailable(available);
}

void ocPanoramaWindow::TellSelectionChanged()
{
    if (ocCompletion* dialog = GetCompletionDialog())
        dialog->SelectionChanged();
    if (ocWiz* page = GetWiz())
        page->SelectionChanged();
}

void ocPanoramaWindow::TellDecorationChanged(ocDecoration* decoration)
{
    if (ocCompletion* dialog = GetCompletionDialog())
        dialog->DecorationChanged(decoration);
    if (ocWiz* page = GetWiz())
        page->DecorationChanged(decoration);
}

void ocPanoramaWindow::TellDecorationDeleted(ocDecoration* decoration)
{
    if (ocCompletion* dialog = GetCompletionDialog())
        dialog->DecorationDeleted(decoration);
    if (ocWiz* page = GetWiz())
        page->DecorationDeleted(decoration);
}

// ---------------------------------------------------------------------------------------------------
// Images

wxSize ocPanoramaWindow::TargetVirtualSize(ocImage* image) const
{
    // Without an image the size is 1 by 1 rather than empty. Otherwise fractions are cut off: a
    // width of 333 at scale 0.5 gives 166.
    if (!image)
        return wxSize(1, 1);
    return wxSize(static_cast<int>(image->m_Width * m_Scale), static_cast<int>(image->m_Height * m_Scale));
}

void ocPanoramaWindow::SetCurrentImage(ocImage* image)
{
    m_HotspotTool = nullptr;
    const wxSize target = TargetVirtualSize(image);
    // The document is told even when the test below finds the same image at the same size and ends
    // the call early.
    if (ocPanoramaDoc* doc = GetDocument())
        doc->SetCurrentImage(image);
    if (image == m_CurrentImage && GetVirtualSize() == target)
        return;
    ReplaceCurrentImage(image);
    // The scroll range is set and the tools are attached after the image is replaced, so the
    // histogram is computed with the new image in place.
    SetVirtualSize(target);
    AttachTools();
    if (image && image->Lazy())
        image->LoadRaw(QualityNormal);
    Refresh();
}

// Drops the result image along with the old current one, so a caller that wants a result shown
// must call SetResultImage after SetCurrentImage.
void ocPanoramaWindow::ReplaceCurrentImage(ocImage* image)
{
    m_PreviewRect.SetPreviewImage(nullptr);
    ocImage* old = m_CurrentImage;
    if (old && old != image)
    {
        // A derived image without a file of its own keeps its source in memory.
        const bool keep = image && image->m_Source == old && image->m_FileName.empty();
        if (!keep)
            old->SwapOut(true);
    }
    m_CurrentImage = image;
    m_ResultImage = nullptr;
}

// A preview is allowed only for a visible dialog that belongs to this window and uses the preview
// rectangle; a null dialog gives false.
bool ocPanoramaWindow::MayPreview(ocCompletion* dialog)
{
    return dialog && dialog->GetWindow() == this && dialog->ShowsPreviewRect() && dialog->IsShown();
}

void ocPanoramaWindow::SetResultImage(ocImage* image)
{
    m_ResultImage = image;
    // The preview's pixels are kept: a stage drops them itself when a setting changes, and a result
    // opened again for a look and approved unchanged would otherwise be computed anew and saved as
    // pixels to compute again rather than the file that holds them.
    if (image && GetFrame() && MayPreview(GetCompletionDialog()) && PreviewRectShown())
    {
        m_PreviewRect.SetPreviewImage(image);
        // Detaching and attaching again makes the tools take up this window afresh. The histogram
        // is computed once, since detaching does not measure.
        DetachTools(false);
        AttachTools();
        return;
    }
    m_PreviewRect.SetPreviewImage(nullptr);
}

// Showing the rectangle also makes sure it can be seen: it is moved or enlarged when too little of
// it is exposed. The work is done in window pixels and converted back to image pixels at the end.
// Hiding only takes it off the list and keeps its bounds.
void ocPanoramaWindow::ShowPreviewRect(bool show)
{
    if (!show)
    {
        RemoveDecoration(&m_PreviewRect);
        return;
    }
    if (m_ResultImage && MayPreview(GetCompletionDialog()))
        m_PreviewRect.SetPreviewImage(m_ResultImage);
    if (m_CurrentImage)
    {
        const ocPoint s = GetScroll();
        const ocPoint pos = m_PreviewRect.GetPosition();
        const ocSize size = m_PreviewRect.GetSize();
        auto toWindow = [&](int v, int scroll) { return static_cast<int>(v * m_Scale - scroll); };
        ocRect r(toWindow(pos.x, s.x), toWindow(pos.x + size.width, s.x), toWindow(pos.y, s.y),
                 toWindow(pos.y + size.height, s.y));
        int cw, ch;
        GetClientSize(&cw, &ch);
        ocRect vis;
        // The visible part of the image, in window pixels. For an image narrower than the window
        // the scroll is negative: 400 pixels centred in 800 have a scroll of -200 and span 200 to
        // 600.
        vis.IntersectRect(ocRect(0, cw, 0, ch),
                          ocRect(-s.x, static_cast<int>(m_CurrentImage->m_Width * m_Scale - s.x), -s.y,
                                 static_cast<int>(m_CurrentImage->m_Height * m_Scale - s.y)));
        // The margin of 10 is taken off only where something remains between the two sides, so a
        // very small image keeps its full extent.
        if (vis.left + 10 < vis.right - 10)
        {
            vis.left += 10;
            vis.right -= 10;
        }
        if (vis.top + 10 < vis.bottom - 10)
        {
            vis.top += 10;
            vis.bottom -= 10;
        }
        ocRect common;
        bool moved = false;
        if (common.IntersectRect(r, vis))
            r = common;
        else
        {
            // The rectangle lies wholly outside the view, so it starts again as a 40 by 40 square
            // near the top left corner of the visible part.
            r = ocRect(vis.left + 10, vis.left + 50, vis.top + 10, vis.top + 50);
            moved = true;
        }
        int exposed = Exposed(r);
        const bool visibleEnough = exposed > 9999;
        // Each pass moves the sides outward by 5 until enough is exposed or no side can move. Left
        // and top are also moved when exactly on the edge, so a left side 10 inside goes to 5, 0
        // and -5; the intersection after the loop cuts the excess off.
        while (exposed <= 9999)
        {
            bool grown = false;
            if (r.left >= vis.left)
                r.left -= 5, grown = true;
            if (r.top >= vis.top)
                r.top -= 5, grown = true;
            if (r.right < vis.right)
                r.right += 5, grown = true;
            if (r.bottom < vis.bottom)
                r.bottom += 5, grown = true;
            if (!grown)
                break;
            exposed = Exposed(r);
        }
        // A rectangle that was exposed enough keeps its exact bounds, so showing it repeatedly
        // does not make it drift through rounding.
        if (!visibleEnough || moved)
        {
            r.IntersectRect(r, vis);
            // Low sides round down and high sides up, so the image rectangle covers the whole
            // window rectangle: at scale 2, 31 to 71 becomes 15 to 36.
            ocRect image(static_cast<int>(std::floor((r.left + s.x) / m_Scale)),
                         static_cast<int>(std::ceil((r.right + s.x) / m_Scale)),
                         static_cast<int>(std::floor((r.top + s.y) / m_Scale)),
                         static_cast<int>(std::ceil((r.bottom + s.y) / m_Scale)));
            image.IntersectRect(image, ocRect(0, m_CurrentImage->m_Width, 0, m_CurrentImage->m_Height));
            m_PreviewRect.SetBounds(image);
        }
    }
    m_PreviewRect.SetVisible(true);
    m_PreviewRect.SetEnabled(true);
    // At the head of the list already, the rectangle stays where it is.
    AddHeadDecoration(&m_PreviewRect);
}

void ocPanoramaWindow::PreviewResultImage()
{
    if (!PreviewRectShown())
        return;
    // Update paints the invalidated area at once instead of waiting for the event loop.
    m_PreviewRect.Invalidate();
    Update();
}

// ---------------------------------------------------------------------------------------------------
// Document updates and activation

void ocPanoramaWindow::ResetVirtualSizeAndScroll()
{
    // Scrolling to the present position again is not idle: ScrollTo clamps it to the new size and
    // works out the centring anew.
    SetVirtualSize(TargetVirtualSize(m_CurrentImage));
    if (m_CurrentImage)
        ScrollTo(GetScroll());
}

void ocPanoramaWindow::OnUpdate(wxObject* sender, wxObject* hint)
{
    ocWindow::OnUpdate(sender, hint);
    const ocHint* h = dynamic_cast<ocHint*>(hint);
    ocPanoramaDoc* doc = GetDocument();
    // Tests only whether the document's list still holds the pointer. The image may be deleted by
    // now, so it must not be dereferenced here.
    auto gone = [doc](ocImage* image) { return image && (!doc || !doc->m_AllImages.Member(image)); };
    if (gone(m_CurrentImage))
    {
        m_CurrentImage = nullptr;
        // Passing null discards every decoration except the preview rectangle.
        DiscardDecorations(nullptr);
    }
    if (gone(m_ResultImage))
    {
        m_ResultImage = nullptr;
        DiscardDecorations(nullptr);
    }
    // An update without a hint, or with another kind of object, counts as a change of layout. The
    // cases below for other kinds can therefore use `h` without a test.
    const int kind = h ? h->m_Hint : PanoramaHintLayout;
    switch (kind)
    {
    case PanoramaHintLayout:
        Invalidate();
        ResetVirtualSizeAndScroll();
        break;
    case PanoramaHintImage:
        if (h->m_Image == m_CurrentImage)
            ResetVirtualSizeAndScroll();
        break;
    case PanoramaHintColorPreview:
    {
        ocFrame* frame = GetFrame();
        // Only the window that holds the colour tool and shows the rectangle reacts. The preview's
        // raw pixels are invalidated, and just the rectangle's area is repainted, at once.
        if (!frame || !frame->m_ColorTool || frame->m_ColorTool->GetWindow() != this || !PreviewRectShown())
            break;
        if (ocImage* preview = m_PreviewRect.GetPreviewImage())
            preview->InvalidateRaw();
        InvalidateRect(WindowRectOf(m_PreviewRect.GetBounds()));
        Update();
        break;
    }
    case PanoramaHintUnused:
    case PanoramaHintList:
        break;
    default:
        ResetVirtualSizeAndScroll();
        break;
    }
}

void ocPanoramaWindow::OnActivate(bool active)
{
    // A window without an image leaves the tools alone, both when it becomes active and when it
    // stops being so.
    if (!m_CurrentImage)
        return;
    Refresh();
    ocFrame* frame = GetFrame();
    if (!active)
    {
        DetachTools(true);
        return;
    }
    ocCompletion* dialog = GetCompletionDialog();
    // The rectangle is wanted when the colour tool or the histogram is on screen, or when the step
    // dialog may preview in this window.
    const bool show = frame && ((frame->m_ColorTool && frame->m_ColorTool->IsShown()) ||
                                (frame->m_Histogram && frame->m_Histogram->IsShown()) || MayPreview(dialog));
    ShowPreviewRect(show);
    AttachTools();
    if (dialog && dialog->GetWindow() == this)
        dialog->Show(true);
}

// ---------------------------------------------------------------------------------------------------
// Scale and scroll

double ocPanoramaWindow::SnapScale(double scale) const
{
    // Scales are whole numbers or one over a whole number: 2.4 becomes 2, 0.3 becomes 1/3 and 0.7
    // becomes 1. The scale must be above zero, since coordinates are divided by the result.
    if (scale >= 1)
        return std::nearbyint(scale);
    return 1.0 / std::nearbyint(1.0 / scale);
}

int ocPanoramaWindow::ClampScroll(int value, int client, int imageSize) const
{
    // Keeps the view inside the image. With a client width of 800 and a scaled width of 1000, a
    // value of 300 becomes 200; a scaled width of 400 first gives -400, then 0.
    const double scaled = imageSize * m_Scale;
    if (client + value > scaled)
        value = Rint(scaled - client);
    return std::max(value, 0);
}

double ocPanoramaWindow::SetScale(double scale)
{
    return ApplyScale(scale, false, Vector2());
}

double ocPanoramaWindow::SetScale(double scale, Vector2 p)
{
    return ApplyScale(scale, true, p);
}

double ocPanoramaWindow::ApplyScale(double scale, bool centreOnPoint, Vector2 p)
{
    const double old = m_Scale;
    int cw, ch;
    GetClientSize(&cw, &ch);
    Vector2 centre = p;
    if (!centreOnPoint)
    {
        // The centre of the view is turned into image pixels with the old scale, so this must come
        // before m_Scale changes.
        const ocPoint s = GetScroll();
        const ocPoint c = ocRect(s.x, cw + s.x, s.y, ch + s.y).CenterPoint();
        centre = Vector2(c.x / old, c.y / old);
    }
    m_Scale = SnapScale(scale);
    int x = 0, y = 0;
    if (m_CurrentImage)
    {
        // Puts the chosen image point in the middle of the window: point 300 at scale 2 in a
        // client width of 400 gives 600 - 200 = 400, before clamping.
        x = ClampScroll(Rint(m_Scale * centre.x - 0.5 * cw), cw, m_CurrentImage->m_Width);
        y = ClampScroll(Rint(m_Scale * centre.y - 0.5 * ch), ch, m_CurrentImage->m_Height);
    }
    Cor_Trace(kTraceViews, "12.1", L"ScrollTo %d %d", x, y);
    if (!centreOnPoint)
        Freeze();
    Refresh();
    // The virtual size must be set before scrolling, because the scroll position is limited to the
    // range it gives.
    SetVirtualSize(TargetVirtualSize(m_CurrentImage));
    ScrollTo(ocPoint(x, y));
    Refresh();
    if (!centreOnPoint)
        Thaw();
    // While the mouse is captured, as in a drag, the dialog and the wizard page are not told. The
    // limit of 5 is the scale ZoomMaximum goes to.
    if (!wxWindow::GetCapture())
        TellZoomMaximumAvailable(m_Scale < 5, centreOnPoint ? "SetScale(double, ocPoint)" : "SetScale(double)");
    return old;
}

double ocPanoramaWindow::SetScaleNormal(double scale)
{
    const double old = m_ScaleNormal;
    // Only records the scale that ZoomNormal returns to; the view does not change.
    m_ScaleNormal = scale;
    return old;
}

wxPoint ocPanoramaWindow::PointerInClient() const
{
    return ScreenToClient(wxGetMousePosition());
}

ocPoint ocPanoramaWindow::ImagePointOfScrolled(const wxPoint& scrolled) const
{
    // Rounding down keeps points left of or above the image negative: -1 at scale 2 gives -1,
    // where plain truncation would give 0 and make the margin look like part of the image.
    return ocPoint(static_cast<int>(std::floor(scrolled.x / m_Scale)),
                   static_cast<int>(std::floor(scrolled.y / m_Scale)));
}

ocPoint ocPanoramaWindow::ImagePoint(const wxPoint& windowPoint)
{
    const ocPoint s = GetScroll();
    return ImagePointOfScrolled(wxPoint(windowPoint.x + s.x, windowPoint.y + s.y));
}

ocRect ocPanoramaWindow::WindowRectOf(const ocRect& image)
{
    const ocPoint s = GetScroll();
    // The inverse of ImagePoint for whole rectangles. Each edge is rounded before the scroll is
    // taken off, so rectangles that share an edge in the image share it in the window.
    return ocRect(Rint(image.left * m_Scale) - s.x, Rint(image.right * m_Scale) - s.x,
                  Rint(image.top * m_Scale) - s.y, Rint(image.bottom * m_Scale) - s.y);
}

ocPoint ocPanoramaWindow::ZoomPoint(double newScale)
{
    // A single selected decoration decides the point to zoom on, provided its zoom point lies
    // within the image; otherwise the pointer does.
    if (ocDecoration* d = GetSingleSelectedDecoration())
    {
        const ocPoint z = d->GetZoomPoint();
        if (m_CurrentImage && z.x >= 0 && z.x < m_CurrentImage->m_Width && z.y >= 0 &&
            z.y < m_CurrentImage->m_Height)
            return z;
    }
    int cw, ch;
    GetClientSize(&cw, &ch);
    const wxPoint c(cw / 2, ch / 2);
    wxPoint m = PointerInClient();
    // With the pointer outside the window, the middle of the window stands in for it.
    if (m.x < 0 || m.x >= cw || m.y < 0 || m.y >= ch)
        m = c;
    const ocPoint q = ImagePoint(m);
    // Over a margin the pointer's own image point is centred as far as the scroll allows.
    if (!m_CurrentImage || q.x < 0 || q.x >= m_CurrentImage->m_Width || q.y < 0 ||
        q.y >= m_CurrentImage->m_Height)
        return q;
    // Picks the centre that leaves the image point under the pointer in place. With the middle at
    // 400, the pointer at 600 over image point 300 and a new scale of 5, the centre is 300 - 40 =
    // 260, and point 300 lands at 400 + 40 * 5 = 600 again.
    return ocPoint(q.x - static_cast<int>(std::floor((m.x - c.x) / newScale)),
                   q.y - static_cast<int>(std::floor((m.y - c.y) / newScale)));
}

void ocPanoramaWindow::ZoomMaximum()
{
    if (m_lButtonDown || !m_CurrentImage)
        return;
    CancelSelectionState();
    // The timer calls ZoomCheck every 100 milliseconds, which ends the zoom once the keys are no
    // longer held. It is started even if the scale is already 5 or more.
    if (!m_ZoomTimer.IsRunning())
        m_ZoomTimer.Start(100);
    if (m_Scale < 5)
    {
        const ocPoint p = ZoomPoint(5.0);
        SetScale(5.0, Vector2(p.x, p.y));
    }
}

void ocPanoramaWindow::ZoomCheck(wxTimerEvent&)
{
    const Keys keys = KeysNow();
    // The zoom lasts while Shift and the command key are down without Alt. Asking for the keys'
    // present state works even if the window got no key-up event.
    if (keys.shift && keys.command && !keys.alt)
        return;
    ZoomNormal();
}

void ocPanoramaWindow::ZoomNormal()
{
    // Returning before the timer is stopped matters: with the button held the timer runs on, and a
    // later tick restores the scale after the button is released.
    if (m_lButtonDown)
        return;
    if (m_ZoomTimer.IsRunning())
        m_ZoomTimer.Stop();
    if (m_Scale != m_ScaleNormal)
    {
        const ocPoint p = ZoomPoint(m_ScaleNormal);
        SetScale(m_ScaleNormal, Vector2(p.x, p.y));
    }
}

void ocPanoramaWindow::CancelSelectionState()
{
    m_ExtendSelection = false;
    m_ToggleSelection = false;
}

ocPoint ocPanoramaWindow::GetScroll()
{
    int x, y, ux, uy;
    GetViewStart(&x, &y);
    GetScrollPixelsPerUnit(&ux, &uy);
    // Taking off the centring makes the scroll negative for an image smaller than the window, so a
    // window position is the scaled image position minus the scroll in both cases.
    return ocPoint(x * ux - m_CentringX, y * uy - m_CentringY);
}

void ocPanoramaWindow::ScrollTo(ocPoint p)
{
    if (m_CurrentImage)
    {
        int cw, ch;
        GetClientSize(&cw, &ch);
        // The position is clamped to 0 or more, and the centring is kept apart from it, since the
        // scroll bars cannot hold a negative position.
        p.x = ClampScroll(p.x, cw, m_CurrentImage->m_Width);
        p.y = ClampScroll(p.y, ch, m_CurrentImage->m_Height);
        const double w = m_CurrentImage->m_Width * m_Scale, h = m_CurrentImage->m_Height * m_Scale;
        m_CentringX = cw > w ? static_cast<int>(cw - w) / 2 : 0;
        m_CentringY = ch > h ? static_cast<int>(ch - h) / 2 : 0;
    }
    int ux, uy;
    GetScrollPixelsPerUnit(&ux, &uy);
    // Positions are divided by the scroll unit, which is 0 for a direction that does not scroll;
    // taking at least 1 avoids a division by zero.
    Scroll(p.x / std::max(ux, 1), p.y / std::max(uy, 1));
}

int ocPanoramaWindow::CalcScrollInc(wxScrollWinEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_SCROLLWIN_LINEUP && type != wxEVT_SCROLLWIN_LINEDOWN)
        return wxScrollHelper::CalcScrollInc(event);
    int inc = type == wxEVT_SCROLLWIN_LINEUP ? -25 : 25;
    const bool horizontal = event.GetOrientation() == wxHORIZONTAL;
    int ux, uy, x, y, vw, vh, cw, ch;
    GetScrollPixelsPerUnit(&ux, &uy);
    GetViewStart(&x, &y);
    GetVirtualSize(&vw, &vh);
    GetClientSize(&cw, &ch);
    const int perLine = horizontal ? ux : uy;
    if (perLine <= 0)
    {
        Refresh();
        return inc;
    }
    const int position = horizontal ? x : y;
    const int lines = (horizontal ? vw : vh) / perLine;
    const int perPage = (horizontal ? cw : ch) / perLine;
    // The step is cut at both ends. At position 10 a step up is -10; with 1000 lines, a page of
    // 400 and position 590, a step down is 10. If everything fits on one page, the inner maximum
    // brings the view back to 0.
    if (position + inc < 0)
        inc = -position;
    if (position + inc > lines - perPage)
        inc = std::max(lines - perPage - position, -position);
    return inc;
}

bool ocPanoramaWindow::SendAutoScrollEvents(wxScrollWinEvent&) const
{
    // Answering true each time lets wx go on scrolling while the mouse is captured and held
    // outside the window.
    return true;
}

void ocPanoramaWindow::OnSize(wxSizeEvent& event)
{
    if (!m_CurrentImage)
    {
        event.Skip();
        return;
    }
    // The scroll is read before the size is handled, while it still matches the old centring.
    // ScrollTo then clamps it and centres for the new size, and freezing hides the steps between.
    const ocPoint scroll = GetScroll();
    Freeze();
    HandleOnSize(event);
    ScrollTo(scroll);
    Thaw();
    Refresh();
}

// ---------------------------------------------------------------------------------------------------
// The decoration list

void ocPanoramaWindow::AddDecoration(ocDecoration* d, bool head)
{
    // A decoration already at the wanted end is left alone. One elsewhere in this list is unlinked
    // first, so it is never listed twice; DeleteObject removes the node and not the decoration.
    if (d->GetWindow() == this)
    {
        wxListOfDecorationsNode* end = head ? m_Decorations.GetFirst() : m_Decorations.GetLast();
        if (end && end->GetData() == d)
            return;
        m_Decorations.DeleteObject(d);
    }
    else if (d->GetWindow())
        d->SetWindow(nullptr);
    if (head)
        m_Decorations.Insert(d);
    else
        m_Decorations.Append(d);
    d->SetWindow(this);
    d->Invalidate();
}

void ocPanoramaWindow::AddHeadDecoration(ocDecoration* d)
{
    AddDecoration(d, true);
}

void ocPanoramaWindow::AddTailDecoration(ocDecoration* d)
{
    AddDecoration(d, false);
}

// Unlinks the decoration without deleting it, so the caller remains responsible for it. The
// current decoration is cleared too, so that it cannot point at one no longer in the list.
void ocPanoramaWindow::RemoveDecoration(ocDecoration* d)
{
    if (!m_Decorations.Member(d))
        return;
    if (m_CurrentDecoration == d)
        m_CurrentDecoration = nullptr;
    m_Decorations.DeleteObject(d);
    d->SetWindow(nullptr);
}

int ocPanoramaWindow::DiscardDecorations(wxClassInfo* kind)
{
    int discarded = 0;
    for (wxListOfDecorationsNode* node = m_Decorations.GetFirst(); node;)
    {
        ocDecoration* d = node->GetData();
        // The next node is taken first, because RemoveDecoration deletes the present one.
        node = node->GetNext();
        if (d == &m_PreviewRect || (kind && !d->IsKindOf(kind)))
            continue;
        RemoveDecoration(d);
        delete d;
        ++discarded;
    }
    return discarded;
}

ocDecoration* ocPanoramaWindow::GetSingleSelectedDecoration()
{
    ocDecoration* single = nullptr;
    int count = 0;
    for (ocDecoration* d : m_Decorations)
    {
        if (!d->GetSelected())
            continue;
        // A selected stitch decoration counts only if its spot on the shown image is defined. An
        // end belongs to the shown image if it is that image or has it as its source; the first
        // end is tried before the second.
        if (ocStitchDecoration* point = dynamic_cast<ocStitchDecoration*>(d))
        {
            auto shows = [this](ocImage* end) {
                return end && (end == m_CurrentImage || end->m_Source == m_CurrentImage);
            };
            const bool defined = shows(point->GetThis())   ? point->IsThisSpotDefined()
                                 : shows(point->GetThat()) ? point->IsThatSpotDefined()
                                                           : false;
            if (!defined)
                continue;
        }
        single = d;
        ++count;
    }
    // With none or several counted there is no single decoration, and the result is null.
    return count == 1 ? single : nullptr;
}

bool ocPanoramaWindow::GetDecorationsAreDeletable()
{
    // One selected decoration that is not immortal is enough, even if others in the selection are
    // immortal.
    for (ocDecoration* d : m_Decorations)
        if (d->GetSelected() && !d->GetImmortal())
            return true;
    return false;
}
