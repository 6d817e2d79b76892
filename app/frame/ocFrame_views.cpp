// The frame's side of the image windows: the panorama window of the lower pane, the view-mode
// switch that makes it, the zoom steps it asks for, and the overlap and result-image hand-offs.
#include "frame/ocFrame.h"

#include "views/ocPanoramaWindow.h"

#include "align/ocAlignableImage.h"
#include "decorations/ocWindow.h"
#include "document/ocPanoramaDoc.h"
#include "image/ocImage.h"

#include <wx/splitter.h>

// Finds, creates and destroys the panorama window in the frame's splitter and drives its scale.
// The window is looked up in the splitter on each call instead of being cached, so SetMode can
// destroy it without leaving a pointer behind here. The zoom methods share m_ZoomTable and
// m_ZoomIndex, and the two Deactivate methods hand pending edits back before the frame moves on.
ocPanoramaWindow* ocFrame::GetPanoramaWindow()
{
    // An unsplit splitter has no second window, so its single pane is tried instead; the cast
    // yields null when that pane is another kind of window.
    return m_Splitter ? dynamic_cast<ocPanoramaWindow*>(m_Splitter->GetWindow2() ? m_Splitter->GetWindow2()
                                                                                  : m_Splitter->GetWindow1())
                      : nullptr;
}

ocImage* ocFrame::GetCurrentImage()
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    return window ? window->GetCurrentImage() : nullptr;
}

bool ocFrame::SetMode(PanoramaMode mode, Choice)
{
    m_Mode = mode;
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (mode == PanoramaModeThumbnails)
    {
        if (window)
        {
            // Unsplit only hides the pane it removes, so Destroy is still needed afterwards.
            if (m_Splitter->IsSplit())
                m_Splitter->Unsplit(window);
            window->Destroy();
        }
        return true;
    }
    if (!window && m_Splitter)
    {
        window = new ocPanoramaWindow(m_Splitter);
        if (wxWindow* upper = m_Splitter->GetWindow1())
            m_Splitter->SplitHorizontally(upper, window);
        else
            m_Splitter->Initialize(window);
    }
    return true;
}

void ocFrame::ZoomRect(ocPanoramaWindow* window, ocRect rect, bool atMostActual)
{
    int width, height;
    window->GetClientSize(&width, &height);
    // The last entry is the fallback when no scale fits.
    int index = static_cast<int>(WXSIZEOF(m_ZoomTable)) - 1;
    for (int i = 0; i < static_cast<int>(WXSIZEOF(m_ZoomTable)); ++i)
    {
        const double scale = m_ZoomTable[i];
        // The first entry that passes wins. An 800 by 600 rectangle in a 400 by 400 client area
        // fails at scale 1 and fits at 0.5, as 400 by 300.
        if ((atMostActual && scale > 1) || (rect.right - rect.left) * scale > width ||
            (rect.bottom - rect.top) * scale > height)
            continue;
        index = i;
        break;
    }
    m_ZoomIndex = index;
    window->SetScale(m_ZoomTable[index], Vector2((rect.left + rect.right) / 2.0, (rect.top + rect.bottom) / 2.0));
    window->SetScaleNormal(m_ZoomTable[index]);
}

void ocFrame::ZoomIn(ocPanoramaWindow* window, Vector2 point)
{
    // The step starts from the window's real scale, not from m_ZoomIndex, and stops at entry 0.
    m_ZoomIndex = std::max(0, ClosestZoomIndex(window->GetScale()) - 1);
    window->SetScale(m_ZoomTable[m_ZoomIndex], point);
    window->SetScaleNormal(m_ZoomTable[m_ZoomIndex]);
}

void ocFrame::ZoomOut(ocPanoramaWindow* window, Vector2 point)
{
    m_ZoomIndex = std::min(static_cast<int>(WXSIZEOF(m_ZoomTable)) - 1, ClosestZoomIndex(window->GetScale()) + 1);
    window->SetScale(m_ZoomTable[m_ZoomIndex], point);
    window->SetScaleNormal(m_ZoomTable[m_ZoomIndex]);
}

bool ocFrame::Advise(ocPanoramaImage* panorama, ocAlignableImage* first, ocAlignableImage* second, AlignTask task,
                     Choice, bool)
{
    m_AdvicePanorama = panorama;
    m_AdviceImageA = first;
    m_AdviceImageB = second;
    // Task 5 replaces the images but keeps the earlier task.
    if (task != static_cast<AlignTask>(5))
        m_AdviceTask = task;
    return true;
}

bool ocFrame::DeactivateAdvice()
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (m_Mode != PanoramaModeOverlap || !window || !m_AdviceImageA || !window->GetDecorationsDidChange())
        return true;
    m_AdviceImageA->SetDecorations(window->GetDecorationList());
    // Clearing the flag keeps a second call from storing the same list again.
    window->SetDecorationsDidChange(false);
    return true;
}

bool ocFrame::DeactivateResultImage(int choice)
{
    ocPanoramaWindow* window = GetPanoramaWindow();
    if (!m_ResultImage || !window)
        return true;
    // Only -1 asks the image; another value is taken as the answer already given.
    if (choice == -1)
        choice = m_ResultImage->Deactivate(window);
    return choice != wxID_CANCEL;
}
