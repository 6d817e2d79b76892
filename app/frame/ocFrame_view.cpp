// The View menu's dialog and tool commands: project and image properties, notes, colour
// management, the profile organizer, the colour panel and histogram, and soft proofing. Each
// works on the document or the image the lower pane shows; without one it does nothing.
#include "frame/ocFrame.h"
#include "frame/ocOnScreen.h"

#include "dialogs/ocColorManagement.h"
#include "dialogs/ocColorTool.h"
#include "dialogs/ocImageProperties.h"
#include "dialogs/ocNotes.h"
#include "dialogs/ocProfileOrganizer.h"
#include "dialogs/ocProjectProperties.h"
#include "views/ocHistogram.h"
#include "views/ocPanoramaWindow.h"

#include "decorations/ocActivatedWindow.h"
#include "document/ocHint.h"
#include "document/ocPanoramaDoc.h"

namespace
{
// Activating the active window again makes the colour tool and the histogram take up its image.
void ReactivateActiveWindow()
{
    ocActivatedWindow* active = ocActivatedWindow::pActive;
    ocActivatedWindow::SetActive(nullptr);
    ocActivatedWindow::SetActive(active);
}

// The tool comes back where it was left, unless it grew meanwhile, as in a language of longer
// words, beyond the screen's edge.
void ShowAndRaise(wxWindow* window)
{
    if (!window)
        return;
    ShowInWorkArea(window);
    window->Raise();
}
}  // namespace

void ocFrame::OnProfileorganizer(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    ocProfileOrganizer dialog(m_Doc, this);
    dialog.ShowModal();
}

void ocFrame::OnViewProjectProperties(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    const int sampleSize = m_Doc->m_Use45BitPixels;
    const bool imported8Bit = m_Doc->m_Imported8Bit;
    ocProjectProperties dialog(m_Doc, this, wxString(), wxDefaultPosition);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_Doc->Modify(true);
    ocProjectProperties::RebuildForPixelDepth(m_Doc, sampleSize, imported8Bit);
    m_Doc->ComputeBackground();
}

void ocFrame::OnUpdateViewProjectProperties(wxUpdateUIEvent& event)
{
    event.Enable(Usable());
}

void ocFrame::OnProjectnotes(wxCommandEvent&)
{
    if (!m_Doc || !ocNotes::EditProjectNotes(m_Doc, this))
        return;
    // The view puts the notes' title into the frame's title.
    if (wxView* view = m_Doc->GetFirstView())
        view->OnChangeFilename();
    m_Doc->Modify(true);
}

void ocFrame::OnViewColormanagement(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    ocColorManagement dialog(m_Doc, this, wxString(), wxDefaultPosition);
    dialog.ShowModal();
}

ocImage* ocFrame::PropertiesImage()
{
    ocPanoramaWindow* window = m_Doc ? GetPanoramaWindow() : nullptr;
    if (!window)
        return nullptr;
    // An imported image stands for itself; the pending result of another image is what the
    // user edits.
    ocImage* result = window->GetResultImage();
    if (!result || m_Doc->m_ImportedImages.Find(result))
        return window->GetCurrentImage();
    return result;
}

void ocFrame::OnViewImageproperties(wxCommandEvent&)
{
    ocImage* image = PropertiesImage();
    if (!image)
        return;
    ocImageProperties dialog(image, this);
    if (dialog.ShowModal() == wxID_OK)
        m_Doc->Modify(true);
}

void ocFrame::OnUpdateViewImageproperties(wxUpdateUIEvent& event)
{
    event.Enable(m_Doc && m_Mode != PanoramaModeOverlap && GetPanoramaWindow());
}

void ocFrame::OnViewImagenotes(wxCommandEvent&)
{
    ocPanoramaWindow* window = m_Doc ? GetPanoramaWindow() : nullptr;
    ocImage* image = window ? window->GetCurrentImage() : nullptr;
    if (!image || !ocNotes::EditImageNotes(image, this))
        return;
    m_Doc->Modify(true);
    ocHint hint(PanoramaHintImage, image);
    m_Doc->UpdateAllViews(nullptr, &hint);
}

void ocFrame::OnColorpanel(wxCommandEvent&)
{
    if (!DeactivateAdvice() || !DeactivateResultImage(-1))
        return;
    ShowAndRaise(m_ColorTool);
    ReactivateActiveWindow();
}

void ocFrame::OnPositiveNegative(wxCommandEvent&)
{
    if (m_ColorTool)
        m_ColorTool->TogglePositiveNegative();
}

void ocFrame::OnHistogram(wxCommandEvent&)
{
    ShowAndRaise(m_Histogram);
    ReactivateActiveWindow();
}

void ocFrame::OnSoftproofing(wxCommandEvent&)
{
    if (!m_Doc)
        return;
    m_Doc->m_EnableSoftProofing = !m_Doc->m_EnableSoftProofing;
    m_Doc->UpdateAllViews(nullptr, nullptr);
}

void ocFrame::OnUpdateApprove(wxUpdateUIEvent& event)
{
    event.Enable(m_Doc && !m_Wizard);
}
