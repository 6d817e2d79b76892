// Zooming: every scale the image windows show comes from the frame's table of 34 scales, and the
// frame remembers the table position of the current zoom; the mouse modes of the image window.
#include "frame/ocFrame.h"

#include "startup/ocApplication.h"
#include "views/ocDualWindow.h"
#include "views/ocOverlap.h"
#include "views/ocPanoramaWindow.h"

#include <cmath>

namespace
{
// Turns a requested scale, a step or a fit into one entry of the zoom table and applies that entry
// to the image windows. The fits work out a ratio, round it down with GetZoomFloor and pass the
// entry to a ZoomTo overload, which stores its index in m_ZoomIndex before any window is scaled.
// Stepping moves from that shared index, so it has to match the scale last applied. The table runs
// from the largest scale to the smallest: zooming in lowers the index. The command handlers at the
// end call these methods or switch m_MouseMode.
const int kZoomEntries = static_cast<int>(WXSIZEOF(ocFrame::m_ZoomTable));

// The image window to fit and the image it shows: the first pane of a two-pane view.
ocPanoramaWindow* FitWindow(ocPanoramaWindow* window)
{
    // dynamic_cast gives null for a null window, so null goes in and comes out; the fits test for
    // it before using the result.
    if (ocDualWindow* dual = dynamic_cast<ocDualWindow*>(window))
        return dual->m_LeftPane;
    return window;
}

// A fit ratio, divided in single precision as the fits always were.
double Ratio(int client, int image)
{
    // Converting before dividing avoids integer division, where 600 / 800 would be 0. GetZoomFloor
    // compares the result exactly, so a change of precision could move a fit by one table entry.
    return static_cast<double>(static_cast<float>(client) / static_cast<float>(image));
}
}  // namespace

int ocFrame::ClosestZoomIndex(double scale)
{
    // Stays -1 when no entry lies within 1000 of the scale, or when the scale is not a number;
    // callers must check before indexing. The strict comparison lets the earlier, larger entry win
    // a tie.
    int closest = -1;
    double distance = 1000;
    for (int i = 0; i < kZoomEntries; ++i)
        if (std::fabs(m_ZoomTable[i] - scale) < distance)
        {
            distance = std::fabs(m_ZoomTable[i] - scale);
            closest = i;
        }
    return closest;
}

// The first entry not above the scale is the largest that fits, which holds only while the table
// descends. A scale below the whole table gets the last entry, which is then larger than asked.
double ocFrame::GetZoomFloor(double scale)
{
    for (int i = 0; i < kZoomEntries; ++i)
        if (!(m_ZoomTable[i] > scale))
            return m_ZoomTable[i];
    return m_ZoomTable[kZoomEntries - 1];
}

double ocFrame::GetZoomRound(double scale) const
{
    const int closest = ClosestZoomIndex(scale);
    return m_ZoomTable[closest < 0 ? m_ZoomIndex : closest];
}

// A lower index is a larger scale; at index 0 the zoom stays where it is.
double ocFrame::GetZoomIn() const
{
    return m_ZoomTable[m_ZoomIndex > 0 ? m_ZoomIndex - 1 : 0];
}

double ocFrame::GetZoomOut() const
{
    return m_ZoomTable[m_ZoomIndex < kZoomEntries - 1 ? m_ZoomIndex + 1 : kZoomEntries - 1];
}

void ocFrame::SetZoomIndexFor(double scale)
{
    // With no closest entry the old index is kept, and the controls are refreshed either way.
    const int closest = ClosestZoomIndex(scale);
    if (closest >= 0)
        m_ZoomIndex = closest;
    TransferDataToWindow();
}

void ocFrame::ZoomTo(double scale)
{
    SetZoomIndexFor(scale);
    if (ocPanoramaWindow* window = GetPanoramaWindow())
    {
        // The window gets the table entry, not the scale passed in, so the picture and m_ZoomIndex
        // agree.
        window->SetScale(m_ZoomTable[m_ZoomIndex]);
        window->SetScaleNormal(m_ZoomTable[m_ZoomIndex]);
    }
}

void ocFrame::ZoomIn()
{
    ZoomTo(GetZoomIn());
}

void ocFrame::ZoomOut()
{
    ZoomTo(GetZoomOut());
}

void ocFrame::ZoomWidth(bool atMost100)
{
    ocPanoramaWindow* window = FitWindow(GetPanoramaWindow());
    ocImage* image = window ? window->GetCurrentImage() : nullptr;
    if (!image)
        return;
    const double ratio = Ratio(window->GetClientSize().GetWidth(), image->m_Width);
    // Rounding down first matters because ZoomTo picks the nearest entry, which could be larger
    // and overflow the window. An exact entry passes through unchanged. With atMost100 a ratio of
    // 1.5 counts as 1.0.
    ZoomTo(GetZoomFloor(atMost100 ? std::min(ratio, 1.0) : ratio));
}

// WizardBuildProject calls this with atMost100 set, so a small finished panorama is not enlarged
// to fill the window.
void ocFrame::ZoomHeight(bool atMost100)
{
    ocPanoramaWindow* window = FitWindow(GetPanoramaWindow());
    ocImage* image = window ? window->GetCurrentImage() : nullptr;
    if (!image)
        return;
    const double ratio = Ratio(window->GetClientSize().GetHeight(), image->m_Height);
    ZoomTo(GetZoomFloor(atMost100 ? std::min(ratio, 1.0) : ratio));
}

void ocFrame::ZoomFit(bool atMost100)
{
    ocPanoramaWindow* window = FitWindow(GetPanoramaWindow());
    ocImage* image = window ? window->GetCurrentImage() : nullptr;
    if (image)
        ZoomRect(window, ocRect(0, image->m_Width, 0, image->m_Height), atMost100);
}

// The window must not be null. For a 1000 x 600 client and a 2000 x 1000 rectangle the ratios are
// 0.5 and 0.6; the smaller, 0.5, shows the whole rectangle, and the centre passed on is (1000,
// 500).
void ocFrame::ZoomRect(ocPanoramaWindow* window, ocRect rect, bool atMost100)
{
    const wxSize client = window->GetClientSize();
    double sx = Ratio(client.GetWidth(), rect.right - rect.left);
    const double sy = Ratio(client.GetHeight(), rect.bottom - rect.top);
    // Capping sx alone is enough, since the smaller of the two ratios is used below.
    if (atMost100)
        sx = std::min(sx, 1.0);
    const double scale = GetZoomFloor(std::min(sx, sy));
    ZoomTo(window, scale, Vector2((rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0));
}

void ocFrame::ZoomTo(ocPanoramaWindow* window, double scale, Vector2 point)
{
    // The index changes even when there is no window or image to scale.
    SetZoomIndexFor(scale);
    const double entry = m_ZoomTable[m_ZoomIndex];
    ocPanoramaWindow* frameWindow = GetPanoramaWindow();
    if (frameWindow && window && window->GetCurrentImage())
    {
        window->SetScale(entry);
        window->SetScaleNormal(entry);
        // In a two-pane view the dual window needs to know which pane the point belongs to; a
        // single window takes the point directly.
        if (ocDualWindow* dual = dynamic_cast<ocDualWindow*>(frameWindow))
            dual->SetScale(window, entry, point);
        else
            frameWindow->SetScale(entry, point);
        frameWindow->SetScaleNormal(entry);
    }
    // The overlap tool shows its current task again after the scale has changed.
    if (m_Mode == PanoramaModeOverlap)
        if (ocOverlap* tool = dynamic_cast<ocOverlap*>(m_StepPanel))
            tool->ShowTask(tool->m_Task);
}

void ocFrame::ZoomIn(ocPanoramaWindow* window, Vector2 point)
{
    ZoomTo(window, GetZoomIn(), point);
}

void ocFrame::ZoomOut(ocPanoramaWindow* window, Vector2 point)
{
    ZoomTo(window, GetZoomOut(), point);
}

// ---------------------------------------------------------------------------------------------------
// Commands

void ocFrame::OnViewEdit(wxCommandEvent&)
{
    m_MouseMode = ViewModeNormal;
    if (ocPanoramaWindow* window = GetPanoramaWindow())
        window->SetViewMode(ViewModeNormal);
}

void ocFrame::OnViewPan(wxCommandEvent&)
{
    // The hotkey's own press chose the mode for as long as it is held.
    if (ocApplication::fDrag)
        return;
    m_MouseMode = ViewModeDrag;
    if (ocPanoramaWindow* window = GetPanoramaWindow())
        window->SetViewMode(ViewModeDrag);
}

void ocFrame::OnViewZoom(wxCommandEvent&)
{
    // As with panning, a zoom mode held by a key must not become the lasting m_MouseMode.
    if (ocApplication::fZoomIn || ocApplication::fZoomOut)
        return;
    m_MouseMode = ViewModeZoom;
    if (ocPanoramaWindow* window = GetPanoramaWindow())
        window->SetViewMode(ViewModeZoom);
}

void ocFrame::OnViewZoomin(wxCommandEvent&)
{
    ZoomIn();
}

void ocFrame::OnViewZoomout(wxCommandEvent&)
{
    ZoomOut();
}

void ocFrame::OnViewZoomfit(wxCommandEvent&)
{
    ZoomFit(false);
}

void ocFrame::OnViewZoomheight(wxCommandEvent&)
{
    ZoomHeight(false);
}

void ocFrame::OnViewZoomwidth(wxCommandEvent&)
{
    ZoomWidth(false);
}

void ocFrame::OnViewZoomactualsize(wxCommandEvent&)
{
    // Without a window the remembered zoom index stays untouched.
    if (GetPanoramaWindow())
        ZoomTo(1.0);
}

void ocFrame::OnViewZoompercent(wxCommandEvent&)
{
    // Must run before m_ZoomIndex is read, or the previous zoom would be applied again.
    TransferDataFromWindow();
    if (GetPanoramaWindow())
        ZoomTo(m_ZoomTable[m_ZoomIndex]);
}

void ocFrame::OnUpdateViewEdit(wxUpdateUIEvent& event)
{
    // The document is tested first, so GetCurrentImage is not called without one.
    event.Enable(m_Doc && GetCurrentImage());
    event.Check(m_MouseMode == ViewModeNormal);
}

void ocFrame::OnUpdateViewPan(wxUpdateUIEvent& event)
{
    event.Enable(m_Doc && GetCurrentImage());
    event.Check(m_MouseMode == ViewModeDrag);
}

void ocFrame::OnUpdateViewZoom(wxUpdateUIEvent& event)
{
    event.Enable(m_Doc && GetCurrentImage());
    event.Check(m_MouseMode == ViewModeZoom);
}

void ocFrame::OnUpdateViewZoomsize(wxUpdateUIEvent& event)
{
    event.Enable(m_Doc && GetCurrentImage());
}

void ocFrame::OnOC_ZoomMaximum(ocEvent&)
{
    // The window does this zoom itself; m_ZoomIndex is not set here, unlike in the commands that
    // go through ZoomTo.
    if (ocPanoramaWindow* window = GetPanoramaWindow())
        window->ZoomMaximum();
}

void ocFrame::OnOC_ZoomNormal(ocEvent&)
{
    if (ocPanoramaWindow* window = GetPanoramaWindow())
        window->ZoomNormal();
}
