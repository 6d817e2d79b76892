// How the panorama window paints: the image through the display colour transform, grey margins
// around a centred image, a placeholder and a load request while pixels are not ready, the
// decorations and the rubber band. A paint asked for while painting is suspended is kept pending.
#include "views/ocPanoramaWindow.h"

#include "views/ocPanoramaView.h"
#include "views/ocViewsTrace.h"
#include "frame/ocFrame.h"

#include "align/ocAlignRect.h"
#include "dialogs/ocCompletion.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocColorProfile.h"
#include "image/ocImage.h"
#include "services/CoreGlobals.h"
#include "services/ocApp.h"
#include "services/ocEvent.h"

#include <wx/dcclient.h>
#include <wx/stopwatch.h>

#include <cmath>

namespace
{
// Paints the window back to front from OnPaint: image, grey margins, decorations, rubber band.
// NotReady tells whether an image's pixels can be drawn yet; if not, PaintPlaceholder takes over
// and posts load requests. The colour transform in m_ColorWorld lasts for one paint: it is made
// before PaintImage uses it and destroyed afterwards. dx and dy are the negated scroll position,
// so a positive value means the image starts inside the window.
bool NotReady(ocImage* image)
{
    return image && (image->Lazy() || image->Busy());
}
}  // namespace

// Left empty so that no default erase flashes before a paint; the paint code has to cover the
// background itself.
void ocPanoramaWindow::OnEraseBackground(wxEraseEvent&)
{
}

void ocPanoramaWindow::OnPaint(wxPaintEvent&)
{
    Cor_Trace(kTraceViews, "12.2", L"%p paint", static_cast<void*>(this));
    const ocPoint scroll = GetScroll();
    const int dx = -scroll.x, dy = -scroll.y;
    // Constructed ahead of the early returns because this is what marks the update region as
    // handled; without it the system may keep sending paint events.
    wxPaintDC dc(this);
    wxRegion region = GetUpdateRegion();
    wxStopWatch watch;
    dc.SetDeviceClippingRegion(region);

    ocImage* preview = PreviewRectShown() ? m_PreviewRect.GetPreviewImage() : nullptr;
    ocPanoramaDoc* doc = GetDocument();
    if (!doc || NotReady(m_CurrentImage) || NotReady(preview))
    {
        PaintPlaceholder(dc, preview);
        return;
    }
    if (!app->EnablePaintInProgress(false, this))
    {
        Cor_Trace(kTraceViews, "12.2", L"%p paint was disabled, invalidate later", static_cast<void*>(this));
        // The wxPaintDC has already validated this region, so unless it is handed on here the area
        // would stay stale.
        InvalidateDelayed(region);
        app->EnablePaintInProgress(false, this);
        return;
    }
    Cor_Trace(kTraceViews, "12.2", L"%p paint was enabled", static_cast<void*>(this));
    const wxRect box = region.GetBox();
    const wxRect screen(ClientToScreen(box.GetTopLeft()), box.GetSize());
    m_ColorWorld = ocColorProfile::CreateColorTransform(
        doc->m_EnableColorManagement, doc->WorkingProfileInUse(), &dc, screen, app->m_displayProfile,
        app->m_displayIntent, doc->m_EnableSoftProofing, ocPanoramaView::GetPrinterProfile(false),
        doc->m_ProofingProfile, doc->m_ProofingIntent);

    if (m_CurrentImage)
    {
        PaintImage(dc, region, dx, dy, preview);
        PaintMargins(dc, dx, dy);
    }
    else
    {
        int cw, ch;
        GetClientSize(&cw, &ch);
        dc.SetPen(*wxThePenList->FindOrCreatePen(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID));
        dc.SetBrush(*wxTheBrushList->FindOrCreateBrush(wxColour(160, 160, 160), wxBRUSHSTYLE_SOLID));
        DrawRectangle(&dc, 0, 0, cw, ch);
    }
    // Walking from tail to head leaves the first decoration in the list on top.
    for (wxListOfDecorationsNode* node = m_Decorations.GetLast(); node; node = node->GetPrevious())
        node->GetData()->DrawAtWithScale(&dc, region, dx, dy, m_Scale);
    if (m_SelectRectShown)
        DrawSelectRect(&dc);

    app->EnablePaintInProgress(true, this);
    ocColorProfile::DestroyColorTransform(m_ColorWorld);
    if (ocCompletion* dialog = GetCompletionDialog())
    {
        // Time() gives milliseconds, so a 250 ms paint is stored as 0.25 seconds. A limit of zero
        // or less turns the slow update off.
        m_FrameTime = watch.Time() / 1000.0;
        if (dialog->m_slowUpdateSeconds > 0 && m_FrameTime > dialog->m_slowUpdateSeconds)
            dialog->SlowUpdate();
    }
}

void ocPanoramaWindow::PaintPlaceholder(wxDC& dc, ocImage* preview)
{
    wxCoord x, y, w, h;
    dc.GetClippingBox(&x, &y, &w, &h);
    if (w <= 0 || h <= 0)
        return;
    if (!GetDocument())
    {
        dc.SetPen(*wxMEDIUM_GREY_PEN);
        dc.SetBrush(*wxMEDIUM_GREY_BRUSH);
        dc.DrawRectangle(x, y, w, h);
        return;
    }
    // Only a busy image is blanked to white; a merely lazy one leaves the previous pixels
    // standing.
    if (m_CurrentImage && m_CurrentImage->Busy())
    {
        dc.SetPen(*wxWHITE_PEN);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawRectangle(x, y, w, h);
    }
    if (NotReady(m_CurrentImage))
    {
        Cor_Trace(kTraceViews, "12.2", L"%p post LOADRAW CurrentImage %p", static_cast<void*>(this),
                  static_cast<void*>(m_CurrentImage));
        app->PostEventToFrame(ocEvent(ocEVT_OC_LOADRAW, m_CurrentImage, m_CurrentImage));
    }
    if (NotReady(preview))
    {
        Cor_Trace(kTraceViews, "12.2", L"%p post LOADRAW PreviewImage %p", static_cast<void*>(this),
                  static_cast<void*>(preview));
        app->PostEventToFrame(ocEvent(ocEVT_OC_LOADRAW, preview, m_CurrentImage));
    }
}

void ocPanoramaWindow::PaintImage(wxDC& dc, wxRegion& region, int dx, int dy, ocImage* preview)
{
    // The caller still needs the full region for its decorations, so a copy is kept to undo the
    // cuts made below.
    const wxRegion saved = region;
    bool cut = false;
    auto cutOut = [&](ocDecoration* d) {
        const ocPoint p = d->GetPosition();
        const ocSize s = d->GetSize();
        // Each edge is scaled as an absolute position, so rectangles that touch still touch after
        // rounding. At scale 0.5 with dx -20, a decoration at 100 that is 50 wide spans 30 to 55.
        auto at = [this](int v, int offset) { return static_cast<int>(std::nearbyint(v * m_Scale)) + offset; };
        ExcludeClipRect(&dc, region, at(p.x, dx), at(p.y, dy), at(p.x + s.width, dx), at(p.y + s.height, dy));
        cut = true;
    };
    if (preview)
        cutOut(&m_PreviewRect);
    // The decoration loop in OnPaint paints these later, so the image is kept from flashing
    // beneath them first.
    for (ocDecoration* d : m_Decorations)
        if (d->IsKindOf(wxCLASSINFO(ocAlignRect)) && d->GetVisible())
            cutOut(d);
    m_CurrentImage->DrawAtWithScale(&dc, region, m_ColorWorld, dx, dy, m_Scale, -1);
    if (cut)
    {
        region = saved;
        // Setting a clipping region intersects it with the current one, so the narrowed clip must
        // go before the full region returns.
        dc.DestroyClippingRegion();
        dc.SetDeviceClippingRegion(region);
    }
}

void ocPanoramaWindow::PaintMargins(wxDC& dc, int dx, int dy)
{
    int cw, ch;
    GetClientSize(&cw, &ch);
    dc.SetPen(*wxThePenList->FindOrCreatePen(wxColour(160, 160, 160), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTheBrushList->FindOrCreateBrush(wxColour(160, 160, 160), wxBRUSHSTYLE_SOLID));
    const int width = static_cast<int>(std::floor(m_CurrentImage->m_Width * m_Scale));
    const int height = static_cast<int>(std::floor(m_CurrentImage->m_Height * m_Scale));
    // DrawRectangle takes edges, not a size. With an 800 wide window, a 400 wide image at scale 1
    // and dx 200, the margins are 0 to 200 and 600 to 800.
    if (dx > 0)
        DrawRectangle(&dc, 0, 0, dx, ch + height);
    const int rx = dx + width;
    if (rx < cw)
        DrawRectangle(&dc, rx, 0, cw, ch);
    if (dy > 0)
        DrawRectangle(&dc, 0, 0, cw + width, dy);
    const int by = dy + static_cast<int>(std::nearbyint(m_CurrentImage->m_Height * m_Scale));
    if (by < ch)
        DrawRectangle(&dc, 0, by, cw, ch);
}

void ocPanoramaWindow::DrawSelectRect(wxDC* dc)
{
    // The paint draws the band afresh each time, so it needs no exclusive-or, which the toolkit's
    // drawing on GTK 3 turns into black.
    const ocPoint s = GetScroll();
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    const wxPen* const pens[] = {wxWHITE_PEN, penSelecting};
    // White goes down first, then penSelecting over the same outline. m_SelectRect is already in
    // scaled pixels, so only the scroll is subtracted.
    for (const wxPen* pen : pens)
    {
        dc->SetPen(*pen);
        DrawRectangle(dc, m_SelectRect.left - s.x, m_SelectRect.top - s.y, m_SelectRect.right - s.x,
                      m_SelectRect.bottom - s.y);
    }
}
