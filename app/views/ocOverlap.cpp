#include "views/ocOverlap.h"

#include "views/ocPanoramaWindow.h"

#include "align/ocAlignRect.h"
#include "decorations/ocStitchDecoration.h"

#include <wx/frame.h>

wxIMPLEMENT_DYNAMIC_CLASS(ocOverlap, ocCompletion);

ocOverlap::ocOverlap() : ocCompletion(ID_OVERLAP, wxString(), wxString())
{
}

ocOverlap::ocOverlap(wxWindow* parent) : ocOverlap()
{
    Create(parent, ID_OVERLAP, "Overlap region", wxDefaultPosition, wxDefaultSize,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL | wxFRAME_TOOL_WINDOW);
}

void ocOverlap::SetWindow(ocActivatedWindow* window)
{
    ocCompletion::SetWindow(window);
    m_OverlapWindow = dynamic_cast<ocPanoramaWindow*>(window);
    m_AlignImage = m_OverlapWindow ? dynamic_cast<ocAlignImage*>(m_OverlapWindow->GetCurrentImage()) : nullptr;
    m_Panorama = m_AlignImage ? m_AlignImage->m_Panorama : nullptr;
}

void ocOverlap::ShowTask(AlignTask task)
{
    m_Task = task;
    m_ShownTask = task;
    if (m_OverlapWindow)
    {
        if (task != AlignTaskExposureAndFalloff)
            m_OverlapWindow->ShowPreviewRect(false);
        for (ocDecoration* decoration : *m_OverlapWindow->GetDecorationList())
            if (dynamic_cast<ocAlignRect*>(decoration))
                decoration->SetVisible(task == AlignTaskFineTuning);
            else if (dynamic_cast<ocStitchDecoration*>(decoration))
                decoration->SetVisible(false);
        if (task == AlignTaskExposureAndFalloff)
            m_OverlapWindow->ShowPreviewRect(true);
        m_showsPreviewRect = task == AlignTaskExposureAndFalloff;
        m_OverlapWindow->Refresh();
    }
    if (m_AlignImage)
    {
        m_AlignImage->SetTask(task);
        const bool compare = m_ViewChoice == 1 && task <= AlignTaskFineTuning;
        m_AlignImage->SetView(compare ? AlignViewCompare : AlignViewBlend);
    }
    m_slowUpdateSeconds = 0;
}
